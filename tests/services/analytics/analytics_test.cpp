#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/save/save_store.h"
#include "services/analytics/analytics.h"
#include "tests/platform/services/services_fixture.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Testing {
namespace {

using Platform::AnalyticsRecord;
using Scripts::Utils::Analytics;
using EventName = Analytics::EventName;

class AnalyticsTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        auto event = std::make_unique<Platform::LocalEventAnalytics>();
        // Stays inactive until Activate is called, which lets a test hold Analytics in its
        // not-ready state for as long as it needs.
        auto profile = std::make_unique<Platform::LocalProfileAnalytics>(std::filesystem::path{}, false);
        eventService = event.get();
        profileService = profile.get();
        Svc().SetEventAnalytics(std::move(event));
        Svc().SetProfileAnalytics(std::move(profile));
    }

    // Both services ready, with the stand-ins' set-up records cleared.
    void Ready() {
        Analytics::Initialize();
        profileService->Activate();
        Frames(2);
        ASSERT_TRUE(Analytics::IsInitialized());
        // Without this the profile list would begin with the start-up entry "activated:", and the
        // exact comparisons in the tests would fail.
        eventService->Sink().Clear();
        profileService->Sink().Clear();
    }

    // Joins kind and name with a colon. A record without a name keeps the colon, as in
    // "pauseSession:".
    static std::vector<std::string> Kinds(const std::vector<AnalyticsRecord>& records) {
        std::vector<std::string> kinds;
        for (const auto& r : records) kinds.push_back(r.kind + ":" + r.name);
        return kinds;
    }

    Platform::LocalEventAnalytics* eventService = nullptr;
    Platform::LocalProfileAnalytics* profileService = nullptr;
};

TEST_F(AnalyticsTest, AReportBeforeBothServicesAreReadyIsLoggedAndLost) {
    Analytics::Initialize();
    Analytics::SendDesignEvent(EventName::MapShown);
    EXPECT_TRUE(log->Contains("[Analytics]: SendDesignEvent | eventName = MapShown | customFields = null"));
    EXPECT_THAT(Kinds(eventService->Records()), testing::Not(testing::Contains("design:MapShown")));
    EXPECT_TRUE(profileService->Records().empty());

    profileService->Activate();
    Frames(2);
    Analytics::SendDesignEvent(EventName::MapShown);
    EXPECT_THAT(Kinds(eventService->Records()), testing::Contains("design:MapShown"));
    // One MapShown after two sends: the early report was not kept for later delivery. "activated:"
    // is still listed because this test does not go through Ready.
    EXPECT_THAT(Kinds(profileService->Records()), testing::ElementsAre("activated:", "event:MapShown"));
}

TEST_F(AnalyticsTest, TheStartUpCallbackRunsOnceOnTheFirstReadyFrame) {
    int calls = 0;
    Analytics::Initialize([&] { ++calls; });
    Frames(3);
    EXPECT_EQ(calls, 0);
    profileService->Activate();
    Frames(3);
    // Several frames have passed since activation, so a count of 1 also shows that the callback is
    // not repeated.
    EXPECT_EQ(calls, 1);
}

struct DesignCase {
    EventName name;
    std::vector<std::string> profileKinds;
};

class DesignRoutingTest : public AnalyticsTest, public testing::WithParamInterface<DesignCase> {};

// The event service gets a design record for each of these names. The profile service gets a
// session call for pause and resume, and a named event for MapShown.
TEST_P(DesignRoutingTest, PauseAndResumeDriveActivityTrackingOtherNamesAreNamedEvents) {
    Ready();
    Analytics::SendDesignEvent(GetParam().name);
    EXPECT_THAT(Kinds(eventService->Records()),
                testing::ElementsAre("design:" + Platform::ToString(GetParam().name)));
    EXPECT_EQ(Kinds(profileService->Records()), GetParam().profileKinds);
}

INSTANTIATE_TEST_SUITE_P(Names, DesignRoutingTest,
                         testing::Values(DesignCase{EventName::ApplicationPause, {"pauseSession:"}},
                                         DesignCase{EventName::ApplicationResume, {"resumeSession:"}},
                                         DesignCase{EventName::MapShown, {"event:MapShown"}}),
                         CaseNames([](const DesignCase& c) { return Platform::ToString(c.name); }));

TEST_F(AnalyticsTest, ProfileEventNamesAreBuiltFromLevelStatusFlowAndAction) {
    Ready();
    Analytics::SendProgressionEvent(Platform::ProgressionStatus::Start, "7");
    Analytics::SendAdEvent(Platform::AdAction::Request, Platform::AdType::RewardedVideo, "Sdk", "Place", 0);
    Analytics::SendErrorEvent(Platform::ErrorSeverity::Error, EventName::InAppReviewLaunchError);
    // Level "7" with Start becomes "Level 7 Start" and the Request action becomes "Ad Request",
    // while an error uses its event name alone.
    EXPECT_THAT(
        Kinds(profileService->Records()),
        testing::ElementsAre("event:Level 7 Start", "event:Ad Request", "event:InAppReviewLaunchError"));
    const auto& ad = profileService->Records()[1].fields["parameters"];
    // Comparing text also fixes key order and letter case: AdType starts with a capital, the other
    // keys do not.
    EXPECT_EQ(
        ad.dump(),
        R"({"AdType":"RewardedVideo","adSdkName":"Sdk","adPlacement":"Place","duration":0,"customFields":null})");
    EXPECT_TRUE(ad["duration"].is_number_integer());
    EXPECT_TRUE(log->Contains(
        "[Analytics]: SendErrorEvent | errorType = Error | eventName = InAppReviewLaunchError"));
}

