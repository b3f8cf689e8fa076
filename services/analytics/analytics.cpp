/*
 * Sends the same game report to two services in different shapes: typed calls for the event
 * service, and a named event with its fields for the profile service. Initialize has to run first,
 * because it starts the event service and subscribes to the profile service's activation, and the
 * Send methods and SetCustomId test the two resulting flags after logging. An accepted resource
 * report also refreshes the user profile from saved values. All state is static, so callers share
 * it, and an engine reset hook returns it to its starting values.
 */
#include "services/analytics/analytics.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "platform/services/services.h"
#include "platform/streams/stream.h"

namespace Korvane::Scripts::Utils {

namespace {

// The constant exists for the side effect of its initialiser, which registers the reset hook
// during static initialisation, without any call from game code.
const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { Analytics::ResetForEngine(); });
    return true;
}();

std::string FieldsText(const Platform::AnalyticsFields& fields) {
    return fields.dump();
}

// Both services are looked up on each call instead of being kept in a reference, so a change of
// the current services takes effect at the next report.
Platform::IEventAnalytics& EventService() {
    return Platform::Services::Current().EventAnalytics();
}
Platform::IProfileAnalytics& ProfileService() {
    return Platform::Services::Current().ProfileAnalytics();
}

int SavedInt(const char* key, int defaultValue) {
    return Platform::SaveStore::Load<int>(key, defaultValue);
}

}  // namespace

// The stored alternative decides the result: a 32-bit or 64-bit integer is returned as int, while
// a missing key or a text such as "5" gives the default, since text is not parsed.
int AnalyticsDynamicData::GetInt(const std::string& key, int defaultValue) const {
    const Platform::Value* value = Find(key);
    if (value == nullptr) return defaultValue;
    if (const auto* i = std::get_if<std::int32_t>(value)) return *i;
    if (const auto* l = std::get_if<std::int64_t>(value)) return static_cast<int>(*l);
    return defaultValue;
}

std::string AnalyticsDynamicData::GetString(const std::string& key, const std::string& defaultValue) const {
    const Platform::Value* value = Find(key);
    if (value == nullptr) return defaultValue;
    if (const auto* s = std::get_if<std::string>(value)) return *s;
    return defaultValue;
}

