// A prop that reacts to a push (the kick ability, melee weapons): it is knocked along by the force, or tipped
// over once by 90 degrees away from the push, and may lose health through its attribute set.
#pragma once

#include "characters/weapon_targets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"
#include "platform/tween/ease.h"

namespace Korvane::Platform {
class Rigidbody;
}

namespace Korvane::Scripts::Characters {
class Attributes;
}

namespace Korvane::Scripts::World {

class KickableObject final : public Platform::Behaviour, public Characters::KickTarget {
public:
#define KORVANE_KICKABLE_REACTION_TYPE(X) X(None, -1) X(Move, 0) X(Rotate, 1)
    enum class ReactionType : int { KORVANE_KICKABLE_REACTION_TYPE(KORVANE_ENUM_DECLARE_MEMBER_) };

    static constexpr float kTipOverDegrees = 90.f;

    static void Reflect(Platform::TypeBuilder<KickableObject>& type);

    void Push(Platform::Vector3 force, float damage, Platform::ForceMode forceMode) override;
    // The turn a push asks for: an axis (world X or Z) and signed degrees; zero degrees for a push with no
    // horizontal lead (vertical, zero, or exactly diagonal).
    static void TipOverTurn(Platform::Vector3 force, Platform::Vector3& axis, float& degrees);

    Platform::Ref<Platform::Rigidbody> _rigidbody;
    ReactionType _reactionType = ReactionType::Move;
    float _rotationSpeed = 0.5f;
    Platform::Ease _rotationEase = Platform::Ease::Linear;
    Platform::SceneEvent<> _onRotationEnd;
    Platform::SceneEvent<Platform::Vector3> _kickDirection;
    bool _callKickDirectionOnce = false;
    bool _connectWithAttributes = false;
    Platform::Ref<Characters::Attributes> _attributes;
    float _defaultPercentDamageOnPush = 0;
    bool _autoChangeHealthOnPush = false;
    float _autoChangeHealthValue = 0;

private:
    bool _alreadyRotated = false;
    bool _kickDirectionCalled = false;
};

KORVANE_ENUM_NAMES(KickableObject::ReactionType, KORVANE_KICKABLE_REACTION_TYPE)

}  // namespace Korvane::Scripts::World
