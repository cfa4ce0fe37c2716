#include "engine/backends/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app/log.h"
#include "engine/loop/engine.h"

namespace hh::sdl {

namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 128;
constexpr uintmax_t kMaxClipBytes = uintmax_t{32} << 20;  // the game's longest sound is well under 1 MB
constexpr float kMaxClipSeconds = 30 * 60;
// A clip longer than this (the music) is not decoded whole but played from its file as it goes: the
// music loop alone would be some 3 MB decoded, and decoding it whole stalls the frame that starts it.
constexpr float kStreamSeconds = 8;

uint64_t key_of(const AudioSource& src) {
  auto id = src.id();
  return (uint64_t{id.slot} << 32) | id.serial;
}

class MixerAudio final : public AudioDevice {
 public:
  MixerAudio(Engine& e, int rate, int channels, Uint16 format)
      : AudioDevice(e), rate_(rate), out_channels_(channels), format_(format) {
    Mix_AllocateChannels(kFirstChannels);
    channels_.resize(kFirstChannels);
  }

  ~MixerAudio() override {
    Mix_HaltMusic();
    if (stream_) Mix_FreeMusic(stream_);
    Mix_HaltChannel(-1);
    for (auto& [f, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void play(const AudioSource& src, const AudioClip* clip, bool loop, float volume, bool one_shot) override {
    AudioDevice::play(src, clip, loop, volume, one_shot);
    if (!clip) return;
    const uint64_t key = key_of(src);
    if (!one_shot && clip->length > kStreamSeconds &&
        (stream_owner_ == 0 || stream_owner_ == key || !Mix_PlayingMusic()) && play_stream(key, *clip, loop, volume))
      return;
    Mix_Chunk* chunk = load(*clip);
    if (!chunk) return;
    if (!one_shot && stream_owner_ == key) stop_stream();  // a new clip on a source replaces what it plays
    int ch;
    if (one_shot) {
      ch = free_channel();
    } else if (auto it = mains_.find(key); it != mains_.end()) {
      ch = it->second;  // a new clip on a source replaces what its channel plays
    } else {
      ch = free_channel();
      if (ch >= 0) mains_[key] = ch;
    }
    if (ch < 0) return;
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
      log::warning(std::string("audio: cannot play '") + clip->name + "': " + Mix_GetError());
      return;
    }
    Channel& c = channels_[static_cast<size_t>(ch)];
    c.owner = key;
    c.one_shot = one_shot;
    c.loop = loop;
    c.chunk = chunk;
    c.started = SDL_GetTicks64();
  }

  void stop(const AudioSource& src) override {
    AudioDevice::stop(src);
    const uint64_t key = key_of(src);
    if (stream_owner_ == key) stop_stream();
    for (size_t i = 0; i < channels_.size(); ++i)
      if (channels_[i].owner == key) {
        Mix_HaltChannel(static_cast<int>(i));
        channels_[i] = {};
      }
    mains_.erase(key);
  }

  bool playing(const AudioSource& src) const override {
    const uint64_t key = key_of(src);
    if (stream_owner_ == key && Mix_PlayingMusic()) return true;
    for (size_t i = 0; i < channels_.size(); ++i)
      if (channels_[i].owner == key && Mix_Playing(static_cast<int>(i))) return true;
    return false;
  }

  void set_loop(const AudioSource& src, bool loop) override {
    AudioDevice::set_loop(src, loop);
    if (stream_owner_ == key_of(src)) {
      if (Mix_PlayingMusic() && stream_loop_ != loop) {
        // The pass that plays now goes on from where it is, then ends or starts again.
        const double at = Mix_GetMusicPosition(stream_);
        Mix_PlayMusic(stream_, loop ? -1 : 1);
        if (at > 0) Mix_SetMusicPosition(at);
      }
      stream_loop_ = loop;
      return;
    }
    auto it = mains_.find(key_of(src));
    if (it == mains_.end()) return;
    int ch = it->second;
    Channel& c = channels_[static_cast<size_t>(ch)];
    if (!c.chunk || !Mix_Playing(ch) || c.loop == loop) return;
    if (loop) {
      // The mixer cannot extend a running pass: start the clip again, looping.
      Mix_PlayChannel(ch, c.chunk, -1);
      c.started = SDL_GetTicks64();
    } else {
      // Let the pass that plays now finish, then stop.
      Uint64 len = length_ms(c.chunk);
      Uint64 elapsed = SDL_GetTicks64() - c.started;
      Uint64 left = len > 0 ? len - elapsed % len : 0;
      Mix_ExpireChannel(ch, static_cast<int>(std::max<Uint64>(left, 1)));
    }
    c.loop = loop;
  }

 private:
  struct Channel {
    uint64_t owner = 0;  // the source that started what plays here (0 = none)
    bool one_shot = false;
    bool loop = false;
    Mix_Chunk* chunk = nullptr;
    Uint64 started = 0;
  };

  // The source's clip played from its file (one at a time: the music). False when the file cannot
  // be opened so; the clip is then decoded whole instead.
  bool play_stream(uint64_t key, const AudioClip& clip, bool loop, float volume) {
    if (stream_file_ != clip.file) {
      Mix_HaltMusic();
      if (stream_) Mix_FreeMusic(stream_);
      stream_ = Mix_LoadMUS(clip.file.c_str());
      stream_file_ = stream_ ? clip.file : std::string();
      if (!stream_) return false;
    }
    // What the source played on a channel of its own stops: the source now plays this.
    if (auto it = mains_.find(key); it != mains_.end()) {
      Mix_HaltChannel(it->second);
      channels_[static_cast<size_t>(it->second)] = {};
      mains_.erase(it);
    }
    Mix_VolumeMusic(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    if (Mix_PlayMusic(stream_, loop ? -1 : 1) != 0) {
      log::warning(std::string("audio: cannot play '") + clip.name + "': " + Mix_GetError());
      stream_owner_ = 0;
      return true;  // said once here; a whole decode would fail the same way
    }
    stream_owner_ = key;
    stream_loop_ = loop;
    return true;
  }

  void stop_stream() {
    Mix_HaltMusic();
    stream_owner_ = 0;
  }

  Mix_Chunk* load(const AudioClip& clip) {
    auto it = chunks_.find(clip.file);
    if (it != chunks_.end()) return it->second;
    // Decoded whole and kept: a runaway file (or one that says it lasts for hours) is refused.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(clip.file, ec);
    Mix_Chunk* c = nullptr;
    if (ec || bytes > kMaxClipBytes || clip.length > kMaxClipSeconds)
      log::error("audio: '" + clip.name + "' (" + clip.file +
                 ") is too large to play or cannot be read; it stays silent");
    else if (!(c = Mix_LoadWAV(clip.file.c_str())))  // WAV and OGG alike, decoded once
      log::error("audio: cannot load '" + clip.name + "' (" + clip.file + "): " + Mix_GetError());
    chunks_[clip.file] = c;
    return c;
  }

  Uint64 length_ms(const Mix_Chunk* c) const {
    int bytes_per_frame = out_channels_ * static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8);
    if (rate_ <= 0 || bytes_per_frame <= 0) return 0;
    return static_cast<Uint64>(c->alen) * 1000u / static_cast<Uint64>(rate_ * bytes_per_frame);
  }

  bool kept(size_t i) const {
    auto it = mains_.find(channels_[i].owner);
    return channels_[i].owner != 0 && !channels_[i].one_shot && it != mains_.end() && it->second == static_cast<int>(i);
  }

  // A channel that plays nothing and is not kept for a source; more channels when all are busy;
  // at the limit the oldest one-shot makes room.
  int free_channel() {
    for (size_t i = 0; i < channels_.size(); ++i)
      if (!kept(i) && !Mix_Playing(static_cast<int>(i))) {
        channels_[i] = {};
        return static_cast<int>(i);
      }
    if (channels_.size() < static_cast<size_t>(kMaxChannels)) {
      size_t n = std::min(channels_.size() * 2, static_cast<size_t>(kMaxChannels));
      size_t first = channels_.size();
      Mix_AllocateChannels(static_cast<int>(n));
      channels_.resize(n);
      return static_cast<int>(first);
    }
    int oldest = -1;
    for (size_t i = 0; i < channels_.size(); ++i)
      if (channels_[i].one_shot &&
          (oldest < 0 || channels_[i].started < channels_[static_cast<size_t>(oldest)].started))
        oldest = static_cast<int>(i);
    if (oldest >= 0) {
      Mix_HaltChannel(oldest);
      channels_[static_cast<size_t>(oldest)] = {};
    }
    return oldest;
  }

  int rate_;
  int out_channels_;
  Uint16 format_;
  std::vector<Channel> channels_;
  std::unordered_map<uint64_t, int> mains_;  // source -> its own channel
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  Mix_Music* stream_ = nullptr;  // the clip played from its file, kept open while it is the same
  std::string stream_file_;
  uint64_t stream_owner_ = 0;  // the source it plays for (0 = none)
  bool stream_loop_ = false;
};

}  // namespace

namespace {
// On a Linux desktop with no sound card and no sound server, every SDL driver fails, and ALSA's
// attempt prints a screenful to standard error: look first, and say it in one line.
bool sound_output_possible() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (const char* d = std::getenv("SDL_AUDIODRIVER"); d && *d) return true;
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec) || std::getenv("PULSE_SERVER")) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
    for (const char* sock : {"/pulse/native", "/pipewire-0"})
      if (std::filesystem::exists(std::string(run) + sock, ec)) return true;
  return false;
#else
  return true;
#endif
}
}  // namespace

std::unique_ptr<AudioDevice> create_audio(Engine& e) {
  if (!sound_output_possible()) {
    log::warning("audio: no sound device (no sound card and no sound server); the game plays silently");
    return std::make_unique<AudioDevice>(e);
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::warning(std::string("audio: no sound device (") + SDL_GetError() + "); the game plays silently");
    return std::make_unique<AudioDevice>(e);
  }
  Mix_Init(MIX_INIT_OGG);
  // Mono: every sound of the game is mono, and the mixer decodes each clip into its own format once,
  // so stereo would keep every clip (the music loop: 5.6 MB) twice. SDL spreads it over the speakers.
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 1, 1024) != 0) {
    log::warning(std::string("audio: cannot open the sound device (") + Mix_GetError() + "); the game plays silently");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_unique<AudioDevice>(e);
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  return std::make_unique<MixerAudio>(e, rate, channels, format);
}

}  // namespace hh::sdl
