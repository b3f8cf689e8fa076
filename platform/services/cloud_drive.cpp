/*
 * Gives each drive request an id at once and its result later, through one shared response signal.
 * A request takes the next id, does its work, if any, inside the call, and passes a DriveResponse
 * to Answer(), which posts the notice. The disabled drive fails each request, and the folder drive
 * stores text files but fails queries. Creates and queries draw on the same id counter, so an id
 * is unique within one drive object only.
 */
#include "platform/services/cloud_drive.h"

#include <nlohmann/json.hpp>

#include "platform/services/service_files.h"

namespace Korvane::Platform {

void ICloudDrive::Answer(DriveResponse response) {
    // The response is moved into the lambda because the caller's copy is gone by the time it runs.
    // Whoever is subscribed at that moment is notified, not whoever was at request time.
    _handOver.Post(
        [this, response = std::move(response)] { _response.Invoke(response, response.requestId); });
}

namespace {
DriveResponse Failure(int requestId, std::string error, std::string fileName = {},
                      std::string folderName = {}) {
    DriveResponse r;
    r.requestId = requestId;
    r.success = false;
    r.error = std::move(error);
    r.fileName = std::move(fileName);
    r.folderName = std::move(folderName);
    return r;
}
}  // namespace

int DisabledCloudDrive::CreateTextFile(const std::string& /*content*/, const std::string& fileName,
                                       const std::string& folderName, const std::string& /*folderId*/,
                                       bool /*runtime*/) {
    // Even a refused request uses up an id and posts an answer, so callers need no separate path
    // for a disabled drive.
    const int id = NextRequestId();
    Answer(Failure(id, "disabled", fileName, folderName));
    return id;
}

int DisabledCloudDrive::GetTable(const std::string& /*typeName*/, bool /*runtime*/) {
    const int id = NextRequestId();
    Answer(Failure(id, "disabled"));
    return id;
}

int DisabledCloudDrive::GetObjectByField(const std::string& /*typeName*/, const std::string& /*field*/,
                                         const std::string& /*value*/, bool /*runtime*/) {
    const int id = NextRequestId();
    Answer(Failure(id, "disabled"));
    return id;
}

int LocalFolderCloudDrive::CreateTextFile(const std::string& content, const std::string& fileName,
                                          const std::string& folderName, const std::string& folderId,
                                          bool runtime) {
    const int id = NextRequestId();
    const std::string fileId = ServiceFiles::GenerateId();
    // Only the answer uses this fallback: with folderName "" and folderId "abc" it reports "abc",
    // while the sidecar keeps both values as given.
    const std::string shownFolder = folderName.empty() ? folderId : folderName;
    std::string error;
    // The sidecar goes last: a listing that finds it can trust the text file beside it.
    const nlohmann::ordered_json meta{{"fileName", fileName}, {"folderName", folderName},
                                      {"folderId", folderId}, {"requestId", id},
                                      {"runtime", runtime},   {"bytes", content.size()}};
    if (!ServiceFiles::WriteAtomically(_folder / (fileId + ".txt"), content, error) ||
        !ServiceFiles::WriteAtomically(_folder / (fileId + ".json"), meta.dump(2), error)) {
        // Removes a text file left without its sidecar. The separate error code keeps a failed or
        // needless removal from throwing or replacing the write error that is reported.
        std::error_code ignored;
        std::filesystem::remove(_folder / (fileId + ".txt"), ignored);
        Answer(Failure(id, error, fileName, shownFolder));
        return id;
    }
    DriveResponse r;
    r.requestId = id;
    r.success = true;
    r.fileName = fileName;
    r.fileId = fileId;
    r.folderName = shownFolder;
    Answer(std::move(r));
    return id;
}

int LocalFolderCloudDrive::GetTable(const std::string& /*typeName*/, bool /*runtime*/) {
    const int id = NextRequestId();
    Answer(Failure(id, "not supported by the local folder"));
    return id;
}

int LocalFolderCloudDrive::GetObjectByField(const std::string& /*typeName*/, const std::string& /*field*/,
                                            const std::string& /*value*/, bool /*runtime*/) {
    const int id = NextRequestId();
    Answer(Failure(id, "not supported by the local folder"));
    return id;
}

}  // namespace Korvane::Platform
