// Announces a player level reached during the level-completed count, with that level's rewards; its close
// hands control back to the count.
#pragma once

#include "game_data/tables_container.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/value.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

class NewLevelPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<NewLevelPopup>& type);

    // args: [the PlayerLevels row of the level reached, optional callback run when the popup starts closing]
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    // Bound in the template to the end of the show tween.
    void OnPopupStartAnimationEnd();
    // The base close, then the callback (once).
    void ClosePopup() override;

    const Game::PlayerLevelsTableModel& PlayerLevelModel() const { return _playerLevelModel; }

    Platform::Ref<Platform::Text> _levelText;
    Platform::Ref<Platform::SceneObject> _softCurrencySceneObject;
    Platform::Ref<Platform::Canvas> _softCurrencyCanvas;
    Platform::Ref<Platform::Text> _softCurrencyText;
    Platform::Ref<Platform::SceneObject> _hardCurrencySceneObject;
    Platform::Ref<Platform::Canvas> _hardCurrencyCanvas;
    Platform::Ref<Platform::Text> _hardCurrencyText;

private:
    static Platform::Routine ShowRewards(Platform::Ref<NewLevelPopup> self);

    Game::PlayerLevelsTableModel _playerLevelModel;
    Platform::Callback _onPopupClose;
    bool _rewardsStarted = false;
};

}  // namespace Korvane::Scripts::UI
