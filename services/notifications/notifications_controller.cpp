/*
 * Rebuilds the game's pending local notifications each time the single instance awakes. It
 * registers the channel, cancels what was scheduled before, then schedules a one-shot reminder for
 * players early in the game and a daily repeating one for everybody. Both go through the same
 * public send methods that other code uses, and these share one helper that turns a delay into a
 * fire time and fills in default icons.
 */
#include "services/notifications/notifications_controller.h"

#include <fmt/format.h>

#include "platform/core/single_instance.h"
#include "platform/loc/string_tables.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "platform/services/services.h"
#include "services/common/local_time.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::Utils {

using Instances = Platform::SingleInstance<NotificationsController>;
using HelpfulScripts::DataAssets::LocalizationNames;

namespace {

// Looked up at each call rather than kept, so no reference outlives the services it came from.
Platform::ILocalNotifications& Service() {
    return Platform::Services::Current().Notifications();
}

// Players past this mission no longer get the one-shot reminder.
constexpr int kOneShotReminderLastLevel = 19;
constexpr std::chrono::hours kOneDay{24};

// The delay counts from the moment of this call: 86400 seconds asked for at 10:00 gives a fire
// time 24 hours later. An absent id is passed on as absent.
Platform::LocalNotification MakeNotification(NotificationsController::TimeSpan delay,
                                             const std::string& title, const std::string& text,
                                             std::optional<int> id, const std::string& smallIcon,
                                             const std::string& largeIcon) {
    Platform::LocalNotification notification;
    notification.id = id;
    notification.title = title;
    notification.text = text;
    notification.fireTime = LocalTime::Now() + delay;
    notification.smallIcon = smallIcon.empty() ? NotificationsController::kDefaultSmallIcon : smallIcon;
    notification.largeIcon = largeIcon.empty() ? NotificationsController::kDefaultLargeIcon : largeIcon;
    notification.channelId = NotificationsController::kChannelId;
    return notification;
}

}  // namespace

void NotificationsController::Reflect(Platform::TypeBuilder<NotificationsController>& type) {
    type.Field("_notificationLocalizedString", &NotificationsController::_notificationLocalizedString);
}

NotificationsController* NotificationsController::Instance() {
    return Instances::Instance();
}

void NotificationsController::Awake() {
    // A duplicate must stop here, because going on would cancel the notifications the first
    // instance has scheduled.
    if (!Instances::Claim(*this, true)) return;
    // Initialising the service: its channel, and nothing left pending from an earlier run.
    Service().RegisterChannel(Platform::NotificationChannel{kChannelId, "Reminders", "Game reminders"});
    // Must come before the reminders are set, or it would remove them too. They carry no id of
    // their own, so without this step each start would add another set to those still pending.
    Service().CancelAll();
    SetStartNotifications();
}

void NotificationsController::OnDestroy() {
    Instances::ReleaseIfSelf(*this);
}

// The string is looked up when the notification is scheduled, so a later change of language does
// not alter one already pending.
std::string NotificationsController::Text(LocalizationNames entry) const {
    return Platform::Localization::GetString(_notificationLocalizedString.table, Platform::ToString(entry));
}

void NotificationsController::SetStartNotifications() {
    const SystemTime now = LocalTime::Now();
    // A missing entry counts as level 0. A saved 18 still gets this reminder; 19 does not.
    if (Platform::SaveStore::Load<int>("LastOpenedLevelID", 0) < kOneShotReminderLastLevel) {
        const std::string title = Text(LocalizationNames::NotificationTitle_0);
        const std::string text = Text(LocalizationNames::NotificationText_0);
        // Since every start cancels and reschedules, this one fires only if the game is not
        // started again for a whole day.
        SendNotification(std::chrono::duration_cast<TimeSpan>(kOneDay), title, text);
        Platform::Debug::Log(fmt::format(
            "[NotificationsController]: SetNotifications 1 | Next date = {0} | title = {1} | text = {2}",
            LocalTime::Format(now + kOneDay), title, text));
    }

    const std::string title = Text(LocalizationNames::NotificationTitle_1);
    const std::string text = Text(LocalizationNames::NotificationText_1);
    // The first firing is tied to 19:30 on the clock rather than to the time of the start, and the
    // repeats follow from it at 24-hour steps.
    const SystemTime first = LocalTime::NextDayAt(now, 19, 30, 0);
    // The send method takes a delay, so the clock time is converted here and added to the current
    // time again later. If now is 18:00 and the first firing is 19:30 the next day, the delay is
    // 25.5 hours, or 91800 seconds.
    SendRepeatNotification(std::chrono::duration_cast<TimeSpan>(first - now), kOneDay, title, text);
    Platform::Debug::Log(fmt::format(
        "[NotificationsController]: SetNotifications 2 | Next date = {0} | title = {1} | text = {2}",
        LocalTime::Format(first), title, text));
}

void NotificationsController::SendNotification(TimeSpan timeDelay, const std::string& title,
                                               const std::string& text, std::optional<int> id,
                                               const std::string& smallIconName,
                                               const std::string& largeIconName) {
    Service().Schedule(MakeNotification(timeDelay, title, text, id, smallIconName, largeIconName));
}

void NotificationsController::SendRepeatNotification(TimeSpan timeDelay, TimeSpan repeatDelay,
                                                     const std::string& title, const std::string& text,
                                                     std::optional<int> id, const std::string& smallIconName,
                                                     const std::string& largeIconName) {
    Platform::LocalNotification notification =
        MakeNotification(timeDelay, title, text, id, smallIconName, largeIconName);
    // The interval is the only difference from a one-shot notification; timeDelay still sets the
    // first firing.
    notification.repeatInterval = repeatDelay;
    Service().Schedule(notification);
}

// The send methods return nothing, so a caller that wants to cancel later must choose an id itself
// and pass it when sending.
void NotificationsController::CancelNotification(int id) {
    Service().Cancel(id);
}

KORVANE_REGISTER_COMPONENT(NotificationsController, Platform::Behaviour);

}  // namespace Korvane::Scripts::Utils
