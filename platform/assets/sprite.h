// Image metadata: headless builds have no pixels, only the size the layout code reads.
#pragma once

#include "platform/core/object.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Sprite final : public Object {
public:
    Vector2 size() const { return _size; }
    static void Reflect(TypeBuilder<Sprite>& type) { type.Field("size", &Sprite::_size); }

private:
    Vector2 _size{0.f};
};

}  // namespace Korvane::Platform
