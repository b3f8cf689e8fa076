/*
 * Runs two follow-up checks once the level-completed animations are over: it offers the shop
 * tutorial, then the daily rewards. Both ask the popup manager what is already open and raise
 * events, so opening and closing popups is left to the event's subscribers. A saved flag, written
 * before the tutorial is requested, keeps the tutorial from being offered twice.
 */
#include "ui/popups/on_level_completed_main_animations_end.h"

#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "platform/save/save_store.h"
#include "platform/streams/stream.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Scripts::UI {

namespace {

using Platform::SaveStore;
using Utils::GameValues;
using Keys = Utils::GameValuesKeys;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

bool IsOpened(PopupNames name) {
    // With no manager present a popup counts as not open, so the checks carry on.
    const PopupUIManager* manager = PopupUIManager::Instance();
    return manager != nullptr && manager->IsPopupOpened(name);
}

void MarkShopTutorialCompleted() {
    static_cast<void>(SaveStore::SaveBool(Keys::Key(GameValues::IsShopTutorialCompleted), true));
}

}  // namespace

void OnLevelCompletedMainAnimationsEnd::Reflect(
    Platform::TypeBuilder<OnLevelCompletedMainAnimationsEnd>& type) {
    type.Field("_shopButton", &OnLevelCompletedMainAnimationsEnd::_shopButton)
        .Field("_newShopItemsChecker", &OnLevelCompletedMainAnimationsEnd::_newShopItemsChecker)
        .Method("OnLevelCompleteAnimationsEnd",
                &OnLevelCompletedMainAnimationsEnd::OnLevelCompleteAnimationsEnd);
}
KORVANE_REGISTER_COMPONENT(OnLevelCompletedMainAnimationsEnd, Platform::Behaviour);

void OnLevelCompletedMainAnimationsEnd::OnLevelCompleteAnimationsEnd() {
    CheckShopTutorial();
    CheckDailyRewards();
}

void OnLevelCompletedMainAnimationsEnd::CheckShopTutorial() {
    if (IsOpened(PopupNames::ShopPopup)) {
        // A shop that is already open makes the tutorial pointless, so it is marked done and later
        // calls skip it.
        MarkShopTutorialCompleted();
        return;
    }
    const NewShopItemsChecker* checker = _newShopItemsChecker.Get();
    // A missing checker or an empty offer returns without setting the flag, so a later level can
    // still bring the tutorial up.
    if (SaveStore::LoadBool(Keys::Key(GameValues::IsShopTutorialCompleted), false) || checker == nullptr ||
        !checker->IsNewShopItemsAvailable())
        return;
    MarkShopTutorialCompleted();
    EventController::Raise<EventMessage::ShowPopupByEnum>(
        PopupNames::TutorialShopPopup, PopupArgs{Platform::Ref<Platform::Object>(_shopButton.Get())});
    // Ends with this component; a tutorial popup that has already closed itself makes the close a no-op.
    Platform::Streams::UpdateOf(Platform::Ref<Platform::Object>(this))
        .Where([](const Platform::Unit&) { return IsOpened(PopupNames::ShopPopup); })
        .First()
        .Subscribe([](const Platform::Unit&) {
            // First ends the stream after one match; without it the close would be raised on every
            // update while the shop stays open.
            EventController::Raise<EventMessage::ClosePopupByEnum>(PopupNames::TutorialShopPopup);
        });
}

void OnLevelCompletedMainAnimationsEnd::CheckDailyRewards() {
    // An open daily-rewards popup leaves everything as it is: it is not the shop tutorial's business.
    if (IsOpened(PopupNames::DailyRewardsPopup)) return;
    // Zero or less means a claim is due; with 30 left nothing is raised.
    if (Utils::Helpers::DailyRewardWaitingTimeLeft() <= 0)
        EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::DailyRewardsPopup, PopupArgs{});
}

}  // namespace Korvane::Scripts::UI
