/*
 * Runs the daily reward calendar from a zero-based day counter, a claimed flag per day and the
 * time of the last claim, which live in the save store or behind Helpers. The popup turns the
 * reward table into list items, and the adapter hands each visible row's item to a view, which
 * draws its state and offers the claim button. A claim saves the reward and the new progress in
 * one batch, then announces it and raises UpdateDailyRewardViews. Views, popup and checker listen
 * to that event and read the saved state again, so progress must be saved before the event is
 * raised.
 */
#include "ui/daily_rewards/daily_rewards.h"

#include <cmath>

#include <fmt/format.h>

#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "game_data/hero_info.h"
#include "game_data/player_info.h"
#include "game_data/weapon_info.h"
#include "platform/loc/string_tables.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/save/save_store.h"
#include "services/analytics/analytics.h"
#include "services/notifications/notifications_controller.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/internet_time.h"
#include "toolkit/utils/sound_manager.h"
#include "toolkit/utils/timers_controller.h"
#include "ui/reward_effects.h"

namespace Korvane::Scripts::UI {

using Game::DailyRewardsTableModel;
using HelpfulScripts::DataAssets::CurrencyTypes;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::Utils::TimersController;
using Platform::SaveStore;
using Utils::GameValues;
using Utils::GameValuesKeys;
using Utils::Helpers;

namespace {

// A missing key reads as day 0, so a new player starts on the first row. Claiming the row with
// DayID 4 stores 5 here.
int CurrentDay() { return SaveStore::LoadInt(GameValuesKeys::Key(GameValues::CurrentDailyRewardDayID), 0); }

// Null without an asset container, so callers have to test the result before changing the loadout.
DataAssets::PlayerInfo* Loadout() {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    return container != nullptr ? container->PlayerInfo() : nullptr;
}

// The catalogue entry a hero or weapon row names, or null (logged) for an index outside the catalogue.
template <class Info, class Catalogue>
Info* EntryOf(const DailyRewardsTableModel& row, Catalogue* catalogue, const std::vector<Platform::Ref<Info>>* entries,
              const char* catalogueName) {
    // For hero and weapon rows Reward is an index, not an amount. With 5 entries the values 0 to 4
    // are accepted, while -1, 5, a missing catalogue or an entry that resolves to null falls
    // through to the log.
    if (catalogue != nullptr && entries != nullptr && row.Reward >= 0 && row.Reward < static_cast<int>(entries->size()))
        if (Info* info = (*entries)[static_cast<std::size_t>(row.Reward)].Get()) return info;
    Platform::Debug::LogError(fmt::format(
        "[DailyRewardView]: The reward names no entry of its catalogue, nothing is granted | DayID = {0} | "
        "Reward = {1} | catalogue = {2} | entries = {3}",
        row.DayID, row.Reward, catalogueName, entries != nullptr ? entries->size() : 0));
    // ShowReward, Grant and AnnounceGrant each look the entry up for themselves and skip their
    // hero or weapon work on null, so one bad row logs on display as well as on claim.
    return nullptr;
}

// The list's address is taken only from a catalogue that exists; otherwise EntryOf gets two nulls
// and logs 0 entries. WeaponOf follows the same pattern.
DataAssets::HeroInfo* HeroOf(const DailyRewardsTableModel& row) {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::HeroInfos* heroes = container != nullptr ? container->HeroInfos() : nullptr;
    return EntryOf<DataAssets::HeroInfo>(row, heroes, heroes != nullptr ? &heroes->HeroesInfos() : nullptr, "HeroInfos");
}

DataAssets::WeaponInfo* WeaponOf(const DailyRewardsTableModel& row) {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::WeaponInfos* weapons = container != nullptr ? container->WeaponInfos() : nullptr;
    return EntryOf<DataAssets::WeaponInfo>(row, weapons, weapons != nullptr ? &weapons->WeaponsInfos() : nullptr,
                                           "WeaponInfos");
}

// The loadout slot a new weapon goes into: 1, else 2, else none (-1).
int FreeWeaponSlot(const DataAssets::PlayerInfo* loadout) {
    // A missing loadout also gives -1, so a caller that sees a slot of 0 or more knows that the
    // loadout pointer is not null. Grant relies on this.
    if (loadout == nullptr) return -1;
    if (loadout->GetWeaponInfo(1) == nullptr) return 1;
    if (loadout->GetWeaponInfo(2) == nullptr) return 2;
    return -1;
}

// An unset or destroyed reference is ignored, so callers need no null tests for effects that a
// scene leaves out.
void SetActive(const Platform::Ref<Platform::SceneObject>& object, bool active) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

// ---- DailyRewardView ----

void DailyRewardView::Reflect(Platform::TypeBuilder<DailyRewardView>& type) {
    type.Field("_currentDayEffect", &DailyRewardView::_currentDayEffect)
        .Field("_tomorrowEffect", &DailyRewardView::_tomorrowEffect)
        .Field("_claimedEffect", &DailyRewardView::_claimedEffect)
        .Field("_tomorrowTimeText", &DailyRewardView::_tomorrowTimeText)
        .Field("_normalDayPlate", &DailyRewardView::_normalDayPlate)
        .Field("_weekDayPlate", &DailyRewardView::_weekDayPlate)
        .Field("_dayText", &DailyRewardView::_dayText)
        .Field("_rewardText", &DailyRewardView::_rewardText)
        .Field("_plateImage", &DailyRewardView::_plateImage)
        .Field("_rewardImage", &DailyRewardView::_rewardImage)
        .Field("_claimButton", &DailyRewardView::_claimButton)
        .Field("_softCurrencySprite", &DailyRewardView::_softCurrencySprite)
        .Field("_hardCurrencySprite", &DailyRewardView::_hardCurrencySprite)
        .Field("_softCurrencyFX", &DailyRewardView::_softCurrencyFX)
        .Field("_hardCurrencyFX", &DailyRewardView::_hardCurrencyFX)
        .Field("_dayLocalizedString", &DailyRewardView::_dayLocalizedString)
        .Field("_notificationTitleLocalizedString", &DailyRewardView::_notificationTitleLocalizedString)
        .Field("_notificationTextLocalizedString", &DailyRewardView::_notificationTextLocalizedString)
        .Field("_rewardClaimSound", &DailyRewardView::_rewardClaimSound)
        .Field("_dailyRewardTimerTag", &DailyRewardView::_dailyRewardTimerTag)
        .Method("OnRewardClaim", &DailyRewardView::OnRewardClaim)
        .Method("UpdateDailyRewardView", &DailyRewardView::UpdateDailyRewardView);
}

void DailyRewardView::SetData(const DailyRewardsItemModel& model) {
    // A recycled row keeps its one subscription and shows whichever day it was last given.
    if (!_cachedDailyReward)
        EventController::Subscribe<EventMessage::UpdateDailyRewardViews>(this, &DailyRewardView::UpdateDailyRewardView);
    // Has to follow the subscription test above: an empty cache is the mark of a view that has not
    // subscribed yet. OnDestroy reads the same mark to decide whether there is anything to
    // unsubscribe.
    _cachedDailyReward = model.DailyReward;
    UpdateDailyRewardView();
}

void DailyRewardView::OnDestroy() {
    if (_cachedDailyReward)
        EventController::Unsubscribe<EventMessage::UpdateDailyRewardViews>(this, &DailyRewardView::UpdateDailyRewardView);
}

// Redraws the row from saved state alone. It first hides the button and the three effects, then
// one branch shows what fits the day, so nothing remains from the previous refresh or from another
// day shown by a recycled row. It can be called at any time and does nothing before SetData.
void DailyRewardView::UpdateDailyRewardView() {
    if (!_cachedDailyReward) return;
    const DailyRewardsTableModel& row = *_cachedDailyReward;
    const int day = row.DayID;
    const int current = CurrentDay();

    SetActive(_currentDayEffect, false);
    if (Platform::Button* button = _claimButton.Get()) {
        button->sceneObject().SetActive(false);
        // Drops the listener added by an earlier refresh. Without this, listeners would pile up
        // and one tap would call OnRewardClaim several times.
        button->onClick.RemoveAllListeners();
    }
    SetActive(_tomorrowEffect, false);
    SetActive(_claimedEffect, false);

    // DayID counts from 0, so the sum is the day number the player sees. Day 6 gives 7 % 7 == 0
    // and gets the week plate, as does day 13; day 5 gives 6 and gets the normal one.
    if (Platform::Image* plate = _plateImage.Get()) plate->sprite = (day + 1) % 7 == 0 ? _weekDayPlate : _normalDayPlate;
    if (Platform::Text* text = _dayText.Get())
        text->text = fmt::format("{0} {1}", Platform::Localization::GetString(_dayLocalizedString), day + 1);

    // Read once, so the branch test and the countdown started below use the same number of
    // seconds.
    const std::int64_t waiting = Helpers::DailyRewardWaitingTimeLeft();
    // The next reward is still locked: the previous day is claimed and time remains. After a claim
    // of day 3 the counter is 4, so row 4 lands here, row 3 shows as claimed and row 5 shows only
    // its reward. Day 0 is excluded because it has no previous day to wait for.
    if (day != 0 && day == current && Helpers::IsDailyRewardClaimed(current - 1) && waiting > 0) {
        SetActive(_tomorrowEffect, true);
        // The end of the countdown raises the event this view listens to, so the row is drawn
        // again and, once no waiting time is left, moves on to the claimable branch without
        // reopening the popup.
        TimersController::StartTimer(static_cast<double>(waiting), _dailyRewardTimerTag,
                                     [] { EventController::Raise<EventMessage::UpdateDailyRewardViews>(); });
        TimersController::BindTextFieldToFormattedTimer(_dailyRewardTimerTag, _tomorrowTimeText.Get());
    } else if (day == current) {
        SetActive(_currentDayEffect, true);
        if (!Helpers::IsDailyRewardClaimed(day)) {
            if (Platform::Button* button = _claimButton.Get()) {
                button->sceneObject().SetActive(true);
                // The listener is stored in the button, which may outlive this view, so it holds a
                // reference that is resolved at the tap instead of a raw pointer.
                const Platform::Ref<DailyRewardView> self{this};
                button->onClick.AddListener([self] {
                    if (DailyRewardView* view = self.Get()) view->OnRewardClaim();
                });
            }
        } else {
            SetActive(_claimedEffect, true);
        }
    } else if (Helpers::IsDailyRewardClaimed(day)) {
        SetActive(_claimedEffect, true);
    }
    // Runs for every day state, so future rows also show what they will give.
    ShowReward(row);
}

void DailyRewardView::ShowReward(const DailyRewardsTableModel& row) {
    Platform::Image* image = _rewardImage.Get();
    Platform::Text* text = _rewardText.Get();
    switch (row.RewardTypeID) {
        case kSoft:
        case kHard:
            // In currency rows Reward is the amount itself, shown with digit grouping; in the hero
            // and weapon cases below it is a catalogue index.
            if (image != nullptr) image->sprite = row.RewardTypeID == kSoft ? _softCurrencySprite : _hardCurrencySprite;
            if (text != nullptr) text->text = Platform::FormatGrouped(row.Reward);
            break;
        case kHero:
            if (DataAssets::HeroInfo* hero = HeroOf(row)) {
                if (image != nullptr) image->sprite = Platform::Ref(hero->CharacterIcon());
                if (text != nullptr) text->text = hero->HeroName;
            }
            break;
        case kWeapon:
            if (DataAssets::WeaponInfo* weapon = WeaponOf(row)) {
                if (image != nullptr) image->sprite = Platform::Ref(weapon->WeaponIcon());
                if (text != nullptr) text->text = weapon->WeaponName;
            }
            break;
        default: break;
    }
}

// Adds the reward to the save and, for heroes and weapons, to the loadout in memory. OnRewardClaim
// calls it with a batch open, so its saves belong to the same commit as the claim record. The
// result is false only when a save reports failure; an unknown type or a row without a catalogue
// entry saves nothing and returns true.
bool DailyRewardView::Grant(const DailyRewardsTableModel& row) {
    bool ok = true;
    switch (row.RewardTypeID) {
        case kSoft:
        case kHard: {
            const std::string key = GameValuesKeys::Key(row.RewardTypeID == kSoft ? GameValues::SoftCurrency : GameValues::HardCurrency);
            // A missing balance counts as 0. The saturated sum matters near the top of the int
            // range: 2147483000 + 1000 does not fit in 32 bits, and a plain addition would
            // overflow.
            ok = SaveStore::SaveInt(key, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(key, 0), row.Reward));
            break;
        }
        case kHero:
            if (DataAssets::HeroInfo* hero = HeroOf(row)) {
                ok = Helpers::SaveOpenedHero(*hero);
                // The loadout changes, so its saved selection does too: a restart keeps the new hero.
                if (DataAssets::PlayerInfo* loadout = Loadout()) {
                    loadout->SetPlayerHeroInfo(hero);
                    // The call stands to the left of && so that it runs even when an earlier save
                    // failed. With ok first, short-circuiting would skip it. The saves in
                    // OnRewardClaim are written the same way.
                    ok = Helpers::SaveSelectedHero(*hero) && ok;
                }
            }
            break;
        case kWeapon:
            if (DataAssets::WeaponInfo* weapon = WeaponOf(row)) {
                ok = Helpers::SaveOpenedWeapon(*weapon);
                DataAssets::PlayerInfo* loadout = Loadout();
                // With slot 1 taken and slot 2 empty the weapon goes into 2. With both taken the
                // slot is -1: the weapon is still recorded as opened, but the loadout and its
                // saved selection stay as they are.
                if (const int slot = FreeWeaponSlot(loadout); slot >= 0) {
                    loadout->SetWeaponInfo(slot, weapon);
                    ok = Helpers::SaveSelectedWeapon(slot, *weapon) && ok;
                }
            }
            break;
        default: break;
    }
    return ok;
}

// Tells the rest of the game about a reward that Grant has already applied. It changes no balance
// itself, so it has to run after Grant.
void DailyRewardView::AnnounceGrant(const DailyRewardsTableModel& row) {
    const std::string itemId = sceneObject().name();
    switch (row.RewardTypeID) {
        case kSoft: {
            // Read back after the grant, so the interface gets the new total while analytics gets
            // only the gain. With 500 saved before and a reward of 100, the events carry 600 and
            // the analytics call 100. The hard currency case works alike.
            const int soft = SaveStore::LoadInt(GameValuesKeys::Key(GameValues::SoftCurrency), 0);
            EventController::Raise<EventMessage::SetSoftCurrencyUI>(soft, true);
            EventController::Raise<EventMessage::OnSoftCurrencyChange>(soft);
            Utils::Analytics::SendResourceEvent(Platform::ResourceFlowType::Source, Platform::ToString(CurrencyTypes::Soft),
                                                static_cast<float>(row.Reward), "Currency", itemId);
            PlayCurrencyBurst(_softCurrencyFX.Get(), "SoftCurrencyPlate");
            break;
        }
        case kHard: {
            const int hard = SaveStore::LoadInt(GameValuesKeys::Key(GameValues::HardCurrency), 0);
            EventController::Raise<EventMessage::SetHardCurrencyUI>(hard, true);
            Utils::Analytics::SendResourceEvent(Platform::ResourceFlowType::Source, Platform::ToString(CurrencyTypes::Hard),
                                                static_cast<float>(row.Reward), "Currency", itemId);
            PlayCurrencyBurst(_hardCurrencyFX.Get(), "HardCurrencyPlate");
            break;
        }
        case kHero:
            if (DataAssets::HeroInfo* hero = HeroOf(row))
                EventController::Raise<EventMessage::ShowPopupByEnum>(
                    HelpfulScripts::DataAssets::PopupNames::NewItemPopup,
                    PopupArgs{std::string("NewHeroOpened"), hero->HeroName, Platform::Ref<Platform::Object>(hero->CharacterIcon())});
            break;
        case kWeapon:
            if (DataAssets::WeaponInfo* weapon = WeaponOf(row))
                EventController::Raise<EventMessage::ShowPopupByEnum>(
                    HelpfulScripts::DataAssets::PopupNames::NewItemPopup,
                    PopupArgs{std::string("NewWeaponOpened"), weapon->WeaponName, Platform::Ref<Platform::Object>(weapon->WeaponIcon())});
            break;
        default: break;
    }
}

void DailyRewardView::OnRewardClaim() {
    if (!_cachedDailyReward) return;
    // A copy, not a reference: the events raised further down run other code, and a SetData call
    // on this view would replace the cached row in the middle of the claim.
    const DailyRewardsTableModel row = *_cachedDailyReward;
    // One claim per day however fast the button is tapped: the flag is the day's own record.
    if (Helpers::IsDailyRewardClaimed(row.DayID) || row.DayID != CurrentDay()) return;

    {
        // The reward, the claim time, the next day and the day's flag land together or not at all, so an
        // interrupted claim can neither be claimed twice nor lost.
        auto batch = SaveStore::BeginBatch();
        // For DayID 4 the batch holds the reward, the current time, day counter 5 and the claimed
        // flag of day 4.
        bool ok = Grant(row);
        ok = SaveStore::SaveLong(GameValuesKeys::Key(GameValues::DailyRewardsClaimTime),
                                 HelpfulScripts::Utils::InternetTime::UnixSecondsNow()) && ok;
        // Moving the counter on is what makes the next row current. Its view then finds day
        // current - 1 claimed and shows the countdown while waiting time is left.
        ok = SaveStore::SaveInt(GameValuesKeys::Key(GameValues::CurrentDailyRewardDayID), row.DayID + 1) && ok;
        ok = Helpers::SetDailyRewardClaimed(row.DayID, true) && ok;
        if (!batch.Commit() || !ok)
            Platform::Debug::LogError(fmt::format("[DailyRewardView]: The claim could not be saved | DayID = {0}", row.DayID));
    }
    // Placed after the batch's scope has closed, so listeners that read the save store work with
    // the finished claim and not with an open batch.
    AnnounceGrant(row);

    if (auto* sound = HelpfulScripts::Utils::SoundManager::Instance())
        if (DataAssets::AudioElement* claim = _rewardClaimSound.Get()) sound->PlaySoundEffect(claim);
    // Gives this row its claimed look at once; the refresh raised at the end reaches the same look
    // from the saved flag.
    SetActive(_claimedEffect, true);
    if (Platform::Button* button = _claimButton.Get()) button->sceneObject().SetActive(false);

    if (auto* notifications = Utils::NotificationsController::Instance()) {
        // Cancelled before sending under the same id, so a new claim replaces the pending reminder
        // instead of adding a second one. The new one is due 24 hours after this claim.
        notifications->CancelNotification(kNotificationId);
        notifications->SendNotification(std::chrono::hours(24),
                                        Platform::Localization::GetString(_notificationTitleLocalizedString),
                                        Platform::Localization::GetString(_notificationTextLocalizedString),
                                        kNotificationId, {}, kNotificationLargeIcon);
    }
    // Comes last because the listeners read the saved day and flags: the rows redraw, the popup
    // scrolls to the new day and the checkers switch their objects.
    EventController::Raise<EventMessage::UpdateDailyRewardViews>();
}

// ---- the list ----

void DailyRewardsItemViewsHolder::CollectViews() {
    Platform::RectTransform* rootTransform = root.Get();
    // The member has the same name as the view class and hides it inside this holder, hence the
    // UI:: prefix on the type.
    DailyRewardView = Platform::Ref(rootTransform != nullptr ? rootTransform->sceneObject().GetComponentInChildren<UI::DailyRewardView>() : nullptr);
    if (!DailyRewardView && rootTransform != nullptr)
        Platform::Debug::LogError("[DailyRewardsAdapter]: item " + rootTransform->sceneObject().name() +
                                  " has no DailyRewardView; the row stays empty");
}

std::unique_ptr<DailyRewardsItemViewsHolder> DailyRewardsAdapter::CreateViewsHolder(int itemIndex) {
    auto holder = std::make_unique<DailyRewardsItemViewsHolder>();
    holder->Init(itemTemplate, content, itemIndex);
    return holder;
}

void DailyRewardsAdapter::UpdateViewsHolder(DailyRewardsItemViewsHolder& holder) {
    // A holder without a view is skipped, and the index is checked against the current data: with
    // 7 items only 0 to 6 reach SetData.
    if (DailyRewardView* view = holder.DailyRewardView.Get())
        if (holder.itemIndex >= 0 && holder.itemIndex < Data.Count()) view->SetData(Data[holder.itemIndex]);
}

// ---- DailyRewardsPopup ----

void DailyRewardsPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    // Safe to run again on an open popup: the subscription is keyed by (this, method) and kept once.
    EventController::Unsubscribe<EventMessage::UpdateDailyRewardViews>(this, &DailyRewardsPopup::OnUpdateDailyRewardsViews);
    EventController::Subscribe<EventMessage::UpdateDailyRewardViews>(this, &DailyRewardsPopup::OnUpdateDailyRewardsViews);
    InitializeDailyRewardsList();
}

