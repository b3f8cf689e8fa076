/*
 * Checks which implementations the services section of the settings selects and how the local ones
 * behave. For the settings tests, each SettingsCase carries JSON that the fixture's constructor
 * stores before SetUp builds the engine, and the test then looks at the concrete types. The store
 * tests collect answers as text or codes and run frames to have them delivered, including answers
 * to requests made inside other answers. The rest covers opening a URL, answers still queued when
 * the engine shuts down, and the log viewer.
 */
#include "platform/core/scene_object.h"
#include "tests/platform/services/services_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

// Each flag names the implementation expected from json; warns tells whether building the services
// must log at least one warning.
struct SettingsCase {
    const char* label;
    const char* json;
    bool fakeAds;
    AdsOutcome outcome;
    bool localDrive;
    bool fileSink;
    Reachability reachability;
    bool warns;
};

class ServicesSettingsTest : public ServicesTest, public ::testing::WithParamInterface<SettingsCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam already works in
    // the constructor.
    ServicesSettingsTest() { services = nlohmann::json::parse(GetParam().json); }
};

TEST_P(ServicesSettingsTest, ChooseTheStandIns) {
    const SettingsCase& c = GetParam();
    Services& s = Svc();
    // A pointer cast gives null on a mismatch. Checking both types makes sure that the network is
    // one of the two and not a third kind.
    EXPECT_EQ(dynamic_cast<FakeAdsNetwork*>(&s.Ads()) != nullptr, c.fakeAds);
    EXPECT_EQ(dynamic_cast<NullAdsNetwork*>(&s.Ads()) != nullptr, !c.fakeAds);
    EXPECT_EQ(s.Settings().fakeAdsOutcome, c.outcome);
    EXPECT_EQ(dynamic_cast<LocalFolderCloudDrive*>(&s.CloudDrive()) != nullptr, c.localDrive);
    EXPECT_EQ(dynamic_cast<DisabledCloudDrive*>(&s.CloudDrive()) != nullptr, !c.localDrive);
    // A sink without a file path keeps its records in memory only.
    EXPECT_EQ(dynamic_cast<LocalEventAnalytics&>(s.EventAnalytics()).Sink().File().empty(), !c.fileSink);
    EXPECT_EQ(s.Reachability().Get(), c.reachability);
    EXPECT_EQ(log->Count(LogType::Warning) > 0, c.warns);
}

// A key that is left out takes its default without a warning: the fake-ads case has no analytics
// entry and still gets the file sink. An unknown word or a wrong type, such as mode 3, takes the
// default too, but with a warning.
INSTANTIATE_TEST_SUITE_P(
    Sections, ServicesSettingsTest,
    ::testing::Values(
        SettingsCase{"Empty", "{}", false, AdsOutcome::Watched, false, true,
                     Reachability::ReachableViaLocalArea, false},
        SettingsCase{"CatalogueSample",
                     R"({"ads": {"network": "null", "appKey": ""}, "analytics": {"sink": "memory"},
                         "cloudDrive": {"mode": "disabled", "folderId": ""}, "notifications": "recording",
                         "debugBuild": false})",
                     false, AdsOutcome::Watched, false, false, Reachability::ReachableViaLocalArea, false},
        SettingsCase{
            "FakeSkippedLocalOffline",
            R"({"ads": {"network": "fake", "fakeOutcome": "skipped"}, "cloudDrive": {"mode": "local"},
                         "reachability": "none"})",
            true, AdsOutcome::Skipped, true, true, Reachability::NotReachable, false},
        SettingsCase{"UnknownValuesKeepDefaults",
                     R"({"ads": {"network": "http://127.0.0.1:1/ads"}, "cloudDrive": {"mode": 3},
                         "analytics": {"sink": "cloud"}})",
                     false, AdsOutcome::Watched, false, true, Reachability::ReachableViaLocalArea, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ServicesTest, UrlOpenerOnlyLogsTheAddress) {
    const auto marker = saveDir / "opened-by-a-shell";
    // If this text reached a shell, the quote would end the quoted address and either touch would
    // create the marker file.
    const std::string url =
        "https://127.0.0.1/x\"; touch " + marker.string() + "; echo \"$(touch " + marker.string() + ")";
    Svc().UrlOpener().Open(url);
    Frames(2);
    EXPECT_TRUE(log->Contains("[Application]: OpenURL | url = " + url));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(dynamic_cast<LoggingUrlOpener&>(Svc().UrlOpener()).Opened(), std::vector<std::string>{url});
}

