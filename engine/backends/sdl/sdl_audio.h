// Sound through SDL2_mixer. One-shots take any free channel and mix over what plays; a source's
// own clip plays on a channel kept for that source. Every call also goes to the recording base
// class, so history() is the same as headless.
#pragma once
#include <memory>

#include "engine/audio/audio.h"

namespace hh::sdl {

// The mixer device, or the recording (silent) device with one log line when there is no sound card.
std::unique_ptr<AudioDevice> create_audio(Engine& e);

}  // namespace hh::sdl
