/*
 * Routes a hit either to one process-wide replacement handler or, when none is set, to the
 * controller's own TakeDamage; an engine reset clears the handler.
 */
#include "state_machine_actions/character_damage.h"

#include "platform/core/engine.h"

namespace Korvane::Scripts::StateMachineActions {

namespace {
// A function-local static is built on first use, so code running during static initialisation can
// already reach it.
CharacterDamage::Handler& CurrentHandler() {
    static CharacterDamage::Handler handler;
    return handler;
}

[[maybe_unused]] const bool kResetRegistered = [] {
    Platform::Engine::AddResetHook([] { CurrentHandler() = nullptr; });
    return true;
}();
}  // namespace

void CharacterDamage::SetHandler(Handler handler) {
    CurrentHandler() = std::move(handler);
}

void CharacterDamage::Deal(Characters::MainCharacterController& controller, const CharacterHit& hit) {
    if (CurrentHandler()) {
        CurrentHandler()(controller, hit);
        return;
    }
    controller.TakeDamage(hit.value, hit.force, hit.withBlood, hit.withGore, hit.forceFall, hit.forceDeath);
}

}  // namespace Korvane::Scripts::StateMachineActions
