/*
 * Switches a referenced object by saved progress on enable; progress made later waits for the next
 * enable.
 */
#include "game_data/activation_tracker_by_level_id.h"

#include "game_data/helpers.h"

namespace Korvane::Scripts::Game {

void ActivationTrackerByLevelID::OnEnable() {
    Platform::SceneObject* target = _sceneObjectToActivate.Get();
    if (target == nullptr) return;
    // With a threshold of 3, a saved 2 deactivates the target and 3 activates it.
    target->SetActive(Utils::Helpers::GetLastOpenedLevelID(0) >= _levelIDToActivate);
}

KORVANE_REGISTER_COMPONENT(ActivationTrackerByLevelID, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
