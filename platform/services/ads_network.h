// The advertising network as the game's ads controller sees it: configuration switches, initialisation with
// an application key, caching and showing of rewarded videos and interstitials at named placements, a consent
// flow, and the network's notices. Every notice is raised on the main thread at a later frame than the call
// that caused it.
//
// Stand-ins: NullAdsNetwork (the default: never has an ad, never sends a notice, so nothing is ever granted
// by itself) and FakeAdsNetwork (scripted outcome per show, for tests and for `korvane run --ads`).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/signal.h"
#include "platform/reflect/enum_table.h"
#include "platform/services/hand_over.h"

namespace Korvane::Platform {

// Bit flags: Initialize takes the formats to prepare as their sum.
#define KORVANE_ADS_FORMAT(X) X(Interstitial, 1) X(RewardedVideo, 2)
KORVANE_ENUM(AdsFormat, int, KORVANE_ADS_FORMAT)
#define KORVANE_CONSENT_STATUS(X) \
    X(Unknown, 0) X(NonPersonalized, 1) X(PartlyPersonalized, 2) X(Personalized, 3)
KORVANE_ENUM(ConsentStatus, int, KORVANE_CONSENT_STATUS)
#define KORVANE_ADS_LOG_LEVEL(X) X(None, 0) X(Debug, 1) X(Verbose, 2)
KORVANE_ENUM(AdsLogLevel, int, KORVANE_ADS_LOG_LEVEL)

struct RewardedVideoNotices {
    Signal<bool> loaded;  // isPrecache
    Signal<> failedToLoad;
    Signal<> showFailed;
    Signal<> shown;
    Signal<double, const std::string&> finished;  // reward amount, reward name
    Signal<bool> closed;                          // finished
    Signal<> expired;
    Signal<> clicked;
};

struct InterstitialNotices {
    Signal<bool> loaded;  // isPrecache
    Signal<> failedToLoad;
    Signal<> showFailed;
    Signal<> shown;
    Signal<> closed;
    Signal<> clicked;
    Signal<> expired;
};

struct ConsentNotices {
    Signal<ConsentStatus> infoUpdated;
    Signal<const std::string&> failedToUpdate;  // reason
    Signal<> formLoaded;
    Signal<const std::string&> formError;  // reason
    Signal<> formOpened;
    Signal<ConsentStatus> formClosed;
};

class IAdsNetwork {
public:
    virtual ~IAdsNetwork() = default;

    virtual void SetTesting(bool testing) = 0;
    virtual void SetLogLevel(AdsLogLevel level) = 0;
    virtual void SetAutoCache(AdsFormat format, bool autoCache) = 0;
    // The remaining boolean switches of the network ("mutedVideosWhenCallsMuted", "sharedAdsInstance",
    // "childDirected", "safeArea", "locationPermissionCheck"); unknown names are kept and ignored.
    virtual void SetFlag(std::string_view name, bool value) = 0;
    virtual void Initialize(const std::string& appKey, int formats, std::optional<ConsentStatus> consent) = 0;
    virtual bool IsInitialized() const = 0;

    virtual bool IsLoaded(AdsFormat format) const = 0;
    virtual void Cache(AdsFormat format) = 0;
    // True when the network accepted the request; its outcome comes as notices.
    virtual bool Show(AdsFormat format, const std::string& placement) = 0;

    virtual void RequestConsentInfoUpdate(const std::string& appKey) = 0;
    virtual bool ShouldShowConsentDialog() const = 0;
    virtual void LoadConsentForm() = 0;
    virtual void ShowConsentForm() = 0;

