/*
 * Sources forward their calls to the AudioDevice of their world, and this base device models sound
 * by the clock alone. Its play adds a history entry and a voice with an end time, which playing
 * later compares with the world's time. A voice belongs to a source when slot and serial both
 * match. Each source has at most one main voice, while its one-shots add up beside it.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"
#include "engine/core/world.h"

namespace hh {

namespace {
// The device of the source's world: every engine has one (a recorder at least).
AudioDevice* device(const Component& c) { return c.world().module<AudioDevice>(); }
}  // namespace

void AudioSource::reflect(Reflect<AudioSource>& r) {
  r.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("volume", &AudioSource::volume)
      .field("play_on_awake", &AudioSource::play_on_awake);
  r.op("Play", &AudioSource::play).op("Stop", &AudioSource::stop);
}

void AudioSource::on_enable() {
  if (play_on_awake && clip) play();
}

void AudioSource::on_disable() {
  if (AudioDevice* d = device(*this)) d->stop(*this);
}

void AudioSource::on_destroy() {
  if (AudioDevice* d = device(*this)) d->stop(*this);
}

void AudioSource::play() {
  if (!clip) {
    log::warning("audio: '" + object().path() + "' was asked to play with no clip");
    return;
  }
  // The field loop goes along with each start, so a change made through set_loop also holds for
  // later plays.
  if (AudioDevice* d = device(*this)) d->play(*this, clip, loop, volume, false);
}

void AudioSource::stop() {
  if (AudioDevice* d = device(*this)) d->stop(*this);
}

void AudioSource::play_one_shot(ClipRef c, float volume_scale) {
  if (!c) {
    log::warning("audio: '" + object().path() + "' was asked to play an empty clip");
    return;
  }
  // The scale multiplies the source's own volume: 0.5 and 0.5 give 0.25. A one-shot never loops,
  // whatever the loop field says.
  if (AudioDevice* d = device(*this)) d->play(*this, c, false, volume * volume_scale, true);
}

bool AudioSource::is_playing() const {
  AudioDevice* d = device(*this);
  return d && d->playing(*this);
}

void AudioSource::set_loop(bool on) {
  loop = on;
  if (AudioDevice* d = device(*this)) d->set_loop(*this, on);
}

namespace {
bool same_source(const ComponentTable::Id& a, const ComponentTable::Id& b) {
  return a.slot == b.slot && a.serial == b.serial;
}
}  // namespace

// A negative ends_at marks a looping voice, which is kept however late it is.
void AudioDevice::drop_finished() {
  const double now = world_.time();
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [now](const Voice& v) { return v.ends_at >= 0 && v.ends_at <= now; }),
                voices_.end());
}

void AudioDevice::play(const AudioSource& src, const AudioClip* clip, bool loop, float, bool one_shot) {
  if (!clip) return;
  drop_finished();  // one-shots pile up otherwise
  history_.push_back({clip->name, src.object().name(), one_shot, loop, world_.frame(), world_.time()});
  // A main play replaces only the source's main voice; its one-shots sound on, and a one-shot
  // removes nothing.
  if (!one_shot)
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) {
                                   return v.source.slot == src.id().slot && v.source.serial == src.id().serial &&
                                          !v.one_shot;
                                 }),
                  voices_.end());
  // A 2 s clip started at 10 ends at 12.
  double end = loop ? -1.0 : world_.time() + static_cast<double>(clip->length);
  voices_.push_back({src.id(), clip, world_.time(), end, one_shot});
}

void AudioDevice::stop(const AudioSource& src) {
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [&](const Voice& v) {
                                 return v.source.slot == src.id().slot && v.source.serial == src.id().serial;
                               }),
                voices_.end());
}

bool AudioDevice::playing(const AudioSource& src) const {
  double now = world_.time();
  // Voices that have ended can still be in the list until the next play, so the end time is
  // checked here too.
  for (auto& v : voices_)
    if (v.source.slot == src.id().slot && v.source.serial == src.id().serial && (v.ends_at < 0 || v.ends_at > now))
      return true;
  return false;
}

void AudioDevice::set_loop(const AudioSource& src, bool loop) {
  const double now = world_.time();
  for (auto& v : voices_) {
    if (!same_source(v.source, src.id()) || v.one_shot) continue;
    if (loop) {
      if (v.ends_at < 0 || v.ends_at > now) v.ends_at = -1.0;  // one that has ended stays ended
      continue;
    }
    // Looping stops at the end of the round that plays now.
    const double len = static_cast<double>(v.clip->length);
    // This voice already has an end, so it was not looping and keeps that end.
    if (v.ends_at >= 0) continue;
    // Without this, a clip of no length would divide by zero below.
    if (len <= 0) {
      v.ends_at = now;
      continue;
    }
    // Started at 10 with length 4 and now at 19: floor(2.25) + 1 is 3 rounds, so it ends at 22.
    // Exactly on a boundary, at 18, the round just beginning is still played.
    const double rounds = std::floor((now - v.started) / len) + 1.0;
    v.ends_at = v.started + rounds * len;
  }
}

// Counts starts by clip name since the history was last cleared, not what sounds now.
size_t AudioDevice::count(const std::string& clip) const {
  return static_cast<size_t>(
      std::count_if(history_.begin(), history_.end(), [&](const PlayedSound& p) { return p.clip == clip; }));
}

}  // namespace hh
