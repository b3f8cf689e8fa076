/*
 * Exercises the static Debug log in two ways: its bounded capture ring, and a TestLogSink that
 * observes entries while it exists. Both tests turn console output off first.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/log/debug.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

TEST(LogTest, CaptureRingKeepsTheLastEntriesWithTheirTypes) {
    Debug::SetConsoleEnabled(false);
    Debug::ClearCapture();
    // Four entries go into three slots, so "one" is dropped and index 0 holds "two".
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
    // The capacity outlives this test, so it is raised again for whatever runs next.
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
    // Joining first makes the count final: 4 threads times 50 entries is 200.
    for (auto& t : threads) t.join();
    EXPECT_EQ(sink.CountOf("worker"), 200);
    EXPECT_EQ(sink.CountErrors(), 200);
}

}  // namespace
}  // namespace Korvane::Testing
