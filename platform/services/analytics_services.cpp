/*
 * Turns calls to two analytics services into records kept in memory and, when a file path was
 * given, into one JSON line each in that file. The reporting methods build an AnalyticsRecord and
 * pass it to their service's own AnalyticsSink, so records stand in call order. The profile
 * service also posts work through a HandOver: automatic activation, late activation notices and
 * device-id replies run at a later frame, while a direct Activate() calls its subscribers at once.
 * Neither Initialize() nor activation gates recording; reports made earlier are recorded too.
 */
#include "platform/services/analytics_services.h"

#include <fmt/format.h>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/log/debug.h"
#include "platform/services/service_files.h"

namespace Korvane::Platform {

using Json = nlohmann::ordered_json;

nlohmann::ordered_json ValueToJson(const Value& value) {
    // std::visit needs the same return type for each alternative, hence the explicit Json on the
    // lambda. Vectors and colours become bare arrays without component names: x = 1.5, y = 2.5
    // gives [1.5,2.5].
    return std::visit(
        [&value](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                                 std::is_same_v<T, std::int64_t> || std::is_same_v<T, float> ||
                                 std::is_same_v<T, double> || std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, Vector2>) {
                return Json::array({v.x, v.y});
            } else if constexpr (std::is_same_v<T, Vector3>) {
                return Json::array({v.x, v.y, v.z});
            } else if constexpr (std::is_same_v<T, Color>) {
                return Json::array({v.r, v.g, v.b, v.a});
            } else {
                return ValueKindName(value);
            }
        },
        value);
}

AnalyticsFields FieldsFromValues(const std::vector<std::pair<std::string, Value>>& values) {
    // Starting from an object makes an empty list give {} and not null. A repeated key keeps its
    // first position but takes the last value: a=1, b=2, a=3 gives {"a":3,"b":2}.
    Json fields = Json::object();
    for (const auto& [key, value] : values) fields[key] = ValueToJson(value);
    return fields;
}

nlohmann::ordered_json AnalyticsRecord::ToJson() const {
    return Json{{"kind", kind}, {"name", name}, {"fields", fields}};
}

void UserProfile::Set(std::string name, double value) {
    // A linear search keeps names unique and in first-set order: setting level=1, coins=5, level=2
    // leaves level=2, coins=5.
    for (auto& [existing, number] : attributes)
        if (existing == name) {
            number = value;
            return;
        }
    attributes.emplace_back(std::move(name), value);
}

void AnalyticsSink::Write(AnalyticsRecord record) {
    if (!_file.empty()) {
        Json line = record.ToJson();
        // The frame number goes only into the file line, so Records() does not show it. Without an
        // engine the line is written with no "frame" key.
        if (Engine::Exists()) line["frame"] = Engine::Current().TimeData().frameCount;
        std::string error;
        // One warning per sink: a full disk would otherwise log once per event.
        if (!ServiceFiles::AppendLine(_file, line.dump(), error) && !_warned) {
            // The flag silences only the log. AppendLine stands first in the condition, so later
            // events still try the file; testing _warned first would stop writing after one
            // failure.
            _warned = true;
            Debug::LogWarning("[Analytics]: Local sink write failed | file = " + _file.filename().string() +
                              " | error = " + error);
        }
    }
    _records.push_back(std::move(record));
}

// ---- event service ----

void LocalEventAnalytics::Initialize() {
    // A repeated call is not filtered and adds another "initialize" record.
    _initialized = true;
    _sink.Write({"initialize", "", Json::object()});
}

void LocalEventAnalytics::SetCustomId(const std::string& customId) {
    _customId = customId;
    _sink.Write({"customId", customId, Json::object()});
}

void LocalEventAnalytics::Design(const std::string& eventId, const AnalyticsFields& fields) {
    // Null fields are stored as "customFields": null, so the key is present even when the caller
    // has none.
    _sink.Write({"design", eventId, Json{{"customFields", fields}}});
}

void LocalEventAnalytics::Progression(ProgressionStatus status, const std::string& level,
                                      const AnalyticsFields& fields) {
    _sink.Write({"progression", level, Json{{"status", ToString(status)}, {"customFields", fields}}});
}

