// The damage receiver of a destructible prop: weapons, explosions and abilities call TakeDamage, which lowers
// the prop's health and reports the hit. It lives beside the attribute set it lowers (the layer above the
// toolkit it belongs to by name).
#pragma once

#include "characters/attributes.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class DamageDealer final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DamageDealer>& type);

    // direction and position may be zero: nothing is reported for them then.
    void TakeDamage(float value, Platform::Vector3 direction, Platform::Vector3 position);

    Platform::Ref<Characters::Attributes> _attributes;
    Platform::SceneEvent<float> _damageValue;
    bool _callDamageValueOnce = false;
    Platform::SceneEvent<Platform::Vector3> _damageVector;
    bool _callDamageVectorOnce = false;
    Platform::SceneEvent<Platform::Vector3> _damagePosition;
    bool _callDamagePositionOnce = false;
    bool _damageValueCalled = false;
    bool _damageVectorCalled = false;
    bool _damagePositionCalled = false;

private:
    bool _reportedMissingAttributes = false;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
