// Video metadata: the length is all a headless player needs.
#pragma once

#include "platform/core/object.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class VideoClip final : public Object {
public:
    float length() const { return _length; }
    static void Reflect(TypeBuilder<VideoClip>& type) { type.Field("length", &VideoClip::_length); }

private:
    float _length = 0;
};

}  // namespace Korvane::Platform
