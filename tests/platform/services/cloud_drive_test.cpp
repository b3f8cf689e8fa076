/*
 * Tests the cloud drive that writes into a local folder, and the disabled drive used when no mode
 * is set. Each request returns an id at once, and its DriveResponse arrives through the Response
 * event in a later frame. The fixture switches on local mode and collects the responses with their
 * ids in arrival order. The tests send requests, run frames, then compare the responses with the
 * files on disk.
 */
#include <fstream>
#include <map>
#include <regex>

#include "tests/platform/services/services_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;
namespace fs = std::filesystem;

class LocalCloudDriveTest : public ServicesTest {
protected:
    LocalCloudDriveTest() { services["cloudDrive"] = {{"mode", "local"}, {"folderId", "folder-under-test"}}; }

    void SetUp() override {
        // The base goes first because Svc() needs a running engine. The handler belongs to that
        // engine's drive, so a restart would need a new one.
        ServicesTest::SetUp();
        Svc().CloudDrive().Response().Add(
            [this](const DriveResponse& r, int requestId) { answers.emplace_back(requestId, r); });
    }

    fs::path Folder() const { return saveDir / Services::kCloudDriveFolder; }
    std::vector<std::pair<int, DriveResponse>> answers;
};

// The names try parent folders, absolute paths, both slashes, an empty name and a bare "..". Files
// must get generated names, with the requested name kept only as data.
TEST_F(LocalCloudDriveTest, RequestedNamesNeverBecomePaths) {
    const std::vector<std::string> names = {"../../etc/passwd",
                                            "/tmp/absolute",
                                            "a/b\\c",
                                            "",
                                            "..",
                                            "2024-01-01 | LinuxHeadless | 1.0.0: User ID =  LogViewer Logs"};
    for (const std::string& name : names)
        Svc().CloudDrive().CreateTextFile("body of " + name, name, "", "f", true);
    Frames();
    ASSERT_EQ(answers.size(), names.size());

    const std::regex generated("[0-9a-f]{32}\\.(txt|json)");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(saveDir)) {
        const fs::path relative = fs::relative(entry.path(), saveDir);
        // Skips whatever else the engine keeps in the save folder by looking at the first part of
        // the relative path.
        if (relative.begin()->string() != Services::kCloudDriveFolder) continue;
        if (entry.is_directory()) continue;
        ++files;
        EXPECT_EQ(entry.path().parent_path(), Folder()) << relative;
        EXPECT_TRUE(std::regex_match(entry.path().filename().string(), generated)) << relative;
    }
    // Each request leaves a text file and a JSON file beside it, so six names make twelve files.
    EXPECT_EQ(files, static_cast<int>(2 * names.size()));
    // Seen from the drive folder, "../../etc" would be a folder next to the save folder.
    EXPECT_FALSE(fs::exists(saveDir.parent_path() / "etc"));

    for (std::size_t i = 0; i < names.size(); ++i) {
        // Pairing by index works only while responses keep the order of the requests.
        const DriveResponse& r = answers[i].second;
        ASSERT_TRUE(r.success) << r.error;
        EXPECT_EQ(r.fileName, names[i]);  // the peer still sees the name it was sent
        EXPECT_EQ(r.folderName, "f");
        EXPECT_EQ(ServiceFiles::ReadAll(Folder() / (r.fileId + ".txt")), "body of " + names[i]);
        const auto meta = nlohmann::json::parse(ServiceFiles::ReadAll(Folder() / (r.fileId + ".json")));
        EXPECT_EQ(meta.at("fileName"), names[i]);
        EXPECT_EQ(meta.at("requestId"), answers[i].first);
    }
}

TEST_F(LocalCloudDriveTest, AnswersEachRequestIdOnceAndNeverInsideTheCall) {
    ICloudDrive& drive = Svc().CloudDrive();
    const int a = drive.CreateTextFile("one", "one", "", "f", true);
    const int b = drive.CreateTextFile("two", "two", "", "f", true);
    const int c = drive.GetTable("Table", true);
    EXPECT_TRUE(answers.empty());
    // A single frame could miss an answer sent twice; more frames would raise its count above 1.
    Frames(5);

    std::map<int, int> perId;
    for (const auto& [id, r] : answers) {
        ++perId[id];
        EXPECT_EQ(r.requestId, id);
    }
    EXPECT_EQ(perId, (std::map<int, int>{{a, 1}, {b, 1}, {c, 1}}));
    // The table request was made last, so its response is the last one.
    EXPECT_FALSE(answers.back().second.success);  // no table queries on a local folder
}

TEST_F(LocalCloudDriveTest, AFailedWriteAnswersWithFailureAndLeavesNoFile) {
    { std::ofstream blocker(Folder()); }  // a file where the folder should be
    // The folder cannot be created over the blocking file, yet the call still returns an id and
    // the failure arrives as a normal response with no file id.
    const int id = Svc().CloudDrive().CreateTextFile("logs", "logs", "", "f", true);
    Frames();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, id);
    EXPECT_FALSE(answers[0].second.success);
    EXPECT_FALSE(answers[0].second.error.empty());
    EXPECT_TRUE(answers[0].second.fileId.empty());
}

TEST_F(ServicesTest, CloudDriveIsDisabledByDefault) {
    std::vector<DriveResponse> answers;
    Svc().CloudDrive().Response().Add([&answers](const DriveResponse& r, int) { answers.push_back(r); });
    Svc().CloudDrive().CreateTextFile("logs", "logs", "", "", true);
    Frames();
    // The disabled drive answers too, so a caller waiting for its response is not left hanging.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].success);
    EXPECT_EQ(answers[0].error, "disabled");
    EXPECT_FALSE(fs::exists(saveDir / Services::kCloudDriveFolder));
}

}  // namespace
}  // namespace Korvane::Testing
