// Schedules the game's local notifications: two reminders at every start of the game, and whatever the
// daily-reward view asks for. A persistent single instance, claimed at creation.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/loc/localized_string.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::Utils {

class NotificationsController final : public Platform::Behaviour {
public:
    using TimeSpan = std::chrono::seconds;

    static constexpr const char* kDefaultSmallIcon = "smallicon_0";
    static constexpr const char* kDefaultLargeIcon = "largeicon_0";
    static constexpr const char* kChannelId = "korvane_reminders";

    static void Reflect(Platform::TypeBuilder<NotificationsController>& type);

    static NotificationsController* Instance();

    // An empty icon name stands for the default icon.
    void SendNotification(TimeSpan timeDelay, const std::string& title, const std::string& text,
                          std::optional<int> id = std::nullopt, const std::string& smallIconName = {},
                          const std::string& largeIconName = {});
    void SendRepeatNotification(TimeSpan timeDelay, TimeSpan repeatDelay, const std::string& title,
                                const std::string& text, std::optional<int> id = std::nullopt,
                                const std::string& smallIconName = {}, const std::string& largeIconName = {});
    void CancelNotification(int id);

    // Only its table is read: the titles and texts are that table's entries named by LocalizationNames.
    Platform::LocalizedString _notificationLocalizedString;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetStartNotifications();
    std::string Text(HelpfulScripts::DataAssets::LocalizationNames entry) const;
};

}  // namespace Korvane::Scripts::Utils
