// Shown when the hero dies before the level is won: it reports the failure, counts it, and offers a revive
// (one hard-currency unit or one rewarded advertisement) for the first three failures, and a retry. What the
// offers and the retry button do is bound in the template.
#pragma once

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "ui/popups/popup_ui.h"
#include "ui/shop_item.h"

namespace Korvane::Scripts::UI {

class LevelFailedPopup final : public PopupUI {
public:
    // Failures counted since the level started from which no revive is offered.
    static constexpr int kNoReviveFromFailure = 4;

    static void Reflect(Platform::TypeBuilder<LevelFailedPopup>& type);

    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    void ClosePopup() override;
    // A level completed while the popup is open closes it.
    void OnLevelCompleted();

    Platform::Ref<Platform::SceneObject> _buttonGem;
    Platform::Ref<Platform::SceneObject> _buttonAds;
    Platform::Ref<Platform::SceneObject> _reviveText;
    Platform::Ref<Platform::SceneObject> _buttonRetry;
    Platform::Ref<ShopItem> _gemShopItem;
    Platform::Ref<ShopItem> _adsShopItem;

protected:
    void OnDisable() override;

private:
    static Platform::Routine ShowButtons(Platform::Ref<LevelFailedPopup> self, bool offerRevive);
    void StopListening();

    bool _isListening = false;
};

}  // namespace Korvane::Scripts::UI
