/*
 * Runs the fake and the null ad networks inside a fresh engine and checks which notices come out,
 * in what order and in which frame. NoticeRecorder subscribes to a network and turns each notice
 * into text stamped with the frames since Mark, so a whole show compares as one list of strings.
 * The parameterised test plays one scripted outcome per ShowCase, and the single tests cover the
 * script queue, the null network and a network replaced with notices pending. Notices come only
 * while frames run, so a test first calls Show or Cache, then Frames, then compares.
 */
#include <string>
#include <vector>

#include "tests/platform/services/services_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

// Every notice of both formats, as "name@frame", frames counted from the Show call.
struct NoticeRecorder {
    // The handlers capture this and are not removed here, so a recorder must stay at its address
    // and outlive the frames that deliver notices.
    explicit NoticeRecorder(IAdsNetwork& network) {
        auto& r = network.RewardedVideo();
        r.loaded.Add(
            [this](bool precache) { Note("loaded(" + std::string(precache ? "true" : "false") + ")"); });
        r.failedToLoad.Add([this] { Note("failedToLoad"); });
        r.showFailed.Add([this] { Note("showFailed"); });
        r.shown.Add([this] { Note("shown"); });
        r.finished.Add([this](double amount, const std::string& name) {
            // The cast drops any fraction of the amount: 1.0 is noted as "1", and 1.9 would be
            // too.
            Note("finished(" + std::to_string(static_cast<int>(amount)) + "," + name + ")");
        });
        r.closed.Add(
            [this](bool finished) { Note("closed(" + std::string(finished ? "true" : "false") + ")"); });
        r.expired.Add([this] { Note("expired"); });
        auto& i = network.Interstitial();
        i.shown.Add([this] { Note("i.shown"); });
        i.closed.Add([this] { Note("i.closed"); });
        i.showFailed.Add([this] { Note("i.showFailed"); });
    }
    // Makes the current frame number zero: after a Mark in frame 10, a notice in frame 11 is noted
    // as "@1".
    void Mark() { start = Engine::Current().TimeData().frameCount; }
    void Note(std::string name) {
        notices.push_back(name + "@" + std::to_string(Engine::Current().TimeData().frameCount - start));
    }
    std::int64_t start = 0;
    std::vector<std::string> notices;
};

// One scripted show: accepted is what Show must return, expected is the full list of notices in
// order.
struct ShowCase {
    const char* label;
    AdsFormat format;
    AdsScript script;
    bool accepted;
    std::vector<std::string> expected;
};

class FakeAdsShowTest : public ServicesTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(FakeAdsShowTest, SendsTheNoticesOfItsOutcomeInOrderAndNeverInsideTheCall) {
    const ShowCase& c = GetParam();
    auto owned = std::make_unique<FakeAdsNetwork>();
    // Moving the unique_ptr passes on ownership but leaves the object where it is, so this
    // reference works until the network is replaced.
    FakeAdsNetwork& fake = *owned;
    Svc().SetAdsNetwork(std::move(owned));
    NoticeRecorder recorder(Svc().Ads());
    // The interstitial cases pass the same rewarded-video flag and still expect their show to be
    // accepted.
    fake.Initialize("key", static_cast<int>(AdsFormat::RewardedVideo), std::nullopt);
    fake.Enqueue(c.script);

    recorder.Mark();
    EXPECT_EQ(fake.Show(c.format, "Android_RewardedSoft"), c.accepted);
    // Show has returned but no frame has run, so a notice found here was raised inside the call.
    EXPECT_TRUE(recorder.notices.empty());
    // The longest case ends in frame 6; the frames after it would expose a late or repeated
    // notice.
    Frames(10);
    EXPECT_EQ(recorder.notices, c.expected);
}

