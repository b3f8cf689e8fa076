/*
 * Drives one shop offer: it shows the price or the state, takes payment in hard currency, soft
 * currency or watched ads, and hands out the rewards. Initialize prepares the saved ad counter and
 * CheckItemAvailability sets the display and the button. A click pays and writes the grants in one
 * save batch; only after the commit are events, popups and the loadout updated, and the
 * availability is checked again. For ad offers with an id, the price is the number of ads left,
 * kept in the save store together with the time of the last cycle.
 */
#include "ui/shop_item.h"

#include <algorithm>
#include <limits>

#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "game_data/player_info.h"
#include "platform/loc/string_tables.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/save/save_store.h"
#include "services/analytics/analytics.h"
#include "services/notifications/debug_manager.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/utils/internet_time.h"
#include "toolkit/utils/timers_controller.h"

namespace Korvane::Scripts::UI {

namespace {

using Platform::SaveStore;
using Utils::GameValues;
using Keys = Utils::GameValuesKeys;
using HelpfulScripts::DataAssets::LocalizationNames;
using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;
using HelpfulScripts::Utils::InternetTime;
using HelpfulScripts::Utils::TimersController;

// Returns null without a container; the callers then still open the items but select none of them.
DataAssets::PlayerInfo* Loadout() {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    return container == nullptr ? nullptr : container->PlayerInfo();
}

// Queues the popup instead of showing it at once, since one purchase may announce several items.
void QueueNewItemPopup(LocalizationNames title, const std::string& name, Platform::Object* icon) {
    EventController::Raise<EventMessage::SetPopupInQueueByEnum>(
        PopupNames::NewItemPopup, PopupArgs{Platform::ToString(title), name, Platform::Ref<Platform::Object>(icon)});
}

}  // namespace

void ShopItem::Reflect(Platform::TypeBuilder<ShopItem>& type) {
    type.Field("_initializeOnStart", &ShopItem::_initializeOnStart)
        .Field("_buyButton", &ShopItem::_buyButton)
        .Field("_payByHardCurrency", &ShopItem::_payByHardCurrency)
        .Field("_payBySoftCurrency", &ShopItem::_payBySoftCurrency)
        .Field("_payByAds", &ShopItem::_payByAds)
        .Field("_priceAmount", &ShopItem::_priceAmount)
        .Field("_placement", &ShopItem::_placement)
        .Field("_adsItemId", &ShopItem::_adsItemId)
        .Field("_timeToNextAdsShow", &ShopItem::_timeToNextAdsShow)
        .Field("_priceAmountText", &ShopItem::_priceAmountText)
        .Field("_priceAmountSceneObject", &ShopItem::_priceAmountSceneObject)
        .Field("_availabilityText", &ShopItem::_availabilityText)
        .Field("_giveHardCurrencyReward", &ShopItem::_giveHardCurrencyReward)
        .Field("_giveSoftCurrencyReward", &ShopItem::_giveSoftCurrencyReward)
        .Field("_giveWeaponReward", &ShopItem::_giveWeaponReward)
        .Field("_giveHeroReward", &ShopItem::_giveHeroReward)
        .Field("_hardCurrencyRewardAmount", &ShopItem::_hardCurrencyRewardAmount)
        .Field("_softCurrencyRewardAmount", &ShopItem::_softCurrencyRewardAmount)
        .Field("_hardCurrencyRewardParticles", &ShopItem::_hardCurrencyRewardParticles)
        .Field("_softCurrencyRewardParticles", &ShopItem::_softCurrencyRewardParticles)
        .Field("_rewardText", &ShopItem::_rewardText)
        .Field("_weaponInfos", &ShopItem::_weaponInfos)
        .Field("_heroInfos", &ShopItem::_heroInfos)
        .Field("OnPurchaseSuccess", &ShopItem::OnPurchaseSuccess)
        .Field("OnPurchaseFail", &ShopItem::OnPurchaseFail)
        .Method("Initialize", &ShopItem::Initialize)
        .Method("OnBuyButton", &ShopItem::OnBuyButton)
        .Method("SetPriceAmount", &ShopItem::SetPriceAmount);
}
KORVANE_REGISTER_COMPONENT(ShopItem, Platform::Behaviour);

// ---- configuration ----

void ShopItem::SetPayType(CurrencyTypes type) {
    // Leaves at most one way of paying on. Flags set through the fields may overlap, and
    // OnBuyButton then tries hard currency, soft currency and ads in that order.
    _payByHardCurrency = type == CurrencyTypes::Hard;
    _payBySoftCurrency = type == CurrencyTypes::Soft;
    _payByAds = type == CurrencyTypes::Ads;
}

void ShopItem::SetPriceAmount(int value) {
    _cachedAdsPriceAmount = _priceAmount;
    _priceAmount = value;
}

void ShopItem::SetHeroInfos(const std::vector<DataAssets::HeroInfo*>& heroInfos) {
    // An empty list changes nothing, not even the reward flag. Any other list replaces the old one
    // and turns the hero reward on.
    if (heroInfos.empty()) return;
    _heroInfos.assign(heroInfos.begin(), heroInfos.end());
    _giveHeroReward = true;
}

void ShopItem::SetWeaponItemDefinitions(const std::vector<DataAssets::WeaponInfo*>& weaponInfos) {
    // Works as for heroes: empty is ignored, and nothing here turns the weapon reward off again.
    if (weaponInfos.empty()) return;
    _weaponInfos.assign(weaponInfos.begin(), weaponInfos.end());
    _giveWeaponReward = true;
}

void ShopItem::SetPriceAmountText(Platform::Text* text) {
    _priceAmountText = text;
}

// ---- life-cycle ----

void ShopItem::Start() {
    // Keeps the configured number of ads before Initialize runs, because CheckItemAvailability
    // overwrites _priceAmount with the ads left. With 3 configured and 1 left, the next cycle
    // still starts from 3.
    _cachedAdsPriceAmount = _priceAmount;
    if (_initializeOnStart) Initialize();
}

// An id of "gems" gives "gems_WatchCount" and "gems_LastTimeWatch". Offers with the same id share
// one counter, and a changed id starts a new one.
void ShopItem::BuildKeyNames() {
    _adsWatchCountName = _adsItemId + "_WatchCount";
    _adsLastTimeWatchName = _adsItemId + "_LastTimeWatch";
}

// Debug mode swaps in its own cooldown. Both the availability check and the countdown read it
// here, so they agree on the length.
std::int64_t ShopItem::CoolDownSeconds() const {
    const Utils::DebugManager* debug = Utils::DebugManager::Instance();
    return debug != nullptr && debug->DebugMode() ? _debugTimeToNextAdShot : _timeToNextAdsShow;
}

bool ShopItem::IsRewardAdsAvailable(std::int64_t lastTime) const {
    // The limit itself counts as available: with a cooldown of 3600 and a last time of 1000, the
    // offer returns at 4600. The default last time of 0 lies so far back that an ordinary cooldown
    // has long passed.
    return InternetTime::UnixSecondsNow() - lastTime >= CoolDownSeconds();
}

void ShopItem::Initialize() {
    if (_payByAds && !_adsItemId.empty()) {
        BuildKeyNames();
        // A cycle starts when no count was ever saved, or when the count reached 0 and the
        // cooldown is over. A count above 0 is a cycle in progress and is kept, so reopening the
        // shop does not lose watched ads.
        const bool newCycle =
            !SaveStore::KeyExists(_adsWatchCountName) ||
            (SaveStore::LoadInt(_adsWatchCountName, 0) == 0 &&
             IsRewardAdsAvailable(SaveStore::LoadLong(_adsLastTimeWatchName, 0)));
        if (newCycle) static_cast<void>(SaveStore::SaveInt(_adsWatchCountName, _cachedAdsPriceAmount));
    }
    CheckItemAvailability();
}

void ShopItem::ShowRewardAmount() {
    Platform::Text* reward = _rewardText.Get();
    if (reward == nullptr) return;
    // Hard currency wins when both rewards are on. An offer without a currency reward keeps the
    // text it has.
    if (_giveHardCurrencyReward)
        reward->text = Platform::FormatGrouped(_hardCurrencyRewardAmount);
    else if (_giveSoftCurrencyReward)
        reward->text = Platform::FormatGrouped(_softCurrencyRewardAmount);
}

void ShopItem::ShowCoolDown() {
    if (Platform::SceneObject* block = _priceAmountSceneObject.Get()) block->SetActive(false);
    if (Platform::Text* availability = _availabilityText.Get()) availability->sceneObject().SetActive(true);
    ShowRewardAmount();
    // Seconds until the offer returns: with a cooldown of 3600, a last time of 1000 and a present
    // time of 2200, 2400 are left.
    const std::int64_t left =
        CoolDownSeconds() + SaveStore::LoadLong(_adsLastTimeWatchName, 0) - InternetTime::UnixSecondsNow();
    TimersController::StartTimer(static_cast<double>(left), _adsTimerTag);
    // The timer may outlast this item, so its end action holds a Ref and does nothing once the
    // item is gone.
    Platform::Ref<ShopItem> self(this);
    auto onEnd = [self] {
        ShopItem* item = self.Get();
        if (item == nullptr) return;
        if (Platform::Text* price = item->_priceAmountText.Get()) price->text = std::to_string(item->_priceAmount);
        if (Platform::SceneObject* block = item->_priceAmountSceneObject.Get()) block->SetActive(true);
        if (Platform::Text* availability = item->_availabilityText.Get())
            availability->sceneObject().SetActive(false);
        // By now the count is 0 and the cooldown is over, so Initialize writes a fresh count and
        // connects the button again.
        item->Initialize();
    };
    if (Platform::Text* availability = _availabilityText.Get())
        TimersController::BindTextFieldToFormattedTimer(_adsTimerTag, availability, onEnd);
    else  // no countdown to show, but the offer still re-arms when it ends
        TimersController::AddOnTimerEndAction(_adsTimerTag, onEnd);
}

void ShopItem::CheckItemAvailability() {
    Platform::Button* button = _buyButton.Get();
    // Clears the button first, so repeated checks do not stack handlers and one click buys once.
    // The early returns below rely on it too: on cooldown or already purchased, the button is left
    // without a handler.
    if (button != nullptr) button->onClick.RemoveAllListeners();

    const bool countedAds = _payByAds && !_adsItemId.empty();
    if (countedAds) {
        BuildKeyNames();
        if (SaveStore::LoadInt(_adsWatchCountName, 0) == 0 &&
            !IsRewardAdsAvailable(SaveStore::LoadLong(_adsLastTimeWatchName, 0))) {
            ShowCoolDown();
            return;
        }
        // For counted ads the saved count replaces the price, so the price text shows how many ads
        // are still to be watched.
        _priceAmount = SaveStore::LoadInt(_adsWatchCountName, 0);
    }
    if (Platform::Text* price = _priceAmountText.Get()) price->text = std::to_string(_priceAmount);
    ShowRewardAmount();

    // Only offers made purely of weapons or purely of heroes can be used up. One that also gives
    // currency, or that mixes weapons and heroes, stays on sale even when its items are all open.
    const bool weaponsOnly = _giveWeaponReward && !_giveHardCurrencyReward && !_giveSoftCurrencyReward && !_giveHeroReward;
    const bool heroesOnly = _giveHeroReward && !_giveHardCurrencyReward && !_giveSoftCurrencyReward && !_giveWeaponReward;
    if ((weaponsOnly && IsAllSelectedWeaponsPurchased()) || (heroesOnly && IsAllSelectedHeroesPurchased())) {
        AlreadyPurchased();
        return;
    }
    if (Platform::SceneObject* block = _priceAmountSceneObject.Get()) block->SetActive(true);
    if (Platform::Text* availability = _availabilityText.Get()) availability->sceneObject().SetActive(false);
    if (button != nullptr) {
        Platform::Ref<ShopItem> self(this);
        button->onClick.AddListener(
            [self] {
                if (ShopItem* item = self.Get()) item->OnBuyButton();
            },
            Platform::Ref<Platform::Object>(this));
    }
}

void ShopItem::AlreadyPurchased() {
    if (Platform::SceneObject* block = _priceAmountSceneObject.Get()) block->SetActive(false);
    if (Platform::Text* availability = _availabilityText.Get()) {
        availability->sceneObject().SetActive(true);
        availability->text = Platform::Localization::GetString(Platform::ToString(LocalizationNames::Purchased));
    }
}

// Null entries count as purchased, so a missing asset does not keep the offer on sale. By the rule
// of all_of, an empty list is also true.
bool ShopItem::IsAllSelectedWeaponsPurchased() const {
    return std::all_of(_weaponInfos.begin(), _weaponInfos.end(), [](const auto& weapon) {
        return weapon.Get() == nullptr || Utils::Helpers::IsWeaponOpened(*weapon.Get());
    });
}

// Follows the same rule as the weapons: null entries and an empty list count as purchased.
bool ShopItem::IsAllSelectedHeroesPurchased() const {
    return std::all_of(_heroInfos.begin(), _heroInfos.end(), [](const auto& hero) {
        return hero.Get() == nullptr || Utils::Helpers::IsHeroOpened(*hero.Get());
    });
}

// ---- buying ----

void ShopItem::Fail() {
    OnPurchaseFail.Invoke();
}

// A purchase reaches the disk whole or is refused, memory included: a price kept only in memory would be
// taken by a later save while the offer said it failed.
bool ShopItem::OnBuySuccess(const std::function<bool()>& pay) {
    // Opened before the payment, so that the price and the grants belong to the same batch.
    auto batch = SaveStore::BeginBatch();
    // No pay function means there is nothing to write for the price, as for an ad offer without an
    // id.
    bool ok = pay ? pay() : true;
    ok = WriteGrants() && ok;
    // The commit stands on the left, so the batch is settled even when a write has already failed.
    // The purchase counts only if both sides are true.
    if (!(batch.CommitOrDiscard() && ok)) {
        // The slots were planned for a purchase that did not happen and must not reach the loadout
        // later.
        _plannedSlots.clear();
        Fail();
        return false;
    }
    AnnounceGrants();
    return true;
}

void ShopItem::OnBuyButton() {
    const std::string hardKey = Keys::Key(GameValues::HardCurrency);
    const std::string softKey = Keys::Key(GameValues::SoftCurrency);
    // Builds the payment without running it: the balance is read and written inside OnBuySuccess,
    // within its batch. The callers check the balance first, so a price of 30 on a balance of 100
    // leaves 70.
    auto payWith = [this](const std::string& currencyKey) {
        return [this, currencyKey] {
            return SaveStore::SaveInt(currencyKey, SaveStore::LoadInt(currencyKey, 0) - _priceAmount);
        };
    };
    if (_payByHardCurrency && SaveStore::LoadInt(hardKey, 0) >= _priceAmount) {
        // Copied first, because success listeners run inside OnBuySuccess and may change
        // _priceAmount; analytics should report the price that was paid.
        const int price = _priceAmount;
        if (!OnBuySuccess(payWith(hardKey))) return;
        // Read again after the purchase, so the display includes both the price and any reward in
        // the same currency.
        EventController::Raise<EventMessage::SetHardCurrencyUI>(SaveStore::LoadInt(hardKey, 0), true);
        SendSinkAnalyticsEvent(CurrencyTypes::Hard, price);
        return;
    }
    if (_payBySoftCurrency && SaveStore::LoadInt(softKey, 0) >= _priceAmount) {
        const int price = _priceAmount;
        if (!OnBuySuccess(payWith(softKey))) return;
        const int soft = SaveStore::LoadInt(softKey, 0);
        EventController::Raise<EventMessage::SetSoftCurrencyUI>(soft, true);
        EventController::Raise<EventMessage::OnSoftCurrencyChange>(soft);
        SendSinkAnalyticsEvent(CurrencyTypes::Soft, price);
        return;
    }
    if (_payByAds) {
        Utils::AdsController* ads = Utils::AdsController::Instance();
        if (ads == nullptr) {
            Platform::Debug::LogError("[ShopItem]: No advertising controller | offer = " + sceneObject().name());
            Fail();
            return;
        }
        // A new request replaces the one waited on: the controller answers the earlier caller "no reward".
        const std::uint64_t request = ++_lastAdRequest;
        // Marks the request whose answer counts. If request 2 replaces request 1, the answer to 1
        // finds 2 here and is dropped, so it neither fails nor rewards the offer.
        _pendingAdRequest = request;
        Platform::Ref<ShopItem> self(this);
        ads->ShowRewarded(_placement, [self, request](bool isSuccessful) {
            ShopItem* item = self.Get();
            if (item == nullptr || item->_pendingAdRequest != request) return;
            // Cleared before the result is handled, so a second answer to the same request is
            // ignored.
            item->_pendingAdRequest = 0;
            item->OnRewardedAdEnd(isSuccessful);
        });
        // Nothing has succeeded or failed yet; the callback decides later.
        return;
    }
    // Reached when the balance is too low. The arguments are tabs of ShopPopup: 3 opens hard
    // currency and 2 soft currency, where the player can get more.
    if (_payByHardCurrency)
        EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::ShopPopup, PopupArgs{std::int32_t{3}});
    else if (_payBySoftCurrency)
        EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::ShopPopup, PopupArgs{std::int32_t{2}});
    Fail();
}

