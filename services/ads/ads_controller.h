// Stands between the game and the advertising network: one rewarded video kept cached while online, shown at
// a named placement with a success-or-failure answer, and an interstitial gate that opens 150 s after the
// last ad. A persistent single instance, claimed in its first frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "platform/services/ads_network.h"
#include "platform/services/analytics_services.h"
#include "services/probe/internet_checker.h"

namespace Korvane::Scripts::Utils {

class AdsController final : public Platform::Behaviour {
public:
    // The member name is the placement name given to the network and reported to analytics.
#define KORVANE_ADS_PLACEMENT(X) \
    X(Android_LoadingScreens, 0) \
    X(Android_RewardedRevive, 1) \
    X(Android_RewardedHard, 2) X(Android_RewardedSoft, 3) X(Android_RewardedSoftMultiply, 4)
    enum class Placement : std::int32_t { KORVANE_ADS_PLACEMENT(KORVANE_ENUM_DECLARE_MEMBER_) };

    using AdsCallback = std::function<void(bool)>;

    static constexpr const char* kAdSdkName = "KorvaneAds";
    static constexpr float _interstitialAdsShowGap = 150.0f;
    static constexpr const char* _interstitialTimerID = "InterstitialTimer";

    static void Reflect(Platform::TypeBuilder<AdsController>& type);

    static AdsController* Instance();

    // The callback gets true only when the video was watched to its end; it is not called when no video is
    // ready (the player sees the bad-connection message instead). A request made while another waits takes
    // over the wait, and the earlier callback gets false at once.
    void ShowRewarded(Placement placement, AdsCallback callback);
    void ShowInterstitial(Placement placement, AdsCallback callback);
    void InitConsent();

    // Tracking-authorisation answers: nothing to do on this platform.
    void TrackingTransparencyNotDetermined() {}
    void TrackingTransparencyRestricted() {}
    void TrackingTransparencyDenied() {}
    void TrackingTransparencyAuthorized() {}

    bool CanShowInterstitial() const {
        return _canShowInterstitial;
    }
    bool IsWaitingForAd() const {
        return _pendingFormat.has_value();
    }

    bool _testMode = false;
    Platform::AdsLogLevel _logLevel = Platform::AdsLogLevel::None;
    std::string _key;  // fallback when the "ads.appKey" setting is empty; never logged

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Initialize();
    void InitializeAdNetwork(std::optional<Platform::ConsentStatus> consent);
    void SetInterstitialAdGapTimer();
    void CacheAds();
    void Listen();
    void ListenToConsent();
    const std::string& ApplicationKey() const;
    static bool IsOnline();
    void SendAdEvent(Platform::AdAction action, Platform::AdType type,
                     Platform::AnalyticsFields fields = nullptr);
    void ShowBadConnection();
    // Outcome of the ad on screen: taken only while a request of that format waits and has no outcome yet.
    void Complete(Platform::AdsFormat format, bool success);
    void StartWait(Platform::AdsFormat format, AdsCallback callback);
    static Platform::Routine WaitForAdComplete(Platform::Ref<AdsController> self);
    void OnNetworkStateChanged(InternetChecker::ConnectionResult result);

    void onRewardedVideoLoaded(bool isPrecache);
    void onRewardedVideoFailedToLoad();
    void onRewardedVideoShowFailed();
    void onRewardedVideoShown();
    void onRewardedVideoFinished(double amount, const std::string& name);
    void onRewardedVideoClosed(bool finished);
    void onRewardedVideoExpired();
    void onRewardedVideoClicked();
    void onInterstitialLoaded(bool isPrecache);
    void onInterstitialFailedToLoad();
    void onInterstitialShowFailed();
    void onInterstitialShown();
    void onInterstitialClosed();
    void onInterstitialClicked();
    void onInterstitialExpired();
    void onConsentInfoUpdated(Platform::ConsentStatus consent);
    void onFailedToUpdateConsentInfo(const std::string& error);
    void onConsentFormLoaded();
    void onConsentFormError(const std::string& error);
    void onConsentFormOpened();
    void onConsentFormClosed(Platform::ConsentStatus consent);

    bool _canShowInterstitial = false;
    Placement _currentPlacement = Placement::Android_LoadingScreens;
    AdsCallback _adsCallback;
    bool _isAdCompleted = false;
    bool _isAdCompletedSuccessfully = false;
    std::optional<Platform::AdsFormat> _pendingFormat;  // the format of the request being waited for
    bool _listening = false;
    bool _listeningToConsent = false;
};

KORVANE_ENUM_NAMES(AdsController::Placement, KORVANE_ADS_PLACEMENT)

}  // namespace Korvane::Scripts::Utils
