// Audio sources and the device that plays them. Headless, the device records what was played.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace hh {

class AudioSource : public Component {
 public:
  ClipRef clip = nullptr;
  bool loop = false;
  float volume = 1.0f;
  bool play_on_awake = false;
  void play();                                               // the clip from its start (restarts it)
  void stop();                                               // also silences one-shots on this source
  void play_one_shot(ClipRef c, float volume_scale = 1.0f);  // mixed over what plays
  bool is_playing() const;
  void set_loop(bool on);      // also for what plays now
  void on_enable() override;   // plays the clip if play_on_awake
  void on_disable() override;  // a source that goes quiet stops
  void on_destroy() override;
  static void reflect(Reflect<AudioSource>& r);
};

struct PlayedSound {
  std::string clip;    // clip name ("" for an empty clip)
  std::string source;  // the source's object name
  bool one_shot = false;
  bool loop = false;
  uint64_t frame = 0;
  double time = 0;
};

class AudioDevice {
 public:
  explicit AudioDevice(World& w) : world_(w) {}
  virtual ~AudioDevice() = default;
  // A source is keyed by its component; one_shot mixes over what that source plays.
  virtual void play(const AudioSource& src, const AudioClip* clip, bool loop, float volume, bool one_shot);
  virtual void stop(const AudioSource& src);
  virtual bool playing(const AudioSource& src) const;
  virtual void set_loop(const AudioSource& src, bool loop);
  // What was started, in order (kept in every backend, for tests and the demo).
  const std::vector<PlayedSound>& history() const { return history_; }
  size_t count(const std::string& clip) const;
  void clear_history() { history_.clear(); }

 protected:
  World& world_;
  struct Voice {
    ComponentTable::Id source;
    const AudioClip* clip;
    double started;  // engine time
    double ends_at;  // engine time; < 0 = loops until stopped
    bool one_shot;
  };
  void drop_finished();        // forgets voices that have ended
  std::vector<Voice> voices_;  // the recording model of what sounds now
  std::vector<PlayedSound> history_;
};

}  // namespace hh
