/*
 * Keeps a clip's length finite and never negative, and makes clips at run time whose ownership
 * passes to the engine.
 */
#include "platform/audio/audio_clip.h"

#include <cmath>
#include <memory>

#include "platform/core/engine.h"

namespace Korvane::Platform {

void AudioClip::SetLength(float seconds) {
    _length = std::isfinite(seconds) && seconds > 0 ? seconds : 0.f;
}

AudioClip& AudioClip::Create(std::string name, float lengthSeconds) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(std::move(name));
    clip->SetLength(lengthSeconds);
    return Engine::Current().Own(std::move(clip));
}

}  // namespace Korvane::Platform