void ShopItem::OnRewardedAdEnd(bool isSuccessful) {
    if (!isSuccessful) {
        Fail();
        return;
    }
    if (_adsItemId.empty()) {
        // Without an id the count lives only in this object: a price of 3 falls to 2, then 1, and
        // the third ad grants the reward.
        _priceAmount -= 1;
        if (_priceAmount <= 0) OnBuySuccess();
    } else {
        BuildKeyNames();
        const int left = SaveStore::LoadInt(_adsWatchCountName, 0) - 1;
        if (left <= 0) {
            // The last ad writes the zero count and the time in the same batch as the grants. If
            // that batch is refused the count is not used up, and the ad can be watched again.
            OnBuySuccess([this, left] {
                // Saved into a variable first, so a failed count does not skip the write of the
                // time.
                const bool counted = SaveStore::SaveInt(_adsWatchCountName, left);
                // The time is stored earlier than it was by the offset, which shortens the
                // cooldown by the same number of seconds.
                return SaveStore::SaveLong(_adsLastTimeWatchName,
                                           InternetTime::UnixSecondsNow() - kLastTimeWatchOffsetSeconds) &&
                       counted;
            });
        } else if (!SaveStore::SaveInt(_adsWatchCountName, left)) {
            Fail();
        }
    }
    // Refreshes the ads left and the button after each rewarded ad, including one that did not
    // finish the count.
    CheckItemAvailability();
}

