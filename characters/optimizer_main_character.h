// Switches a far character's motor off: mode None while the distance level reports the far level, Walking
// otherwise. Custom sub-modes (a knock-down, a climb) are left alone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/motor/movement_modes.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {
class DistanceLOD;
}

namespace Korvane::Scripts::Characters {

class MainCharacterController;

class OptimizerMainCharacter final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<OptimizerMainCharacter>& type);

    // Fills both references from the same object.
    void AssignValues();

    Platform::Ref<Platform::DistanceLOD> _distanceOptimizer;
    Platform::Ref<MainCharacterController> _mainCharacterController;

protected:
    void Update() override;

private:
    Platform::MovementMode _cachedMovementMode = Platform::MovementMode::Walking;
};

}  // namespace Korvane::Scripts::Characters
