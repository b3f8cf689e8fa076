/*
 * Tests the queue that uploads logs and the router that matches drive answers to request ids.
 * SendLogs either queues an upload, which starts in a later frame once its content is built, or
 * forces it out at once. ScriptedDrive records each file request and stays silent until Reply, so
 * a test decides when the queue is released. An upload without an answer is given up after a time
 * limit.
 */
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/application.h"
#include "platform/time/frame_loop.h"
#include "services/common/local_time.h"
#include "services/logs/cloud_drive_helper.h"
#include "services/logs/cloud_drive_logs_sender.h"
#include "tests/platform/services/services_fixture.h"
#include "tests/support/case_names.h"

using Korvane::Testing::CaseName;
using Korvane::Testing::CaseNames;


namespace Korvane::Testing {
namespace {

using Scripts::Utils::CloudDriveHelper;
using Scripts::Utils::CloudDriveLogsSender;

// Answers only when the test says so.
class ScriptedDrive final : public Platform::ICloudDrive {
public:
    struct Request {
        int id;
        std::string content;
        std::string fileName;
        std::string folderId;
    };

    int CreateTextFile(const std::string& content, const std::string& fileName, const std::string&,
                       const std::string& folderId, bool) override {
        const int id = NextRequestId();
        requests.push_back({id, content, fileName, folderId});
        return id;
    }
    int GetTable(const std::string&, bool) override { return NextRequestId(); }
    int GetObjectByField(const std::string&, const std::string&, const std::string&, bool) override {
        return NextRequestId();
    }

    // The index is a position in requests, not a request id, and at() throws if that upload has
    // not started. Nothing is removed, so the size of requests stays a total: Reply(0) answers id
    // 1 and names the file "file-1".
    void Reply(std::size_t index, bool success, std::string error = {}) {
        const Request& r = requests.at(index);
        Answer(Platform::DriveResponse{r.id, success, std::move(error), r.fileName,
                                       "file-" + std::to_string(r.id), "Logs"});
    }

    std::vector<Request> requests;
};

class LogsSenderTest : public ServicesTest {
protected:
    // The constructor runs before SetUp, so the folder id is already there when the base class
    // sets up the services.
    LogsSenderTest() { services["cloudDrive"] = {{"folderId", "folder-1"}}; }

    void SetUp() override {
        ServicesTest::SetUp();
        auto d = std::make_unique<ScriptedDrive>();
        drive = d.get();
        Svc().SetCloudDrive(std::move(d));
    }

