// How MotorDamage hands a hit to a character. A controller that has its own TakeDamage (value, force, blood,
// gore, fall, death) receives the hit directly; until then the hit goes to the handler set here, which tests
// and tools may replace, and which by default does nothing.
#pragma once

#include <functional>

#include "characters/main_character_controller.h"
#include "platform/math/math_types.h"

namespace Korvane::Scripts::StateMachineActions {

struct CharacterHit {
    float value = 0;
    Platform::Vector3 force{0.f};
    bool withBlood = false;
    bool withGore = false;
    bool forceFall = false;
    bool forceDeath = false;
};

class CharacterDamage final {
public:
    CharacterDamage() = delete;
    using Handler = std::function<void(Characters::MainCharacterController&, const CharacterHit&)>;

    // Replaces the handler for controllers without a TakeDamage of their own; an empty one restores the
    // default.
    static void SetHandler(Handler handler);

    template <class Controller>
    static void Deal(Controller& controller, const CharacterHit& hit) {
        if constexpr (requires(Controller & c) {
                          c.TakeDamage(hit.value, hit.force, hit.withBlood, hit.withGore, hit.forceFall,
                                       hit.forceDeath);
                      }) {
            controller.TakeDamage(hit.value, hit.force, hit.withBlood, hit.withGore, hit.forceFall,
                                  hit.forceDeath);
        } else {
            DealThroughHandler(controller, hit);
        }
    }

private:
    static void DealThroughHandler(Characters::MainCharacterController& controller, const CharacterHit& hit);
};

}  // namespace Korvane::Scripts::StateMachineActions
