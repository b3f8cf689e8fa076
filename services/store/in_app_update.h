// The store's update flow: ask whether the installed game can be updated, then start the update. Each step
// runs as a routine on the persistent runner and answers through a callback held in a static field.
#pragma once

#include <functional>
#include <optional>

#include "platform/routines/routine.h"
#include "platform/services/store_services.h"

namespace Korvane::Scripts::Utils {

class InAppUpdate final {
public:
    InAppUpdate() = delete;

    // The callback gets the store's error code (0 = none).
    static void CheckForUpdateAvailability(std::function<void(int)> callback);
    // Starts only when the last query reported an update of that kind; otherwise nothing starts and the
    // callback is not called (no update was attempted, so none failed). A started flow that hands control
    // back to the game calls it.
    static void StartImmediateUpdate(std::function<void()> onUpdateFailed);
    static void StartFlexibleUpdate(std::function<void()> onUpdateFailed);

    static bool IsImmediateUpdateAvailable();

    static void ResetForEngine();

private:
    static Platform::Routine QueryInfo();
    static Platform::Routine StartUpdate(bool immediate);
    static Platform::Routine CompleteFlexibleUpdate();

    static inline std::optional<Platform::UpdateInfo> _appUpdateInfo;
    static inline bool _appUpdateOptionsImmediate = true;
    static inline std::function<void(int)> _requestCallback;
    static inline std::function<void()> _updateFailedCallback;
};

}  // namespace Korvane::Scripts::Utils
