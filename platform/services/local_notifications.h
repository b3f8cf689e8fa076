// Local notifications: channels, one-time and repeating notifications, cancellation by id.
//
// RecordingNotifications is the stand-in: nothing is shown, everything scheduled is kept in
// "notifications.json" in the save folder (replaced atomically on every change), so a restart of the game
// sees what an earlier run left pending, as a device would.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::Platform {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // default importance of a device's channel settings

    bool operator==(const NotificationChannel&) const = default;
};

struct LocalNotification {
    std::optional<int> id;  // none: the notification can only be cancelled with CancelAll
    std::string title;
    std::string text;
    std::chrono::system_clock::time_point fireTime;
    std::optional<std::chrono::seconds> repeatInterval;
    std::string smallIcon;
    std::string largeIcon;
    std::string customData;
    std::string channelId;

    bool operator==(const LocalNotification&) const = default;
};

class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // A notification with the id of a pending one replaces it.
    virtual void Schedule(const LocalNotification& notification) = 0;
    virtual void Cancel(int id) = 0;
    virtual void CancelAll() = 0;
    virtual std::vector<LocalNotification> Scheduled() const = 0;  // in scheduling order
    virtual std::vector<NotificationChannel> Channels() const = 0;
};

class RecordingNotifications final : public ILocalNotifications {
public:
    // Reads what an earlier run left in `file`; an empty path keeps everything in memory only.
    explicit RecordingNotifications(std::filesystem::path file = {});

    void RegisterChannel(const NotificationChannel& channel) override;
    void Schedule(const LocalNotification& notification) override;
    void Cancel(int id) override;
    void CancelAll() override;
    std::vector<LocalNotification> Scheduled() const override { return _scheduled; }
    std::vector<NotificationChannel> Channels() const override { return _channels; }

    const std::filesystem::path& File() const { return _file; }

private:
    void Persist();

    std::filesystem::path _file;
    std::vector<NotificationChannel> _channels;
    std::vector<LocalNotification> _scheduled;
};

}  // namespace Korvane::Platform
