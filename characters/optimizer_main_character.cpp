/*
 * Compares the controller's movement mode with the one its distance level calls for on each
 * update, and corrects it when they differ.
 */
#include "characters/optimizer_main_character.h"

#include "characters/main_character_controller.h"
#include "platform/motor/distance_lod.h"

namespace Korvane::Scripts::Characters {

using Platform::MovementMode;

void OptimizerMainCharacter::Reflect(Platform::TypeBuilder<OptimizerMainCharacter>& type) {
    type.Field("_distanceOptimizer", &OptimizerMainCharacter::_distanceOptimizer)
        .Field("_mainCharacterController", &OptimizerMainCharacter::_mainCharacterController)
        .Method("AssignValues", &OptimizerMainCharacter::AssignValues);
}
KORVANE_REGISTER_COMPONENT(OptimizerMainCharacter, Platform::Behaviour);

void OptimizerMainCharacter::AssignValues() {
    _distanceOptimizer = GetComponent<Platform::DistanceLOD>();
    _mainCharacterController = GetComponent<MainCharacterController>();
}

void OptimizerMainCharacter::Update() {
    const Platform::DistanceLOD* lod = _distanceOptimizer.Get();
    MainCharacterController* controller = _mainCharacterController.Get();
    if (lod == nullptr || controller == nullptr) return;
    // Only level 1 counts as far: levels 0 and 2 both give Walking.
    _cachedMovementMode = lod->currentLevel() == 1 ? MovementMode::None : MovementMode::Walking;
    const MovementMode mode = controller->GetMovementMode();
    // Writing only on a difference avoids setting the same mode every frame. A character in Custom
    // is skipped even when far; once it leaves that mode, the next update applies the wanted one.
    if (mode != _cachedMovementMode && mode != MovementMode::Custom)
        controller->SetMovementMode(_cachedMovementMode);
}

}  // namespace Korvane::Scripts::Characters
