/*
 * Turns use calls into queued strikes and carries them out later in the frame. Use runs the
 * cooldown, spends a usage and raises _pendingStrikes; LateUpdate empties that counter, sweeping
 * and playing the use sound once per strike. Because the cooldown only falls inside Use, the owner
 * has to keep calling it, with false too, for the weapon to become ready again.
 */
#include "characters/melee.h"

#include <array>

#include "characters/inventory_equipment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/time.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters {

using Platform::Vector3;

void Melee::Reflect(Platform::TypeBuilder<Melee>& type) {
    type.Field("_kickableTags", &Melee::_kickableTags);
}
KORVANE_REGISTER_COMPONENT(Melee, Weapon);

void Melee::InitEquippable(const Platform::ItemInfo& itemInfo) {
    Weapon::InitEquippable(itemInfo);
    _hitZoneDistance = Attribute<float>("HitZoneDistance", 0.f);
}

bool Melee::Use(bool inUse) {
    Equippable::Use(inUse);
    // Time comes off before the test, so a cooldown that runs out in this call no longer blocks
    // it: 0.01 s left and a 0.02 s frame give -0.01, and the strike is accepted.
    if (_cooldownTimeLeft > 0) _cooldownTimeLeft -= Platform::Time::deltaTime();
    if (_cooldownTimeLeft > 0 || !inUse) return false;
    DecreaseUsageCount(1);
    ++_pendingStrikes;
    // A count of 0 or 1 cools down after every strike.
    if (++_cooldownUsages >= _cooldwonUseCount) {
        // With a count of 3, the first two strikes start no cooldown; the third starts it and the
        // counting begins again.
        _cooldownTimeLeft = _cooldown;
        _cooldownUsages = 0;
    }
    return true;
}

void Melee::LateUpdate() {
    for (; _pendingStrikes > 0; --_pendingStrikes) {
        MeleeKick();
        PlayUseSound();
    }
}

void Melee::MeleeKick() {
    const Platform::Transform* holder = HolderTransform();
    const Platform::SceneObject* holderObject = &holder->sceneObject();
    const Vector3 forward = Platform::SafeNormalize(holder->forward());
    std::array<Platform::RaycastHit, kHitBuffer> hits{};
    // The box keeps the world's axes whatever way the holder faces. Facing along an axis with a
    // distance of 2, it reaches 1.5 + 2 = 3.5 units ahead.
    const int count = Platform::Physics::BoxCastNonAlloc(
        holder->position() + Platform::kVectorUp, Vector3(kHalfExtent), forward, hits,
        Platform::QuaternionIdentity(), _hitZoneDistance, _layersToAttack);
    for (int i = 0; i < count; ++i) {
        const Platform::RaycastHit& hit = hits[static_cast<std::size_t>(i)];
        Platform::Rigidbody* body = hit.rigidbody.Get();
        Platform::Collider* collider = hit.collider.Get();
        // The holder is recognised by the body's object, while the tags are read from the
        // collider's object, which may be a child of it.
        if (body == nullptr || collider == nullptr || &body->sceneObject() == holderObject) continue;
        if (!HelpfulScripts::Tags::TagExtensions::HasAnyTag(&collider->sceneObject(), _kickableTags))
            continue;
        if (Platform::AudioSource* source = _audioSource.Get(); source != nullptr && source->isPlaying())
            source->PlayOneShot(_useSound);
        MakeDamage(collider, forward, hit.point, 1.f);
    }
}

}  // namespace Korvane::Scripts::Characters
