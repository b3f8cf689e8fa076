// The two checks at the end of the level-completed counts: the shop tutorial (once, when the player can
// afford something new) and the daily rewards (when a claim is due).
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "ui/new_shop_items_checker.h"

namespace Korvane::Scripts::UI {

class OnLevelCompletedMainAnimationsEnd final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<OnLevelCompletedMainAnimationsEnd>& type);

    // The shop tutorial first, the daily rewards second.
    void OnLevelCompleteAnimationsEnd();
    void CheckShopTutorial();
    void CheckDailyRewards();

    Platform::Ref<Platform::SceneObject> _shopButton;
    Platform::Ref<NewShopItemsChecker> _newShopItemsChecker;
};

}  // namespace Korvane::Scripts::UI