    // Steps frames with a short real pause: a queued upload's content is built on the worker thread.
    bool PumpUntil(const std::function<bool()>& done, int maxFrames = 1000) {
        for (int frame = 0; frame < maxFrames && !done(); ++frame) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Waits for at least n uploads, then demands exactly n. It returns at once if n is already
    // reached, so a test that must rule out a further upload steps more frames afterwards.
    bool Uploads(std::size_t n) {
        return PumpUntil([&] { return drive->requests.size() >= n; }) && drive->requests.size() == n;
    }

    ScriptedDrive* drive = nullptr;
};

TEST_F(LogsSenderTest, QueuedUploadsRunOneAtATimeAndEachIsLoggedWhenItStarts) {
    CloudDriveLogsSender::SendLogs("first", "", false);
    CloudDriveLogsSender::SendLogs("second", "", false);
    ASSERT_TRUE(Uploads(1));
    EXPECT_TRUE(log->Contains("[CloudDriveLogsSender]: Note = first | id = "));
    EXPECT_FALSE(log->Contains("[CloudDriveLogsSender]: Note = second | id = "));
    EXPECT_EQ(drive->requests[0].folderId, "folder-1");
    EXPECT_THAT(drive->requests[0].fileName, testing::EndsWith(": first Logs"));
    // Twenty frames without an answer: the second upload must stay queued until the first is
    // settled.
    Step(20);
    EXPECT_EQ(drive->requests.size(), 1u);

    drive->Reply(0, true);
    ASSERT_TRUE(Uploads(2));
    EXPECT_TRUE(log->Contains("[CloudDriveLogsSender]: Text file created with name " +
                              drive->requests[0].fileName + " and id file-1, at folder Logs."));
}

struct IdCase {
    std::string id;
    std::size_t uploads;
};

class SentIdsTest : public LogsSenderTest, public testing::WithParamInterface<IdCase> {};

TEST_P(SentIdsTest, ANonEmptyIdIsSentOncePerRun) {
    CloudDriveLogsSender::SendLogs("n", GetParam().id, false);
    ASSERT_TRUE(Uploads(1));
    drive->Reply(0, true);
    CloudDriveLogsSender::SendLogs("n", GetParam().id, false);
    // For "crash-1" the total is already 1 and this passes at once, so the twenty frames below
    // give a wrongly sent duplicate time to appear. With an empty id both sends go out, which
    // makes 2.
    EXPECT_TRUE(Uploads(GetParam().uploads));
    Step(20);
    EXPECT_EQ(drive->requests.size(), GetParam().uploads);
}

INSTANTIATE_TEST_SUITE_P(Ids, SentIdsTest, testing::Values(IdCase{"crash-1", 1}, IdCase{"", 2}),
                         CaseNames([](const IdCase& c) { return CaseName(c.id); }));

TEST_F(LogsSenderTest, AFailedUploadIsLoggedAsFailedAndTheQueueMovesOn) {
    CloudDriveLogsSender::SendLogs("a", "", false);
    CloudDriveLogsSender::SendLogs("b", "", false);
    ASSERT_TRUE(Uploads(1));
    drive->Reply(0, false, "quota exceeded");
    ASSERT_TRUE(Uploads(2));
    EXPECT_TRUE(log->Contains("[CloudDriveLogsSender]: Text file not created with name " +
                              drive->requests[0].fileName + ", at folder Logs | error = quota exceeded"));
    EXPECT_FALSE(log->ContainsSubstring("Text file created"));
}

TEST_F(LogsSenderTest, AnUnansweredUploadTimesOutAndItsLateAnswerDoesNotReleaseTheNextOne) {
    CloudDriveLogsSender::SendLogs("a", "", false);
    CloudDriveLogsSender::SendLogs("b", "", false);
    ASSERT_TRUE(Uploads(1));
    // Steps the engine by 0.25 instead of using PumpUntil, so the time limit passes without real
    // pauses.
    ASSERT_TRUE(engine().RunUntil([&] { return !CloudDriveLogsSender::IsRequestProcessing(); }, 1000, 0.25f));
    EXPECT_TRUE(log->Contains(
        "[CloudDriveLogsSender]: No answer to the upload in time, the queue moves on | note = a | id = "));
    ASSERT_TRUE(Uploads(2));
    // The timed-out id is forgotten, so the late answer below finds no callback. Otherwise it
    // would mark the second upload as done while that one is still running.
    EXPECT_FALSE(CloudDriveHelper::IsPending(drive->requests[0].id));

    drive->Reply(0, true);  // the first one's answer, too late
    Step(3);
    EXPECT_TRUE(CloudDriveLogsSender::IsRequestProcessing());
    drive->Reply(1, true);
    Step(3);
    EXPECT_FALSE(CloudDriveLogsSender::IsRequestProcessing());
}

TEST_F(LogsSenderTest, AForcedUploadGoesAtOnceAndItsAnswerDoesNotReleaseTheQueue) {
    CloudDriveLogsSender::SendLogs("queued", "", false);
    ASSERT_TRUE(Uploads(1));
    CloudDriveLogsSender::SendLogs("forced", "", true);
    ASSERT_EQ(drive->requests.size(), 2u);  // no frame needed
    // Index 1 is the forced upload and index 0 the queued one. Only the answer to index 0 may free
    // the queue, though the forced answer comes first.
    drive->Reply(1, true);
    Step(3);
    EXPECT_TRUE(CloudDriveLogsSender::IsRequestProcessing());
    drive->Reply(0, true);
    Step(3);
    EXPECT_FALSE(CloudDriveLogsSender::IsRequestProcessing());
}

TEST_F(LogsSenderTest, TheFileHoldsEachEntryOldestFirstAndItsNameTheDatePlatformVersionAndNote) {
    const std::vector<Platform::LogEntry> entries{{Platform::LogType::Log, "m1", "", 0},
                                                  {Platform::LogType::Error, "m2", "s2", 0},
                                                  {Platform::LogType::Exception, "m3", "Type.Method", 0}};
    // Each entry is type, message and stack, each ended by a line break. The first entry has an
    // empty stack, which leaves the blank line after m1.
    EXPECT_EQ(CloudDriveLogsSender::BuildContent(entries),
              "Log\nm1\n\nError\nm2\ns2\nException\nm3\nType.Method\n");
    // A fixed clock keeps the file name and the expected text on the same time; with a running
    // clock the second could change between the two calls.
    Scripts::Utils::LocalTime::SetClockForTests([] { return std::chrono::system_clock::from_time_t(0); });
    EXPECT_EQ(CloudDriveLogsSender::FileName("n"),
              Scripts::Utils::LocalTime::Format(std::chrono::system_clock::from_time_t(0)) + " | " +
                  Platform::Application::platformName() + " | " + Platform::Application::version() +
                  ": n Logs");
}

TEST_F(LogsSenderTest, TheLogViewersSaveActionSendsTheLogWithTheUserIdNote) {
    Platform::FrameLoop::RunBeforeFirstSceneHooks(engine());
    Svc().Logs().SaveLogs();
    ASSERT_TRUE(Uploads(1));
    // The note has two spaces before LogViewer, and both must survive into the file name.
    EXPECT_TRUE(log->Contains("[CloudDriveLogsSender]: Note = User ID =  LogViewer | id = "));
    EXPECT_THAT(drive->requests[0].fileName, testing::EndsWith(": User ID =  LogViewer Logs"));
}

TEST_F(LogsSenderTest, TheRouterListensOnlyWhileARequestIsPending) {
    std::vector<bool> answers;
    CloudDriveHelper::GetTable("T", true,
                               [&](const Platform::DriveResponse& r) { answers.push_back(r.success); });
    EXPECT_TRUE(CloudDriveHelper::IsListening());
    // An unknown id must neither run the waiting callback nor stop the listening.
    CloudDriveHelper::ResponseCallback(Platform::DriveResponse{99, false, "", "", "", ""},
                                       99);  // an id it never sent
    EXPECT_TRUE(CloudDriveHelper::IsListening());
    // Id 1 is the first one the drive handed out, to the GetTable call above. Its answer is the
    // only one delivered, and with nothing left pending the router stops listening.
    CloudDriveHelper::ResponseCallback(Platform::DriveResponse{1, true, "", "", "", ""}, 1);
    EXPECT_THAT(answers, testing::ElementsAre(true));
    EXPECT_FALSE(CloudDriveHelper::IsListening());
}

}  // namespace
}  // namespace Korvane::Testing
