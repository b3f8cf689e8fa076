// The routes by which an ability hurts or pushes what it hits, in one place so the abilities share one rule
// set: the body's tags decide the route, and a body the owner is made of is never hurt by its own ability.
//
// Characters are hurt through HurtCharacter, which hands the hit to the one character damage entry
// (`DamageCharacter`, where tests observe every hit); kickable props through PushKickable (the interactive
// world object's push), a replaceable hook because the code that owns it sits in the world layer above.
#pragma once

#include <functional>
#include <span>

#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Platform {
class Rigidbody;
class SceneObject;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters {
class MainCharacterController;
}

namespace Korvane::Scripts::Characters::Abilities {

struct AbilityRoutes {
    // (body, force, damage): the kickable object's push in impulse mode; true when a kickable took it.
    using PushKickableRoute = std::function<bool(Platform::Rigidbody&, Platform::Vector3, float)>;

    static void SetPushKickable(PushKickableRoute route);

    static void HurtCharacter(MainCharacterController& character, float damage, Platform::Vector3 force,
                              bool withBlood, bool withGore, bool forceFall, bool forceDeath);
    static void PushKickable(Platform::Rigidbody& body, Platform::Vector3 force, float damage);

    // "DamagableTag" bodies: a character tagged "EnemiesTag" through HurtCharacter (blood, gore, no force), any
    // other through its DamageDealer at the hit point. Bodies without the matching component are skipped.
    static void DamageBody(Platform::Rigidbody& body, float damage, Platform::Vector3 hitPoint);

    // True when the object is the owner or lies inside the owner's hierarchy.
    static bool BelongsTo(const Platform::SceneObject& object, const Platform::SceneObject& owner);
    // The nearest hit that passes the filter; an empty hit when none does.
    // Distance along the cast decides; shapes overlapping at the start count as distance 0.
    static Platform::RaycastHit Nearest(std::span<const Platform::RaycastHit> hits,
                                        const std::function<bool(const Platform::RaycastHit&)>& accepts);
};

}  // namespace Korvane::Scripts::Characters::Abilities
