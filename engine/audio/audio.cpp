#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/app/log.h"
#include "engine/core/engine.h"

namespace hh {

void AudioSource::reflect(Reflect<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("volume", &AudioSource::volume)
      .field("play_on_awake", &AudioSource::play_on_awake);
  r.op("Play", &AudioSource::play).op("Stop", &AudioSource::stop);
}

void AudioSource::awake() {
  if (play_on_awake && clip) play();
}

void AudioSource::on_destroy() { engine().audio().stop(*this); }

void AudioSource::play() {
  if (!clip) {
    log::warning("audio: '" + object().path() + "' was asked to play with no clip");
    return;
  }
  engine().audio().play(*this, clip, loop, volume, false);
}

void AudioSource::stop() { engine().audio().stop(*this); }

void AudioSource::play_one_shot(ClipRef c, float volume_scale) {
  if (!c) {
    log::warning("audio: '" + object().path() + "' was asked to play an empty clip");
    return;
  }
  engine().audio().play(*this, c, false, volume * volume_scale, true);
}

bool AudioSource::is_playing() const { return engine().audio().playing(*this); }

void AudioSource::set_loop(bool on) {
  loop = on;
  engine().audio().set_loop(*this, on);
}

void AudioDevice::play(const AudioSource& src, const AudioClip* clip, bool loop, float, bool one_shot) {
  if (!clip) return;
  history_.push_back({clip->name, src.object().name(), one_shot, loop, engine_.frame(), engine_.time()});
  if (!one_shot)
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) {
                                   return v.source.slot == src.id().slot && v.source.serial == src.id().serial &&
                                          !v.one_shot;
                                 }),
                  voices_.end());
  double end = loop ? -1.0 : engine_.time() + static_cast<double>(clip->length);
  voices_.push_back({src.id(), clip, end, one_shot});
}

void AudioDevice::stop(const AudioSource& src) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) {
                                 return v.source.slot == src.id().slot && v.source.serial == src.id().serial;
                               }),
                voices_.end());
}

bool AudioDevice::playing(const AudioSource& src) const {
  double now = engine_.time();
  for (auto& v : voices_)
    if (v.source.slot == src.id().slot && v.source.serial == src.id().serial && (v.ends_at < 0 || v.ends_at > now))
      return true;
  return false;
}

void AudioDevice::set_loop(const AudioSource& src, bool loop) {
  for (auto& v : voices_)
    if (v.source.slot == src.id().slot && v.source.serial == src.id().serial && !v.one_shot)
      v.ends_at = loop ? -1.0 : engine_.time() + static_cast<double>(v.clip->length);
}

size_t AudioDevice::count(const std::string& clip) const {
  return static_cast<size_t>(std::count_if(history_.begin(), history_.end(),
                                           [&](const PlayedSound& p) { return p.clip == clip; }));
}

}  // namespace hh
