/*
 * Pairs each cloud-drive request with the callback of whoever made it. A request first makes sure
 * the one shared subscription to the client's response signal exists, then stores its callback
 * under the id the client returned. An answer takes its callback out of the map and runs it, and
 * the subscription is removed once the map is empty. All state is static, so an engine reset has
 * to clear it by hand.
 */
#include "services/logs/cloud_drive_helper.h"

#include "platform/core/engine.h"
#include "platform/services/services.h"

namespace Korvane::Scripts::Utils {

namespace {

const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { CloudDriveHelper::ResetForEngine(); });
    return true;
}();

Platform::ICloudDrive& Drive() {
    return Platform::Services::Current().CloudDrive();
}

}  // namespace

// Clearing the flag matters most: left true, the next Listen would return early and never
// subscribe to the new engine's client.
void CloudDriveHelper::ResetForEngine() {
    _callback.clear();
    _isInitialized = false;
    _connection = {};
}

void CloudDriveHelper::Listen() {
    if (_isInitialized) return;
    _connection = Drive().Response().Add([](const Platform::DriveResponse& response, int requestId) {
        ResponseCallback(response, requestId);
    });
    _isInitialized = true;
}

void CloudDriveHelper::StopListeningWhenIdle() {
    // The second test keeps a late Forget or a direct ResponseCallback from removing a
    // subscription that is already gone.
    if (!_callback.empty() || !_isInitialized) return;
    Drive().Response().Remove(_connection);
    _connection = {};
    _isInitialized = false;
}

int CloudDriveHelper::Track(int requestId, ResponseAction callback) {
    // An id the client hands out again replaces the callback stored under it before.
    _callback[requestId] = std::move(callback);
    return requestId;
}

int CloudDriveHelper::CreateTextFile(const std::string& fileData, const std::string& fileName,
                                     const std::string& folderName, const std::string& folderId, bool runtime,
                                     ResponseAction callback) {
    Listen();
    return Track(Drive().CreateTextFile(fileData, fileName, folderName, folderId, runtime),
                 std::move(callback));
}

int CloudDriveHelper::GetTable(const std::string& tableTypeName, bool runtime, ResponseAction callback) {
    Listen();
    return Track(Drive().GetTable(tableTypeName, runtime), std::move(callback));
}

int CloudDriveHelper::GetObjectByField(const std::string& objTypeName, const std::string& searchFieldName,
                                       const std::string& searchValue, bool runtime,
                                       ResponseAction callback) {
    Listen();
    return Track(Drive().GetObjectByField(objTypeName, searchFieldName, searchValue, runtime),
                 std::move(callback));
}

void CloudDriveHelper::ResponseCallback(const Platform::DriveResponse& response, int requestId) {
    auto it = _callback.find(requestId);
    if (it != _callback.end()) {
        // The callback leaves the map before it runs, so it may start a new request or call Forget
        // without disturbing this lookup. A request it starts keeps the map non-empty, and the
        // idle check below then leaves the subscription in place.
        ResponseAction callback = std::move(it->second);
        _callback.erase(it);
        if (callback) callback(response);
    }
    StopListeningWhenIdle();
}

void CloudDriveHelper::Forget(int requestId) {
    _callback.erase(requestId);
    StopListeningWhenIdle();
}

}  // namespace Korvane::Scripts::Utils