bool ShopItem::WriteGrants() {
    // In each line below the save stands before "&& ok", so an earlier failure does not skip later
    // writes; it only makes the final result false.
    bool ok = true;
    const std::string hardKey = Keys::Key(GameValues::HardCurrency);
    const std::string softKey = Keys::Key(GameValues::SoftCurrency);
    // The sum stops at the integer limit instead of wrapping round to a negative balance.
    if (_giveHardCurrencyReward)
        ok = SaveStore::SaveInt(hardKey, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(hardKey, 0), _hardCurrencyRewardAmount)) && ok;
    if (_giveSoftCurrencyReward)
        ok = SaveStore::SaveInt(softKey, Platform::Mathf::SaturatedAdd(SaveStore::LoadInt(softKey, 0), _softCurrencyRewardAmount)) && ok;

    _plannedSlots.clear();
    DataAssets::PlayerInfo* loadout = Loadout();
    if (_giveWeaponReward) {
        // Index 0 is marked as taken so that the index equals the slot number; only slots 1 and 2
        // are handed out.
        bool slotTaken[3] = {true, false, false};
        if (loadout != nullptr)
            for (int slot = 1; slot <= 2; ++slot) slotTaken[slot] = loadout->GetWeaponInfo(slot) != nullptr;
        for (const auto& ref : _weaponInfos) {
            DataAssets::WeaponInfo* weapon = ref.Get();
            if (weapon == nullptr) continue;
            ok = Utils::Helpers::SaveOpenedWeapon(*weapon) && ok;
            if (loadout == nullptr) continue;
            // A weapon takes the first free slot. With slot 1 filled and two weapons granted, the
            // first goes to slot 2 and the second is only opened.
            for (int slot = 1; slot <= 2; ++slot) {
                if (slotTaken[slot]) continue;
                slotTaken[slot] = true;
                // Only noted here: the loadout in memory changes in AnnounceGrants, after the
                // commit.
                _plannedSlots.emplace_back(slot, weapon);
                ok = Utils::Helpers::SaveSelectedWeapon(slot, *weapon) && ok;
                break;
            }
        }
    }
    if (_giveHeroReward) {
        DataAssets::HeroInfo* last = nullptr;
        for (const auto& ref : _heroInfos) {
            DataAssets::HeroInfo* hero = ref.Get();
            if (hero == nullptr) continue;
            ok = Utils::Helpers::SaveOpenedHero(*hero) && ok;
            last = hero;
        }
        // The last valid hero becomes the selected one, which matches the loop in AnnounceGrants,
        // where the last assignment stays.
        if (last != nullptr && loadout != nullptr) ok = Utils::Helpers::SaveSelectedHero(*last) && ok;
    }
    return ok;
}

