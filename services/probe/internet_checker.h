// Watches whether the device reaches the internet: a probe cycle over the configured addresses about every
// `_checkTimeGap` seconds of game time, for the whole process. A persistent single instance, claimed at
// creation; its loop runs on the persistent routine runner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/signal.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"

namespace Korvane::Scripts::Utils {

class InternetChecker final : public Platform::Behaviour {
public:
#define KORVANE_CONNECTION_RESULT(X) X(Working, 0) X(NetorkCardDisabled, 1) X(CannotReachWebsite, 2)
    enum class ConnectionResult : std::int32_t { KORVANE_CONNECTION_RESULT(KORVANE_ENUM_DECLARE_MEMBER_) };

    using ResultCallback = std::function<void(ConnectionResult)>;

    static constexpr const char* kRoutineId = "InternetCheckingRoutine";

    static void Reflect(Platform::TypeBuilder<InternetChecker>& type);

    static InternetChecker* Instance();

    bool IsInternetAvailable() const {
        return _isInternetAvailable;
    }
    // Raised only when IsInternetAvailable flips, before the property takes the new value.
    Platform::Signal<ConnectionResult> OnInternetStateChanged;

    // One probe cycle; the callback gets exactly one result.
    void CheckConnection(ResultCallback callback);

    float _checkTimeGap = 5;
    // Empty here: the addresses come from content or from the "probeUrls" setting, never from code.
    std::vector<std::string> _websitesToPing;
    // A probe that has not answered after this many seconds counts as failed, so a hung request never holds
    // the loop.
    float _requestTimeout = 10;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static Platform::Routine InternetCheckingRoutine(Platform::Ref<InternetChecker> self);
    struct Cycle;
    static Platform::Routine TestURL(Platform::Ref<InternetChecker> self, std::string url,
                                     std::shared_ptr<Cycle> cycle);
    void OnCheckResult(ConnectionResult result);
    const std::vector<std::string>& Addresses() const;

    bool _isInternetAvailable = false;
    int _availableServers = 0;
    bool _isCheckingCompleted = false;
    std::vector<std::string> _configuredAddresses;
};

KORVANE_ENUM_NAMES(InternetChecker::ConnectionResult, KORVANE_CONNECTION_RESULT)

}  // namespace Korvane::Scripts::Utils
