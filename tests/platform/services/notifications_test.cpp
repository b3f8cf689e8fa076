/*
 * Tests the local notification service and the schedule file it keeps in the save folder. Reminder
 * builds entries with a fixed fire time, so lists from before and after a restart can be compared
 * as a whole. The damage tests write the file by hand, call Restart so that a new engine meets it,
 * and then check the loaded entries and the log. After a restart the service must be fetched again
 * through Svc(), as the old one is gone.
 */
#include <chrono>
#include <fstream>

#include "tests/platform/services/services_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
using namespace std::chrono_literals;

LocalNotification Reminder(std::optional<int> id, std::string title,
                           std::optional<std::chrono::seconds> repeat = std::nullopt) {
    LocalNotification n;
    n.id = id;
    n.title = std::move(title);
    // Reads n.title and not title, which was moved from on the line above.
    n.text = "text of " + n.title;
    // Whole milliseconds: the file keeps that precision.
    n.fireTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'123));
    n.repeatInterval = repeat;
    n.smallIcon = "smallicon_0";
    n.largeIcon = "dailyreward";
    n.channelId = "default";
    return n;
}

TEST_F(ServicesTest, ScheduledNotificationsSurviveARestartOnTheSameSaveFolder) {
    ILocalNotifications& first = Svc().Notifications();
    const NotificationChannel channel{"default", "Reminders", "Daily reminders", 4};
    first.RegisterChannel(channel);
    first.Schedule(Reminder(0, "daily"));
    // Two entries without an id are both kept: having no id does not make them the same
    // notification.
    first.Schedule(Reminder(std::nullopt, "one-shot"));
    first.Schedule(Reminder(std::nullopt, "repeating", 24h));
    // A plain auto takes a copy, so the list outlives the service that is destroyed by the
    // restart.
    const auto before = first.Scheduled();
    ASSERT_EQ(before.size(), 3u);

    Restart();

    ILocalNotifications& second = Svc().Notifications();
    // Compares ids, repeat interval and the rest through the entries' own equality, and the order
    // as well.
    EXPECT_EQ(second.Scheduled(), before);
    EXPECT_EQ(second.Channels(), std::vector<NotificationChannel>{channel});
}

TEST_F(ServicesTest, CancelRemovesOnlyThatIdAndASameIdScheduleReplaces) {
    ILocalNotifications& n = Svc().Notifications();
    n.Schedule(Reminder(0, "daily"));
    n.Schedule(Reminder(7, "other"));
    n.Schedule(Reminder(std::nullopt, "no id"));
    n.Schedule(Reminder(0, "daily again"));  // replaces the pending id 0
    n.Cancel(7);
    n.Cancel(42);  // unknown: nothing happens

    auto titles = [] {  // the service of the current engine: a restart replaces it
        std::vector<std::string> out;
        for (const auto& s : Svc().Notifications().Scheduled()) out.push_back(s.title);
        return out;
    };
    // "daily" was scheduled first, but its replacement comes after "no id": the old entry is
    // removed and the new one added at the end.
    EXPECT_EQ(titles(), (std::vector<std::string>{"no id", "daily again"}));

    Restart();
    EXPECT_EQ(titles(), (std::vector<std::string>{"no id", "daily again"}));  // the cancel reached the file
    Svc().Notifications().CancelAll();
    // The restart shows that CancelAll emptied the file and not only the list in memory.
    Restart();
    EXPECT_TRUE(Svc().Notifications().Scheduled().empty());
}

TEST_F(ServicesTest, ADamagedScheduleFileStartsEmptyWithAWarning) {
    {
        // The inner block closes the stream, so the cut-off JSON is on disk before Restart reads
        // it.
        std::ofstream out(saveDir / Services::kNotificationsFile);
        out << "{\"channels\": [";
    }
    Restart();
    EXPECT_TRUE(Svc().Notifications().Scheduled().empty());
    EXPECT_TRUE(log->ContainsSubstring("[Notifications]: Unreadable schedule file"));
}

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line ends as they are, which a byte comparison needs.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fire time is pasted in as bare text, so a test can use numbers that no integer variable
// could hold. The second entry is valid and shows that its neighbour's fault does not remove it.
std::string ScheduleWithFireTime(const std::string& fireTimeMs) {
    return R"({"channels": [], "scheduled": [
        {"id": 1, "title": "bad", "text": "", "fireTimeMs": )" + fireTimeMs + R"(, "repeatSeconds": null},
        {"id": 2, "title": "good", "text": "", "fireTimeMs": 1700000000123, "repeatSeconds": null}]})";
}

// A fire time past the clock's range overflowed when it became a time point; that notification is dropped.
TEST_F(ServicesTest, AFireTimeBeyondTheClockDropsThatNotificationWithAWarning) {
    // 1e300 fits no 64-bit integer. The other two fit as milliseconds, but a clock that counts
    // nanoseconds in 64 bits ends near 9.2e12 ms, so converting them would overflow.
    for (const std::string bad : {"1e300", "9223372036854775807", "-9223372036854775808"}) {
        SCOPED_TRACE(bad);
        std::ofstream(saveDir / Services::kNotificationsFile) << ScheduleWithFireTime(bad);
        Restart();
        ASSERT_EQ(Svc().Notifications().Scheduled().size(), 1u);
        EXPECT_EQ(Svc().Notifications().Scheduled()[0].title, "good");
        // The log prints the parsed number, not the source text, so 1e300 appears as 1e+300.
        EXPECT_TRUE(log->ContainsSubstring("fireTimeMs = " + (bad == "1e300" ? std::string("1e+300") : bad)));
    }
}

TEST_F(ServicesTest, AScheduleNestedPastTheLimitIsMovedAsideByteIdentical) {
    // The brackets are balanced and the JSON is valid. The outer object is level 1 and the 256
    // arrays take it to 257, one past the limit.
    const std::string deep = R"({"channels": [], "scheduled": [], "x": )" + std::string(256, '[') +
                             std::string(256, ']') + "}";
    std::ofstream(saveDir / Services::kNotificationsFile) << deep;
    Restart();
    EXPECT_TRUE(Svc().Notifications().Scheduled().empty());
    EXPECT_TRUE(log->ContainsSubstring("error = nested deeper than 256 levels"));
    std::vector<std::filesystem::path> aside;
    for (const auto& e : std::filesystem::directory_iterator(saveDir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) aside.push_back(e.path());
    // Exactly one file is set aside, so the damaged text is neither lost nor copied twice.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), deep);
}

TEST_F(ServicesTest, TemporariesOfTheScheduleFileAreSweptAtStart) {
    // Named after a process id no process can have: the temporary of a process that still runs is its write in
    // flight and stays (a small id such as 12345 may well be running).
    const auto leftover = saveDir / (std::string(Services::kNotificationsFile) + ".tmp-99999999999");
    std::ofstream(leftover) << "half a write";
    Restart();
    (void)Svc().Notifications().Scheduled();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(log->ContainsSubstring("Removed an unfinished write"));
}

}  // namespace
}  // namespace Korvane::Testing
