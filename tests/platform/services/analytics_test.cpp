/*
 * Checks what the local analytics services record and how the device id is obtained and kept.
 * Calls go in through the service interfaces and are read back as JSON lines from the save folder
 * or as records in memory. Activation and device id answers are delivered by a later frame, so
 * those tests look once before Frames and once after. The device id tests prepare the device-id
 * file themselves and use Restart to see what a second start makes of the same folder.
 */
#include <fstream>
#include <sstream>

#include "platform/core/application.h"
#include "platform/core/scene_object.h"
#include "tests/platform/services/services_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using Json = nlohmann::ordered_json;

// Parsing throws on a blank or cut line, so a damaged file fails the test. The ordered JSON type
// keeps keys as they stand in the file, which the dump comparisons rely on.
std::vector<Json> Lines(const std::filesystem::path& file) {
    std::vector<Json> out;
    std::istringstream in(ServiceFiles::ReadAll(file));
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

TEST_F(ServicesTest, FileSinksWriteOneJsonLinePerCallWithFieldsInOrder) {
    IEventAnalytics& events = Svc().EventAnalytics();
    IProfileAnalytics& profile = Svc().ProfileAnalytics();
    events.Initialize();
    events.Design("PopupOpened", FieldsFromValues({{"PopupName", std::string("ShopPopup")}}));
    events.Progression(ProgressionStatus::Start, "7",
                       FieldsFromValues({{"SelectedHeroName", std::string("Knight")},
                                         {"SelectedWeaponName_0", std::string("")},
                                         {"Level", std::int32_t{3}}}));
    events.Ad(AdAction::Request, AdType::RewardedVideo, "local", "Android_RewardedSoft", 0,
              FieldsFromValues({{"AdLoaded", false}}));
    // The nullptr stands for no custom fields and must be written as a JSON null, not as an empty
    // object.
    events.Resource(ResourceFlowType::Source, "Soft", 12.5f, "Currency", "Level_7", nullptr);
    profile.ReportEvent("Level 7 Start", FieldsFromValues({{"b", 1.5}, {"a", std::int64_t{2}}}));
    profile.PauseSession();

    const auto eventLines = Lines(saveDir / Services::kEventAnalyticsFile);
    // Four event calls follow Initialize, which writes a line of its own: 1 + 4 = 5. That is why
    // the checks below start at index 1.
    ASSERT_EQ(eventLines.size(), 5u);
    EXPECT_EQ(eventLines[1].at("kind"), "design");
    EXPECT_EQ(eventLines[1].at("name"), "PopupOpened");
    EXPECT_EQ(eventLines[1].at("fields").at("customFields").at("PopupName"), "ShopPopup");
    EXPECT_EQ(eventLines[2].at("fields").at("status"), "Start");
    // Comparing the dumped text pins the order as passed; sorted keys would put Level first. It
    // also shows that an empty string is kept and that 3 stays a number.
    EXPECT_EQ(eventLines[2].at("fields").at("customFields").dump(),
              R"({"SelectedHeroName":"Knight","SelectedWeaponName_0":"","Level":3})");
    EXPECT_EQ(eventLines[3].at("name"), "Request");
    EXPECT_EQ(eventLines[3].at("fields").at("adType"), "RewardedVideo");
    EXPECT_TRUE(eventLines[4].at("fields").at("customFields").is_null());
    // 12.5 is exact in binary, so the float passed in equals this double. A value such as 12.1f
    // would not.
    EXPECT_EQ(eventLines[4].at("fields").at("amount"), 12.5);

    const auto profileLines = Lines(saveDir / Services::kProfileAnalyticsFile);
    ASSERT_EQ(profileLines.size(), 2u);
    EXPECT_EQ(profileLines[0].at("name"), "Level 7 Start");
    // Again the order as passed, b before a, with 2 still written as an integer.
    EXPECT_EQ(profileLines[0].at("fields").at("parameters").dump(), R"({"b":1.5,"a":2})");
    EXPECT_EQ(profileLines[1].at("kind"), "pauseSession");

    // The memory list holds the same calls for tests of the callers.
    auto& local = dynamic_cast<LocalEventAnalytics&>(events);
    // The cast to a reference throws std::bad_cast if another implementation is installed, which
    // fails the test.
    ASSERT_EQ(local.Records().size(), 5u);
    EXPECT_EQ(
        local.Records()[1].ToJson().dump(),
        (Json{{"kind", "design"}, {"name", "PopupOpened"}, {"fields", eventLines[1].at("fields")}}.dump()));
}

class MemorySinkTest : public ServicesTest {
protected:
    // The setting has to be in place here, because SetUp copies services into the engine's
    // configuration and a change in the test body would come too late.
    MemorySinkTest() { services["analytics"] = {{"sink", "memory"}}; }
};

TEST_F(MemorySinkTest, KeepsEventsInMemoryOnly) {
    Svc().EventAnalytics().Design("MapShown", nullptr);
    // Initialize is not called in this test, so the one record is the Design call.
    EXPECT_EQ(dynamic_cast<LocalEventAnalytics&>(Svc().EventAnalytics()).Records().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(saveDir / Services::kEventAnalyticsFile));
}

TEST_F(ServicesTest, ActivationReachesEarlyAndLateSubscribersOnceOnTheMainThread) {
    IProfileAnalytics& profile = Svc().ProfileAnalytics();
    int early = 0, late = 0;
    // Registered before activation, so this callback waits for the first frame, which also turns
    // IsActivated to true.
    profile.WhenActivated([&early] { ++early; });
    EXPECT_FALSE(profile.IsActivated());
    Frames();
    EXPECT_TRUE(profile.IsActivated());
    EXPECT_EQ(early, 1);

    profile.WhenActivated([&late] { ++late; });
    EXPECT_EQ(late, 0);  // a replay, never inside the call
    // One frame would deliver the replay; the others show that neither callback runs a second
    // time.
    Frames(3);
    EXPECT_EQ(late, 1);
    EXPECT_EQ(early, 1);
}

TEST_F(ServicesTest, DeviceIdAnswerComesLaterAndIsDroppedForADeadRequester) {
    auto owned = std::make_unique<LocalProfileAnalytics>();
    LocalProfileAnalytics& profile = *owned;
    Svc().SetProfileAnalytics(std::move(owned));
    // The scripted answer holds both an id and an error, and the callback receives the two
    // together.
    profile.SetDeviceIdAnswer("device-1", DeviceIdError::INVALID_RESPONSE);

    std::vector<std::string> answers;
    auto record = [&answers](const std::string& id, std::optional<DeviceIdError> error) {
        answers.push_back(id + "/" + (error ? ToString(*error) : std::string("none")));
    };
    SceneObject* requester = SceneObject::Create("Requester");
    // Both requests share one callback, but only this one is tied to an object. The object is gone
    // before the frame that delivers, so a single answer remains.
    profile.RequestDeviceId(record, Ref<Object>(requester));
    profile.RequestDeviceId(record);
    Object::DestroyImmediate(requester);
    EXPECT_TRUE(answers.empty());
    Frames();
    EXPECT_EQ(answers, (std::vector<std::string>{"device-1/INVALID_RESPONSE"}));
}

TEST_F(ServicesTest, UnscriptedDeviceIdIsTheDevicesOwnIdentifier) {
    std::string answered;
    Svc().ProfileAnalytics().RequestDeviceId([&answered](const std::string& id, auto) { answered = id; });
    Frames();
    EXPECT_EQ(answered, SystemInfo::deviceUniqueIdentifier());
    // Keeps the comparison above from passing on two empty strings.
    EXPECT_FALSE(answered.empty());
}

TEST_F(ServicesTest, AGoodDeviceIdFileIsKeptAndReadEveryStart) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next line. The engine is already running, so the id has to be looked up when asked for, not
    // fixed at engine start.
    std::ofstream(saveDir / "device-id") << id << "\n";
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    Restart();
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    std::ifstream in(saveDir / "device-id");
    // The file still has its exact bytes, newline included, after two starts have used it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), id + "\n");
}

// The write used to fail silently (an empty file on a full disk, a new id every run). A folder sitting at the
// file's name makes every write fail the same way here: the failure is logged, and the id holds for the run.
TEST_F(ServicesTest, AFailedDeviceIdWriteIsLoggedAndTheIdHoldsForTheRun) {
    // The inner folder keeps device-id from being empty, since a plain remove could delete an
    // empty folder and clear the way.
    std::filesystem::create_directories(saveDir / "device-id" / "x");
    const std::string first = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), first);
    // The id was asked for twice, yet only one error is logged.
    EXPECT_EQ(log->CountErrors(), 1);
    EXPECT_TRUE(log->ContainsSubstring("[SystemInfo]: Device id not saved, the next start tries again"));
    std::filesystem::remove_all(saveDir / "device-id");
    Restart();
    // The new id is not compared with first, which never reached the disk. This call comes before
    // the file check because asking for the id is what needs the file.
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier().size(), 32u);
    EXPECT_TRUE(std::filesystem::is_regular_file(saveDir / "device-id")) << "the next start writes it";
}

}  // namespace
}  // namespace Korvane::Testing