// Fills the list now if the adapter is ready, otherwise once it signals that it is. Setting items
// is therefore put off until the adapter has been initialized.
void DailyRewardsPopup::InitializeDailyRewardsList() {
    DailyRewardsAdapter* adapter = _dailyRewardsAdapter.Get();
    if (adapter == nullptr) {
        Platform::Debug::LogError("[DailyRewardsPopup]: _dailyRewardsAdapter is not set; the calendar stays empty");
        return;
    }
    if (adapter->IsInitialized()) {
        SetItems();
        return;
    }
    // A one-time listener: it disconnects before filling, so a later signal does not fill the list
    // again. After the disconnect it uses only the local popup pointer and no longer needs its
    // captured reference.
    _adapterInitialized = Platform::ScopedConnection(adapter->initialized, adapter->initialized.Add([self = Platform::Ref<DailyRewardsPopup>(this)] {
        if (DailyRewardsPopup* popup = self.Get()) {
            popup->_adapterInitialized.Disconnect();
            popup->SetItems();
        }
    }));
}

void DailyRewardsPopup::SetItems() {
    DailyRewardsAdapter* adapter = _dailyRewardsAdapter.Get();
    if (adapter == nullptr) return;
    std::vector<DailyRewardsItemModel> models;
    for (const DailyRewardsTableModel& row : Game::TablesContainer::DailyRewards()) models.push_back({row});
    adapter->SetItems(std::move(models));
    // Must follow SetItems, since the target row has to exist. The day number is used as a list
    // index, which is right only while the table keeps its rows in DayID order from 0: day 5
    // scrolls to the sixth row.
    adapter->ScrollTo(CurrentDay(), kViewportOffset, 0.f);
}