void LocalEventAnalytics::Resource(ResourceFlowType flow, const std::string& currency, float amount,
                                   const std::string& itemType, const std::string& itemId,
                                   const AnalyticsFields& fields) {
    _sink.Write({"resource", currency,
                 Json{{"flow", ToString(flow)},
                      {"amount", amount},
                      {"itemType", itemType},
                      {"itemId", itemId},
                      {"customFields", fields}}});
}

void LocalEventAnalytics::Error(ErrorSeverity severity, const std::string& message,
                                const AnalyticsFields& fields) {
    _sink.Write({"error", message, Json{{"severity", ToString(severity)}, {"customFields", fields}}});
}

void LocalEventAnalytics::Ad(AdAction action, AdType type, const std::string& sdkName,
                             const std::string& placement, std::int64_t duration,
                             const AnalyticsFields& fields) {
    // The action serves as the record's name here; placement and SDK name are found in the fields.
    _sink.Write({"ad", ToString(action),
                 Json{{"adType", ToString(type)},
                      {"sdkName", sdkName},
                      {"placement", placement},
                      {"duration", duration},
                      {"customFields", fields}}});
}

// ---- profile service ----

LocalProfileAnalytics::LocalProfileAnalytics(std::filesystem::path file, bool autoActivate)
    : _sink(std::move(file)) {
    // Posting leaves the creator time to subscribe first. The lambda holds a bare this, which
    // works because _handOver drops the post once this object is destroyed. If Activate() was
    // called by hand before then, the posted call returns at its guard.
    if (autoActivate) _handOver.Post([this] { Activate(); });
}

void LocalProfileAnalytics::Activate() {
    if (_activated) return;
    // Must be set before Invoke(). A subscriber that calls WhenActivated() from inside its
    // callback then takes the posted path; otherwise it would join the list that Clear() empties
    // below.
    _activated = true;
    _sink.Write({"activated", "", Json::object()});
    _activatedNotice.Invoke();
    _activatedNotice.Clear();  // one notice per process; late subscribers get a replay instead
}

void LocalProfileAnalytics::WhenActivated(std::function<void()> onActivated, Ref<Object> owner) {
    if (!onActivated) return;
    if (_activated) {
        _handOver.Post(std::move(onActivated), owner);
        return;
    }
    _activatedNotice.Add(std::move(onActivated), owner);
}

void LocalProfileAnalytics::ReportEvent(const std::string& name, const AnalyticsFields& parameters) {
    _sink.Write({"event", name, Json{{"parameters", parameters}}});
}

void LocalProfileAnalytics::PauseSession() {
    // Pausing sets a flag and leaves a record, nothing more: ReportEvent() does not look at
    // _paused, so events are still recorded during a pause.
    _paused = true;
    _sink.Write({"pauseSession", "", Json::object()});
}

void LocalProfileAnalytics::ResumeSession() {
    _paused = false;
    _sink.Write({"resumeSession", "", Json::object()});
}

void LocalProfileAnalytics::ReportUserProfile(const UserProfile& profile) {
    Json attributes = Json::object();
    for (const auto& [name, value] : profile.attributes) attributes[name] = value;
    _sink.Write({"userProfile", "", Json{{"attributes", attributes}}});
}

void LocalProfileAnalytics::SetUserProfileId(const std::string& profileId) {
    _profileId = profileId;
    _sink.Write({"profileId", profileId, Json::object()});
}

void LocalProfileAnalytics::SetDeviceIdAnswer(std::string deviceId, std::optional<DeviceIdError> error) {
    // Replaces an earlier script and stays in force for later requests, as RequestDeviceId()
    // copies it without using it up.
    _scriptedDeviceId.emplace(std::move(deviceId), error);
}

void LocalProfileAnalytics::RequestDeviceId(DeviceIdCallback answer, Ref<Object> requester) {
    if (!answer) return;
    // The reply is fixed at request time. Calling SetDeviceIdAnswer() between the request and its
    // hand-over changes only later requests.
    auto reply = _scriptedDeviceId
                     ? *_scriptedDeviceId
                     : std::pair{SystemInfo::deviceUniqueIdentifier(), std::optional<DeviceIdError>{}};
    _handOver.Post(
        [answer = std::move(answer), reply = std::move(reply)] { answer(reply.first, reply.second); },
        requester);
}

}  // namespace Korvane::Platform
