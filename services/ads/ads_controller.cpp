/*
 * Runs the ad network for the game: sets it up, asks for rewarded videos in advance, shows ads on
 * request and tells the caller whether the ad counted. ShowRewarded and ShowInterstitial report
 * the request to analytics, open a wait with StartWait and then show the ad; the network's notices
 * reach Complete, which records the outcome, and the coroutine WaitForAdComplete picks it up and
 * calls back. One wait, held in _pendingFormat and the two completion flags, serves both formats.
 * The consent steps run beside this and end by setting the network up again, with the status if
 * one was obtained.
 */
#include "services/ads/ads_controller.h"

#include <utility>

#include <fmt/format.h>

#include "platform/core/single_instance.h"
#include "platform/log/debug.h"
#include "platform/services/services.h"
#include "services/analytics/analytics.h"
#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/timers_controller.h"

namespace Korvane::Scripts::Utils {

using Instances = Platform::SingleInstance<AdsController>;
using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::Utils::TimersController;
using Platform::AdAction;
using Platform::AdsFormat;
using Platform::AdType;

namespace {

Platform::IAdsNetwork& Network() {
    return Platform::Services::Current().Ads();
}

}  // namespace

void AdsController::Reflect(Platform::TypeBuilder<AdsController>& type) {
    type.Field("_testMode", &AdsController::_testMode)
        .Field("_logLevel", &AdsController::_logLevel)
        .Field("_key", &AdsController::_key)
        .Method("InitConsent", &AdsController::InitConsent);
}

AdsController* AdsController::Instance() {
    return Instances::Instance();
}

void AdsController::Start() {
    // A controller that does not get the claim stops here, so it neither subscribes to notices nor
    // starts a timer.
    if (!Instances::Claim(*this, true)) return;
    Initialize();
}

void AdsController::OnDestroy() {
    Instances::ReleaseIfSelf(*this);
}

void AdsController::Initialize() {
    // Without a checker there is no subscription, and IsOnline() reports false, so caching at
    // start-up is skipped as well.
    if (InternetChecker* checker = InternetChecker::Instance())
        checker->OnInternetStateChanged.Add(this, &AdsController::OnNetworkStateChanged);
    InitializeAdNetwork(std::nullopt);
    SetInterstitialAdGapTimer();
}

const std::string& AdsController::ApplicationKey() const {
    const std::string& setting = Platform::Services::Current().Settings().adsAppKey;
    // The service setting takes precedence; the _key field of the component is used only when that
    // setting is empty.
    return setting.empty() ? _key : setting;
}

bool AdsController::IsOnline() {
    const InternetChecker* checker = InternetChecker::Instance();
    return checker != nullptr && checker->IsInternetAvailable();
}

void AdsController::InitializeAdNetwork(std::optional<Platform::ConsentStatus> consent) {
    Platform::IAdsNetwork& network = Network();
    network.SetTesting(_testMode);
    network.SetLogLevel(_logLevel);
    network.SetFlag("locationPermissionCheck", false);
    network.SetFlag("mutedVideosWhenCallsMuted", true);
    network.SetFlag("sharedAdsInstance", true);
    network.SetAutoCache(AdsFormat::Interstitial, false);
    // With automatic caching off, CacheAds does the asking: at set-up, when the connection returns
    // and after each finished wait.
    network.SetAutoCache(AdsFormat::RewardedVideo, false);
    network.SetFlag("childDirected", false);
    network.SetFlag("safeArea", true);
    network.Initialize(ApplicationKey(), static_cast<int>(AdsFormat::RewardedVideo), consent);
    // Set-up can run again after consent; the flag in Listen keeps the handlers from being added
    // twice, which would send each analytics event twice.
    Listen();
    if (IsOnline()) CacheAds();
}

void AdsController::CacheAds() {
    if (!Network().IsLoaded(AdsFormat::RewardedVideo)) Network().Cache(AdsFormat::RewardedVideo);
}

void AdsController::SetInterstitialAdGapTimer() {
    // The timer may fire after this object is gone, so the callback holds a Ref and checks it
    // instead of capturing this.
    const Platform::Ref<AdsController> self(this);
    TimersController::StartTimer(_interstitialAdsShowGap, _interstitialTimerID, [self] {
        if (AdsController* controller = self.Get()) controller->_canShowInterstitial = true;
    });
}

void AdsController::Listen() {
    if (_listening) return;
    _listening = true;
    Platform::RewardedVideoNotices& rewarded = Network().RewardedVideo();
    rewarded.loaded.Add(this, &AdsController::onRewardedVideoLoaded);
    rewarded.failedToLoad.Add(this, &AdsController::onRewardedVideoFailedToLoad);
    rewarded.showFailed.Add(this, &AdsController::onRewardedVideoShowFailed);
    rewarded.shown.Add(this, &AdsController::onRewardedVideoShown);
    rewarded.finished.Add(this, &AdsController::onRewardedVideoFinished);
    rewarded.closed.Add(this, &AdsController::onRewardedVideoClosed);
    rewarded.expired.Add(this, &AdsController::onRewardedVideoExpired);
    rewarded.clicked.Add(this, &AdsController::onRewardedVideoClicked);
    Platform::InterstitialNotices& interstitial = Network().Interstitial();
    interstitial.loaded.Add(this, &AdsController::onInterstitialLoaded);
    interstitial.failedToLoad.Add(this, &AdsController::onInterstitialFailedToLoad);
    interstitial.showFailed.Add(this, &AdsController::onInterstitialShowFailed);
    interstitial.shown.Add(this, &AdsController::onInterstitialShown);
    interstitial.closed.Add(this, &AdsController::onInterstitialClosed);
    interstitial.clicked.Add(this, &AdsController::onInterstitialClicked);
    interstitial.expired.Add(this, &AdsController::onInterstitialExpired);
}

void AdsController::SendAdEvent(AdAction action, AdType type, Platform::AnalyticsFields fields) {
    // The placement comes from _currentPlacement, so a show method must set it before its first
    // event; events raised by later notices carry the latest placement requested.
    Analytics::SendAdEvent(action, type, kAdSdkName, Platform::ToString(_currentPlacement), 0,
                           std::move(fields));
}

void AdsController::ShowBadConnection() {
    EventController::Raise<EventMessage::ShowPopupByEnum>(
        PopupNames::MessagePopup,
        HelpfulScripts::EventSystem::PopupArgs{Platform::Value{std::string("BadConnection")}});
}

void AdsController::ShowRewarded(Placement placement, AdsCallback callback) {
    const bool loaded = Network().IsLoaded(AdsFormat::RewardedVideo);
    Platform::Debug::Log(fmt::format("[AdsController]: ShowRewarded | IsLoaded = {0} | placement = {1}",
                                     loaded, Platform::ToString(placement)));
    _currentPlacement = placement;
    Platform::AnalyticsFields fields = Platform::AnalyticsFields::object();
    fields[ParameterKey(Analytics::EventParameters::AdLoaded)] = loaded;
    SendAdEvent(AdAction::Request, AdType::RewardedVideo, std::move(fields));

    if (!loaded) {
        SendAdEvent(AdAction::FailedShow, AdType::RewardedVideo);
        ShowBadConnection();
        return;
    }
    // The wait is opened before Show: an outcome raised during Show would otherwise find no
    // pending format and be ignored by Complete, leaving the coroutine waiting.
    StartWait(AdsFormat::RewardedVideo, std::move(callback));
    Network().Show(AdsFormat::RewardedVideo, Platform::ToString(placement));
}

void AdsController::ShowInterstitial(Placement placement, AdsCallback callback) {
    const bool loaded = Network().IsLoaded(AdsFormat::Interstitial);
    Platform::Debug::Log(fmt::format(
        "[AdsController]: ShowInterstitial | IsLoaded = {0} | _canShowInterstitial = {1} | placement = {2}",
        loaded, _canShowInterstitial, Platform::ToString(placement)));
    _currentPlacement = placement;
    // While the gap runs, a request is logged but no ad and no Request event follow.
    if (_canShowInterstitial) {
        Platform::AnalyticsFields fields = Platform::AnalyticsFields::object();
        fields[ParameterKey(Analytics::EventParameters::AdLoaded)] = loaded;
        SendAdEvent(AdAction::Request, AdType::Interstitial, std::move(fields));
        if (loaded) {
            // Spent only when an ad is really about to show; a request that finds nothing loaded
            // leaves the flag set, so the next one need not wait for the timer.
            _canShowInterstitial = false;
            StartWait(AdsFormat::Interstitial, std::move(callback));
            Network().Show(AdsFormat::Interstitial, Platform::ToString(placement));
        } else {
            SendAdEvent(AdAction::FailedShow, AdType::Interstitial);
        }
    }
    Platform::Debug::Log(fmt::format("[AdsController]: Time to next interstitial = {0}",
                                     TimersController::GetTimeLeftByTag(_interstitialTimerID)));
}

void AdsController::StartWait(AdsFormat format, AdsCallback callback) {
    // One wait at a time: a request made while one is pending hands its callback to that wait, and the
    // caller it displaces hears "no reward" now instead of never.
    AdsCallback displaced = std::exchange(_adsCallback, std::move(callback));
    // The running coroutine serves the new request too, so no second one is started. If an
    // interstitial is requested while a rewarded video is pending, the format becomes
    // Interstitial, the rewarded caller hears false, and later rewarded notices are ignored by
    // Complete.
    if (_pendingFormat) {
        _pendingFormat = format;
        if (displaced) displaced(false);
        return;
    }
    // Outcomes that arrived while nothing waited must not answer this request.
    _isAdCompleted = false;
    _isAdCompletedSuccessfully = false;
    _pendingFormat = format;
    StartCoroutine(WaitForAdComplete(Platform::Ref<AdsController>(this)));
}

Platform::Routine AdsController::WaitForAdComplete(Platform::Ref<AdsController> self) {
    // The condition also holds once the controller is gone, so the coroutine can end instead of
    // waiting for a flag nobody will set.
    const Platform::WaitUntil completed{
        [self] { return !self || self->_isAdCompleted; }};  // named: see InternetChecker::TestURL
    co_await completed;
    if (!self) co_return;
    // All wait state is taken out and cleared before the callback runs at the end. The callback
    // may request another ad, and StartWait must then see no pending format and start a fresh wait
    // whose flags are not cleared afterwards.
    AdsCallback callback = std::move(self->_adsCallback);
    // A moved-from callback is not guaranteed to be empty; left as it is, StartWait could take it
    // for a displaced caller.
    self->_adsCallback = nullptr;
    const bool success = self->_isAdCompletedSuccessfully;
    self->_isAdCompleted = false;
    self->_isAdCompletedSuccessfully = false;
    self->_pendingFormat.reset();
    self->SetInterstitialAdGapTimer();
    if (IsOnline()) self->CacheAds();
    if (callback) callback(success);
}

void AdsController::Complete(AdsFormat format, bool success) {
    // The first matching outcome wins. A watched rewarded video gives finished, then closed:
    // finished records true, and the false from closed is dropped, either because _isAdCompleted
    // is set or because the wait is over and _pendingFormat is empty. An empty _pendingFormat
    // equals no format, so notices outside a wait change nothing.
    if (_pendingFormat != format || _isAdCompleted) return;
    _isAdCompleted = true;
    _isAdCompletedSuccessfully = success;
}

void AdsController::OnNetworkStateChanged(InternetChecker::ConnectionResult result) {
    if (result == InternetChecker::ConnectionResult::Working) CacheAds();
}

// ---- rewarded video notices ----

void AdsController::onRewardedVideoLoaded(bool isPrecache) {
    Platform::Debug::Log(fmt::format("[AdsController]: Video loaded | isPrecache = {0}", isPrecache));
}

void AdsController::onRewardedVideoFailedToLoad() {
    Platform::Debug::Log("[AdsController]: Video failed");
    // Loading is separate from showing, so a failed load informs the player but does not answer a
    // wait.
    ShowBadConnection();
}

void AdsController::onRewardedVideoShowFailed() {
    Platform::Debug::Log("[AdsController]: Video show failed");
    ShowBadConnection();
    SendAdEvent(AdAction::FailedShow, AdType::RewardedVideo);
    // The caller still gets an answer when the ad cannot be shown; without it the wait would stay
    // pending and later requests would only join it.
    Complete(AdsFormat::RewardedVideo, false);
}

void AdsController::onRewardedVideoShown() {
    Platform::Debug::Log("[AdsController]: Video shown");
}

void AdsController::onRewardedVideoFinished(double amount, const std::string& name) {
    Platform::Debug::Log(
        fmt::format("[AdsController]: Video finished | amount = {0} | name = {1}", amount, name));
    SendAdEvent(AdAction::RewardReceived, AdType::RewardedVideo);
    Complete(AdsFormat::RewardedVideo, true);
}

void AdsController::onRewardedVideoClosed(bool finished) {
    Platform::Debug::Log(fmt::format("[AdsController]: Video closed | finished = {0}", finished));
    // Closed before its finished notice: the player gets no reward, and the caller gets its answer.
    Complete(AdsFormat::RewardedVideo, false);
}

void AdsController::onRewardedVideoExpired() {
    Platform::Debug::Log("[AdsController]: Video expired");
    ShowBadConnection();
}

void AdsController::onRewardedVideoClicked() {
    Platform::Debug::Log("[AdsController]: Video clicked");
}

// ---- interstitial notices ----

void AdsController::onInterstitialLoaded(bool isPrecache) {
    Platform::Debug::Log(fmt::format("[AdsController]: onInterstitialLoaded | isPrecache = {0}", isPrecache));
}

void AdsController::onInterstitialFailedToLoad() {
    Platform::Debug::Log("[AdsController]: onInterstitialFailedToLoad");
}

void AdsController::onInterstitialShowFailed() {
    Platform::Debug::Log("[AdsController]: onInterstitialShowFailed");
    SendAdEvent(AdAction::FailedShow, AdType::Interstitial);
    Complete(AdsFormat::Interstitial, false);
}

void AdsController::onInterstitialShown() {
    Platform::Debug::Log("[AdsController]: onInterstitialShown");
    SendAdEvent(AdAction::Show, AdType::Interstitial);
    // For an interstitial, being shown is enough for success, so the caller may be answered while
    // the ad is still open.
    Complete(AdsFormat::Interstitial, true);
}

void AdsController::onInterstitialClosed() {
    Platform::Debug::Log("[AdsController]: onInterstitialClosed");
    Complete(AdsFormat::Interstitial, true);
}

void AdsController::onInterstitialClicked() {
    Platform::Debug::Log("[AdsController]: onInterstitialClicked");
}

void AdsController::onInterstitialExpired() {
    Platform::Debug::Log("[AdsController]: onInterstitialExpired");
}

// ---- consent ----

void AdsController::InitConsent() {
    // Subscribed before the request, so that an answer given at once is not missed.
    ListenToConsent();
    Network().RequestConsentInfoUpdate(ApplicationKey());
}

void AdsController::ListenToConsent() {
    if (_listeningToConsent) return;
    _listeningToConsent = true;
    Platform::ConsentNotices& consent = Network().Consent();
    consent.infoUpdated.Add(this, &AdsController::onConsentInfoUpdated);
    consent.failedToUpdate.Add(this, &AdsController::onFailedToUpdateConsentInfo);
    consent.formLoaded.Add(this, &AdsController::onConsentFormLoaded);
    consent.formError.Add(this, &AdsController::onConsentFormError);
    consent.formOpened.Add(this, &AdsController::onConsentFormOpened);
    consent.formClosed.Add(this, &AdsController::onConsentFormClosed);
}

void AdsController::onConsentInfoUpdated(Platform::ConsentStatus consent) {
    Platform::Debug::Log("onConsentInfoUpdated | consent result = " + Platform::ToString(consent));
    // With a dialog the path is form loaded, shown, closed, and set-up follows the close; without
    // one, set-up follows at once with the status received.
    if (Network().ShouldShowConsentDialog()) {
        Network().LoadConsentForm();
    } else {
        InitializeAdNetwork(consent);
    }
}

void AdsController::onFailedToUpdateConsentInfo(const std::string& error) {
    Platform::Debug::LogError("onFailedToUpdateConsentInfo | error = " + error);
    // A failed update does not hold ads back: the network is set up without a status, as at
    // start-up.
    InitializeAdNetwork(std::nullopt);
}

void AdsController::onConsentFormLoaded() {
    Network().ShowConsentForm();
}

void AdsController::onConsentFormError(const std::string& error) {
    Platform::Debug::LogError("onConsentFormError | error = " + error);
    InitializeAdNetwork(std::nullopt);
}

void AdsController::onConsentFormOpened() {}

void AdsController::onConsentFormClosed(Platform::ConsentStatus consent) {
    InitializeAdNetwork(consent);
}

KORVANE_REGISTER_COMPONENT(AdsController, Platform::Behaviour);

}  // namespace Korvane::Scripts::Utils
