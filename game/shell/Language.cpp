/*
 * Finds the grown-ups' text for a key in the language the device asks for. Text gets a language
 * code from Current and that language's table from Table, then falls back to the English table and
 * at last to the key itself. One static State holds the choice, the tables and the reports already
 * made; it is dropped whole when the content folder changes or Reset runs. Translated puts such a
 * text on the Text of its own object.
 */
#include "game/shell/Language.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/core/assets.h"
#include "engine/loop/engine.h"
#include "engine/ui/ui.h"

namespace game {

namespace {

namespace fs = std::filesystem;

struct State {
  std::string root;                    // the content folder the files were read from
  std::string current;                 // "" until chosen
  std::vector<std::string> preferred;  // what the device said when it was chosen
  double nextAsk = 0;                  // engine time of the next look at the device's languages
  // By language code. Adding a table leaves references to the others valid, so Table can hand them
  // out; they die when the state is replaced.
  std::map<std::string, std::map<std::string, std::string>> tables;
  std::set<std::string> reported;
};

State& state() {
  static State s;
  return s;
}

// The state for this engine's content; read again if the content folder is another one.
State& state_for(hh::Engine& e) {
  State& s = state();
  if (s.root != e.assets().root()) {
    s = State{};
    s.root = e.assets().root();
  }
  return s;
}

void report_once(State& s, const std::string& key, const std::string& line, bool error) {
  // insert reports false for a key already there. Callers prefix their keys ("file:", "none:", a
  // language code) to keep the kinds of report apart in one set.
  if (!s.reported.insert(key).second) return;
  if (error) hh::log::error(line);
  else hh::log::warning(line);
}

std::string lower(std::string_view v) {
  std::string out(v);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string Language::Choose(const std::vector<std::string>& preferred, const std::vector<std::string>& available) {
  for (const std::string& locale : preferred) {
    // Cuts at the first separator, or keeps the whole string where there is none: "pt-BR" gives
    // "pt", "DE_de.UTF-8" gives "de". The available codes are compared as they stand, so a file
    // name must be lower case to match.
    std::string lang = lower(locale.substr(0, locale.find_first_of("-_.@")));
    if (lang.empty()) continue;
    if (std::find(available.begin(), available.end(), lang) != available.end()) return lang;
  }
  return kFallback;
}

std::vector<std::string> Language::Available(hh::Engine& e) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::path dir = fs::path(e.assets().root()) / kFolder;
  // The error_code overloads keep a missing folder from throwing; the list is then empty and
  // Choose returns the fallback.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == ".json" && it->is_regular_file(ec)) out.push_back(p.stem().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The device's languages are asked again at most once a second: a grown-up who changes them while
// the game runs finds every text shown from then on (the next screen, the next gate) in the new one.
const std::string& Language::Current(hh::Engine& e) {
  State& s = state_for(e);
  const double now = e.time();
  if (!s.current.empty() && now < s.nextAsk) return s.current;
  // Moved on even if the list turns out unchanged: after a look at 10.0, a call at 10.4 returns
  // the standing choice and one at 11.0 looks again.
  s.nextAsk = now + kAskEverySeconds;
  std::vector<std::string> preferred = e.app().preferred_locales();
  // An unchanged list keeps the choice without reading the folder again.
  if (!s.current.empty() && preferred == s.preferred) return s.current;
  s.preferred = preferred;
  s.current = Choose(preferred, Available(e));
  std::string asked;
  for (const std::string& p : preferred) asked += (asked.empty() ? "" : ", ") + p;
  hh::log::info("language: " + s.current + " (the device prefers " + (asked.empty() ? "nothing" : asked) + ")");
  return s.current;
}

const std::map<std::string, std::string>& Language::Table(hh::Engine& e, const std::string& code) {
  State& s = state_for(e);
  auto it = s.tables.find(code);
  if (it != s.tables.end()) return it->second;
  // The entry is made before the file is read, so a file that fails is not tried again until the
  // state is dropped.
  std::map<std::string, std::string>& t = s.tables[code];
  std::string file = (fs::path(e.assets().root()) / kFolder / (code + ".json")).string();
  std::string err;
  if (!hh::read_text_table(file, t, err))
    report_once(s, "file:" + code, "language: " + file + ": " + err + "; its texts are not shown", true);
  return t;
}

std::string Language::Text(hh::Engine& e, std::string_view key) {
  const std::string& code = Current(e);
  const auto& t = Table(e, code);
  if (auto it = t.find(std::string(key)); it != t.end()) return it->second;
  State& s = state_for(e);
  const auto& en = Table(e, kFallback);
  if (auto it = en.find(std::string(key)); it != en.end()) {
    report_once(s, code + ":" + std::string(key),
                "language: '" + std::string(key) + "' is not in " + code + "; shown in English", false);
    return it->second;
  }
  report_once(s, "none:" + std::string(key), "language: no text for '" + std::string(key) + "'", true);
  return std::string(key);
}

std::string Language::Format(hh::Engine& e, std::string_view key,
                             const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out = Text(e, key);
  for (const auto& [name, value] : values) {
    const std::string mark = "{" + name + "}";
    // The search resumes after the inserted value, so a value that contains its own mark cannot
    // loop for ever. With a = "six", "{a} x {a}" becomes "six x {a}", and the search goes on from
    // 3 and finds the second mark at 6.
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
      out.replace(at, mark.size(), value);
  }
  return out;
}

void Language::Reset() { state() = State{}; }

// ---- Translated ---------------------------------------------------------------------------------

void Translated::reflect(hh::Reflect<Translated>& r) {
  r.field("Key", &Translated::Key).field("Also", &Translated::Also);
  r.on_reset([] { Language::Reset(); });
}

void Translated::awake() {
  if (!Key.empty()) Show(Key);
}

void Translated::Show(std::string_view key) {
  hh::Text* t = object().get_component<hh::Text>();
  if (!t) {
    hh::log::warning("language: no Text on '" + object().path() + "' to show '" + std::string(key) + "' in");
    return;
  }
  // Looked up once, at this call: a box already on screen keeps its words until Show is called
  // again.
  t->text = Language::Text(engine_of(*this), key);
}

std::vector<std::string> Translated::Keys() const {
  std::vector<std::string> out;
  if (!Key.empty()) out.push_back(Key);
  out.insert(out.end(), Also.begin(), Also.end());
  return out;
}

}  // namespace game
