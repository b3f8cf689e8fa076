/*
 * Applies a push to a prop in a fixed order: free the body, announce the direction, react by force
 * or by a tweened turn, then charge health. Push drives all of it, while TipOverTurn only computes
 * an axis and an angle. Two flags outlive a push: one allows a single turn, the other can limit
 * the direction event to its first call. The health step still runs on later pushes.
 */
#include "world/interactive/kickable_object.h"

#include <cmath>

#include "characters/attributes.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"

namespace Korvane::Scripts::World {

using Platform::Vector3;

void KickableObject::Reflect(Platform::TypeBuilder<KickableObject>& type) {
    type.Field("_rigidbody", &KickableObject::_rigidbody)
        .Field("_reactionType", &KickableObject::_reactionType)
        .Field("_rotationSpeed", &KickableObject::_rotationSpeed)
        .Field("_rotationEase", &KickableObject::_rotationEase)
        .Field("_onRotationEnd", &KickableObject::_onRotationEnd)
        .Field("_kickDirection", &KickableObject::_kickDirection)
        .Field("_callKickDirectionOnce", &KickableObject::_callKickDirectionOnce)
        .Field("_connectWithAttributes", &KickableObject::_connectWithAttributes)
        .Field("_attributes", &KickableObject::_attributes)
        .Field("_defaultPercentDamageOnPush", &KickableObject::_defaultPercentDamageOnPush)
        .Field("_autoChangeHealthOnPush", &KickableObject::_autoChangeHealthOnPush)
        .Field("_autoChangeHealthValue", &KickableObject::_autoChangeHealthValue);
}
KORVANE_REGISTER_COMPONENT(KickableObject, Platform::Behaviour);

void KickableObject::TipOverTurn(Vector3 force, Vector3& axis, float& degrees) {
    const float x = std::fabs(force.x);
    const float z = std::fabs(force.z);
    // The larger horizontal part picks the axis. A push of (3, 0, -1) turns about Z by -90
    // degrees, which carries the top of the prop towards +X.
    if (x > z) {
        axis = Vector3(0.f, 0.f, 1.f);
        degrees = force.x > 0 ? -kTipOverDegrees : kTipOverDegrees;
    } else if (z > x) {
        axis = Vector3(1.f, 0.f, 0.f);
        // The signs are the reverse of the X case, because +90 degrees about X carries up towards
        // +Z. A push of (1, 0, -4) gives -90.
        degrees = force.z > 0 ? kTipOverDegrees : -kTipOverDegrees;
    } else {
        // The axis stays a unit vector even though nothing turns.
        axis = Vector3(0.f, 1.f, 0.f);
        degrees = 0.f;
    }
}

void KickableObject::Push(Vector3 force, float damage, Platform::ForceMode forceMode) {
    Platform::Rigidbody* body = _rigidbody.Get();
    // Must come before AddForce, since a kinematic body ignores forces. It happens for every
    // reaction type, None included.
    if (body) body->SetIsKinematic(false);
    if (!(_callKickDirectionOnce && _kickDirectionCalled)) {
        _kickDirection.Invoke(force);
        _kickDirectionCalled = true;
    }
    switch (_reactionType) {
        case ReactionType::Rotate: {
            if (_alreadyRotated) break;
            // Set before the tween starts, so a second push during the turn cannot start another.
            _alreadyRotated = true;
            Vector3 axis;
            float degrees = 0;
            TipOverTurn(force, axis, degrees);
            Platform::Ref<KickableObject> self{this};
            Platform::Tw::RotateAroundAxis(Platform::Ref<Platform::Transform>(&transform()), axis, degrees,
                                           _rotationSpeed)
                .SetEase(_rotationEase)
                .SetLink(self)
                .OnComplete([self] {
                    // The prop may be gone by the time the tween ends, so it is looked up again
                    // through the reference.
                    if (KickableObject* kickable = self.Get()) kickable->_onRotationEnd.Invoke();
                });
            break;
        }
        case ReactionType::Move:
            if (body) body->AddForce(force, forceMode);
            break;
        case ReactionType::None:
            break;
    }
    if (!_connectWithAttributes) return;
    Characters::Attributes* attributes = _attributes.Get();
    if (attributes == nullptr) return;
    // Zero damage selects the default percentage: damage 15 changes health by -15, while damage 0
    // with a default of 20 takes 20 percent.
    if (damage != 0.f)
        attributes->ChangeAttributeByValue(Characters::AttributeNames::Health, -damage);
    else
        attributes->ChangeAttributeInPercentage(Characters::AttributeNames::Health, -_defaultPercentDamageOnPush);
    if (_autoChangeHealthOnPush) {
        attributes->SetAutoChange(Characters::AttributeNames::Health, true);
        attributes->SetAutoChangeValue(Characters::AttributeNames::Health, _autoChangeHealthValue);
    }
}

}  // namespace Korvane::Scripts::World
