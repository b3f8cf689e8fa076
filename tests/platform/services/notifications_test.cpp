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
    first.Schedule(Reminder(std::nullopt, "one-shot"));
    first.Schedule(Reminder(std::nullopt, "repeating", 24h));
    const auto before = first.Scheduled();
    ASSERT_EQ(before.size(), 3u);

    Restart();

    ILocalNotifications& second = Svc().Notifications();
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
    EXPECT_EQ(titles(), (std::vector<std::string>{"no id", "daily again"}));

    Restart();
    EXPECT_EQ(titles(), (std::vector<std::string>{"no id", "daily again"}));  // the cancel reached the file
    Svc().Notifications().CancelAll();
    Restart();
    EXPECT_TRUE(Svc().Notifications().Scheduled().empty());
}

TEST_F(ServicesTest, ADamagedScheduleFileStartsEmptyWithAWarning) {
    {
        std::ofstream out(saveDir / Services::kNotificationsFile);
        out << "{\"channels\": [";
    }
    Restart();
    EXPECT_TRUE(Svc().Notifications().Scheduled().empty());
    EXPECT_TRUE(log->ContainsSubstring("[Notifications]: Unreadable schedule file"));
}

}  // namespace
}  // namespace Korvane::Testing
