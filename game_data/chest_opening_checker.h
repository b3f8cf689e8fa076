// A chest that stays opened: in its first frame the chest learns its number among the level's chests and
// raises whether it was already opened; a chest opened during the level is remembered only when the level
// is completed. The key is "IsChestWasOpened" + chest number + the saved "LastPlayedLevelID", as stored.
//
// The number is the chest's place among the enabled chests of every loaded scene, in the engine's search
// order (scenes in load order, then hierarchy pre-order): the same chests of a level get the same numbers on
// every load, which the saved keys depend on.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Game {

class ChestOpeningChecker final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<ChestOpeningChecker>& type) {
        type.Field("_onChestWasNotOpened", &ChestOpeningChecker::_onChestWasNotOpened)
            .Field("_onChestWasAlreadyOpened", &ChestOpeningChecker::_onChestWasAlreadyOpened)
            .Method("ChestWasOpened", &ChestOpeningChecker::ChestWasOpened);
    }

    // Bound to the chest's opening in the scene.
    void ChestWasOpened() { _openOnLevelComplete = true; }
    int ChestIndex() const { return _chestIndex; }

    Platform::SceneEvent<> _onChestWasNotOpened;
    Platform::SceneEvent<> _onChestWasAlreadyOpened;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnLevelCompleted();

    int _chestIndex = 0;
    bool _openOnLevelComplete = false;
};

}  // namespace Korvane::Scripts::Game
