/*
 * Turns the captured log into text files and uploads them through CloudDriveHelper. SendLogs drops
 * repeated ids, then either uploads at once or queues an action. A per-frame pump starts the next
 * action only while no queued upload is in flight; that upload builds its text on a worker thread
 * and returns to the main thread to be sent. Its answer or its timeout clears the in-flight flag,
 * which lets the pump go on. A running upload number lets late steps of a given-up upload
 * recognise that they are stale.
 */
#include "services/logs/cloud_drive_logs_sender.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/net/network_worker.h"
#include "platform/services/services.h"
#include "platform/streams/stream.h"
#include "services/analytics/analytics.h"
#include "services/common/local_time.h"
#include "services/logs/cloud_drive_helper.h"

namespace Korvane::Scripts::Utils {

namespace {

// The constant exists for its initialiser, which registers both hooks during static
// initialisation, before an engine needs them.
const bool kHooksRegistered = [] {
    Platform::Engine::AddResetHook([] { CloudDriveLogsSender::ResetForEngine(); });
    Platform::Engine::AddBeforeFirstSceneHook([] { CloudDriveLogsSender::ConnectLogViewer(); });
    return true;
}();

void LogUploadStarted(const std::string& note, const std::string& id) {
    Platform::Debug::LogError("[CloudDriveLogsSender]: Note = " + note + " | id = " + id);
}

}  // namespace

void CloudDriveLogsSender::ResetForEngine() {
    // The pump and the timer are stopped first, so neither can act on the state cleared below.
    _pump.Dispose();
    _timeout.Dispose();
    _requestsQueue.clear();
    _logsIds.clear();
    _isInitialized = false;
    _folderId.clear();
    _isRequestProcessing = false;
    _forceFileName.clear();
    _viewerConnected = false;
    _upload = 0;
    _uploadRequestId = 0;
}

void CloudDriveLogsSender::ConnectLogViewer() {
    // A second handler on the same signal would send the log twice for one save action. The
    // handler passes an empty id, so the player can save as often as they like.
    if (_viewerConnected) return;
    _viewerConnected = true;
    Platform::Services::Current().Logs().OnSaveLogs().Add(
        [] { SendLogs("User ID = " + Analytics::UserID() + " LogViewer", "", false); });
}

// Runs on the first SendLogs after a reset. The folder id is read once here, so a later change of
// the setting has no effect until the next reset.
void CloudDriveLogsSender::Init() {
    if (_isInitialized) return;
    _isInitialized = true;
    _requestsQueue.clear();
    _logsIds.clear();
    _folderId = Platform::Services::Current().Settings().cloudDriveFolderId;
}

void CloudDriveLogsSender::SendLogs(const std::string& note, const std::string& id, bool force) {
    Init();
    if (!id.empty()) {
        if (std::find(_logsIds.begin(), _logsIds.end(), id) != _logsIds.end()) return;
        // The id is recorded when the upload is asked for, not when it succeeds: after a failed
        // upload, the same id is still refused. Forced and queued requests share this list.
        _logsIds.push_back(id);
    }
    if (force) {
        CreateTextFile(note, id, true);
    } else {
        // The action holds only the note and id. The log is read when the pump runs the action, so
        // the file also contains entries logged while the request was waiting.
        _requestsQueue.emplace_back([note, id] {
            _isRequestProcessing = true;
            CreateTextFile(note, id, false);
        });
    }
    // A size of one means the queue was empty before this request, so its pump has ended or is
    // about to. With two or more, the running pump will reach the new entry by itself.
    if (_requestsQueue.size() == 1) StartPump();
}

void CloudDriveLogsSender::StartPump() {
    _pump.Dispose();  // a new pump replaces the one before it
    // The stream ends at the first update that finds the queue empty, so nothing runs per frame
    // while there is nothing to send.
    _pump = Platform::Streams::EveryUpdate()
                .TakeWhile([](const Platform::Unit&) { return !_requestsQueue.empty(); })
                .Subscribe([](const Platform::Unit&) {
                    if (_isRequestProcessing || _requestsQueue.empty()) return;
                    // The action is moved out first because pop_front destroys the slot it was
                    // stored in.
                    std::function<void()> action = std::move(_requestsQueue.front());
                    _requestsQueue.pop_front();
                    action();
                });
}

std::string CloudDriveLogsSender::FileName(const std::string& note) {
    return fmt::format("{0} | {1} | {2}: {3} Logs", LocalTime::Format(LocalTime::Now()),
                       Platform::Application::platformName(), Platform::Application::version(), note);
}

// Works on its argument alone, which is why the worker thread can run it as well as the main
// thread.
std::string CloudDriveLogsSender::BuildContent(const std::vector<Platform::LogEntry>& entries) {
    std::string content;
    for (const Platform::LogEntry& entry : entries) {
        content += Platform::ToString(entry.type);
        content += '\n';
        content += entry.message;
        content += '\n';
        content += entry.stackTrace;
        content += '\n';
    }
    return content;
}

void CloudDriveLogsSender::CreateTextFile(const std::string& note, const std::string& id, bool force) {
    if (force) {
        // The name contains the current time, so it is built once and used for both the upload and
        // _forceFileName; two calls could differ and the answer would not be recognised. A forced
        // upload has no timeout and leaves the in-flight flag alone.
        const std::string name = FileName(note);
        _forceFileName = name;
        const std::string content = BuildContent(Platform::Services::Current().Logs().Entries());
        CloudDriveHelper::CreateTextFile(content, name, "", _folderId, true, HandleDriveResponse);
        LogUploadStarted(note, id);
        return;
    }

    const std::uint64_t upload = ++_upload;
    // Armed before the work is posted, so the limit covers building the text as well as waiting
    // for the drive.
    ArmTimeout(upload, note, id);
    // The entries are copied here, on the main thread; the worker only reads its own copy.
    std::vector<Platform::LogEntry> entries = Platform::Services::Current().Logs().Entries();
    Platform::NetworkWorker& worker = Platform::Engine::Current().Subsystem<Platform::NetworkWorker>();
    // The worker gets copies of all it needs and touches none of the static state; DeliverToMain
    // brings the result back to the thread that owns that state.
    worker.Post([&worker, entries = std::move(entries), upload, note] {
        std::string content = BuildContent(entries);
        worker.DeliverToMain(
            [upload, note, content = std::move(content)] { SendQueued(upload, content, note); });
    });
    // Logged after the entries were copied, so this line is not part of the file it announces.
    LogUploadStarted(note, id);
}

void CloudDriveLogsSender::SendQueued(std::uint64_t upload, const std::string& content,
                                      const std::string& note) {
    // If upload 4 times out while its text is being built and upload 5 has started, 4 differs from
    // _upload and is dropped. If no other has started, the cleared flag stops it instead.
    if (upload != _upload || !_isRequestProcessing) return;  // timed out meanwhile
    _uploadRequestId =
        CloudDriveHelper::CreateTextFile(content, FileName(note), "", _folderId, true, HandleDriveResponse);
}

void CloudDriveLogsSender::ArmTimeout(std::uint64_t upload, const std::string& note, const std::string& id) {
    _timeout.Dispose();
    // Zero means the upload has not yet reached the drive, so a timeout at that stage has no
    // request to forget.
    _uploadRequestId = 0;
    _timeout = Platform::Streams::Timer(kUploadTimeoutSeconds, Platform::Clock::Unscaled)
                   .Subscribe([upload, note, id](const std::int64_t&) {
                       if (upload != _upload || !_isRequestProcessing) return;
                       Platform::Debug::LogError(
                           fmt::format("[CloudDriveLogsSender]: No answer to the upload in time, the queue "
                                       "moves on | note = {0} "
                                       "| id = {1}",
                                       note, id));
                       // Its answer, should it still come, must not release the upload after it.
                       if (_uploadRequestId != 0) CloudDriveHelper::Forget(_uploadRequestId);
                       _uploadRequestId = 0;
                       // The pump may now start the next entry. The upload that timed out is not
                       // put back into the queue.
                       _isRequestProcessing = false;
                   });
}

void CloudDriveLogsSender::HandleDriveResponse(const Platform::DriveResponse& response) {
    if (response.success) {
        Platform::Debug::Log(
            fmt::format("[CloudDriveLogsSender]: Text file created with name {0} and id {1}, at folder {2}.",
                        response.fileName, response.fileId, response.folderName));
    } else {
        Platform::Debug::LogError(fmt::format(
            "[CloudDriveLogsSender]: Text file not created with name {0}, at folder {1} | error = {2}",
            response.fileName, response.folderName, response.error));
    }
    // The response is matched by file name, since this handler is not given the request id. A
    // forced upload's answer returns here, so a queued upload in flight keeps its flag and its
    // timeout.
    if (!_forceFileName.empty() && response.fileName == _forceFileName) {
        _forceFileName.clear();
        return;
    }
    // Success and failure both release the queue; a failed upload is not tried again.
    _isRequestProcessing = false;
    _uploadRequestId = 0;
    _timeout.Dispose();
}

}  // namespace Korvane::Scripts::Utils
