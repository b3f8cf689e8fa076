/*
 * Turns contacts with a moving body into damage and a push on a character controller. Two sampling
 * paths write one cached velocity; the contact handlers compare its magnitude with a minimum and
 * pass the touched object's controller to DoKick. DoKick builds the force and decides on blood,
 * gore and death from that same speed. Sampling and contacts meet only in the cached value, so a
 * kick uses whatever sample was stored last.
 */
#include "world/interactive/kick_object.h"

#include "characters/main_character_controller.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "toolkit/tags/tag_extensions.h"
#include "world/interactive/interactive_tags.h"

namespace Korvane::Scripts::World {

using HelpfulScripts::Tags::TagExtensions;
using Platform::Vector3;

void KickObject::Reflect(Platform::TypeBuilder<KickObject>& type) {
    type.Field("_minVelocityToKick", &KickObject::_minVelocityToKick)
        .Field("_kickVectorBasedOnVelocity", &KickObject::_kickVectorBasedOnVelocity)
        .Field("_rigidbody", &KickObject::_rigidbody)
        .Field("_kickVectorBasedOnHitPoint", &KickObject::_kickVectorBasedOnHitPoint)
        .Field("_collider", &KickObject::_collider)
        .Field("_fixedKickVector", &KickObject::_fixedKickVector)
        .Field("_kickForceBasedOnVelocity", &KickObject::_kickForceBasedOnVelocity)
        .Field("_fixedKickForce", &KickObject::_fixedKickForce)
        .Field("_upwardModifier", &KickObject::_upwardModifier)
        .Field("_kickOnCollisionEnter", &KickObject::_kickOnCollisionEnter)
        .Field("_kickOnTriggerEnter", &KickObject::_kickOnTriggerEnter)
        .Field("_damage", &KickObject::_damage)
        .Field("_killOnKick", &KickObject::_killOnKick)
        .Field("_minVelocityToKill", &KickObject::_minVelocityToKill)
        .Field("_canBlood", &KickObject::_canBlood)
        .Field("_minVelocityToBlood", &KickObject::_minVelocityToBlood)
        .Field("_canGore", &KickObject::_canGore)
        .Field("_minVelocityToGore", &KickObject::_minVelocityToGore);
}
KORVANE_REGISTER_COMPONENT(KickObject, Platform::Behaviour);

void KickObject::Start() {
    // The flag is read once here, so switching it on after Start does not add the end-of-step
    // sampling.
    if (_kickVectorBasedOnVelocity) StartCoroutine(SampleAfterEachStep(Platform::Ref<KickObject>(this)));
}

void KickObject::FixedUpdate() {
    SampleVelocity();
}

void KickObject::SampleVelocity() {
    // Without a body the last sample stays, zero from construction, and zero still passes a
    // minimum of zero.
    if (const Platform::Rigidbody* body = _rigidbody.Get()) _cachedVelocity = body->velocity();
}

// Static, with the reference taken by value, so the suspended routine never holds a raw pointer.
// The object may be destroyed during the wait, hence the second lookup after it.
Platform::Routine KickObject::SampleAfterEachStep(Platform::Ref<KickObject> self) {
    while (self) {
        co_await Platform::WaitForFixedUpdate{};
        if (KickObject* kick = self.Get()) kick->SampleVelocity();
    }
}

void KickObject::OnCollisionEnter(const Platform::Collision& collision) {
    if (_kickOnTriggerEnter) return;
    const Platform::Collider* other = collision.collider.Get();
    if (other == nullptr) return;
    const Platform::SceneObject& object = other->sceneObject();
    if (!TagExtensions::HasTag(&object, kKickableTag)) return;
    if (Platform::Magnitude(_cachedVelocity) >= _minVelocityToKick && TagExtensions::HasTag(&object, kCharacterTag))
        DoKick(object.GetComponent<Characters::MainCharacterController>());
}

void KickObject::OnTriggerEnter(Platform::Collider& other) {
    if (_kickOnCollisionEnter) return;
    const Platform::SceneObject& object = other.sceneObject();
    if (!TagExtensions::HasTag(&object, kKickableTag)) return;
    if (Platform::Magnitude(_cachedVelocity) >= _minVelocityToKick)
        DoKick(object.GetComponent<Characters::MainCharacterController>());
}

// Does not check the minimum speed; the contact handlers do that first. Null is accepted because a
// tagged object may carry no controller.
void KickObject::DoKick(Characters::MainCharacterController* character) {
    if (character == nullptr) return;
    Vector3 direction = _fixedKickVector;
    // The velocity wins over the hit point, and the fixed vector is used when neither flag is set.
    if (_kickVectorBasedOnVelocity) {
        direction = _cachedVelocity;
    } else if (_kickVectorBasedOnHitPoint) {
        const Platform::Collider* bounds = _collider.Get();
        const Vector3 target = character->transform().position();
        // Points from this object's origin to the spot on the bounds nearest the character.
        // Without a collider the difference is zero and gives no direction.
        direction = (bounds ? bounds->ClosestPointOnBounds(target) : transform().position()) - transform().position();
    }
    const float speed = Platform::Magnitude(_cachedVelocity);
    const float strength = _kickForceBasedOnVelocity ? speed : _fixedKickForce;
    // Only the strength sets the length of the push; the lift is added afterwards, unscaled. A
    // velocity of (6, 0, 0) driving both direction and strength, with an upward modifier of 2,
    // gives (6, 2, 0).
    const Vector3 force = Platform::SafeNormalize(direction) * strength + Platform::kVectorUp * _upwardModifier;
    // The three effects are judged separately, and a speed equal to its limit counts.
    const bool blood = _canBlood && speed >= _minVelocityToBlood;
    const bool gore = _canGore && speed >= _minVelocityToGore;
    const bool kill = _killOnKick && speed >= _minVelocityToKill;
    character->TakeDamage(_damage, force, blood, gore, true, kill);
}

}  // namespace Korvane::Scripts::World
