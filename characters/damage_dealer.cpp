/*
 * Turns one hit into a health loss and up to three scene events: the amount, then the direction,
 * then the position. Each event has its own once flag and its own latch, so one can fire a single
 * time while the others repeat. No code here clears a latch, so a spent event stays spent.
 */
#include "characters/damage_dealer.h"

#include <fmt/format.h>

#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

// Fires unless it fires once and already has; the latch is set even without listeners.
void RaiseLatched(const auto& event, bool once, bool& called, const auto& argument) {
    // The latch is recorded even while once is off, so turning the flag on after a hit mutes the
    // event from the next one.
    if (once && called) return;
    event.Invoke(argument);
    called = true;
}

}  // namespace

void DamageDealer::Reflect(Platform::TypeBuilder<DamageDealer>& type) {
    type.Field("_attributes", &DamageDealer::_attributes)
        .Field("_damageValue", &DamageDealer::_damageValue)
        .Field("_callDamageValueOnce", &DamageDealer::_callDamageValueOnce)
        .Field("_damageVector", &DamageDealer::_damageVector)
        .Field("_callDamageVectorOnce", &DamageDealer::_callDamageVectorOnce)
        .Field("_damagePosition", &DamageDealer::_damagePosition)
        .Field("_callDamagePositionOnce", &DamageDealer::_callDamagePositionOnce);
}

void DamageDealer::TakeDamage(float value, Platform::Vector3 direction, Platform::Vector3 position) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(value > 0.f)) return;
    Characters::Attributes* attributes = _attributes.Get();
    if (!attributes) {
        // Only the first failed hit is logged; later ones return silently, and no event fires on
        // this path.
        if (!_reportedMissingAttributes) {
            _reportedMissingAttributes = true;
            Platform::Debug::LogError(
                fmt::format("[DamageDealer]: No attributes to damage | object = {0}", sceneObject().name()));
        }
        return;
    }
    // A hit of 25 changes health by -25 but is reported to listeners as 25.
    attributes->ChangeAttributeByValue(Characters::AttributeNames::Health, -value);
    RaiseLatched(_damageValue, _callDamageValueOnce, _damageValueCalled, value);
    if (!Platform::Approximately(direction, Platform::Vector3(0.f)))
        RaiseLatched(_damageVector, _callDamageVectorOnce, _damageVectorCalled, direction);
    if (!Platform::Approximately(position, Platform::Vector3(0.f)))
        RaiseLatched(_damagePosition, _callDamagePositionOnce, _damagePositionCalled, position);
}

KORVANE_REGISTER_COMPONENT(DamageDealer, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
