/*
 * Checks the reminders a notifications controller schedules when it wakes, the next-day time
 * arithmetic, the debug values written to the save, and the hand-over of a web address. Components
 * do their work as soon as they become active, so each test prepares the save, the clock and the
 * services first and reads back the result afterwards. Services are moved into the fixture's
 * holder while the test keeps a raw pointer for inspection, which stays usable only as long as the
 * holder keeps the object. The reminder tests run in UTC with the clock stopped at noon on 10
 * March 2024.
 */
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/save/save_store.h"
#include "services/common/local_time.h"
#include "services/notifications/debug_manager.h"
#include "services/notifications/notifications_controller.h"
#include "services/notifications/url_opener.h"
#include "tests/platform/services/services_fixture.h"
#include "toolkit/events/event_controller.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Testing {
namespace {

using Platform::SaveStore;
using Scripts::HelpfulScripts::EventSystem::EventController;
using Scripts::HelpfulScripts::EventSystem::EventMessage;
using Scripts::Utils::DebugManager;
using Scripts::Utils::LocalTime;
using Scripts::Utils::NotificationsController;
using Scripts::Utils::SystemTime;

// Local times in these tests are read in UTC, so day and month ends do not depend on the machine.
class UtcZone {
public:
    UtcZone() {
        const char* tz = std::getenv("TZ");
        // The text is copied before setenv runs, because setenv may invalidate the pointer that
        // getenv returned.
        if (tz != nullptr) _saved = tz;
        // Remembered apart from the text, so a variable that was set but empty is not mistaken for
        // one that was absent.
        _had = tz != nullptr;
        setenv("TZ", "UTC", 1);
        // The C library keeps its own zone data; tzset makes it read the new TZ value before the
        // first local-time call.
        tzset();
    }
    ~UtcZone() {
        // An absent variable has to be removed again, since an empty TZ is itself a setting and
        // would not restore the machine's default zone.
        if (_had)
            setenv("TZ", _saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string _saved;
    bool _had = false;
};

// timegm reads the fields as UTC whatever TZ says. That matters for the parameter lists below,
// whose times are built outside any test and so without a UtcZone in place.
SystemTime Utc(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    // A tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return std::chrono::system_clock::from_time_t(timegm(&t));
}

// The zone is a member, so it is in place before SetUp runs and is restored only after TearDown.
class NotificationsTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        auto service = std::make_unique<Platform::RecordingNotifications>();
        // Taken before the move, since the unique pointer is null afterwards.
        notifications = service.get();
        Svc().SetNotifications(std::move(service));
        // The clock has to be fixed before a test calls Make, as the controller reads the time
        // while it schedules during that call.
        LocalTime::SetClockForTests([] { return Utc(2024, 3, 10, 12, 0); });
    }

    // The new object is active, so the component wakes inside AddComponent and its reminders are
    // scheduled by the time this returns.
    NotificationsController* Make() {
        return Platform::SceneObject::Create("Notifications")->AddComponent<NotificationsController>();
    }

    UtcZone zone;
    Platform::RecordingNotifications* notifications = nullptr;
};

// An empty level leaves the save key unwritten, which is how a first launch looks. The expected
// count covers the whole list after the start.
struct StartCase {
    std::optional<int> lastOpenedLevel;
    std::size_t expected;
};

class StartRemindersTest : public NotificationsTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartRemindersTest, PlayersBeforeMissionNineteenAlsoGetTheOneShotReminder) {
    if (GetParam().lastOpenedLevel) {
        EXPECT_TRUE(SaveStore::Save("LastOpenedLevelID", *GetParam().lastOpenedLevel));
    }
    // Stands for a reminder from an earlier session. If the controller kept it, the counts would
    // be 3 and 2 instead of 2 and 1.
    Platform::LocalNotification leftOver;
    leftOver.id = 0;
    leftOver.title = "left from before";
    notifications->Schedule(leftOver);
    Make();
    const auto scheduled = notifications->Scheduled();
    ASSERT_EQ(scheduled.size(), GetParam().expected);  // the earlier one was cancelled
    // The repeating reminder is scheduled last, so the back of the list finds it whether or not
    // the one-shot comes before it.
    const Platform::LocalNotification& repeating = scheduled.back();
    EXPECT_EQ(repeating.repeatInterval, std::chrono::hours(24));
    // From noon on the 10th this is 31.5 hours away: the time goes by the calendar day, not by
    // adding 24 hours.
    EXPECT_EQ(repeating.fireTime, Utc(2024, 3, 11, 19, 30));
    EXPECT_EQ(repeating.id, std::nullopt);
    EXPECT_EQ(repeating.smallIcon, "smallicon_0");
    EXPECT_EQ(repeating.largeIcon, "largeicon_0");
    if (GetParam().expected == 2) {
        // The one-shot does count 24 hours from the clock, which gives noon on the 11th.
        EXPECT_EQ(scheduled[0].fireTime, Utc(2024, 3, 11, 12, 0));
        EXPECT_FALSE(scheduled[0].repeatInterval);
        EXPECT_TRUE(log->ContainsSubstring(
            "[NotificationsController]: SetNotifications 1 | Next date = 2024-03-11 12:00:00"));
    }
    EXPECT_TRUE(log->ContainsSubstring(
        "[NotificationsController]: SetNotifications 2 | Next date = 2024-03-11 19:30:00"));
}

