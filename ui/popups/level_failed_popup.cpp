/*
 * Reports and counts a failure when the popup is initialized, then decides from the new count
 * whether the revive offers stay. ShowButtons brings in the retry button, late if a revive is
 * offered and at once if not. While open, the popup listens for the level being completed and
 * closes itself on it; _isListening keeps subscribing and unsubscribing paired, whichever of
 * ClosePopup and OnDisable comes first.
 */
#include "ui/popups/level_failed_popup.h"

#include <string>

#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "platform/save/save_store.h"
#include "platform/tween/tween.h"
#include "services/analytics/analytics.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

namespace {

using Platform::SaveStore;
using Utils::Analytics;
using Utils::GameValues;
using Keys = Utils::GameValuesKeys;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

// Applies only while a revive is offered, giving the offers a head start over the retry button.
constexpr float kRetryDelaySeconds = 2;
constexpr float kRetryScaleSeconds = 0.5f;

// Without a container, mission table or current mission the event still goes out, with level "-1".
void SendFailEvent() {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::MissionInfos* missions = container != nullptr ? container->MissionInfos() : nullptr;
    const DataAssets::MissionInfo* mission = missions != nullptr ? missions->CurrentMissionInfo() : nullptr;
    const std::string level = mission != nullptr ? std::to_string(mission->LevelID) : std::string("-1");
    // Why a default: the entry exists only once an elimination rule has started, and a mission without one
    // must still count the failure and show its buttons.
    const std::string killed = Utils::ParameterKey(Analytics::EventParameters::EnemiesKilled);
    Analytics::SendProgressionEvent(
        Platform::ProgressionStatus::Fail, level,
        Platform::AnalyticsFields{{killed, Analytics::DynamicData.GetInt(killed, 0)}});
}

}  // namespace

void LevelFailedPopup::Reflect(Platform::TypeBuilder<LevelFailedPopup>& type) {
    type.Field("_buttonGem", &LevelFailedPopup::_buttonGem)
        .Field("_buttonAds", &LevelFailedPopup::_buttonAds)
        .Field("_reviveText", &LevelFailedPopup::_reviveText)
        .Field("_buttonRetry", &LevelFailedPopup::_buttonRetry)
        .Field("_gemShopItem", &LevelFailedPopup::_gemShopItem)
        .Field("_adsShopItem", &LevelFailedPopup::_adsShopItem);
}
KORVANE_REGISTER_COMPONENT(LevelFailedPopup, PopupUI);

void LevelFailedPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    SendFailEvent();
    // Initializing again without a close or disable in between must not subscribe a second time.
    if (!_isListening) {
        EventController::Subscribe<EventMessage::LevelCompleted>(this, &LevelFailedPopup::OnLevelCompleted);
        _isListening = true;
    }
    EventController::Raise<EventMessage::HideMinimap>();

    const std::string failedKey = Keys::Key(GameValues::FailedCount);
    // This failure is included: with 2 saved the count is 3 and a revive is offered, with 3 saved
    // it is 4 and the offers are hidden. The result of the save is ignored, so this showing
    // follows the new count even if the write fails.
    const int failedCount = SaveStore::LoadInt(failedKey, 0) + 1;
    static_cast<void>(SaveStore::SaveInt(failedKey, failedCount));

    for (const Platform::Ref<ShopItem>& offer : {_gemShopItem, _adsShopItem}) {
        if (ShopItem* item = offer.Get()) {
            // The price is set before Initialize, so that it is already in place when the item
            // sets itself up.
            item->SetPriceAmount(1);
            item->Initialize();
        }
    }
    StartCoroutine(ShowButtons(Platform::Ref<LevelFailedPopup>(this), failedCount < kNoReviveFromFailure));
}

Platform::Routine LevelFailedPopup::ShowButtons(Platform::Ref<LevelFailedPopup> self, bool offerRevive) {
    if (offerRevive) {
        co_await Platform::WaitForSeconds{kRetryDelaySeconds};
    } else if (LevelFailedPopup* popup = self.Get()) {
        for (const auto& hidden : {popup->_buttonGem, popup->_buttonAds, popup->_reviveText})
            if (Platform::SceneObject* object = hidden.Get()) object->SetActive(false);
    }
    // The popup may have gone during the delay, so it is looked up again.
    LevelFailedPopup* popup = self.Get();
    if (popup == nullptr) co_return;
    if (Platform::SceneObject* retry = popup->_buttonRetry.Get())
        Platform::Tw::Scale(Platform::Ref<Platform::Transform>(&retry->transform()), 1.f, kRetryScaleSeconds)
            .SetEase(Platform::Ease::OutBack);
}

// Reached from both ClosePopup and OnDisable; the second call finds the flag cleared and does
// nothing.
void LevelFailedPopup::StopListening() {
    if (!_isListening) return;
    EventController::Unsubscribe<EventMessage::LevelCompleted>(this, &LevelFailedPopup::OnLevelCompleted);
    _isListening = false;
}

// Brings back the minimap hidden by InitializePopup. OnDisable alone does not do this, it only
// ends the subscription.
void LevelFailedPopup::ClosePopup() {
    PopupUI::ClosePopup();
    StopListening();
    EventController::Raise<EventMessage::ShowMinimap>();
}

void LevelFailedPopup::OnLevelCompleted() {
    ClosePopup();
}

void LevelFailedPopup::OnDisable() {
    PopupUI::OnDisable();
    StopListening();
}

}  // namespace Korvane::Scripts::UI