    // Subscribe before Initialize; a network replaced later starts with no subscribers.
    RewardedVideoNotices& RewardedVideo() { return _rewarded; }
    InterstitialNotices& Interstitial() { return _interstitial; }
    ConsentNotices& Consent() { return _consent; }

private:
    RewardedVideoNotices _rewarded;
    InterstitialNotices _interstitial;
    ConsentNotices _consent;
};

class NullAdsNetwork final : public IAdsNetwork {
public:
    void SetTesting(bool) override {}
    void SetLogLevel(AdsLogLevel) override {}
    void SetAutoCache(AdsFormat, bool) override {}
    void SetFlag(std::string_view, bool) override {}
    void Initialize(const std::string&, int, std::optional<ConsentStatus>) override { _initialized = true; }
    bool IsInitialized() const override { return _initialized; }
    bool IsLoaded(AdsFormat) const override { return false; }
    void Cache(AdsFormat) override {}
    bool Show(AdsFormat, const std::string&) override { return false; }
    void RequestConsentInfoUpdate(const std::string&) override {}
    bool ShouldShowConsentDialog() const override { return false; }
    void LoadConsentForm() override {}
    void ShowConsentForm() override {}

private:
    bool _initialized = false;
};

// What one show does. Watched: shown, then (after `playFrames`) finished and closed(true) for a rewarded
// video, closed for an interstitial. Skipped: shown, then closed(false) without finished. Failed: showFailed.
// NoFill: nothing is loaded (IsLoaded false; a cache attempt answers failedToLoad).
#define KORVANE_ADS_OUTCOME(X) X(Watched, 0) X(Skipped, 1) X(Failed, 2) X(NoFill, 3)
KORVANE_ENUM(AdsOutcome, int, KORVANE_ADS_OUTCOME)

// "watched", "skipped", "failed", "none" (no fill); the command line's spelling. Empty for anything else.
std::optional<AdsOutcome> AdsOutcomeFromString(std::string_view text);

struct AdsScript {
    AdsOutcome outcome = AdsOutcome::Watched;
    int playFrames = 0;   // frames between the shown notice and the closing ones (a video that plays a while)
    int delayFrames = 0;  // extra frames before the first notice (a slow network)
};

// Outcomes come from a queue, one entry per show (or per failed cache attempt for NoFill), then from the
// default. While the next outcome is not NoFill the fake has an ad of every format ready, and refills at
// once after a show; SetLoaded(format, false) empties a format until the next cache.
class FakeAdsNetwork final : public IAdsNetwork {
public:
    explicit FakeAdsNetwork(AdsScript defaultScript = {});

    void SetTesting(bool testing) override;
    void SetLogLevel(AdsLogLevel level) override;
    void SetAutoCache(AdsFormat format, bool autoCache) override;
    void SetFlag(std::string_view name, bool value) override;
    void Initialize(const std::string& appKey, int formats, std::optional<ConsentStatus> consent) override;
    bool IsInitialized() const override { return _initialized; }
    bool IsLoaded(AdsFormat format) const override;
    void Cache(AdsFormat format) override;
    bool Show(AdsFormat format, const std::string& placement) override;
    void RequestConsentInfoUpdate(const std::string& appKey) override;
    bool ShouldShowConsentDialog() const override { return _shouldShowConsentDialog; }
    void LoadConsentForm() override;
    void ShowConsentForm() override;

    void Enqueue(AdsScript script) { _queue.push_back(script); }
    void SetDefault(AdsScript script) { _default = script; }
    void SetLoaded(AdsFormat format, bool loaded) { _empty[format] = !loaded; }
    void SetReward(double amount, std::string name);
    void SetConsent(ConsentStatus status, bool shouldShowDialog);
    // Raises the expired notice of a format at the next frame, as a network does when a cached ad ages out.
    void Expire(AdsFormat format);

    // Every call the network received, in order ("Initialize | formats = 2 | consent = none", "Cache |
    // format = RewardedVideo", "Show | format = RewardedVideo | placement = X | outcome = Watched" ...).
    const std::vector<std::string>& Calls() const { return _calls; }
    int ShowCount() const { return _shows; }
    const std::string& AppKey() const { return _appKey; }
    bool Testing() const { return _testing; }
    const std::map<std::string, bool, std::less<>>& Flags() const { return _flags; }
    bool AutoCache(AdsFormat format) const;

private:
    const AdsScript& Next() const { return _queue.empty() ? _default : _queue.front(); }
    AdsScript Take();
    void SendOutcome(AdsFormat format, const AdsScript& script);

    HandOver _handOver;
    AdsScript _default;
    std::deque<AdsScript> _queue;
    std::map<AdsFormat, bool> _empty;
    std::map<AdsFormat, bool> _autoCache;
    std::map<std::string, bool, std::less<>> _flags;
    std::vector<std::string> _calls;
    std::string _appKey;
    double _rewardAmount = 1;
    std::string _rewardName = "reward";
    ConsentStatus _consent = ConsentStatus::Unknown;
    bool _shouldShowConsentDialog = false;
    bool _initialized = false;
    bool _testing = false;
    AdsLogLevel _logLevel = AdsLogLevel::None;
    int _shows = 0;
};

}  // namespace Korvane::Platform
