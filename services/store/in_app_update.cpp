/*
 * Queries the store for an update, keeps the last successful answer in static state, and starts an
 * immediate or flexible update from it. Each step is a routine that waits on a shared operation
 * filled in by the store's callback. The flexible path chains a second routine that asks the store
 * to complete the update, while the immediate path ends with its own start call.
 */
#include "services/store/in_app_update.h"

#include "platform/core/engine.h"
#include "platform/services/services.h"
#include "services/store/store_operation.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::Utils {

using HelpfulScripts::Utils::RoutineController;

namespace {

// The initialiser of this constant registers the hook, so an engine reset drops the cached answer
// and both callbacks.
const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { InAppUpdate::ResetForEngine(); });
    return true;
}();

Platform::IStoreUpdate& Store() {
    return Platform::Services::Current().StoreUpdate();
}

struct Empty {};

}  // namespace

void InAppUpdate::ResetForEngine() {
    _appUpdateInfo.reset();
    _appUpdateOptionsImmediate = true;
    _requestCallback = nullptr;
    _updateFailedCallback = nullptr;
}

// False until a query has succeeded; after that the cached answer must both report an update and
// allow the immediate kind.
bool InAppUpdate::IsImmediateUpdateAvailable() {
    return _appUpdateInfo && _appUpdateInfo->updateAvailable && _appUpdateInfo->immediateAllowed;
}

void InAppUpdate::CheckForUpdateAvailability(std::function<void(int)> callback) {
    _requestCallback = std::move(callback);
    RoutineController::StartRoutine(QueryInfo());
}

Platform::Routine InAppUpdate::QueryInfo() {
    auto operation = std::make_shared<StoreOperation<Platform::UpdateInfo>>();
    Store().GetUpdateInfo([operation](int errorCode, const Platform::UpdateInfo& info) {
        operation->errorCode = errorCode;
        operation->result = info;
        operation->isDone = true;
    });
    const Platform::WaitUntil done = UntilDone(operation);
    co_await done;
    // Stored before the callback runs, so the callback may start an update at once. A failed query
    // leaves the previous answer in place.
    if (operation->errorCode == Platform::kStoreNoError) _appUpdateInfo = operation->result;
    if (_requestCallback) _requestCallback(operation->errorCode);
}

void InAppUpdate::StartImmediateUpdate(std::function<void()> onUpdateFailed) {
    // Replaced even when the check below stops the start, so an earlier failure callback is gone
    // either way.
    _updateFailedCallback = std::move(onUpdateFailed);
    _appUpdateOptionsImmediate = true;
    if (!IsImmediateUpdateAvailable()) return;
    RoutineController::StartRoutine(StartUpdate(true));
}

void InAppUpdate::StartFlexibleUpdate(std::function<void()> onUpdateFailed) {
    _updateFailedCallback = std::move(onUpdateFailed);
    _appUpdateOptionsImmediate = false;
    RoutineController::StartRoutine(StartUpdate(false));
}

Platform::Routine InAppUpdate::StartUpdate(bool immediate) {
    auto operation = std::make_shared<StoreOperation<Empty>>();
    // With no successful query so far, the store receives a default UpdateInfo.
    Store().StartUpdate(_appUpdateInfo.value_or(Platform::UpdateInfo{}), immediate,
                        [operation](int errorCode) {
                            operation->errorCode = errorCode;
                            operation->isDone = true;
                        });
    const Platform::WaitUntil done = UntilDone(operation);
    co_await done;
    if (!immediate) {
        // The failure callback stays in its static slot, where the completing routine picks it up.
        RoutineController::StartRoutine(CompleteFlexibleUpdate());
        co_return;
    }
    // An immediate update that ran would have ended the game: any return of control is a failure.
    if (_updateFailedCallback) _updateFailedCallback();
}

Platform::Routine InAppUpdate::CompleteFlexibleUpdate() {
    auto operation = std::make_shared<StoreOperation<Empty>>();
    Store().CompleteUpdate([operation](int errorCode) {
        operation->errorCode = errorCode;
        operation->isDone = true;
    });
    const Platform::WaitUntil done = UntilDone(operation);
    co_await done;
    // Getting control back is itself what counts as failure here, so the stored code is not read.
    if (_updateFailedCallback) _updateFailedCallback();
}

}  // namespace Korvane::Scripts::Utils
