/*
 * Appends JSON lines to one process-wide trace file and copies log entries into it. Opening
 * registers a log listener that feeds the same write function; closing removes it and then closes
 * the file. A mutex serialises the writes.
 */
#include "platform/log/trace.h"

#include <fstream>
#include <mutex>

#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {
struct TraceState {
    std::mutex mutex;
    std::ofstream out;
    // 0 means none is registered.
    int logListener = 0;
    std::int64_t frame = 0;
};
TraceState& State() {
    static TraceState state;
    return state;
}
}  // namespace

bool Trace::Open(const std::filesystem::path& path) {
    // Ends an earlier trace, so one listener at most is registered.
    Close();
    TraceState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.out.open(path, std::ios::trunc);
        if (!s.out) {
            // Logging under the lock relies on Close having removed our listener, which would wait
            // for this same mutex.
            Debug::LogError("[Trace]: cannot write the trace file | path = " + path.string());
            return false;
        }
    }
    s.logListener = Debug::AddListener([](const LogEntry& entry) {
        Write("log", {{"type", ToString(entry.type)}, {"message", entry.message}, {"logFrame", entry.frame}});
    });
    return true;
}

void Trace::Close() {
    TraceState& s = State();
    if (s.logListener != 0) Debug::RemoveListener(s.logListener);
    s.logListener = 0;
    std::lock_guard lock(s.mutex);
    if (s.out.is_open()) s.out.close();
}

bool Trace::IsOpen() {
    TraceState& s = State();
    std::lock_guard lock(s.mutex);
    return s.out.is_open();
}

void Trace::Write(std::string_view kind, nlohmann::json fields) {
    TraceState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.out.is_open()) return;
    nlohmann::json line = nlohmann::json::object();
    line["kind"] = kind;
    // A "kind" among the fields replaces the one set above; fields that are not an object are
    // ignored.
    if (fields.is_object()) line.update(fields);
    // Invalid UTF-8 is replaced instead of throwing.
    s.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushed per line, so a crash loses little.
    s.out.flush();
}

}  // namespace Korvane::Platform