// In a script, the second value is the frames from shown to closed and the third delays shown.
// {Watched, 2, 3} gives shown at 1 + 3 = 4 and closed at 4 + 2 = 6. A NoFill show is refused and
// still sends showFailed, and interstitials have no finished notice.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, FakeAdsShowTest,
    ::testing::Values(
        ShowCase{"Watched",
                 AdsFormat::RewardedVideo,
                 {AdsOutcome::Watched},
                 true,
                 {"shown@1", "finished(1,reward)@1", "closed(true)@1"}},
        ShowCase{
            "Skipped", AdsFormat::RewardedVideo, {AdsOutcome::Skipped}, true, {"shown@1", "closed(false)@1"}},
        ShowCase{"Failed", AdsFormat::RewardedVideo, {AdsOutcome::Failed}, true, {"showFailed@1"}},
        ShowCase{"NoFill", AdsFormat::RewardedVideo, {AdsOutcome::NoFill}, false, {"showFailed@1"}},
        ShowCase{"DelayedAndPlaying",
                 AdsFormat::RewardedVideo,
                 {AdsOutcome::Watched, 2, 3},
                 true,
                 {"shown@4", "finished(1,reward)@6", "closed(true)@6"}},
        ShowCase{"SkippedAfterPlaying",
                 AdsFormat::RewardedVideo,
                 {AdsOutcome::Skipped, 2, 0},
                 true,
                 {"shown@1", "closed(false)@3"}},
        ShowCase{"InterstitialWatched",
                 AdsFormat::Interstitial,
                 {AdsOutcome::Watched},
                 true,
                 {"i.shown@1", "i.closed@1"}},
        ShowCase{
            "InterstitialFailed", AdsFormat::Interstitial, {AdsOutcome::Failed}, true, {"i.showFailed@1"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ServicesTest, FakeTakesOneScriptPerShowThenFallsBackToItsDefault) {
    auto owned = std::make_unique<FakeAdsNetwork>(AdsScript{AdsOutcome::Skipped});
    FakeAdsNetwork& fake = *owned;
    Svc().SetAdsNetwork(std::move(owned));
    NoticeRecorder recorder(fake);
    fake.Initialize("key", 2, std::nullopt);
    fake.Enqueue({AdsOutcome::NoFill});
    fake.Enqueue({AdsOutcome::Watched});

    // Asking does not use up a script entry: the Cache below still meets the no-fill.
    EXPECT_FALSE(fake.IsLoaded(AdsFormat::RewardedVideo));
    recorder.Mark();
    fake.Cache(AdsFormat::RewardedVideo);  // spends the no-fill entry
    Frames();
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"failedToLoad@1"}));
    ASSERT_TRUE(fake.IsLoaded(AdsFormat::RewardedVideo));

    recorder.notices.clear();
    recorder.Mark();
    fake.Show(AdsFormat::RewardedVideo, "a");  // Watched
    Frames();
    // Runs one frame after Mark, so its notices carry @2 although they too come one frame after
    // their own call.
    fake.Show(AdsFormat::RewardedVideo, "b");  // default: Skipped
    Frames();
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"shown@1", "finished(1,reward)@1", "closed(true)@1",
                                                          "shown@2", "closed(false)@2"}));
    // Cache spent a script entry but does not count as a show.
    EXPECT_EQ(fake.ShowCount(), 2);
}

TEST_F(ServicesTest, NullNetworkIsTheDefaultAndNeverFillsOrNotifies) {
    IAdsNetwork& ads = Svc().Ads();
    ASSERT_NE(dynamic_cast<NullAdsNetwork*>(&ads), nullptr);
    NoticeRecorder recorder(ads);
    ads.Initialize("key", 2, std::nullopt);
    ads.Cache(AdsFormat::RewardedVideo);
    EXPECT_FALSE(ads.IsLoaded(AdsFormat::RewardedVideo));
    // Unlike a NoFill from the fake, this refusal is not followed by showFailed.
    EXPECT_FALSE(ads.Show(AdsFormat::RewardedVideo, "Android_RewardedHard"));
    Frames(5);
    EXPECT_TRUE(recorder.notices.empty());
}

TEST_F(ServicesTest, NoticesOfAReplacedNetworkAreDropped) {
    auto owned = std::make_unique<FakeAdsNetwork>();
    FakeAdsNetwork& fake = *owned;
    Svc().SetAdsNetwork(std::move(owned));
    int heard = 0;
    fake.RewardedVideo().shown.Add([&heard] { ++heard; });
    fake.Initialize("key", 2, std::nullopt);
    fake.Show(AdsFormat::RewardedVideo, "a");
    // From here on the reference fake dangles and must not be used.
    Svc().SetAdsNetwork(nullptr);  // destroys the fake with its notices still queued
    // These frames work through the queue, where a notice that was not dropped would raise heard.
    Frames(3);
    EXPECT_EQ(heard, 0);
}

// Matching is exact and case-sensitive, and an unknown word gives nullopt instead of a default
// outcome. No engine is needed, so this is a plain TEST.
TEST(AdsOutcomeFromString, SpellsTheCommandLineValues) {
    EXPECT_EQ(AdsOutcomeFromString("watched"), AdsOutcome::Watched);
    EXPECT_EQ(AdsOutcomeFromString("skipped"), AdsOutcome::Skipped);
    EXPECT_EQ(AdsOutcomeFromString("failed"), AdsOutcome::Failed);
    EXPECT_EQ(AdsOutcomeFromString("none"), AdsOutcome::NoFill);
    EXPECT_EQ(AdsOutcomeFromString("Watched"), std::nullopt);
    EXPECT_EQ(AdsOutcomeFromString(""), std::nullopt);
}

}  // namespace
}  // namespace Korvane::Testing
