/*
 * Checks the capture ring and test sink of the log, and that a trace reports lines it could not
 * write. Debug and Trace are used through static calls, so the tests share their state and set
 * what they depend on, such as an empty capture, before logging.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/log/debug.h"
#include "platform/log/trace.h"
#include "tests/support/scratch_folder.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

TEST(LogTest, CaptureRingKeepsTheLastEntriesWithTheirTypes) {
    Debug::SetConsoleEnabled(false);
    Debug::ClearCapture();
    // Four entries go into three places, so "one" is dropped and "two" becomes the oldest.
    Debug::SetCaptureCapacity(3);
    Debug::Log("one");
    Debug::LogWarning("two");
    Debug::LogError("three");
    Debug::LogException(std::runtime_error("four"), "Type.Method");
    auto entries = Debug::CapturedEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "two");
    EXPECT_EQ(entries[0].type, LogType::Warning);
    EXPECT_EQ(entries[2].type, LogType::Exception);
    EXPECT_EQ(entries[2].message, "[Engine]: Exception in Type.Method | error = four");
    EXPECT_EQ(entries[2].stackTrace, "Type.Method");
    // The capacity is shared state and would otherwise stay at 3 for later tests.
    Debug::SetCaptureCapacity(1000);
}

TEST(LogTest, TestSinkSeesEntriesFromEveryThread) {
    Debug::SetConsoleEnabled(false);
    TestLogSink sink;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) Debug::LogError("worker");
        });
    // Every thread must have finished before counting: 4 threads with 50 entries make 200.
    for (auto& t : threads) t.join();
    EXPECT_EQ(sink.CountOf("worker"), 200);
    EXPECT_EQ(sink.CountErrors(), 200);
}

// A trace on a full disk ended empty and the run still passed: Close tells whether every line reached the file.
TEST(TraceTest, CloseSaysWhetherEveryLineWasWritten) {
    Debug::SetConsoleEnabled(false);
    std::string problem;
    // On Linux this device opens normally and refuses writes with a full-disk error, so Open
    // succeeds and the failure shows at Close.
    ASSERT_TRUE(Trace::Open("/dev/full"));
    Trace::Write("scene", {{"name", "A"}});
    Trace::Write("scene", {{"name", "B"}});
    EXPECT_FALSE(Trace::Close(&problem));
    EXPECT_EQ(problem, "/dev/full: No space left on device");

    const ScratchFolder folder("korvane_trace_");
    const auto path = folder.path() / "trace.jsonl";
    ASSERT_TRUE(Trace::Open(path));
    Trace::Write("scene", {{"name", "A"}});
    EXPECT_TRUE(Trace::Close(&problem));
    EXPECT_EQ(problem, "");
    std::ifstream in(path);
    std::string line;
    EXPECT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("\"name\":\"A\""), std::string::npos) << line;
}

}  // namespace
}  // namespace Korvane::Testing
