// The grown-ups' texts in the family's language. Each language is one file of the content,
// common/lang/<code>.json, a table of texts by key; the language is the first of the device's
// preferred ones that has a file, English where none has. Only the grown-ups read: the consent
// question, the privacy panel, the grown-ups' corner, the gate and the exit question. Nothing on
// the child's path is written.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace hh {
class Engine;
}

namespace game {

class Language {
 public:
  static constexpr const char* kFolder = "common/lang";
  static constexpr const char* kFallback = "en";

  // The first of the preferred locales ("de_DE", "pt-BR", "fr") whose language is available, or
  // English. Only the language counts, whatever its country, script or case.
  static std::string Choose(const std::vector<std::string>& preferred, const std::vector<std::string>& available);
  static std::vector<std::string> Available(hh::Engine& e);  // the codes of the language files, sorted
  // The language of the texts, chosen from the device's preferred locales at the first use and again
  // when they change (looked at no more than once every kAskEverySeconds).
  static const std::string& Current(hh::Engine& e);
  static constexpr double kAskEverySeconds = 1.0;
  // The text of key in the current language; English's where that language lacks it (one warning),
  // the key itself where no language has it (one error).
  static std::string Text(hh::Engine& e, std::string_view key);
  // The same with each "{name}" of the text replaced by its value.
  static std::string Format(hh::Engine& e, std::string_view key,
                            const std::vector<std::pair<std::string, std::string>>& values);
  // Every text of one language's file, by key (empty, with one error line, when it cannot be read).
  static const std::map<std::string, std::string>& Table(hh::Engine& e, const std::string& code);
  static void Reset();  // forget the choice and the files (a new engine, or the locale changed)
};

// On an object with a Text: shows the text of Key in the current language when it wakes, and
// another key's when the game asks. Also lists the other keys the game shows in the same box, so
// that a check can see every text that box must hold.
class Translated : public hh::Component {
 public:
  std::string Key;
  std::vector<std::string> Also;

  void Show(std::string_view key);
  // The keys this box shows: Key, then Also.
  std::vector<std::string> Keys() const;

  void awake() override;
  static void reflect(hh::Reflect<Translated>& r);
};

}  // namespace game
