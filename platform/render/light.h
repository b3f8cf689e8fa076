// A light: its colour and intensity, which effects and the minimap's light swap read and write.
#pragma once

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Light final : public Behaviour {
public:
    Color color = Color::White();
    float intensity = 1;

    static void Reflect(TypeBuilder<Light>& type) {
        type.Field("color", &Light::color).Field("intensity", &Light::intensity);
    }
};

}  // namespace Korvane::Platform
