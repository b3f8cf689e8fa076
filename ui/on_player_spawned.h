// The weapon-change tutorial after the hero spawns: ten frames later, once no dialogue is open, a player who
// carries a second or third weapon and has not seen the tutorial gets TutorialWeaponChangePopup with the icon
// of the weapon in hand. Bound to the player spawner's spawned event.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Characters {
class MainCharacterController;
}

namespace Korvane::Scripts::Game {

class OnPlayerSpawned final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<OnPlayerSpawned>& type) {
        type.Method("OnPlayerSpawn", &OnPlayerSpawned::OnPlayerSpawn);
    }

    void OnPlayerSpawn(Characters::MainCharacterController* characterController);

private:
    void CheckWeaponChangeTutorial(Characters::MainCharacterController* characterController);
    static void ShowTutorialIfDue(Characters::MainCharacterController* characterController);
};

}  // namespace Korvane::Scripts::Game
