// The platform services that start-up and the scene loader report to (analytics, the store's update, the
// connectivity probe) live in a layer built on this one, so they are reached through these hooks, which the
// program installs before the first scene loads. An empty hook is a service that is not there: the call is
// skipped.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/services/analytics_services.h"

namespace Korvane::Scripts::Game {

struct StartupServices final {
    // Analytics: start both services; the callback runs once they are ready.
    std::function<void(std::function<void()> onReady)> initializeAnalytics;
    std::function<void(const std::string& customId, const std::string& addition)> setAnalyticsCustomId;
    // eventName is an analytics event name ("SceneLoaded").
    std::function<void(const std::string& eventName, Platform::AnalyticsFields fields)> sendDesignEvent;
    std::function<void(const std::string& eventName)> sendErrorEvent;  // severity Error
    // The store's update: the query answers with its error code (0 = none); the start calls back on failure.
    std::function<void(std::function<void(int errorCode)> callback)> checkForUpdateAvailability;
    std::function<void(std::function<void()> onUpdateFailed)> startImmediateUpdate;
    // Empty when no connectivity probe is live.
    std::function<std::optional<bool>()> isInternetAvailable;

    static StartupServices& Current();
    static void Install(StartupServices services) { Current() = std::move(services); }
};

inline StartupServices& StartupServices::Current() {
    static StartupServices services;
    return services;
}

}  // namespace Korvane::Scripts::Game
