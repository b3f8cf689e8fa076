/*
 * Runs the two steps of the rating prompt as routines that wait for the store's answer in a shared
 * operation and then report its code. A successful request leaves the prepared prompt in static
 * state, which the next launch consumes. One callback slot serves both steps, so a newer call
 * replaces the callback of a pending one.
 */
#include "services/store/in_app_review.h"

#include "platform/core/engine.h"
#include "platform/services/services.h"
#include "services/store/store_operation.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::Utils {

using HelpfulScripts::Utils::RoutineController;

namespace {

const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { InAppReview::ResetForEngine(); });
    return true;
}();

Platform::IStoreReview& Store() {
    return Platform::Services::Current().StoreReview();
}

struct Empty {};

}  // namespace

void InAppReview::ResetForEngine() {
    IsReadyForLaunch = false;
    _playReviewInfo = {};
    _callback = nullptr;
}

void InAppReview::RequestReview(std::function<void(int)> callback) {
    _callback = std::move(callback);
    RoutineController::StartRoutine(RequestFlow());
}

Platform::Routine InAppReview::RequestFlow() {
    auto operation = std::make_shared<StoreOperation<Platform::ReviewInfo>>();
    // The lambda shares ownership of the operation, so an answer that arrives after the routine is
    // gone still has somewhere to write.
    Store().RequestReviewFlow([operation](int errorCode, Platform::ReviewInfo info) {
        operation->errorCode = errorCode;
        operation->result = info;
        // Set last, because the waiting routine reads the code and the result once this is true.
        operation->isDone = true;
    });
    const Platform::WaitUntil done = UntilDone(operation);
    co_await done;
    // Runs before the prompt is stored, so the callback still sees the earlier IsReadyForLaunch.
    if (_callback) _callback(operation->errorCode);
    if (operation->errorCode == Platform::kStoreNoError) {
        _playReviewInfo = operation->result;
        IsReadyForLaunch = true;
    }
}

void InAppReview::LaunchReview(std::function<void(int)> callback) {
    _callback = std::move(callback);
    RoutineController::StartRoutine(LaunchFlow());
}

Platform::Routine InAppReview::LaunchFlow() {
    auto operation = std::make_shared<StoreOperation<Empty>>();
    if (_playReviewInfo.IsValid()) {
        Store().LaunchReviewFlow(_playReviewInfo, [operation](int errorCode) {
            operation->errorCode = errorCode;
            operation->isDone = true;
        });
        const Platform::WaitUntil done = UntilDone(operation);
        co_await done;
    } else {
        // Nothing was prepared: answer as the store does for a launch without a prepared prompt.
        co_await Platform::NextFrame{};
        operation->errorCode = Platform::kStoreErrorInvalidRequest;
    }
    // A prompt serves one launch, whatever the code; clearing it first means the callback sees
    // nothing ready.
    _playReviewInfo = {};
    IsReadyForLaunch = false;
    if (_callback) _callback(operation->errorCode);
}

}  // namespace Korvane::Scripts::Utils
