// The outside services of one engine: each an interface whose implementation the project settings choose
// ("services" section) and a test may replace. The defaults never leave the machine.
//
// References returned here are valid inside the current call: a setter replaces the implementation, and with
// it every subscription to the old one's notices. Install replacements before anything subscribes.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/services/ads_network.h"
#include "platform/services/analytics_services.h"
#include "platform/services/cloud_drive.h"
#include "platform/services/device_services.h"
#include "platform/services/local_notifications.h"
#include "platform/services/log_viewer.h"
#include "platform/services/store_services.h"

namespace Korvane::Platform {

// The "services" section of the project settings, with its defaults.
struct ServiceSettings {
    std::string adsNetwork = "null";  // "null" | "fake"
    std::string adsAppKey;            // the network's application key; never logged
    AdsOutcome fakeAdsOutcome =
        AdsOutcome::Watched;                  // "ads.fakeOutcome": "watched" | "skipped" | "failed" | "none"
    std::string analyticsSink = "file";       // "memory" | "file"
    std::string cloudDriveMode = "disabled";  // "disabled" | "local"
    std::string cloudDriveFolderId;           // the receiving folder's id
    std::string notifications = "recording";  // "recording"
    Reachability reachability = Reachability::ReachableViaLocalArea;  // "none" | "carrier" | "localArea"
    bool debugBuild = false;

    // Unknown values are logged as warnings and keep the default.
    static ServiceSettings FromJson(const nlohmann::json& services);
};

class Services final : public EngineSubsystem {
public:
    Services();  // reads the settings and the save folder of the current engine
    static Services& Current() { return Engine::Current().Subsystem<Services>(); }

    const ServiceSettings& Settings() const { return _settings; }

    IEventAnalytics& EventAnalytics() { return *_eventAnalytics; }
    IProfileAnalytics& ProfileAnalytics() { return *_profileAnalytics; }
    IAdsNetwork& Ads() { return *_ads; }
    ILocalNotifications& Notifications() { return *_notifications; }
    IStoreUpdate& StoreUpdate() { return *_storeUpdate; }
    IStoreReview& StoreReview() { return *_storeReview; }
    INetworkReachability& Reachability() { return *_reachability; }
    IUrlOpener& UrlOpener() { return *_urlOpener; }
    ICloudDrive& CloudDrive() { return *_cloudDrive; }
    LogViewer& Logs() { return _logViewer; }

    // A null argument puts the configured stand-in back.
    void SetEventAnalytics(std::unique_ptr<IEventAnalytics> service);
    void SetProfileAnalytics(std::unique_ptr<IProfileAnalytics> service);
    void SetAdsNetwork(std::unique_ptr<IAdsNetwork> network);
    void SetNotifications(std::unique_ptr<ILocalNotifications> service);
    void SetStoreUpdate(std::unique_ptr<IStoreUpdate> service);
    void SetStoreReview(std::unique_ptr<IStoreReview> service);
    void SetReachability(std::unique_ptr<INetworkReachability> service);
    void SetUrlOpener(std::unique_ptr<IUrlOpener> service);
    void SetCloudDrive(std::unique_ptr<ICloudDrive> drive);

    // Where the file stand-ins write, under the save folder.
    static constexpr const char* kEventAnalyticsFile = "analytics-event.jsonl";
    static constexpr const char* kProfileAnalyticsFile = "analytics-profile.jsonl";
    static constexpr const char* kNotificationsFile = "notifications.json";
    static constexpr const char* kCloudDriveFolder = "cloud-drive";

private:
    std::filesystem::path AnalyticsFile(const char* name) const;

    ServiceSettings _settings;
    std::filesystem::path _saveDir;
    std::unique_ptr<IEventAnalytics> _eventAnalytics;
    std::unique_ptr<IProfileAnalytics> _profileAnalytics;
    std::unique_ptr<IAdsNetwork> _ads;
    std::unique_ptr<ILocalNotifications> _notifications;
    std::unique_ptr<IStoreUpdate> _storeUpdate;
    std::unique_ptr<IStoreReview> _storeReview;
    std::unique_ptr<INetworkReachability> _reachability;
    std::unique_ptr<IUrlOpener> _urlOpener;
    std::unique_ptr<ICloudDrive> _cloudDrive;
    LogViewer _logViewer;
};

}  // namespace Korvane::Platform
