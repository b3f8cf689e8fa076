#include "characters/weapon_targets.h"

#include "characters/main_character_controller.h"
#include "platform/core/engine.h"
#include "platform/log/debug.h"

namespace Korvane::Scripts::Characters {

namespace {

CharacterDamageRoute s_route = nullptr;
bool s_reportedMissingEntry = false;

[[maybe_unused]] const bool kResetRegistered = [] {
    Platform::Engine::AddResetHook([] {
        s_route = nullptr;
        s_reportedMissingEntry = false;
    });
    return true;
}();

// The controller's damage entry, as soon as the controller has one with these arguments.
template <class Controller>
void CallDamageEntry(Controller& target, const CharacterHit& hit) {
    if constexpr (requires {
                      target.TakeDamage(hit.damage, hit.force, hit.withBlood, hit.withGore, hit.forceFall,
                                        hit.forceDeath);
                  }) {
        target.TakeDamage(hit.damage, hit.force, hit.withBlood, hit.withGore, hit.forceFall, hit.forceDeath);
    } else {
        if (s_reportedMissingEntry) return;
        s_reportedMissingEntry = true;
        Platform::Debug::LogWarning(
            "[Weapon]: characters have no damage entry; weapon hits on characters are dropped");
    }
}

}  // namespace

void SetCharacterDamageRoute(CharacterDamageRoute route) {
    s_route = route;
}

void DamageCharacter(MainCharacterController& target, const CharacterHit& hit) {
    if (s_route != nullptr) {
        s_route(target, hit);
        return;
    }
    CallDamageEntry(target, hit);
}

}  // namespace Korvane::Scripts::Characters
