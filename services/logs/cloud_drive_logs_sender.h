// Sends the captured log to the developers: one text file per request, uploaded into the cloud-drive folder
// named by the "cloudDrive.folderId" setting. Queued uploads run one at a time; a forced one goes at once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/debug.h"
#include "platform/services/cloud_drive.h"
#include "platform/streams/disposable.h"

namespace Korvane::Scripts::Utils {

class CloudDriveLogsSender final {
public:
    CloudDriveLogsSender() = delete;

    static constexpr const char* kQueueProcessingTag = "[CloudDriveLogsSender]: QueueProcessing";
    // Real seconds a queued upload may wait for its answer before the queue moves on without it.
    static constexpr float kUploadTimeoutSeconds = 60;

    // A non-empty id is sent at most once per run of the game; `force` uploads now, outside the queue.
    static void SendLogs(const std::string& note, const std::string& id, bool force);
    static void HandleDriveResponse(const Platform::DriveResponse& response);

    // Makes the in-game log viewer's save-logs action send the log. Once per engine; also run before the
    // first scene loads.
    static void ConnectLogViewer();

    // "{date time} | {platform} | {version}: {note} Logs"
    static std::string FileName(const std::string& note);
    // Each entry as its type name, message and stack trace, each followed by "\n", oldest first.
    static std::string BuildContent(const std::vector<Platform::LogEntry>& entries);

    static bool IsRequestProcessing() { return _isRequestProcessing; }
    static std::size_t QueuedCount() { return _requestsQueue.size(); }

    static void ResetForEngine();

private:
    static void Init();
    static void CreateTextFile(const std::string& note, const std::string& id, bool force);
    static void StartPump();
    static void ArmTimeout(std::uint64_t upload, const std::string& note, const std::string& id);
    static void SendQueued(std::uint64_t upload, const std::string& content, const std::string& note);

    static inline std::deque<std::function<void()>> _requestsQueue;
    static inline std::vector<std::string> _logsIds;
    static inline bool _isInitialized = false;
    static inline std::string _folderId;
    static inline bool _isRequestProcessing = false;
    static inline std::string _forceFileName;

    static inline bool _viewerConnected = false;
    static inline Platform::Disposable _pump;
    static inline Platform::Disposable _timeout;
    static inline std::uint64_t _upload = 0;  // the queued upload now waiting; a stale one's steps do nothing
    static inline int _uploadRequestId = 0;
};

}  // namespace Korvane::Scripts::Utils
