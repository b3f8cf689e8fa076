/*
 * Sends each character hit to an installed route if there is one, otherwise to the character
 * itself, passing every field of the hit.
 */
#include "characters/weapon_targets.h"

#include <utility>

#include "characters/main_character_controller.h"
#include "platform/core/engine.h"

namespace Korvane::Scripts::Characters {

namespace {

CharacterDamageRoute& Route() {
    static CharacterDamageRoute route;
    return route;
}

// Initialising this constant registers the hook; its value is not used.
[[maybe_unused]] const bool kResetRegistered = [] {
    Platform::Engine::AddResetHook([] { Route() = nullptr; });
    return true;
}();

}  // namespace

void SetCharacterDamageRoute(CharacterDamageRoute route) {
    Route() = std::move(route);
}

void DamageCharacter(MainCharacterController& target, const CharacterHit& hit) {
    if (Route()) {
        Route()(target, hit);
        return;
    }
    target.TakeDamage(hit.damage, hit.force, hit.withBlood, hit.withGore, hit.forceFall, hit.forceDeath);
}

}  // namespace Korvane::Scripts::Characters
