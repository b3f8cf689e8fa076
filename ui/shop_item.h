// One shop offer with a buy button: paid in hard currency, soft currency or watched rewarded advertisements,
// granting currencies, weapons and heroes. An advertisement offer with an id keeps its watch count across
// restarts and waits out a cool-down after the last advertisement of a cycle.
//
// A purchase is one save batch: the price (or the last watch of a cycle) and everything it grants reach the
// disk together or not at all; what the player sees (plates, loadout, popups, success event) follows only a
// written batch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game_data/hero_info.h"
#include "game_data/weapon_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/particle_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "services/ads/ads_controller.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::UI {

class ShopItem final : public Platform::Behaviour {
public:
    using CurrencyTypes = HelpfulScripts::DataAssets::CurrencyTypes;
    using Placement = Utils::AdsController::Placement;

    static constexpr const char* _adsTimerTag = "RewardAdsTimer";
    static constexpr std::int64_t _debugTimeToNextAdShot = 15;
    // The stamp of a finished cycle lies this far in the past, so the countdown starts 10 s short.
    static constexpr std::int64_t kLastTimeWatchOffsetSeconds = 10;

    static void Reflect(Platform::TypeBuilder<ShopItem>& type);

    // ---- configuration, before Initialize ----
    void SetPayType(CurrencyTypes type);
    // The previous price becomes the re-arm value of an advertisement cycle.
    void SetPriceAmount(int value);
    void SetHeroInfos(const std::vector<DataAssets::HeroInfo*>& heroInfos);
    void SetWeaponItemDefinitions(const std::vector<DataAssets::WeaponInfo*>& weaponInfos);
    void SetPriceAmountText(Platform::Text* text);

    // ---- operations ----
    void Initialize();
    void CheckItemAvailability();
    void AlreadyPurchased();
    void OnBuyButton();
    void OnRewardedAdEnd(bool isSuccessful);
    // The grants of a completed purchase, in order. `pay` writes the price (or the last watch of a cycle) into
    // the same save batch as the grants; the player sees the grants, and the success event fires, only once
    // that batch is written, else the purchase fails. True when it was written.
    bool OnBuySuccess(const std::function<bool()>& pay = {});
    bool IsRewardAdsAvailable(std::int64_t lastTime) const;
    bool IsAllSelectedWeaponsPurchased() const;
    bool IsAllSelectedHeroesPurchased() const;

    bool IsPriceAmountMoreThanOne() const { return _priceAmount > 1; }
    bool IsAdsItemIdNotEmpty() const { return !_adsItemId.empty(); }
    bool IsAnyRewardGiving() const {
        return _giveHardCurrencyReward || _giveSoftCurrencyReward || _giveWeaponReward || _giveHeroReward;
    }

    int PriceAmount() const { return _priceAmount; }
    int CachedAdsPriceAmount() const { return _cachedAdsPriceAmount; }
    bool IsWaitingForAd() const { return _pendingAdRequest != 0; }

    // ---- designer fields ----
    bool _initializeOnStart = true;
    Platform::Ref<Platform::Button> _buyButton;
    bool _payByHardCurrency = false;
    bool _payBySoftCurrency = false;
    bool _payByAds = false;
    int _priceAmount = 0;
    Placement _placement = Placement::Android_RewardedHard;
    std::string _adsItemId;
    std::int64_t _timeToNextAdsShow = 0;
    Platform::Ref<Platform::Text> _priceAmountText;
    Platform::Ref<Platform::SceneObject> _priceAmountSceneObject;
    Platform::Ref<Platform::Text> _availabilityText;
    bool _giveHardCurrencyReward = false;
    bool _giveSoftCurrencyReward = false;
    bool _giveWeaponReward = false;
    bool _giveHeroReward = false;
    int _hardCurrencyRewardAmount = 0;
    int _softCurrencyRewardAmount = 0;
    Platform::Ref<Platform::ParticleSystem> _hardCurrencyRewardParticles;
    Platform::Ref<Platform::ParticleSystem> _softCurrencyRewardParticles;
    Platform::Ref<Platform::Text> _rewardText;
    std::vector<Platform::Ref<DataAssets::WeaponInfo>> _weaponInfos;
    std::vector<Platform::Ref<DataAssets::HeroInfo>> _heroInfos;
    Platform::SceneEvent<> OnPurchaseSuccess;
    Platform::SceneEvent<> OnPurchaseFail;

protected:
    void Start() override;

private:
    // Cool-down in effect: the debug mode shortens it.
    std::int64_t CoolDownSeconds() const;
    void BuildKeyNames();
    void ShowRewardAmount();
    void ShowCoolDown();
    // The grants' save writes, inside the caller's batch; false when a write was refused.
    bool WriteGrants();
    // What the player sees of a written grant: plates, bursts, loadout, new-item popups, the success event.
    void AnnounceGrants();
    void PlayBurst(Platform::ParticleSystem* particles, const char* plateTag);
    void SendSinkAnalyticsEvent(CurrencyTypes kind, int priceAmount);
    void Fail();

    std::string _adsWatchCountName;
    std::string _adsLastTimeWatchName;
    int _cachedAdsPriceAmount = 0;
    // Why: an answer grants only for the request this offer is waiting on; a stale or repeated answer is dropped.
    std::uint64_t _pendingAdRequest = 0;
    std::uint64_t _lastAdRequest = 0;
    // Weapon slots chosen by WriteGrants, applied to the loadout by AnnounceGrants.
    std::vector<std::pair<int, DataAssets::WeaponInfo*>> _plannedSlots;
};

}  // namespace Korvane::Scripts::UI