// The pointer refers to the value inside the map. It survives later insertions of other keys, but
// Clear leaves it dangling and a Set on the same key changes what it shows.
const Platform::Value* AnalyticsDynamicData::Find(const std::string& key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

// With both flags down, reports are only logged until Initialize runs again for the new engine.
void Analytics::ResetForEngine() {
    _isEventServiceInitialized = false;
    _isProfileServiceInitialized = false;
    _userProfile.reset();
    _userId.clear();
    DynamicData.Clear();
}

void Analytics::Initialize(std::function<void()> callback) {
    EventService().Initialize();
    _isEventServiceInitialized = true;

    // The profile service replays its notice to a late subscriber, so activation cannot be missed.
    ProfileService().WhenActivated([] {
        // Activation may come long after Initialize returns, so this flag is set here and not
        // beside the other one. The profile starts empty and is filled by UpdateUserProfile.
        _isProfileServiceInitialized = true;
        _userProfile.emplace();
    });

    if (!callback) return;
    // The callback sits behind a shared pointer, so copies of the subscriber lambda share one
    // function object and whatever state it holds.
    auto once = std::make_shared<std::function<void()>>(std::move(callback));
    // Readiness is tested on each update because activation can arrive on any later frame. First
    // ends the wait after one match, which keeps the callback from running again.
    Platform::Streams::EveryUpdate()
        .Where([](const Platform::Unit&) { return IsInitialized(); })
        .First()
        .Subscribe([once](const Platform::Unit&) { (*once)(); });
}

void Analytics::SetCustomId(const std::string& customId, const std::string& addition) {
    Platform::Debug::Log("[Analytics]: SetCustomId | customId = " + customId);
    if (!IsInitialized()) return;

    _userId = customId;
    // The suffix is built once so that both services get the same ending: id "42" with addition
    // "beta" becomes "42 | beta", and an empty addition leaves "42".
    const std::string suffix = addition.empty() ? std::string() : " | " + addition;
    EventService().SetCustomId(customId + suffix);

    // The answer may arrive after this method has returned, so the id and suffix are captured by
    // value.
    ProfileService().RequestDeviceId([customId, suffix](const std::string& deviceId,
                                                        std::optional<Platform::DeviceIdError> error) {
        Platform::Debug::Log(fmt::format("[Analytics]: SetCustomId | profileServiceId = {0} | error = {1}",
                                         deviceId, error ? Platform::ToString(*error) : std::string()));
        // An empty optional never equals an error value, so an answer without an error falls
        // through to the device id below.
        if (error == Platform::DeviceIdError::INVALID_RESPONSE) {
            ProfileService().SetUserProfileId(customId + suffix);
            return;
        }
        // Any other answer, with or without an error, names the device as the service knows it.
        ProfileService().SetUserProfileId(deviceId + suffix);
        // UserID() gives the custom id until this answer arrives and the device id afterwards, in
        // both cases without the suffix.
        _userId = deviceId;
    });
}

void Analytics::SendDesignEvent(EventName eventName, Platform::AnalyticsFields customFields) {
    const std::string name = Platform::ToString(eventName);
    Platform::Debug::Log(fmt::format("[Analytics]: SendDesignEvent | eventName = {0} | customFields = {1}",
                                     name, FieldsText(customFields)));
    if (!IsInitialized()) return;

    EventService().Design(name, customFields);
    // Pause and resume control the profile service's session instead of being reported to it as
    // events. The event service has already received them as design events above.
    if (eventName == EventName::ApplicationPause) {
        ProfileService().PauseSession();
    } else if (eventName == EventName::ApplicationResume) {
        ProfileService().ResumeSession();
    } else {
        ProfileService().ReportEvent(name, customFields);
    }
}

void Analytics::SendProgressionEvent(Platform::ProgressionStatus status, const std::string& level,
                                     Platform::AnalyticsFields customFields) {
    const std::string statusName = Platform::ToString(status);
    Platform::Debug::Log(fmt::format(
        "[Analytics]: SendProgressionEvent | progressionStatus = {0} | level = {1} | customFields = {2}",
        statusName, level, FieldsText(customFields)));
    if (!IsInitialized()) return;

    EventService().Progression(status, level, customFields);
    // The profile service gets the level inside the event name: level "3" gives "Level 3 "
    // followed by the status name.
    ProfileService().ReportEvent("Level " + level + " " + statusName, customFields);
}

void Analytics::SendResourceEvent(Platform::ResourceFlowType flow, const std::string& currency, float amount,
                                  const std::string& itemType, const std::string& itemId,
                                  Platform::AnalyticsFields customFields) {
    Platform::Debug::Log(
        fmt::format("[Analytics]: SendResourceEvent | resourceFlowType = {0} | currency = {1} | itemType = "
                    "{2} | itemId = {3} "
                    "| customFields = {4}",
                    Platform::ToString(flow), currency, itemType, itemId, FieldsText(customFields)));
    if (!IsInitialized()) return;

    // Null fields stay null. Otherwise the balances are added before either service is called, so
    // both receive them, though the log line above was written without them.
    if (!customFields.is_null()) {
        customFields[ParameterKey(EventParameters::SoftCurrencyAmount)] = SavedInt("SoftCurrency", 0);
        customFields[ParameterKey(EventParameters::HardCurrencyAmount)] = SavedInt("HardCurrency", 0);
    }
    EventService().Resource(flow, currency, amount, itemType, itemId, customFields);

    Platform::AnalyticsFields parameters = Platform::AnalyticsFields::object();
    parameters["currency"] = currency;
    parameters["amount"] = amount;
    parameters["itemType"] = itemType;
    parameters["itemId"] = itemId;
    // Custom fields stay nested under their own key, so a caller's field named "amount" cannot
    // replace the amount of the flow itself.
    parameters["customFields"] = customFields;
    ProfileService().ReportEvent(Platform::ToString(flow), parameters);
    // The profile is read from the save store, so it reflects this flow only if the new balance
    // was saved before the call.
    UpdateUserProfile();
}

// Severity reaches only the event service. The profile service receives an ordinary event under
// the plain event name, as it does for a design event.
void Analytics::SendErrorEvent(Platform::ErrorSeverity severity, EventName eventName,
                               Platform::AnalyticsFields customFields) {
    const std::string name = Platform::ToString(eventName);
    Platform::Debug::Log(fmt::format("[Analytics]: SendErrorEvent | errorType = {0} | eventName = {1}",
                                     Platform::ToString(severity), name));
    if (!IsInitialized()) return;

    EventService().Error(severity, name, customFields);
    ProfileService().ReportEvent(name, customFields);
}

void Analytics::SendAdEvent(Platform::AdAction action, Platform::AdType type, const std::string& adSdkName,
                            const std::string& adPlacement, std::int64_t duration,
                            Platform::AnalyticsFields customFields) {
    const std::string actionName = Platform::ToString(action);
    Platform::Debug::Log(fmt::format(
        "[Analytics]: SendAdEvent | adAction = {0} | adType = {1} | adSdkName = {2} | adPlacement = {3} | "
        "duration = {4} | customFields = {5}",
        actionName, Platform::ToString(type), adSdkName, adPlacement, duration, FieldsText(customFields)));
    if (!IsInitialized()) return;

    EventService().Ad(action, type, adSdkName, adPlacement, duration, customFields);

    Platform::AnalyticsFields parameters = Platform::AnalyticsFields::object();
    parameters["AdType"] = Platform::ToString(type);
    parameters["adSdkName"] = adSdkName;
    parameters["adPlacement"] = adPlacement;
    parameters["duration"] = duration;
    parameters["customFields"] = customFields;
    // The action becomes part of the event name, so each action is a separate event in the profile
    // service, with type and placement as fields.
    ProfileService().ReportEvent("Ad " + actionName, parameters);
}

void Analytics::UpdateUserProfile() {
    // Covers a direct call made before activation has created the profile, since dereferencing an
    // empty optional is undefined.
    if (!_userProfile) _userProfile.emplace();
    Platform::UserProfile& profile = *_userProfile;
    profile.Set("SoftCurrency", SavedInt("SoftCurrency", 0));
    profile.Set("HardCurrency", SavedInt("HardCurrency", 0));
    // A save without a level counts as level 1, while the other values start from 0.
    profile.Set("PlayerLevel", SavedInt("PlayerLevel", 1));
    profile.Set("ExpPoints", SavedInt("ExpPoints", 0));
    ProfileService().ReportUserProfile(profile);
}

}  // namespace Korvane::Scripts::Utils
