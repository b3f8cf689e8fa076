/*
 * Turns the "services" JSON into settings and builds the service implementations from them.
 * FromJson passes the strings through Choice or Text, so a missing or unusable value falls back
 * instead of failing. The constructor then calls the setters with null, which makes them the one
 * place where defaults are built, both at start and when a replacement is taken out later. The
 * settings and the save folder have to be ready before the first setter runs.
 */
#include "platform/services/services.h"

#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {
using Json = nlohmann::json;

// The value is dumped as JSON, so a string shows its quotes and a wrong type such as 3 or null
// stays recognisable in the log.
void Unknown(std::string_view setting, const Json& value, std::string_view kept) {
    Debug::LogWarning("[Services]: Unknown setting value, default kept | setting = " + std::string(setting) +
                      " | value = " + value.dump() + " | default = " + std::string(kept));
}

// The string at `key` of `section` when it is one of `allowed`; otherwise `fallback` (logged when present).
std::string Choice(const Json& section, const char* key, std::string_view setting,
                   std::initializer_list<std::string_view> allowed, const std::string& fallback) {
    // An absent key is normal and stays silent; only a value that is present but not accepted
    // reaches the warning below.
    if (!section.is_object() || !section.contains(key)) return fallback;
    const Json& value = section.at(key);
    if (value.is_string())
        for (std::string_view a : allowed)
            if (value.get<std::string>() == a) return std::string(a);
    Unknown(setting, value, fallback);
    return fallback;
}

// Unlike Choice, a wrong type gives an empty string without a warning, so no value read here, such
// as the ads appKey, gets into the log.
std::string Text(const Json& section, const char* key) {
    if (!section.is_object() || !section.contains(key) || !section.at(key).is_string()) return {};
    return section.at(key).get<std::string>();
}
}  // namespace

ServiceSettings ServiceSettings::FromJson(const Json& services) {
    ServiceSettings s;
    if (!services.is_object()) return s;
    // Used for absent sections. It has to be a named local because ads, analytics and drive are
    // references that may point at it until the function ends.
    const Json empty = Json::object();
    const Json& ads = services.contains("ads") ? services.at("ads") : empty;
    // With "network" set to "real", Choice warns and returns the present value "null", so the
    // member's initialiser stays the single source of the default.
    s.adsNetwork = Choice(ads, "network", "services.ads.network", {"null", "fake"}, s.adsNetwork);
    s.adsAppKey = Text(ads, "appKey");
    const std::string outcome = Choice(ads, "fakeOutcome", "services.ads.fakeOutcome",
                                       {"watched", "skipped", "failed", "none"}, "watched");
    s.fakeAdsOutcome = AdsOutcomeFromString(outcome).value_or(AdsOutcome::Watched);

    const Json& analytics = services.contains("analytics") ? services.at("analytics") : empty;
    s.analyticsSink =
        Choice(analytics, "sink", "services.analytics.sink", {"memory", "file"}, s.analyticsSink);

    const Json& drive = services.contains("cloudDrive") ? services.at("cloudDrive") : empty;
    s.cloudDriveMode =
        Choice(drive, "mode", "services.cloudDrive.mode", {"disabled", "local"}, s.cloudDriveMode);
    s.cloudDriveFolderId = Text(drive, "folderId");

    s.notifications =
        Choice(services, "notifications", "services.notifications", {"recording"}, s.notifications);
    const std::string reach = Choice(services, "reachability", "services.reachability",
                                     {"none", "carrier", "localArea"}, "localArea");
    s.reachability = ReachabilityFromString(reach).value_or(Reachability::ReachableViaLocalArea);
    // A non-boolean, such as "true" in quotes, is ignored without a warning and leaves false.
    if (services.contains("debugBuild") && services.at("debugBuild").is_boolean())
        s.debugBuild = services.at("debugBuild").get<bool>();
    return s;
}

Services::Services()
    : _settings(
          ServiceSettings::FromJson(Engine::Current().Settings().raw.value("services", Json::object()))),
      _saveDir(Engine::Current().SaveDir()) {
    // Null makes each setter build its default, so the getters, which dereference without a check,
    // have an object from here on.
    SetEventAnalytics(nullptr);
    SetProfileAnalytics(nullptr);
    SetAdsNetwork(nullptr);
    SetNotifications(nullptr);
    SetStoreUpdate(nullptr);
    SetStoreReview(nullptr);
    SetReachability(nullptr);
    SetUrlOpener(nullptr);
    SetCloudDrive(nullptr);
}

std::filesystem::path Services::AnalyticsFile(const char* name) const {
    // Any sink but "file" gives an empty path, so no file name is passed on to the analytics
    // classes.
    return _settings.analyticsSink == "file" ? _saveDir / name : std::filesystem::path();
}

void Services::SetEventAnalytics(std::unique_ptr<IEventAnalytics> service) {
    _eventAnalytics = service ? std::move(service)
                              : std::make_unique<LocalEventAnalytics>(AnalyticsFile(kEventAnalyticsFile));
}

void Services::SetProfileAnalytics(std::unique_ptr<IProfileAnalytics> service) {
    _profileAnalytics = service
                            ? std::move(service)
                            : std::make_unique<LocalProfileAnalytics>(AnalyticsFile(kProfileAnalyticsFile));
}

void Services::SetAdsNetwork(std::unique_ptr<IAdsNetwork> network) {
    if (network) {
        _ads = std::move(network);
    } else if (_settings.adsNetwork == "fake") {
        _ads = std::make_unique<FakeAdsNetwork>(AdsScript{_settings.fakeAdsOutcome});
    } else {
        _ads = std::make_unique<NullAdsNetwork>();
    }
}

void Services::SetNotifications(std::unique_ptr<ILocalNotifications> service) {
    // RecordingNotifications reads its file on construction, so putting the default back picks up
    // what an earlier instance saved there.
    _notifications = service ? std::move(service)
                             : std::make_unique<RecordingNotifications>(_saveDir / kNotificationsFile);
}

void Services::SetStoreUpdate(std::unique_ptr<IStoreUpdate> service) {
    _storeUpdate = service ? std::move(service) : std::make_unique<LocalStoreUpdate>();
}

void Services::SetStoreReview(std::unique_ptr<IStoreReview> service) {
    _storeReview = service ? std::move(service) : std::make_unique<LocalStoreReview>();
}

void Services::SetReachability(std::unique_ptr<INetworkReachability> service) {
    _reachability =
        service ? std::move(service) : std::make_unique<FixedReachability>(_settings.reachability);
}

void Services::SetUrlOpener(std::unique_ptr<IUrlOpener> service) {
    _urlOpener = service ? std::move(service) : std::make_unique<LoggingUrlOpener>();
}

void Services::SetCloudDrive(std::unique_ptr<ICloudDrive> drive) {
    if (drive) {
        _cloudDrive = std::move(drive);
    } else if (_settings.cloudDriveMode == "local") {
        _cloudDrive = std::make_unique<LocalFolderCloudDrive>(_saveDir / kCloudDriveFolder);
    } else {
        // Reached for "disabled", the only other mode FromJson lets through.
        _cloudDrive = std::make_unique<DisabledCloudDrive>();
    }
}

}  // namespace Korvane::Platform
