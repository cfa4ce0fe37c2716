/*
 * Builds the windowless platform, whose null audio device leaves the engine with its own recorder.
 */
#include "engine/backends/null/null_platform.h"

#include "engine/audio/audio.h"

namespace hh::null {

std::unique_ptr<AudioDevice> NullPlatform::make_audio(Engine&) { return nullptr; }

std::unique_ptr<Platform> create_platform(int width, int height) {
  return std::make_unique<NullPlatform>(width, height);
}

}  // namespace hh::null
