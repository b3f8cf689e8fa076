/*
 * Sends each log message to a bounded in-memory ring, the console and the registered listeners, in
 * that order. The public log calls end in one write function that works on a single process-wide
 * state. Its mutex covers the ring, the listener list and the creation of the console logger, and
 * is released before listeners run. The test sink is itself a listener, with a mutex of its own,
 * and collects entries from construction to destruction.
 */
#include "platform/log/debug.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>

namespace Korvane::Platform {

namespace {

// The mutex guards the ring, capacity, listeners, next id and logger. The console switch and the
// frame number are atomic, so they are read and set without it.
struct LogState {
    std::mutex mutex;
    std::deque<LogEntry> ring;
    std::size_t capacity = 1000;
    // Ordered by id, so listeners are called in the order they were added.
    std::map<int, LogListener> listeners;
    // Starts at 1, which leaves 0 free to mean "no listener"; the trace writer depends on that.
    int nextListenerId = 1;
    std::atomic<bool> console{true};
    std::atomic<std::int64_t> frame{0};
    std::shared_ptr<spdlog::logger> logger;
};

// Built on first use, so logging works even from another file's static initialisation, and the
// language makes that first use thread-safe.
LogState& State() {
    static LogState state;
    return state;
}

// Call with the state's mutex held: the check and the creation must not interleave, because spdlog
// throws when a logger name is registered twice.
std::shared_ptr<spdlog::logger>& ConsoleLogger(LogState& state) {
    if (!state.logger) {
        state.logger = spdlog::stderr_color_mt("korvane");
        // Prints the level in colour and then the text, with no time stamp, as in "error [Trace]:
        // ...".
        state.logger->set_pattern("%^%l%$ %v");
    }
    return state.logger;
}

}  // namespace

// The trace file stores these names, so changing one changes the trace. The return after the
// switch covers values outside the enum.
const char* ToString(LogType type) {
    switch (type) {
        case LogType::Log: return "Log";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message, {}); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message, {}); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message, {}); }

void Debug::LogException(const std::exception& error, std::string_view context) {
    LogException(std::string_view{error.what()}, context);
}

// Context "Scene.Load" and error "boom" give "[Engine]: Exception in Scene.Load | error = boom".
// The context is also stored on its own as the entry's stackTrace.
void Debug::LogException(std::string_view what, std::string_view context) {
    std::string message = "[Engine]: Exception in ";
    message += context;
    message += " | error = ";
    message += what;
    Write(LogType::Exception, message, context);
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogState& state = State();
    // Owns copies of the texts, since the views may point to temporaries of the caller and the
    // ring outlives the call.
    LogEntry entry{type, std::string(message), std::string(stackTrace), state.frame.load()};
    std::vector<LogListener> listeners;
    {
        std::lock_guard lock(state.mutex);
        // Added before trimming; as the capacity is at least 1, the newest entry survives.
        state.ring.push_back(entry);
        while (state.ring.size() > state.capacity) state.ring.pop_front();
        // Switching the console off leaves capture and listeners working.
        if (state.console) {
            auto& logger = ConsoleLogger(state);
            switch (type) {
                // Passed as an argument rather than as the format, so braces in a message are
                // printed as they are.
                case LogType::Log: logger->info("{}", entry.message); break;
                case LogType::Warning: logger->warn("{}", entry.message); break;
                case LogType::Error:
                case LogType::Exception: logger->error("{}", entry.message); break;
            }
        }
        listeners.reserve(state.listeners.size());
        // Copied so that a listener can add or remove listeners without disturbing the loop below;
        // the change counts from the next entry.
        for (auto& [id, listener] : state.listeners) listeners.push_back(listener);
    }
    // Outside the lock: a listener may log (the trace writer never does, but a test sink might).
    for (auto& listener : listeners) {
        // The try block sits inside the loop, so the listeners after a throwing one still get the
        // entry.
        try {
            listener(entry);
        } catch (...) {
            // A broken listener must not take the logger down with it.
        }
    }
}

// A copy taken under the lock, so the caller can walk it while other threads log.
std::vector<LogEntry> Debug::CapturedEntries() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return {state.ring.begin(), state.ring.end()};
}

void Debug::SetCaptureCapacity(std::size_t capacity) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // 0 is raised to 1. Shrinking drops the oldest entries at once: going from 1000 to 10 keeps
    // the last 10.
    state.capacity = std::max<std::size_t>(capacity, 1);
    while (state.ring.size() > state.capacity) state.ring.pop_front();
}

void Debug::ClearCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.ring.clear();
}

void Debug::SetConsoleEnabled(bool enabled) { State().console = enabled; }
bool Debug::ConsoleEnabled() { return State().console; }

// Ids count up and are not handed out again after a removal, so a stale id can't remove someone
// else's listener.
int Debug::AddListener(LogListener listener) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    const int id = state.nextListenerId++;
    state.listeners.emplace(id, std::move(listener));
    return id;
}

// An unknown or already removed id does nothing.
void Debug::RemoveListener(int id) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.listeners.erase(id);
}

void Debug::SetFrame(std::int64_t frame) { State().frame = frame; }

TestLogSink::TestLogSink() {
    // The listener captures `this`, so the sink must stay at one address; that is why copying is
    // deleted.
    _listenerId = Debug::AddListener([this](const LogEntry& entry) {
        // Listeners run outside the log's mutex, possibly on several threads at once, so the sink
        // needs its own lock.
        std::lock_guard lock(_mutex);
        _entries.push_back(entry);
    });
}

// Without this, entries logged later would be sent to a destroyed object.
TestLogSink::~TestLogSink() { Debug::RemoveListener(_listenerId); }

std::vector<LogEntry> TestLogSink::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> TestLogSink::Lines() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (const auto& e : _entries) out.push_back(e.message);
    return out;
}

std::vector<std::string> TestLogSink::Lines(LogType type) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    for (const auto& e : _entries)
        if (e.type == type) out.push_back(e.message);
    return out;
}

int TestLogSink::Count(LogType type) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [type](const LogEntry& e) { return e.type == type; }));
}

// Takes no lock itself: Count locks, and the mutex is not recursive. Contains relies on CountOf in
// the same way.
int TestLogSink::CountErrors() const { return Count(LogType::Error) + Count(LogType::Exception); }

bool TestLogSink::Contains(std::string_view message) const { return CountOf(message) > 0; }

// Case-sensitive; an empty text matches as soon as there is one entry.
bool TestLogSink::ContainsSubstring(std::string_view text) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [text](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

int TestLogSink::CountOf(std::string_view message) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [message](const LogEntry& e) { return e.message == message; }));
}

// The sink stays registered and goes on collecting.
void TestLogSink::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace Korvane::Platform