TEST_F(ServicesTest, StoreStandInsAnswerNoUpdateAndReviewShownLater) {
    std::vector<std::string> answers;
    Svc().StoreUpdate().GetUpdateInfo([&](int code, const UpdateInfo& info) {
        answers.push_back("info " + std::to_string(code) + (info.updateAvailable ? " available" : " none"));
        // These inner callbacks run after the outer one has returned. They may use answers, which
        // lives in the test, but must not capture code or info by reference.
        Svc().StoreUpdate().StartUpdate(info, true, [&](int start) {
            answers.push_back("start " + std::string(start == kStoreNoError ? "ok" : "refused"));
        });
    });
    Svc().StoreReview().RequestReviewFlow([&](int code, ReviewInfo info) {
        answers.push_back("request " + std::to_string(code));
        Svc().StoreReview().LaunchReviewFlow(
            info, [&](int launch) { answers.push_back("launch " + std::to_string(launch)); });
    });
    // An empty ReviewInfo did not come from a request, so the launch is refused.
    Svc().StoreReview().LaunchReviewFlow({}, [&](int launch) {
        answers.push_back("launch without request " +
                          std::string(launch == kStoreNoError ? "ok" : "refused"));
    });
    EXPECT_TRUE(answers.empty());
    Frames(3);
    // The three outer requests are answered first, in call order. The two requests made inside
    // their answers queue up behind them, so "start refused" and "launch 0" come last.
    EXPECT_EQ(answers, (std::vector<std::string>{"info 0 none", "request 0", "launch without request refused",
                                                 "start refused", "launch 0"}));
    // Two launches were tried, but the refused one does not count as shown.
    EXPECT_EQ(dynamic_cast<LocalStoreReview&>(Svc().StoreReview()).ShownCount(), 1);
}

TEST_F(ServicesTest, ScriptedStoreCodesAndDeadRequestersAreHonoured) {
    auto review = std::make_unique<LocalStoreReview>();
    // The code is set before the move, which leaves review empty.
    review->SetRequestCode(5);
    Svc().SetStoreReview(std::move(review));
    std::vector<int> codes;
    SceneObject* requester = SceneObject::Create("LevelFlow");
    Svc().StoreReview().RequestReviewFlow([&](int code, ReviewInfo info) {
        codes.push_back(code);
        // A request that fails with a code hands over a ReviewInfo that cannot be used.
        EXPECT_FALSE(info.IsValid());
    });
    // Adding 100 tells the callbacks apart: had this one run, codes would also hold 105.
    Svc().StoreReview().RequestReviewFlow([&](int code, ReviewInfo) { codes.push_back(100 + code); },
                                          Ref<Object>(requester));
    Object::DestroyImmediate(requester);
    Frames();
    EXPECT_EQ(codes, std::vector<int>{5});
}

TEST_F(ServicesTest, AnswersPendingAtShutdownNeverReachTheNextEngine) {
    int answered = 0;
    Svc().StoreUpdate().GetUpdateInfo([&answered](int, const UpdateInfo&) { ++answered; });
    // Restart would not do here, as it clears the dispatcher itself and would hide an answer that
    // was left behind.
    Engine::Shutdown();  // the dispatcher is process-wide: the post is still queued
    EngineConfig fresh;
    fresh.consoleLog = false;
    Engine::Create(std::move(fresh));
    // Runs the new engine's frames, in which a surviving answer would be delivered and counted.
    Frames(2);
    EXPECT_EQ(answered, 0);
}

TEST_F(ServicesTest, LogViewerHoldsTheCapturedEntriesAndRaisesSaveLogs) {
    Debug::Log("first entry");
    Debug::LogWarning("second entry");
    LogViewer& viewer = Svc().Logs();
    const auto entries = viewer.Entries();
    // The engine may have logged entries of its own before these, so the checks count from the
    // end. The assert also keeps size() - 2 from wrapping around.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].message, "first entry");
    EXPECT_EQ(entries.back().type, LogType::Warning);

    int saves = 0;
    viewer.OnSaveLogs().Add([&saves] { ++saves; });
    viewer.SaveLogs();
    // No frame is run: SaveLogs calls its subscribers directly, unlike the store answers.
    EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace Korvane::Testing
