/*
 * Runs AdsController against a fake ad network and checks what its callback hears, which ad events
 * reach the log and how often the bad connection popup is raised. The fixture installs the fake
 * network and an unreachable connection before it creates the controller, then steps one frame so
 * that start-up is over when a test begins. The rewarded tests script an outcome, call
 * ShowRewarded and step frames; others invoke the events of the fake or the checker by hand.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "services/ads/ads_controller.h"
#include "services/probe/internet_checker.h"
#include "tests/platform/services/services_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Testing {
namespace {

using Platform::AdsFormat;
using Platform::AdsOutcome;
using Platform::AdsScript;
using Scripts::HelpfulScripts::DataAssets::PopupNames;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::HelpfulScripts::EventSystem::PopupArgs;
using Scripts::Utils::AdsController;
using Scripts::Utils::InternetChecker;
using Placement = AdsController::Placement;

class AdsControllerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The services take ownership, so the raw pointer is taken before the move and is valid
        // only while they hold this network.
        auto network = std::make_unique<Platform::FakeAdsNetwork>();
        fake = network.get();
        Svc().SetAdsNetwork(std::move(network));
        // Offline, without a single request: the checker exists but never probes.
        Svc().SetReachability(
            std::make_unique<Platform::FixedReachability>(Platform::Reachability::NotReachable));
        checker = Platform::SceneObject::Create("InternetChecker")->AddComponent<InternetChecker>();
        EventController::AddListener(
            EventMessage::ShowPopupByEnum,
            std::function<void(PopupNames, PopupArgs)>([this](PopupNames name, PopupArgs args) {
                // The size is tested first because args[0] must not be read from an empty list.
                if (name == PopupNames::MessagePopup && args.size() == 1 &&
                    std::get<std::string>(args[0]) == "BadConnection")
                    ++badConnectionPopups;
            }));
        // Created last, so that the network, reachability and checker are in place when it starts.
        // The start-up test reads the network straight after SetUp and depends on this one frame.
        controller = Platform::SceneObject::Create("AdsController")->AddComponent<AdsController>();
        Frames(1);
    }

    std::vector<std::string> AdEvents() const {
        std::vector<std::string> events;
        for (const std::string& line : log->Lines())
            if (line.starts_with("[Analytics]: SendAdEvent")) events.push_back(line);
        return events;
    }

    // Builds the exact log line for an event at the Android_RewardedRevive placement with duration
    // 0. The fields text is inserted as it stands, so it must be JSON or the word null.
    static std::string AdEvent(const std::string& action, const std::string& type,
                               const std::string& fields) {
        return "[Analytics]: SendAdEvent | adAction = " + action + " | adType = " + type +
               " | adSdkName = KorvaneAds | adPlacement = Android_RewardedRevive | duration = 0 | "
               "customFields = " +
               fields;
    }

    // Records each answer the callback gets.
    AdsController::AdsCallback Recorder() {
        return [this](bool success) { answers.push_back(success); };
    }

    Platform::FakeAdsNetwork* fake = nullptr;
    InternetChecker* checker = nullptr;
    AdsController* controller = nullptr;
    int badConnectionPopups = 0;
    std::vector<bool> answers;
};

// When no ad fills the request, the callback stays silent, so a caller must not wait for it. That
// differs from the Failed row of the outcome table below, where an ad was loaded and the caller
// hears false.
TEST_F(AdsControllerTest, NothingLoadedReportsRequestAndFailedShowShowsTheMessageAndNeverAnswers) {
    fake->SetDefault(AdsScript{AdsOutcome::NoFill});
    controller->ShowRewarded(Placement::Android_RewardedRevive, Recorder());
    Frames(5);
    EXPECT_TRUE(log->Contains(
        "[AdsController]: ShowRewarded | IsLoaded = false | placement = Android_RewardedRevive"));
    EXPECT_THAT(AdEvents(), testing::ElementsAre(AdEvent("Request", "RewardedVideo", R"({"AdLoaded":false})"),
                                                 AdEvent("FailedShow", "RewardedVideo", "null")));
    EXPECT_EQ(badConnectionPopups, 1);
    EXPECT_TRUE(answers.empty());
}

struct OutcomeCase {
    AdsOutcome outcome;
    bool answer;
    std::vector<std::string> actions;  // ad events after the request
    int popups;
};

class RewardedOutcomeTest : public AdsControllerTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(RewardedOutcomeTest, EachOutcomeAnswersTheCallbackOnce) {
    fake->Enqueue(AdsScript{GetParam().outcome, 3});
    controller->ShowRewarded(Placement::Android_RewardedRevive, Recorder());
    ASSERT_TRUE(engine().RunUntil([&] { return !answers.empty(); }, 30));
    Frames(5);  // a close that follows the finished notice must not answer again
    EXPECT_THAT(answers, testing::ElementsAre(GetParam().answer));
    // The request event comes first in each case, then the listed actions. For Skipped that list
    // is empty, so comparing the full sequence also proves that no FailedShow was sent.
    std::vector<std::string> expected{AdEvent("Request", "RewardedVideo", R"({"AdLoaded":true})")};
    for (const std::string& action : GetParam().actions)
        expected.push_back(AdEvent(action, "RewardedVideo", "null"));
    EXPECT_EQ(AdEvents(), expected);
    EXPECT_EQ(badConnectionPopups, GetParam().popups);
    EXPECT_FALSE(controller->IsWaitingForAd());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RewardedOutcomeTest,
                         testing::Values(OutcomeCase{AdsOutcome::Watched, true, {"RewardReceived"}, 0},
                                         OutcomeCase{AdsOutcome::Failed, false, {"FailedShow"}, 1},
                                         // Closed without its finished notice: the caller hears "no reward".
                                         OutcomeCase{AdsOutcome::Skipped, false, {}, 0}),
                         CaseNames([](const OutcomeCase& c) {
                             // Failed and Skipped both give NotRewarded, so the second word must
                             // tell them apart: FailedShow against NoEvent. front() needs a
                             // non-empty list, hence the check.
                             return CaseName(c.answer ? "Rewarded" : "NotRewarded",
                                             c.actions.empty() ? "NoEvent" : c.actions.front());
                         }));

// The controller keeps one waiting callback at a time. A new request settles the old one with
// false and takes its place.
TEST_F(AdsControllerTest, ASecondRequestWhileOneWaitsAnswersTheFirstCallerWithFailure) {
    fake->Enqueue(AdsScript{AdsOutcome::Watched, 10});
    std::vector<bool> first;
    controller->ShowRewarded(Placement::Android_RewardedRevive, [&](bool success) { first.push_back(success); });
    // Well short of the scripted 10, so the first request is still open when the second arrives.
    Frames(2);
    controller->ShowRewarded(Placement::Android_RewardedRevive, Recorder());
    ASSERT_TRUE(engine().RunUntil([&] { return !answers.empty(); }, 30));
    Frames(20);  // the second show's own notices find nothing waiting
    EXPECT_THAT(first, testing::ElementsAre(false));
    EXPECT_THAT(answers, testing::ElementsAre(true));
    EXPECT_FALSE(controller->IsWaitingForAd());
}

enum class StaleNotice { InterstitialShownAndClosed, RewardedFinished, RewardedClosed };

class StaleNoticeTest : public AdsControllerTest, public testing::WithParamInterface<StaleNotice> {};

TEST_P(StaleNoticeTest, AnOutcomeThatArrivedWhileNothingWaitedNeverGrantsTheNextRequest) {
    // Invokes the network's events with no show before them, so they arrive while nothing waits.
    // None may be remembered and used to settle the request made below.
    switch (GetParam()) {
        case StaleNotice::InterstitialShownAndClosed:
            fake->Interstitial().shown.Invoke();
            fake->Interstitial().closed.Invoke();
            break;
        case StaleNotice::RewardedFinished:
            fake->RewardedVideo().finished.Invoke(1, "reward");
            break;
        case StaleNotice::RewardedClosed:
            fake->RewardedVideo().closed.Invoke(true);
            break;
    }
    fake->Enqueue(AdsScript{AdsOutcome::Watched, 0, 10});  // the real outcome comes ten frames later
    controller->ShowRewarded(Placement::Android_RewardedRevive, Recorder());
    // Half of the ten frames: an answer seen by now could only come from the stale notice, as the
    // scripted outcome is still due.
    Frames(5);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(engine().RunUntil([&] { return !answers.empty(); }, 30));
    EXPECT_THAT(answers, testing::ElementsAre(true));
}

INSTANTIATE_TEST_SUITE_P(Notices, StaleNoticeTest,
                         testing::Values(StaleNotice::InterstitialShownAndClosed,
                                         StaleNotice::RewardedFinished, StaleNotice::RewardedClosed),
                         CaseNames([](StaleNotice notice) {
                             switch (notice) {
                                 case StaleNotice::InterstitialShownAndClosed: return "InterstitialShownAndClosed";
                                 case StaleNotice::RewardedFinished: return "RewardedFinished";
                                 case StaleNotice::RewardedClosed: return "RewardedClosed";
                             }
                             return "Unknown";
                         }));

// A loaded ad is not enough: until the gate opens, a call logs the time left but sends no event
// and shows nothing. Once it is open, one call shows an ad and closes it again.
TEST_F(AdsControllerTest, TheInterstitialGateStaysClosedForItsGapAndThenReportsNoTimer) {
    controller->ShowInterstitial(Placement::Android_LoadingScreens, Recorder());
    EXPECT_TRUE(log->Contains(
        "[AdsController]: ShowInterstitial | IsLoaded = true | _canShowInterstitial = false | placement = "
        "Android_LoadingScreens"));
    // Matches only the start of the number, so 1, 15 or 120 would all pass.
    EXPECT_TRUE(log->ContainsSubstring("[AdsController]: Time to next interstitial = 1"));
    EXPECT_TRUE(AdEvents().empty());
    EXPECT_EQ(fake->ShowCount(), 0);

    ASSERT_TRUE(engine().RunUntil([&] { return controller->CanShowInterstitial(); }, 2000, 0.25f));
    // Drops the first call's lines, so the checks below can match only the second call.
    log->Clear();
    controller->ShowInterstitial(Placement::Android_LoadingScreens, Recorder());
    // Once the gap is over its timer is gone, so the time left is given as -1.
    EXPECT_TRUE(log->Contains("[AdsController]: Time to next interstitial = -1"));
    EXPECT_TRUE(log->Contains("[TimersController]: There is no timer with the same tag"));
    EXPECT_EQ(fake->ShowCount(), 1);
    EXPECT_FALSE(controller->CanShowInterstitial());
}

TEST_F(AdsControllerTest, AWorkingConnectionCachesARewardedVideoWhenNoneIsLoaded) {
    fake->SetLoaded(AdsFormat::RewardedVideo, false);
    // Both iterators must belong to one container, so this relies on Calls returning a reference,
    // not a copy.
    const auto caches = [&] {
        return std::count(fake->Calls().begin(), fake->Calls().end(), "Cache | format = RewardedVideo");
    };
    checker->OnInternetStateChanged.Invoke(InternetChecker::ConnectionResult::CannotReachWebsite);
    EXPECT_EQ(caches(), 0);
    checker->OnInternetStateChanged.Invoke(InternetChecker::ConnectionResult::Working);
    EXPECT_EQ(caches(), 1);
}

TEST_F(AdsControllerTest, ASecondControllerRemovesItselfWithoutTouchingTheNetwork) {
    // Taken after SetUp, so the first controller's start-up calls are already counted and growth
    // would come from the second one.
    const std::size_t calls = fake->Calls().size();
    Platform::SceneObject* second = Platform::SceneObject::Create("AdsController2");
    second->AddComponent<AdsController>();
    Frames(2);
    EXPECT_EQ(second->GetComponent<AdsController>(), nullptr);
    EXPECT_EQ(AdsController::Instance(), controller);
    EXPECT_EQ(fake->Calls().size(), calls);
}

// With automatic caching off for both formats, a rewarded video has to be cached by an explicit
// call, as the connection test above checks.
TEST_F(AdsControllerTest, StartUpInitialisesTheNetworkForRewardedVideosOnlyWithoutAutomaticCaching) {
    EXPECT_TRUE(fake->IsInitialized());
    EXPECT_THAT(fake->Calls(), testing::Contains(testing::StartsWith("Initialize | formats = 2")));
    EXPECT_FALSE(fake->AutoCache(AdsFormat::RewardedVideo));
    EXPECT_FALSE(fake->AutoCache(AdsFormat::Interstitial));
}

}  // namespace
}  // namespace Korvane::Testing
