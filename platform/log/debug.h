// The engine log. Messages are written verbatim: tests and support tools compare the texts exactly.
// Thread-safe: the network worker logs too.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Platform {

enum class LogType { Log, Warning, Error, Exception };

const char* ToString(LogType type);

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    std::string stackTrace;  // the context an exception was caught in; empty for plain entries
    std::int64_t frame = 0;
};

// A listener sees every entry after it is captured; used by the trace writer and by test sinks.
using LogListener = std::function<void(const LogEntry&)>;

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    // Logs an exception caught at an engine boundary; `context` names where ("Type.Method").
    static void LogException(const std::exception& error, std::string_view context);
    static void LogException(std::string_view what, std::string_view context);

    // The last N entries, oldest first: the in-game log viewer and the remote log sender read them.
    static std::vector<LogEntry> CapturedEntries();
    static void SetCaptureCapacity(std::size_t capacity);
    static void ClearCapture();

    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();

    static int AddListener(LogListener listener);
    static void RemoveListener(int id);

    // The frame number stamped on entries; the frame loop sets it.
    static void SetFrame(std::int64_t frame);

private:
    static void Write(LogType type, std::string_view message, std::string_view stackTrace);
};

// Collects entries while alive; tests assert on what was logged.
class TestLogSink {
public:
    TestLogSink();
    ~TestLogSink();
    TestLogSink(const TestLogSink&) = delete;
    TestLogSink& operator=(const TestLogSink&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines() const;                   // messages only, in order
    std::vector<std::string> Lines(LogType type) const;
    int Count(LogType type) const;
    int CountErrors() const;                                  // errors and exceptions
    bool Contains(std::string_view message) const;            // an entry equal to the text
    bool ContainsSubstring(std::string_view text) const;
    int CountOf(std::string_view message) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
    int _listenerId = 0;
};

}  // namespace Korvane::Platform