// 18 and 19 sit on either side of the limit, and a missing save counts as being below it.
INSTANTIATE_TEST_SUITE_P(Levels, StartRemindersTest,
                         testing::Values(StartCase{std::nullopt, 2}, StartCase{18, 2}, StartCase{19, 1},
                                         StartCase{30, 1}),
                         CaseNames([](const StartCase& c) { return CaseName("LastLevel", c.lastOpenedLevel); }));

struct NextDayCase {
    SystemTime now;
    SystemTime expected;
};

class NextReminderTest : public testing::TestWithParam<NextDayCase> {};

TEST_P(NextReminderTest, TheRepeatingReminderFirstFiresAtHalfPastSevenOnTheNextCalendarDay) {
    // NextDayAt works in local time, so the zone has to be held for the length of the call. This
    // suite does not use the fixture that would otherwise supply it.
    const UtcZone zone;
    EXPECT_EQ(LocalTime::NextDayAt(GetParam().now, 19, 30, 0), GetParam().expected);
}

// The days roll over a month end, a year end and a leap day. The last case starts at 00:10, when
// 19:30 of the same day is still ahead, yet the answer is the following day, 43 hours and 20
// minutes later.
INSTANTIATE_TEST_SUITE_P(Days, NextReminderTest,
                         testing::Values(NextDayCase{Utc(2024, 1, 31, 23, 59), Utc(2024, 2, 1, 19, 30)},
                                         NextDayCase{Utc(2023, 12, 31, 23, 59), Utc(2024, 1, 1, 19, 30)},
                                         NextDayCase{Utc(2024, 2, 28, 0, 10), Utc(2024, 2, 29, 19, 30)}),
                         CaseNames([](const NextDayCase& c) {
                             // Read back in UTC so that the test name is the same on every
                             // machine, for example At_2024_01_31_2359. Its 18 characters fit the
                             // buffer, and it uses only letters, digits and underscores, as test
                             // names require.
                             const std::time_t t = std::chrono::system_clock::to_time_t(c.now);
                             std::tm utc{};
                             gmtime_r(&t, &utc);
                             char text[32];
                             std::strftime(text, sizeof text, "At_%Y_%m_%d_%H%M", &utc);
                             return std::string(text);
                         }));

TEST_F(NotificationsTest, EmptyIconNamesStandForTheDefaultsNamedOnesPassThrough) {
    NotificationsController* controller = Make();
    controller->SendNotification(std::chrono::hours(24), "t", "x", 0, "", "dailyreward");
    controller->SendNotification(std::chrono::hours(1), "t", "x", 5, "mine", "");
    // A copy, so its size is still the count before the cancel below. The start reminders are in
    // the list too, which is why the two new entries are looked up from the end.
    const auto scheduled = notifications->Scheduled();
    const Platform::LocalNotification& daily = scheduled[scheduled.size() - 2];
    EXPECT_EQ(daily.smallIcon, "smallicon_0");
    EXPECT_EQ(daily.largeIcon, "dailyreward");
    EXPECT_EQ(scheduled.back().smallIcon, "mine");
    EXPECT_EQ(scheduled.back().largeIcon, "largeicon_0");
    // Only the entry sent with id 0 goes. The repeating start reminder carries no id and so is not
    // matched by it.
    controller->CancelNotification(0);
    EXPECT_EQ(notifications->Scheduled().size(), scheduled.size() - 1);
}

TEST_F(NotificationsTest, ASecondControllerRemovesItselfAndSchedulesNothing) {
    Make();
    const std::size_t scheduled = notifications->Scheduled().size();
    Platform::SceneObject* second = Platform::SceneObject::Create("Second");
    second->AddComponent<NotificationsController>();
    // The second component is looked for after a frame has passed, which gives a deferred removal
    // time to complete.
    Frames(1);
    EXPECT_EQ(second->GetComponent<NotificationsController>(), nullptr);
    EXPECT_EQ(notifications->Scheduled().size(), scheduled);
}