TEST_F(AnalyticsTest, AResourceEventWithoutFieldsForwardsNullAndThenReportsTheProfile) {
    EXPECT_TRUE(Platform::SaveStore::Save("SoftCurrency", 40));
    EXPECT_TRUE(Platform::SaveStore::Save("ExpPoints", 7));
    Ready();
    Analytics::SendResourceEvent(Platform::ResourceFlowType::Source, "Soft", 12.5f, "Currency", "Level_3");

    ASSERT_EQ(eventService->Records().size(), 1u);
    EXPECT_TRUE(eventService->Records()[0].fields["customFields"].is_null());
    ASSERT_THAT(Kinds(profileService->Records()), testing::ElementsAre("event:Source", "userProfile:"));
    EXPECT_EQ(
        profileService->Records()[0].fields["parameters"].dump(),
        R"({"currency":"Soft","amount":12.5,"itemType":"Currency","itemId":"Level_3","customFields":null})");
    // Saved whole numbers arrive as floats, 40 as 40.0 and 7 as 7.0. Keys that this test does not
    // save take defaults, 0 for HardCurrency and 1 for PlayerLevel.
    EXPECT_EQ(profileService->Records()[1].fields["attributes"].dump(),
              R"({"SoftCurrency":40.0,"HardCurrency":0.0,"PlayerLevel":1.0,"ExpPoints":7.0})");
}

TEST_F(AnalyticsTest, AResourceEventWithFieldsCarriesTheSavedCurrencies) {
    EXPECT_TRUE(Platform::SaveStore::Save("HardCurrency", 3));
    Ready();
    Analytics::SendResourceEvent(Platform::ResourceFlowType::Sink, "Hard", 1, "Hero", "Reze",
                                 Platform::AnalyticsFields{{"x", 1}});
    // The caller's x stays first and the two amounts follow it, here as integers. SoftCurrency was
    // not saved in this test, so it reads 0.
    EXPECT_EQ(eventService->Records()[0].fields["customFields"].dump(),
              R"({"x":1,"SoftCurrencyAmount":0,"HardCurrencyAmount":3})");
}

struct CustomIdCase {
    std::string addition;
    std::string deviceId;
    std::optional<Platform::DeviceIdError> error;
    std::string eventCustomId;
    std::string profileId;
    std::string userId;
};

class SetCustomIdTest : public AnalyticsTest, public testing::WithParamInterface<CustomIdCase> {};

TEST_P(SetCustomIdTest, TheDeviceIdAnswerDecidesProfileIdAndUserId) {
    const CustomIdCase& c = GetParam();
    Ready();
    // Must be set before SetCustomId, which asks for the device id.
    profileService->SetDeviceIdAnswer(c.deviceId, c.error);
    Analytics::SetCustomId("id", c.addition);
    EXPECT_EQ(eventService->CustomId(), c.eventCustomId);
    // The user id is provisional here: the device id answer arrives within the next frames and may
    // replace it.
    EXPECT_EQ(Analytics::UserID(), "id");
    Frames(2);
    EXPECT_EQ(profileService->ProfileId(), c.profileId);
    EXPECT_EQ(Analytics::UserID(), c.userId);
}

// A device id is used when there is no error or the error is UNKNOWN. INVALID_RESPONSE falls back
// to "id", and NETWORK with an empty device id leaves profile id and user id empty. The addition
// goes into the event and profile ids, as "id | x" and "dev | x", but not into the user id.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetCustomIdTest,
    testing::Values(CustomIdCase{"", "dev", std::nullopt, "id", "dev", "dev"},
                    CustomIdCase{"x", "dev", std::nullopt, "id | x", "dev | x", "dev"},
                    CustomIdCase{"", "dev", Platform::DeviceIdError::INVALID_RESPONSE, "id", "id", "id"},
                    CustomIdCase{"", "", Platform::DeviceIdError::NETWORK, "id", "", ""},
                    CustomIdCase{"", "dev", Platform::DeviceIdError::UNKNOWN, "id", "dev", "dev"}),
                         CaseNames(
        [](const CustomIdCase& c) {
            return CaseName(c.addition.empty() ? "NoAddition" : "Addition", c.deviceId.empty() ? "NoDeviceId" : "DeviceId",
                            c.error.has_value() ? "Error" : "NoError");
        },
        true));

TEST_F(AnalyticsTest, SetCustomIdBeforeTheServicesAreReadySetsNothing) {
    Analytics::SetCustomId("id", "");
    // These frames show that the id is not applied later either; only the log line remains.
    Frames(2);
    EXPECT_TRUE(log->Contains("[Analytics]: SetCustomId | customId = id"));
    EXPECT_EQ(Analytics::UserID(), "");
    EXPECT_EQ(eventService->CustomId(), "");
}

TEST_F(AnalyticsTest, DynamicDataReadsTakeTheirDefaultForMissingOrOtherKinds) {
    EXPECT_EQ(Analytics::DynamicData.GetInt("EnemiesKilled"), 0);
    Analytics::DynamicData.Set("EnemiesKilled", std::int32_t{4});
    Analytics::DynamicData.Set("PopupName", std::string("ShopPopup"));
    EXPECT_EQ(Analytics::DynamicData.GetInt("EnemiesKilled"), 4);
    // PopupName exists but holds a string, so GetInt returns the given -1 instead of converting
    // it. The missing key above gave 0 with no default passed.
    EXPECT_EQ(Analytics::DynamicData.GetInt("PopupName", -1), -1);
    EXPECT_EQ(Analytics::DynamicData.GetString("PopupName"), "ShopPopup");
}

}  // namespace
}  // namespace Korvane::Testing