// Takes the same steps as PlayCurrencyBurst, so a change to the targeting belongs in both.
void ShopItem::PlayBurst(Platform::ParticleSystem* particles, const char* plateTag) {
    if (particles == nullptr) return;
    // A scene without the plate still gets its burst, untargeted: the grant never stops halfway.
    Platform::SceneObject* plate = nullptr;
    if (HelpfulScripts::Tags::TagExtensions::TryFindWithTag(plateTag, plate) && plate != nullptr) {
        particles->SetExternalForce(0, plate->GetComponent<Platform::ParticleSystemForceField>());
        particles->SetTrigger(0, plate->GetComponent<Platform::Collider>());
    }
    particles->Play();
}

// Called once the batch is committed, so the balances read here are the saved ones and a refused
// purchase shows no popup, burst or event.
void ShopItem::AnnounceGrants() {
    const std::string objectName = sceneObject().name();
    if (_giveHardCurrencyReward) {
        EventController::Raise<EventMessage::SetHardCurrencyUI>(SaveStore::LoadInt(Keys::Key(GameValues::HardCurrency), 0),
                                                                true);
        // Reports the configured reward, which can be more than the balance grew if the sum was
        // capped.
        Utils::Analytics::SendResourceEvent(Platform::ResourceFlowType::Source, Platform::ToString(CurrencyTypes::Hard),
                                            static_cast<float>(_hardCurrencyRewardAmount), "Currency", objectName);
        PlayBurst(_hardCurrencyRewardParticles.Get(), "HardCurrencyPlate");
    }
    if (_giveSoftCurrencyReward) {
        const int soft = SaveStore::LoadInt(Keys::Key(GameValues::SoftCurrency), 0);
        EventController::Raise<EventMessage::SetSoftCurrencyUI>(soft, true);
        EventController::Raise<EventMessage::OnSoftCurrencyChange>(soft);
        Utils::Analytics::SendResourceEvent(Platform::ResourceFlowType::Source, Platform::ToString(CurrencyTypes::Soft),
                                            static_cast<float>(_softCurrencyRewardAmount), "Currency", objectName);
        PlayBurst(_softCurrencyRewardParticles.Get(), "SoftCurrencyPlate");
    }
    DataAssets::PlayerInfo* loadout = Loadout();
    if (_giveWeaponReward) {
        for (const auto& ref : _weaponInfos) {
            DataAssets::WeaponInfo* weapon = ref.Get();
            if (weapon == nullptr) continue;
            QueueNewItemPopup(LocalizationNames::NewWeaponOpened, weapon->WeaponName, weapon->WeaponIcon());
        }
        // Applies the slots that WriteGrants saved, so the loadout in memory and the save name the
        // same weapons.
        if (loadout != nullptr)
            for (const auto& [slot, weapon] : _plannedSlots) loadout->SetWeaponInfo(slot, weapon);
    }
    _plannedSlots.clear();
    if (_giveHeroReward) {
        for (const auto& ref : _heroInfos) {
            DataAssets::HeroInfo* hero = ref.Get();
            if (hero == nullptr) continue;
            QueueNewItemPopup(LocalizationNames::NewHeroOpened, hero->HeroName, hero->CharacterIcon());
            if (loadout != nullptr) loadout->SetPlayerHeroInfo(hero);
        }
    }
    // Listeners run after the loadout is updated and can read the new state. The check that
    // follows then shows a used-up offer as purchased.
    OnPurchaseSuccess.Invoke();
    CheckItemAvailability();
}

