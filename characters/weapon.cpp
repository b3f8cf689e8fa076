/*
 * Holds what a weapon's hit does and applies it to the collider that was struck. InitEquippable
 * reads the numbers into the weapon's fields, and Strike copies them into one shared WeaponStrike,
 * which MakeDamage applies directly and projectiles keep for later. Apply builds one force, then
 * picks a single route by the target's tags and components.
 */
#include "characters/weapon.h"

#include <fmt/format.h>

#include "characters/damage_dealer.h"
#include "characters/main_character_controller.h"
#include "characters/weapon_targets.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/effects.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters {

using HelpfulScripts::Tags::TagExtensions;
using Platform::Vector3;

namespace {
constexpr const char* kCharacterTag = "CharacterTag";
constexpr const char* kKickableTag = "KickableTag";
constexpr const char* kDamagableTag = "DamagableTag";
}  // namespace

void WeaponStrike::Apply(Platform::Collider& target, Vector3 direction, Vector3 position,
                         float multiplier) const {
    (void)position;
    // The length of direction does not matter. With a push of 10, an upward force of 2, direction
    // (0, 0, 3) and multiplier 0.5, the force is (0, 1, 5).
    const Vector3 force =
        (pushForce * Platform::SafeNormalize(direction) + Platform::kVectorUp * upwardForce) * multiplier;
    Platform::SceneObject& object = target.sceneObject();
    if (TagExtensions::HasTag(&object, kCharacterTag)) {
        if (MainCharacterController* character = object.GetComponent<MainCharacterController>()) {
            CharacterHit hit;
            hit.damage = damage * multiplier;
            // Without the kickable tag only the force's direction survives, so the multiplier then
            // scales the damage alone.
            hit.force = TagExtensions::HasTag(&object, kKickableTag) ? force : Platform::SafeNormalize(force);
            DamageCharacter(*character, hit);
        } else {
            Platform::Debug::LogError(
                fmt::format("[Weapon]: A character without a MainCharacterController was hit | name = {0}",
                            object.name()));
        }
    } else if (KickTarget* kickable = pushesKickables ? object.GetComponent<KickTarget>() : nullptr) {
        kickable->Push(force, damage * multiplier, Platform::ForceMode::Impulse);
    } else {
        // A target without a body gets no impulse but can still take damage through its tag.
        if (Platform::Rigidbody* body = target.attachedRigidbody().Get())
            body->AddForce(force, Platform::ForceMode::Impulse);
        if (TagExtensions::HasTag(&object, kDamagableTag)) {
            if (auto* dealer = object.GetComponent<HelpfulScripts::Utils::DamageDealer>())
                dealer->TakeDamage(damage * multiplier, force, Vector3(0.f));
            else
                Platform::Debug::LogError(
                    fmt::format("[Weapon]: A damagable object without a DamageDealer was hit | name = {0}",
                                object.name()));
        }
    }
    // Reached from every route, also after a logged error.
    if (Platform::FeedbackPlayer* feedback = damageFeedback.Get()) feedback->PlayFeedbacks();
}

void Weapon::Reflect(Platform::TypeBuilder<Weapon>& type) {
    type.Field("_layersToAttack", &Weapon::_layersToAttack)
        .Field("_damageFeedback", &Weapon::_damageFeedback);
}
KORVANE_REGISTER_COMPONENT(Weapon, Equippable);

void Weapon::InitEquippable(const Platform::ItemInfo& itemInfo) {
    Equippable::InitEquippable(itemInfo);
    _damage = Attribute<float>("Damage", 0.f);
    _pushForce = Attribute<float>("PushForce", 0.f);
    _upwardForce = Attribute<float>("UpwardForce", 0.f);
    _cooldown = Attribute<float>("Cooldown", 0.f);
    _cooldwonUseCount = Attribute<int>("CooldownUseCount", 0);
    // Called for its effect: it must follow the reads above, or the shared data would keep its old
    // values.
    Strike();
}

void Weapon::DisableAllEvents() {
    Equippable::DisableAllEvents();
    _damageFeedback = nullptr;
    // Carries the cleared feedback into the shared data, so projectiles already made stop playing
    // it too.
    Strike();
}

// Overwrites the same object each time and never replaces it, so every holder of the pointer sees
// the new values.
const std::shared_ptr<WeaponStrike>& Weapon::Strike() {
    _strike->damage = _damage;
    _strike->pushForce = _pushForce;
    _strike->upwardForce = _upwardForce;
    _strike->pushesKickables = PushesKickables();
    _strike->damageFeedback = _damageFeedback;
    return _strike;
}

// Refreshes the data first, so field changes since initialisation count. _layersToAttack is not
// consulted here.
void Weapon::MakeDamage(Platform::Collider* target, Vector3 direction, Vector3 position, float multiplier) {
    if (target == nullptr) return;
    Strike()->Apply(*target, direction, position, multiplier);
}

}  // namespace Korvane::Scripts::Characters
