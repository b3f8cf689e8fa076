// How MotorDamage hands a hit to a character: the controller's TakeDamage (value, force, blood, gore, fall,
// death), unless a handler is set here (tests and tools observe or replace the hit that way).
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

    // Takes every hit instead of the controller while set; an empty one restores the controller's own entry.
    static void SetHandler(Handler handler);

    static void Deal(Characters::MainCharacterController& controller, const CharacterHit& hit);
};

}  // namespace Korvane::Scripts::StateMachineActions