// Only moves the list, with an animation instead of the jump made on opening. The items need no
// rebuilding, because the table rows do not change and the views redraw themselves on the same
// event.
void DailyRewardsPopup::OnUpdateDailyRewardsViews() {
    if (DailyRewardsAdapter* adapter = _dailyRewardsAdapter.Get())
        adapter->SmoothScrollTo(CurrentDay(), kSmoothScrollSeconds, kViewportOffset, 0.f);
}

// Stops listening first, then releases the assets of the hero and weapon catalogues, from which
// the rows took their icons. The base close comes last, so nothing here touches the popup after
// it.
void DailyRewardsPopup::ClosePopup() {
    EventController::Unsubscribe<EventMessage::UpdateDailyRewardViews>(this, &DailyRewardsPopup::OnUpdateDailyRewardsViews);
    if (Game::AssetContainer* container = Game::AssetContainer::Instance()) {
        if (DataAssets::HeroInfos* heroes = container->HeroInfos()) heroes->ReleaseAllAssets();
        if (DataAssets::WeaponInfos* weapons = container->WeaponInfos()) weapons->ReleaseAllAssets();
    }
    PopupUI::ClosePopup();
}

// Covers a popup that is destroyed without ClosePopup having run; after a normal close it merely
// repeats the unsubscribe.
void DailyRewardsPopup::OnDestroy() {
    EventController::Unsubscribe<EventMessage::UpdateDailyRewardViews>(this, &DailyRewardsPopup::OnUpdateDailyRewardsViews);
}

