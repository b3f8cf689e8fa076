// The two analytics services the game reports to, and their local stand-ins.
//
// The event service takes typed events (design, progression, resource, error, ad) and a custom user id. The
// profile service takes named events with parameters, pauses and resumes its activity tracking, keeps a user
// profile of number attributes and a profile id, and answers a device-id request. It activates itself; its
// activation notice and its device-id answer arrive later, on the main thread.
//
// Custom fields are an ordered JSON object (insertion order is kept on the wire), or null for "no fields".
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/core/value.h"
#include "platform/reflect/enum_table.h"
#include "platform/services/hand_over.h"

namespace Korvane::Platform {

#define KORVANE_PROGRESSION_STATUS(X) X(Undefined, 0) X(Start, 1) X(Complete, 2) X(Fail, 3)
KORVANE_ENUM(ProgressionStatus, int, KORVANE_PROGRESSION_STATUS)
#define KORVANE_RESOURCE_FLOW_TYPE(X) X(Undefined, 0) X(Source, 1) X(Sink, 2)
KORVANE_ENUM(ResourceFlowType, int, KORVANE_RESOURCE_FLOW_TYPE)
#define KORVANE_ERROR_SEVERITY(X) \
    X(Undefined, 0) X(Debug, 1) X(Info, 2) X(Warning, 3) X(Error, 4) X(Critical, 5)
KORVANE_ENUM(ErrorSeverity, int, KORVANE_ERROR_SEVERITY)
#define KORVANE_AD_ACTION(X) \
    X(Undefined, 0) X(Clicked, 1) X(Show, 2) X(FailedShow, 3) X(RewardReceived, 4) X(Request, 5) X(Loaded, 6)
KORVANE_ENUM(AdAction, int, KORVANE_AD_ACTION)
#define KORVANE_AD_TYPE(X) \
    X(Undefined, 0)        \
    X(Video, 1) X(RewardedVideo, 2) X(Playable, 3) X(Interstitial, 4) X(OfferWall, 5) X(Banner, 6)
KORVANE_ENUM(AdType, int, KORVANE_AD_TYPE)
#define KORVANE_DEVICE_ID_ERROR(X) X(UNKNOWN, 0) X(NETWORK, 1) X(INVALID_RESPONSE, 2)
KORVANE_ENUM(DeviceIdError, int, KORVANE_DEVICE_ID_ERROR)

// Ordered custom fields or parameters; null means none.
using AnalyticsFields = nlohmann::ordered_json;

// Ordered fields from the game's boxed values. Kinds with no JSON form (references, callbacks, records)
// become their kind name, so a report never fails on them.
AnalyticsFields FieldsFromValues(const std::vector<std::pair<std::string, Value>>& values);
nlohmann::ordered_json ValueToJson(const Value& value);

// One call a service received, as its stand-in records it: the kind of call ("design", "progression",
// "resource", "error", "ad", "customId" | "event", "pauseSession", "resumeSession", "userProfile",
// "profileId"), its name (design id, level, event name ...) and its arguments in call order.
struct AnalyticsRecord {
    std::string kind;
    std::string name;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();