// ---- debug values ----

struct DebugCase {
    int lastOpenedLevel;
    int savedLastOpened;  // -2: nothing saved
    int playerLevel;
    int savedPlayerLevel;
    int expectedLastOpened;  // -2: still nothing saved
    int completedKeys;
    int expectedPlayerLevel;
};

class DebugValuesTest : public ServicesTest, public testing::WithParamInterface<DebugCase> {};

TEST_P(DebugValuesTest, CurrenciesAreReplacedMissionsMarkedAndLevelOnlyRaised) {
    const DebugCase& c = GetParam();
    // A starting amount other than zero shows that the debug value replaces it: adding would give
    // 520.
    EXPECT_TRUE(SaveStore::Save("SoftCurrency", 500));
    if (c.savedLastOpened != -2) {
        EXPECT_TRUE(SaveStore::Save("LastOpenedLevelID", c.savedLastOpened));
    }
    EXPECT_TRUE(SaveStore::Save("PlayerLevel", c.savedPlayerLevel));
    std::vector<std::pair<int, bool>> softUi;
    EventController::AddListener(
        EventMessage::SetSoftCurrencyUI,
        std::function<void(int, bool)>([&](int v, bool a) { softUi.emplace_back(v, a); }));

    Platform::SceneObject* object = Platform::SceneObject::Create("Debug");
    // Kept inactive while the fields are filled in, because activation applies them at once. The
    // listener above is registered earlier for the same reason.
    object->SetActive(false);
    auto* debug = object->AddComponent<DebugManager>();
    debug->_debugMode = true;
    debug->_lastOpenedLevel = c.lastOpenedLevel;
    debug->_softCurrency = 20;
    debug->_playerLevel = c.playerLevel;
    object->SetActive(true);

    EXPECT_EQ(SaveStore::Load<int>("SoftCurrency", 0), 20);
    EXPECT_THAT(softUi, testing::ElementsAre(std::pair{20, false}));
    // The default of -2 tells a missing key from a saved -1, which is a value one of the cases
    // uses.
    EXPECT_EQ(SaveStore::Load<int>("LastOpenedLevelID", -2), c.expectedLastOpened);
    int completed = 0;
    // Ten keys are more than any case marks, so a loop running too far would show up in the count.
    for (int i = 0; i < 10; ++i)
        completed += SaveStore::Load<bool>("IsLevelCompleted" + std::to_string(i), false);
    EXPECT_EQ(completed, c.completedKeys);
    EXPECT_EQ(SaveStore::Load<int>("PlayerLevel", 0), c.expectedPlayerLevel);
}

// In the second case level 3 marks missions 0 to 2, raises the saved -1 to 2 and lifts the player
// from 2 to 5. The third marks the same missions but keeps the higher saved 6 and player level 4.
// Levels 0 and -1 mark nothing and leave the key unwritten.
INSTANTIATE_TEST_SUITE_P(Values, DebugValuesTest,
                         testing::Values(DebugCase{0, -2, 1, 1, -2, 0, 1},  // the mission loop does not run
                                         DebugCase{3, -1, 5, 2, 2, 3, 5},
                                         DebugCase{3, 6, 0, 4, 6, 3, 4},  // never lowered
                                         DebugCase{-1, -2, 1, 1, -2, 0, 1}),
                         CaseNames(
                             [](const DebugCase& c) {
                                 return CaseName("Level", c.lastOpenedLevel, "Saved", c.savedLastOpened, "Player",
                                                 c.playerLevel);
                             },
                             true));

TEST_F(ServicesTest, WithTheSwitchOffTheDebugManagerTouchesNoSave) {
    EXPECT_TRUE(SaveStore::Save("SoftCurrency", 500));
    // Added to an active object, so the component has already woken with its default fields when
    // the checks run.
    auto* debug = Platform::SceneObject::Create("Debug")->AddComponent<DebugManager>();
    EXPECT_FALSE(debug->DebugMode());
    EXPECT_EQ(SaveStore::Load<int>("SoftCurrency", 0), 500);
}

TEST_F(ServicesTest, TheUrlOpenerHandsTheAddressToThePlatform) {
    auto opener = std::make_unique<Platform::LoggingUrlOpener>();
    Platform::LoggingUrlOpener* recorder = opener.get();
    Svc().SetUrlOpener(std::move(opener));
    Platform::SceneObject::Create("Button")->AddComponent<Scripts::Utils::URLOpener>()->OpenURL(
        "https://127.0.0.1/x");
    EXPECT_THAT(recorder->Opened(), testing::ElementsAre("https://127.0.0.1/x"));
}

}  // namespace
}  // namespace Korvane::Testing
