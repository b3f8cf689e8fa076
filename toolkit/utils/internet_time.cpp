/*
 * Keeps one value, the UTC instant at which the engine's real-time counter stood at zero, and
 * answers every time request by adding the counter to it. The first use derives that instant from
 * the device clock; a successful server reply replaces it.
 */
#include "toolkit/utils/internet_time.h"

#include "platform/core/engine.h"
#include "platform/net/daytime_client.h"
#include "platform/net/net_settings.h"
#include "platform/time/time.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

// The constant exists for its initializer, which registers the reset during static initialization.
const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { InternetTime::ResetForEngine(); });
    return true;
}();

std::chrono::microseconds SinceStartup() {
    return std::chrono::microseconds(
        static_cast<std::int64_t>(Platform::Time::realtimeSinceStartup() * 1'000'000.0));
}

}  // namespace

void InternetTime::ResetForEngine() {
    _initialized = false;
    _utcStartTime = UtcTime{};
}

void InternetTime::EnsureStart() {
    if (_initialized) return;
    _initialized = true;
    // With the device at 12:00:30 and 30 s on the counter, the start is 12:00:00. Later changes to
    // the device clock no longer matter.
    _utcStartTime = WallClock::Current().UtcNow() - SinceStartup();
}

UtcTime InternetTime::UtcNow() {
    EnsureStart();
    return _utcStartTime + SinceStartup();
}

std::int64_t InternetTime::UnixSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(UtcNow() - UnixEpoch).count();
}

void InternetTime::InitializeTime() { InitializeTime(std::chrono::milliseconds{0}); }

void InternetTime::InitializeTime(std::chrono::milliseconds timeout) {
    EnsureStart();
    auto& engine = Platform::Engine::Current();
    const auto server = Platform::TimeServerSettings::FromSettings(engine.Settings());
    if (!server.enabled) return;
    // The client logs the one error of a failed exchange or a reply that does not parse; the device clock
    // then simply stays in force.
    engine.Subsystem<Platform::DaytimeClient>().QueryTime(
        server.host, server.port, timeout, [](std::optional<std::int64_t> unixSeconds, const std::string&) {
            if (!unixSeconds) return;
            // Marks the start as set even after a reset; otherwise the next read would overwrite
            // the server's value.
            EnsureStart();
            _utcStartTime = UnixEpoch + std::chrono::seconds(*unixSeconds) - SinceStartup();
        });
}

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
