// The one entry through which the game reports to both analytics services. Every report is logged first, and
// forwarded only once both services are ready; a report made earlier is lost (there is no queue).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/reflect/enum_table.h"
#include "platform/services/analytics_services.h"

namespace Korvane::Scripts::Utils {

// Values one system records and another sends later ("PopupName", "EnemiesKilled"). Reads take a default, so
// a key nobody wrote yet is never an error.
class AnalyticsDynamicData final {
public:
    void Set(const std::string& key, Platform::Value value) { _values[key] = std::move(value); }
    bool Contains(const std::string& key) const { return _values.contains(key); }
    bool Empty() const { return _values.empty(); }
    std::size_t Count() const { return _values.size(); }
    void Clear() { _values.clear(); }

    // Whole numbers of any width read as int; another kind gives the default.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
    const Platform::Value* Find(const std::string& key) const;

private:
    std::map<std::string, Platform::Value, std::less<>> _values;
};

class Analytics final {
public:
    Analytics() = delete;

    // The member name is the event id sent; 10 is reserved.
#define KORVANE_ANALYTICS_EVENT_NAME(X)                                                      \
    X(SceneLoaded, 0)                                                                        \
    X(MapShown, 1)                                                                           \
    X(PopupOpened, 2)                                                                        \
    X(PopupClosed, 3)                                                                        \
    X(Dialogue, 4) X(NewLevel, 5) X(InAppReviewRequestError, 6) X(InAppReviewLaunchError, 7) \
        X(ApplicationPause, 8) X(ApplicationResume, 9) X(InAppUpdateStartError, 11) X(NetworkStatus, 12)
    enum class EventName : std::int32_t { KORVANE_ANALYTICS_EVENT_NAME(KORVANE_ENUM_DECLARE_MEMBER_) };

    // The member name is the custom-field key sent; 3 and 11 are reserved.
#define KORVANE_ANALYTICS_EVENT_PARAMETERS(X)                                                           \
    X(SceneName, 0)                                                                                     \
    X(PopupName, 1)                                                                                     \
    X(EnemiesKilled, 2)                                                                                 \
    X(DialogueEntityText, 4)                                                                            \
    X(Level, 5) X(AdLoaded, 6) X(SelectedHeroName, 7) X(SelectedWeaponName, 8) X(SoftCurrencyAmount, 9) \
        X(HardCurrencyAmount, 10) X(Dungeon, 12)
    enum class EventParameters : std::int32_t {
        KORVANE_ANALYTICS_EVENT_PARAMETERS(KORVANE_ENUM_DECLARE_MEMBER_)
    };

    // The callback runs once, on the first frame both services are ready.
    static void Initialize(std::function<void()> callback = {});
    static bool IsInitialized() {
        return _isEventServiceInitialized && _isProfileServiceInitialized;
    }

    static void SetCustomId(const std::string& customId, const std::string& addition);

    static void SendDesignEvent(EventName eventName, Platform::AnalyticsFields customFields = nullptr);
    static void SendProgressionEvent(Platform::ProgressionStatus status, const std::string& level,
                                     Platform::AnalyticsFields customFields = nullptr);
    // Non-null custom fields get the saved currency amounts added before they are forwarded.
    static void SendResourceEvent(Platform::ResourceFlowType flow, const std::string& currency, float amount,
                                  const std::string& itemType, const std::string& itemId,
                                  Platform::AnalyticsFields customFields = nullptr);
    static void SendErrorEvent(Platform::ErrorSeverity severity, EventName eventName,
                               Platform::AnalyticsFields customFields = nullptr);
    static void SendAdEvent(Platform::AdAction action, Platform::AdType type, const std::string& adSdkName,
                            const std::string& adPlacement, std::int64_t duration,
                            Platform::AnalyticsFields customFields = nullptr);

    static void UpdateUserProfile();

    // Empty until SetCustomId runs with both services ready.
    static const std::string& UserID() {
        return _userId;
    }

    static inline AnalyticsDynamicData DynamicData;

    // Engine reset hook: each engine starts with no services ready, no id and empty scratch values.
    static void ResetForEngine();

private:
    static inline bool _isEventServiceInitialized = false;
    static inline bool _isProfileServiceInitialized = false;
    static inline std::optional<Platform::UserProfile> _userProfile;
    static inline std::string _userId;
};

KORVANE_ENUM_NAMES(Analytics::EventName, KORVANE_ANALYTICS_EVENT_NAME)
KORVANE_ENUM_NAMES(Analytics::EventParameters, KORVANE_ANALYTICS_EVENT_PARAMETERS)

// The key text of a parameter, for building custom fields.
inline std::string ParameterKey(Analytics::EventParameters parameter) {
    return Platform::ToString(parameter);
}

}  // namespace Korvane::Scripts::Utils
