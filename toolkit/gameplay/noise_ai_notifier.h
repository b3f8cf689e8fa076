// A noise that alerts the designer state machines of AI characters near it: weapons, projectile hits and
// explosions make one, and each machine hears the named event with the noise's centre as its event data.
#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/variables.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class NoiseAINotifier final : public Platform::Behaviour {
public:
    static constexpr int _maxHits = 10;

    static void Reflect(Platform::TypeBuilder<NoiseAINotifier>& type);

    void MakeNoise(Platform::Vector3 center, float radius);
    void MakeNoiseFromSelfOrigin(float radius);

    Platform::Ref<DataAssets::VariableString> _eventName;

private:
    // Kept between noises: a noise allocates nothing.
    std::array<Platform::RaycastHit, _maxHits> _hits{};
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
