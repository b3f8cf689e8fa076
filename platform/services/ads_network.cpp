/*
 * Plays an advertising network from a script, so the game's ad flow can run without a real one.
 * Calls are logged as text lines, and outcomes are read from the front of a queue or, when it is
 * empty, from the default. Notices are not raised inside the call: they are posted to the
 * hand-over with a frame delay. Cache, Show and IsLoaded share the queue and the per-format empty
 * marks, so the order of calls decides which script entry is spent.
 */
#include "platform/services/ads_network.h"

#include "platform/log/debug.h"

namespace Korvane::Platform {

// Matching is exact and case-sensitive: "Watched" gives nullopt.
std::optional<AdsOutcome> AdsOutcomeFromString(std::string_view text) {
    if (text == "watched") return AdsOutcome::Watched;
    if (text == "skipped") return AdsOutcome::Skipped;
    if (text == "failed") return AdsOutcome::Failed;
    if (text == "none") return AdsOutcome::NoFill;
    return std::nullopt;
}

FakeAdsNetwork::FakeAdsNetwork(AdsScript defaultScript) : _default(defaultScript) {}

void FakeAdsNetwork::SetTesting(bool testing) {
    _testing = testing;
    _calls.push_back("SetTesting | testing = " + std::string(testing ? "true" : "false"));
}

void FakeAdsNetwork::SetLogLevel(AdsLogLevel level) {
    _logLevel = level;
    _calls.push_back("SetLogLevel | level = " + ToString(level));
}

void FakeAdsNetwork::SetAutoCache(AdsFormat format, bool autoCache) {
    _autoCache[format] = autoCache;
    _calls.push_back("SetAutoCache | format = " + ToString(format) +
                     " | autoCache = " + (autoCache ? "true" : "false"));
}

// Uses find because operator[] would insert an entry and cannot be called in a const method. A
// format that was never set reads as false.
bool FakeAdsNetwork::AutoCache(AdsFormat format) const {
    const auto it = _autoCache.find(format);
    return it != _autoCache.end() && it->second;
}

void FakeAdsNetwork::SetFlag(std::string_view name, bool value) {
    _flags[std::string(name)] = value;
}

void FakeAdsNetwork::Initialize(const std::string& appKey, int formats,
                                std::optional<ConsentStatus> consent) {
    // Show checks this flag but IsLoaded does not, so before Initialize a format can report loaded
    // while Show still returns false.
    _initialized = true;
    _appKey = appKey;  // kept for tests, never logged: a key is a setting, not log text
    _calls.push_back("Initialize | formats = " + std::to_string(formats) +
                     " | consent = " + (consent ? ToString(*consent) : std::string("none")));
}

// Peeks without spending a script entry, so repeated polling doesn't change later outcomes. A
// format with no entry in the map counts as filled.
bool FakeAdsNetwork::IsLoaded(AdsFormat format) const {
    const auto it = _empty.find(format);
    if (it != _empty.end() && it->second) return false;
    return Next().outcome != AdsOutcome::NoFill;
}

// Copies the front entry before removing it, since the pop ends that entry's life. The default is
// never used up.
AdsScript FakeAdsNetwork::Take() {
    if (_queue.empty()) return _default;
    const AdsScript script = _queue.front();
    _queue.pop_front();
    return script;
}

void FakeAdsNetwork::Cache(AdsFormat format) {
    _calls.push_back("Cache | format = " + ToString(format));
    const bool interstitial = format == AdsFormat::Interstitial;
    // A failed attempt spends the no-fill entry, so the next call sees the following one. A
    // successful attempt spends nothing and leaves its entry for Show. With NoFill then Watched
    // queued, the first Cache fails and the second loads.
    if (Next().outcome == AdsOutcome::NoFill) {
        const AdsScript script = Take();
        _handOver.Post(
            [this, interstitial] {
                if (interstitial)
                    Interstitial().failedToLoad.Invoke();
                else
                    RewardedVideo().failedToLoad.Invoke();
            },
            {}, script.delayFrames);
        return;
    }
    // Cleared at once, so IsLoaded can already be true before the loaded notice arrives.
    _empty[format] = false;
    _handOver.Post([this, interstitial] {
        if (interstitial)
            Interstitial().loaded.Invoke(false);
        else
            RewardedVideo().loaded.Invoke(false);
    });
}

bool FakeAdsNetwork::Show(AdsFormat format, const std::string& placement) {
    // Must be worked out before Take, which may change what Next returns and so what IsLoaded
    // answers.
    const bool loaded = _initialized && IsLoaded(format);
    AdsScript script{AdsOutcome::Failed};
    if (loaded) {
        script = Take();
    } else if (Next().outcome == AdsOutcome::NoFill) {
        script.delayFrames = Take().delayFrames;  // the attempt spends the no-fill entry
    }
    const std::string line = "Show | format = " + ToString(format) + " | placement = " + placement +
                             " | outcome = " + (loaded ? ToString(script.outcome) : std::string("NotLoaded"));
    _calls.push_back(line);
    Debug::Log("[AdsNetwork]: " + line);
    ++_shows;
    // A refused show is sent too, as Failed, so listeners get showFailed as well as the false
    // result.
    SendOutcome(format, script);
    // Tells whether an ad was ready, not how it went: a scripted Failed returns true and its
    // showFailed follows.
    return loaded;
}

void FakeAdsNetwork::SendOutcome(AdsFormat format, const AdsScript& script) {
    // With a delay of 2 and a play time of 30, shown is posted for 2 frames and the closing
    // notices for 32.
    const int first = script.delayFrames;
    const int last = script.delayFrames + script.playFrames;
    if (format == AdsFormat::RewardedVideo) {
        switch (script.outcome) {
            case AdsOutcome::Watched:
                _handOver.Post([this] { RewardedVideo().shown.Invoke(); }, {}, first);
                _handOver.Post(
                    [this] {
                        // The reward is read at delivery, so a SetReward made while the video
                        // plays still counts. Sharing one callback keeps finished ahead of closed.
                        RewardedVideo().finished.Invoke(_rewardAmount, _rewardName);
                        RewardedVideo().closed.Invoke(true);
                    },
                    {}, last);
                return;
            case AdsOutcome::Skipped:
                _handOver.Post([this] { RewardedVideo().shown.Invoke(); }, {}, first);
                _handOver.Post([this] { RewardedVideo().closed.Invoke(false); }, {}, last);
                return;
            // Play time is ignored because nothing was shown. Show passes a no-fill on as Failed,
            // so the NoFill label just completes the switch.
            case AdsOutcome::Failed:
            case AdsOutcome::NoFill:
                _handOver.Post([this] { RewardedVideo().showFailed.Invoke(); }, {}, first);
                return;
        }
        return;
    }
    // An interstitial's closed notice carries no result, so watched and skipped look the same to
    // listeners.
    switch (script.outcome) {
        case AdsOutcome::Watched:
        case AdsOutcome::Skipped:
            _handOver.Post([this] { Interstitial().shown.Invoke(); }, {}, first);
            _handOver.Post([this] { Interstitial().closed.Invoke(); }, {}, last);
            return;
        case AdsOutcome::Failed:
        case AdsOutcome::NoFill:
            _handOver.Post([this] { Interstitial().showFailed.Invoke(); }, {}, first);
            return;
    }
}

void FakeAdsNetwork::SetReward(double amount, std::string name) {
    _rewardAmount = amount;
    _rewardName = std::move(name);
}

void FakeAdsNetwork::SetConsent(ConsentStatus status, bool shouldShowDialog) {
    _consent = status;
    _shouldShowConsentDialog = shouldShowDialog;
}

void FakeAdsNetwork::Expire(AdsFormat format) {
    // Takes effect before the notice is delivered. It holds until a successful Cache or
    // SetLoaded(format, true); a no-fill Cache doesn't lift it.
    _empty[format] = true;
    const bool interstitial = format == AdsFormat::Interstitial;
    _handOver.Post([this, interstitial] {
        if (interstitial)
            Interstitial().expired.Invoke();
        else
            RewardedVideo().expired.Invoke();
    });
}

void FakeAdsNetwork::RequestConsentInfoUpdate(const std::string& /*appKey*/) {
    _calls.push_back("RequestConsentInfoUpdate");
    // Here _consent is this class's status value, read at delivery; the notices of the same name
    // are private to the base and reached through Consent().
    _handOver.Post([this] { Consent().infoUpdated.Invoke(_consent); });
}

void FakeAdsNetwork::LoadConsentForm() {
    _calls.push_back("LoadConsentForm");
    _handOver.Post([this] { Consent().formLoaded.Invoke(); });
}

void FakeAdsNetwork::ShowConsentForm() {
    _calls.push_back("ShowConsentForm");
    // Opened and closed come in one callback, in that order. The form changes nothing itself:
    // closed reports the status last given to SetConsent.
    _handOver.Post([this] {
        Consent().formOpened.Invoke();
        Consent().formClosed.Invoke(_consent);
    });
}

}  // namespace Korvane::Platform
