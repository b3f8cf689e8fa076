// A cloud drive that the game uploads text files to (the captured log). Every request returns a request id
// at once and is answered by exactly one response notice carrying that id, on the main thread at a later
// frame, so a caller can always store its callback under the id before the answer comes.
//
// Stand-ins: DisabledCloudDrive (the default: every request answers with failure "disabled") and
// LocalFolderCloudDrive (writes into a folder on this machine). Any credential a real client needs is a
// project setting, read by that client alone; none is in code, and none is ever logged.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/signal.h"
#include "platform/services/hand_over.h"

namespace Korvane::Platform {

struct DriveResponse {
    int requestId = 0;
    bool success = false;
    std::string error;
    std::string fileName;
    std::string fileId;
    std::string folderName;
};

class ICloudDrive {
public:
    virtual ~ICloudDrive() = default;
    // `fileName` is what the drive shows; it is metadata, never a path on any disk. `runtime`: the request is
    // made while the game runs (always true in the game).
    virtual int CreateTextFile(const std::string& content, const std::string& fileName,
                               const std::string& folderName, const std::string& folderId, bool runtime) = 0;
    virtual int GetTable(const std::string& typeName, bool runtime) = 0;
    virtual int GetObjectByField(const std::string& typeName, const std::string& field,
                                 const std::string& value, bool runtime) = 0;

    // (response, request id): one notice per request.
    Signal<const DriveResponse&, int>& Response() { return _response; }

protected:
    int NextRequestId() { return _nextRequestId++; }
    // Raises the notice for `response.requestId` at the next hand-over.
    void Answer(DriveResponse response);

private:
    HandOver _handOver;
    Signal<const DriveResponse&, int> _response;
    int _nextRequestId = 1;
};

class DisabledCloudDrive final : public ICloudDrive {
public:
    int CreateTextFile(const std::string& content, const std::string& fileName, const std::string& folderName,
                       const std::string& folderId, bool runtime) override;
    int GetTable(const std::string& typeName, bool runtime) override;
    int GetObjectByField(const std::string& typeName, const std::string& field, const std::string& value,
                         bool runtime) override;
};

// Writes each file as "<folder>/<generated id>.txt" with a sidecar "<generated id>.json" holding the
// requested name, folder name, folder id and request id. The generated id is the file id of the answer. Table
// and field queries are not offered locally and answer with failure.
class LocalFolderCloudDrive final : public ICloudDrive {
public:
    explicit LocalFolderCloudDrive(std::filesystem::path folder) : _folder(std::move(folder)) {}

    int CreateTextFile(const std::string& content, const std::string& fileName, const std::string& folderName,
                       const std::string& folderId, bool runtime) override;
    int GetTable(const std::string& typeName, bool runtime) override;
    int GetObjectByField(const std::string& typeName, const std::string& field, const std::string& value,
                         bool runtime) override;

    const std::filesystem::path& Folder() const { return _folder; }

private:
    std::filesystem::path _folder;
};

}  // namespace Korvane::Platform
