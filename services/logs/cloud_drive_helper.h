// Routes the cloud-drive client's answers back to whoever asked: each request's callback is kept under the
// request id the client returned, and the router listens to the client only while requests are pending.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/core/signal.h"
#include "platform/services/cloud_drive.h"

namespace Korvane::Scripts::Utils {

class CloudDriveHelper final {
public:
    CloudDriveHelper() = delete;

    using ResponseAction = std::function<void(const Platform::DriveResponse&)>;

    // Each returns the client's request id. The client answers at a later frame, never inside the call, so
    // the callback is always stored before its answer can come.
    static int CreateTextFile(const std::string& fileData, const std::string& fileName,
                              const std::string& folderName, const std::string& folderId, bool runtime,
                              ResponseAction callback);
    static int GetTable(const std::string& tableTypeName, bool runtime, ResponseAction callback);
    static int GetObjectByField(const std::string& objTypeName, const std::string& searchFieldName,
                                const std::string& searchValue, bool runtime, ResponseAction callback);

    static void ResponseCallback(const Platform::DriveResponse& response, int requestId);

    // Drops a pending request: its answer, should it still come, is ignored.
    static void Forget(int requestId);
    static bool IsPending(int requestId) { return _callback.contains(requestId); }
    static bool IsListening() { return _isInitialized; }

    static void ResetForEngine();

private:
    static int Track(int requestId, ResponseAction callback);
    static void Listen();
    static void StopListeningWhenIdle();

    static inline std::map<int, ResponseAction> _callback;
    static inline bool _isInitialized = false;
    static inline Platform::Connection _connection;
};

}  // namespace Korvane::Scripts::Utils
