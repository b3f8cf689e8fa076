// A sound's metadata. Nothing is decoded headless: the length is what voices time themselves by.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class AudioClip final : public Object {
public:
    float length() const { return _length; }
    // Seconds; a negative or non-finite length reads 0.
    void SetLength(float seconds);

    // A clip the engine owns and frees at shutdown.
    static AudioClip& Create(std::string name, float lengthSeconds);

    static void Reflect(TypeBuilder<AudioClip>& type) {
        type.Property("length", &AudioClip::length, &AudioClip::SetLength);
    }

private:
    float _length = 0;
};

}  // namespace Korvane::Platform