// Called for hard and soft currency purchases only; offers paid by ads send no sink event.
void ShopItem::SendSinkAnalyticsEvent(CurrencyTypes kind, int priceAmount) {
    // These defaults stay for an offer without a known reward: type "Other" and the scene object's
    // name.
    std::string itemType = "Other";
    std::string itemId = sceneObject().name();
    // Joins the names with commas and skips null entries, so two items give "A, B" with no stray
    // separator.
    auto join = [](const auto& list, auto name) {
        std::string out;
        for (const auto& ref : list) {
            if (ref.Get() == nullptr) continue;
            if (!out.empty()) out += ", ";
            out += name(*ref.Get());
        }
        return out;
    };
    // Only one type is reported: currency comes before heroes, and heroes before weapons. A
    // currency offer keeps the object name as its id.
    if (_giveHardCurrencyReward || _giveSoftCurrencyReward) {
        itemType = "Currency";
    } else if (_giveHeroReward) {
        itemType = "Hero";
        itemId = join(_heroInfos, [](const DataAssets::HeroInfo& h) { return h.HeroName; });
    } else if (_giveWeaponReward) {
        itemType = "Weapon";
        // Uses the asset's name(), not the WeaponName shown in the popup, so the two may differ.
        itemId = join(_weaponInfos, [](const DataAssets::WeaponInfo& w) { return w.name(); });
    }
    Utils::Analytics::SendResourceEvent(Platform::ResourceFlowType::Sink, Platform::ToString(kind),
                                        static_cast<float>(priceAmount), itemType, itemId);
}

}  // namespace Korvane::Scripts::UI