// ---- DailyRewardsChecker ----

void DailyRewardsChecker::OnEnable() {
    EventController::Subscribe<EventMessage::UpdateDailyRewardViews>(this, &DailyRewardsChecker::OnUpdateDailyRewards);
    // Updates are missed while the component is disabled, so the state is worked out afresh on
    // enabling instead of waiting for the next event.
    OnUpdateDailyRewards();
}

void DailyRewardsChecker::OnDisable() {
    EventController::Unsubscribe<EventMessage::UpdateDailyRewardViews>(this, &DailyRewardsChecker::OnUpdateDailyRewards);
}

void DailyRewardsChecker::OnUpdateDailyRewards() {
    // Day 0 counts as due whatever the waiting time, as nothing has been claimed yet. On day 4
    // with 3600 seconds left the objects are switched off; at 0 or below they are switched on.
    const bool due = CurrentDay() == 0 || Helpers::DailyRewardWaitingTimeLeft() <= 0;
    for (const auto& object : _activateObjects) SetActive(object, due);
}

KORVANE_REGISTER_COMPONENT(DailyRewardView, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(DailyRewardsAdapter, Platform::ListAdapterBase);
KORVANE_REGISTER_COMPONENT(DailyRewardsPopup, PopupUI);
KORVANE_REGISTER_COMPONENT(DailyRewardsChecker, Platform::Behaviour);

}  // namespace Korvane::Scripts::UI