    nlohmann::ordered_json ToJson() const;
};

// Number attributes of the user profile, in the order they were set.
struct UserProfile {
    std::vector<std::pair<std::string, double>> attributes;
    void Set(std::string name, double value);
};

class IEventAnalytics {
public:
    virtual ~IEventAnalytics() = default;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetCustomId(const std::string& customId) = 0;
    virtual void Design(const std::string& eventId, const AnalyticsFields& fields) = 0;
    virtual void Progression(ProgressionStatus status, const std::string& level,
                             const AnalyticsFields& fields) = 0;
    virtual void Resource(ResourceFlowType flow, const std::string& currency, float amount,
                          const std::string& itemType, const std::string& itemId,
                          const AnalyticsFields& fields) = 0;
    virtual void Error(ErrorSeverity severity, const std::string& message, const AnalyticsFields& fields) = 0;
    virtual void Ad(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                    std::int64_t duration, const AnalyticsFields& fields) = 0;
};

using DeviceIdCallback = std::function<void(const std::string& deviceId, std::optional<DeviceIdError> error)>;

class IProfileAnalytics {
public:
    virtual ~IProfileAnalytics() = default;
    virtual bool IsActivated() const = 0;
    // Calls `onActivated` once, on the main thread, when the service activates; when it already has, at the
    // next hand-over. A subscriber can therefore never miss the notice. Dropped when `owner` dies first.
    virtual void WhenActivated(std::function<void()> onActivated, Ref<Object> owner = {}) = 0;
    virtual void ReportEvent(const std::string& name, const AnalyticsFields& parameters) = 0;
    virtual void PauseSession() = 0;
    virtual void ResumeSession() = 0;
    virtual void ReportUserProfile(const UserProfile& profile) = 0;
    virtual void SetUserProfileId(const std::string& profileId) = 0;
    // The answer comes on the main thread at a later frame; dropped when `requester` dies first.
    virtual void RequestDeviceId(DeviceIdCallback answer, Ref<Object> requester = {}) = 0;
};

// Where the stand-ins put what they receive: always in memory, and as JSON lines in a file when one is given.
class AnalyticsSink {
public:
    explicit AnalyticsSink(std::filesystem::path file = {}) : _file(std::move(file)) {}
    void Write(AnalyticsRecord record);
    const std::vector<AnalyticsRecord>& Records() const { return _records; }
    const std::filesystem::path& File() const { return _file; }
    void Clear() { _records.clear(); }

private:
    std::filesystem::path _file;
    std::vector<AnalyticsRecord> _records;
    bool _warned = false;
};

class LocalEventAnalytics final : public IEventAnalytics {
public:
    explicit LocalEventAnalytics(std::filesystem::path file = {}) : _sink(std::move(file)) {}

    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }
    void SetCustomId(const std::string& customId) override;
    void Design(const std::string& eventId, const AnalyticsFields& fields) override;
    void Progression(ProgressionStatus status, const std::string& level,
                     const AnalyticsFields& fields) override;
    void Resource(ResourceFlowType flow, const std::string& currency, float amount,
                  const std::string& itemType, const std::string& itemId,
                  const AnalyticsFields& fields) override;
    void Error(ErrorSeverity severity, const std::string& message, const AnalyticsFields& fields) override;
    void Ad(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
            std::int64_t duration, const AnalyticsFields& fields) override;

    const std::vector<AnalyticsRecord>& Records() const { return _sink.Records(); }
    const std::string& CustomId() const { return _customId; }
    AnalyticsSink& Sink() { return _sink; }

private:
    AnalyticsSink _sink;
    bool _initialized = false;
    std::string _customId;
};

class LocalProfileAnalytics final : public IProfileAnalytics {
public:
    // With `autoActivate` the service activates at the next frame's hand-over, as a real one does once its
    // own configuration has loaded; otherwise only Activate() does it.
    explicit LocalProfileAnalytics(std::filesystem::path file = {}, bool autoActivate = true);

    bool IsActivated() const override { return _activated; }
    void WhenActivated(std::function<void()> onActivated, Ref<Object> owner = {}) override;
    void ReportEvent(const std::string& name, const AnalyticsFields& parameters) override;
    void PauseSession() override;
    void ResumeSession() override;
    void ReportUserProfile(const UserProfile& profile) override;
    void SetUserProfileId(const std::string& profileId) override;
    void RequestDeviceId(DeviceIdCallback answer, Ref<Object> requester = {}) override;

    void Activate();
    // Scripts the device-id answer. Unscripted, the answer is the device's identifier without an error.
    void SetDeviceIdAnswer(std::string deviceId, std::optional<DeviceIdError> error);

    const std::vector<AnalyticsRecord>& Records() const { return _sink.Records(); }
    bool SessionPaused() const { return _paused; }
    const std::string& ProfileId() const { return _profileId; }
    AnalyticsSink& Sink() { return _sink; }

private:
    AnalyticsSink _sink;
    HandOver _handOver;
    bool _activated = false;
    bool _paused = false;
    std::string _profileId;
    Signal<> _activatedNotice;
    std::optional<std::pair<std::string, std::optional<DeviceIdError>>> _scriptedDeviceId;
};

}  // namespace Korvane::Platform
