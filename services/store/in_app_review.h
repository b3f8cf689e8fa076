// The store's rating prompt: prepare it (RequestReview), then show it (LaunchReview). Each step runs as a
// routine on the persistent runner and answers the store's error code (0 = none) through a static callback.
#pragma once

#include <functional>

#include "platform/routines/routine.h"
#include "platform/services/store_services.h"

namespace Korvane::Scripts::Utils {

class InAppReview final {
public:
    InAppReview() = delete;

    static void RequestReview(std::function<void(int)> callback);
    // Without a prepared prompt the store is not asked and the callback gets a non-zero code.
    static void LaunchReview(std::function<void(int)> callback);

    static inline bool IsReadyForLaunch = false;

    static void ResetForEngine();

private:
    static Platform::Routine RequestFlow();
    static Platform::Routine LaunchFlow();

    static inline Platform::ReviewInfo _playReviewInfo;
    static inline std::function<void(int)> _callback;
};

}  // namespace Korvane::Scripts::Utils
