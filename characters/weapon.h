// A weapon: an equippable that hurts. Damage, push and upward force, cooldown and uses per cooldown come from
// the item definition; MakeDamage routes one struck collider by its tags.
#pragma once

#include <memory>

#include "characters/equippable.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/field_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class Collider;
class FeedbackPlayer;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters {

// What a weapon's hit does, kept apart from the weapon so that a projectile still flying when its weapon is
// gone deals the weapon's damage (and skips the parts that are gone).
struct WeaponStrike {
    float damage = 0;
    float pushForce = 0;
    float upwardForce = 0;
    bool pushesKickables = false;  // melee strikes push kickable props instead of hitting their bodies
    Platform::Ref<Platform::FeedbackPlayer> damageFeedback;

    // Character ("CharacterTag") → the character's damage entry, with a one-unit push unless it is also
    // kickable ("KickableTag"); a kickable prop struck by melee → its push; else an impulse on its body and,
    // for "DamagableTag", its DamageDealer (told no hit position). The damage feedback plays last.
    void Apply(Platform::Collider& target, Platform::Vector3 direction, Platform::Vector3 position,
               float multiplier) const;
};

class Weapon : public Equippable {
public:
    static void Reflect(Platform::TypeBuilder<Weapon>& type);

    void InitEquippable(const Platform::ItemInfo& itemInfo) override;
    void DisableAllEvents() override;

    void MakeDamage(Platform::Collider* target, Platform::Vector3 direction, Platform::Vector3 position,
                    float multiplier);

    float CooldownTimeLeft() const { return _cooldownTimeLeft; }
    int CooldownUsages() const { return _cooldownUsages; }

    // ---- designer fields ----
    Platform::LayerMask _layersToAttack;
    Platform::Ref<Platform::FeedbackPlayer> _damageFeedback;

protected:
    // The hit data handed to projectiles, refreshed from the fields at initialisation.
    const std::shared_ptr<WeaponStrike>& Strike();
    virtual bool PushesKickables() const { return false; }

    float _damage = 0;
    float _pushForce = 0;
    float _upwardForce = 0;
    float _cooldown = 0;
    int _cooldwonUseCount = 0;
    float _cooldownTimeLeft = 0;
    int _cooldownUsages = 0;

private:
    std::shared_ptr<WeaponStrike> _strike = std::make_shared<WeaponStrike>();
};

}  // namespace Korvane::Scripts::Characters
