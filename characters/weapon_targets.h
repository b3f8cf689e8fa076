// What a hit calls on what it struck: a character's damage entry, a kickable prop's push and an explosive's
// trigger. Weapons, projectiles, abilities and state-machine actions hurt characters only through
// DamageCharacter, so one route observes every hit in tests and tools.
#pragma once

#include <functional>

#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"

namespace Korvane::Scripts::Characters {

class MainCharacterController;

// One hit on a character, with the arguments of the character's damage entry.
struct CharacterHit {
    float damage = 0;
    Platform::Vector3 force{0.f};
    bool withBlood = true;
    bool withGore = false;
    bool forceFall = false;
    bool forceDeath = false;
};

// The character's damage entry. A route installed here (tests, tools) takes every hit on a character; an empty
// one, or none, hands the hit to the character's own TakeDamage. The engine's reset clears it.
using CharacterDamageRoute = std::function<void(MainCharacterController& target, const CharacterHit& hit)>;
void SetCharacterDamageRoute(CharacterDamageRoute route);
void DamageCharacter(MainCharacterController& target, const CharacterHit& hit);

// A prop that a melee strike pushes (the world's kickable objects implement it).
class KickTarget {
public:
    virtual void Push(Platform::Vector3 force, float damage, Platform::ForceMode forceMode) = 0;

protected:
    ~KickTarget() = default;
};

// Something an explosive projectile sets off (the world's explodable objects implement it).
class ExplosionTarget {
public:
    virtual void Explode() = 0;

protected:
    ~ExplosionTarget() = default;
};

}  // namespace Korvane::Scripts::Characters
