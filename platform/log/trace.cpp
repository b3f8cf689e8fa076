/*
 * Appends JSON lines to one process-wide stream and flushes after each. Open closes the previous
 * trace, then subscribes to the log so that its entries flow into Write. The first failed write
 * stops further output, and its reason stays in the shared state until Close hands it over and
 * clears it.
 */
#include "platform/log/trace.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {
struct TraceState {
    std::mutex mutex;
    std::ofstream out;
    int logListener = 0;
    std::int64_t frame = 0;
    std::filesystem::path path;
    std::string failure;  // the first write that failed; writing stops there
};

std::string StreamFailure(const std::filesystem::path& path, int error) {
    return path.string() + ": " + (error != 0 ? std::strerror(error) : "write failed");
}
TraceState& State() {
    static TraceState state;
    return state;
}
}  // namespace

bool Trace::Open(const std::filesystem::path& path) {
    Close();
    TraceState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.failure.clear();
        s.path = path;
        s.out.open(path, std::ios::trunc);
        if (!s.out) {
            // Close has already removed the trace's log listener, so this error doesn't come back
            // into Write, which would wait for the mutex held here.
            Debug::LogError("[Trace]: cannot write the trace file | path = " + path.string());
            return false;
        }
    }
    s.logListener = Debug::AddListener([](const LogEntry& entry) {
        Write("log", {{"type", ToString(entry.type)}, {"message", entry.message}, {"logFrame", entry.frame}});
    });
    return true;
}

bool Trace::Close(std::string* problem) {
    TraceState& s = State();
    if (s.logListener != 0) Debug::RemoveListener(s.logListener);
    s.logListener = 0;
    std::lock_guard lock(s.mutex);
    if (s.out.is_open()) {
        errno = 0;
        s.out.close();
        if (!s.out && s.failure.empty()) s.failure = StreamFailure(s.path, errno);
    }
    // Also true when no trace was open.
    const bool ok = s.failure.empty();
    if (problem != nullptr) *problem = s.failure;
    s.failure.clear();
    return ok;
}

bool Trace::IsOpen() {
    TraceState& s = State();
    std::lock_guard lock(s.mutex);
    return s.out.is_open();
}

void Trace::Write(std::string_view kind, nlohmann::json fields) {
    TraceState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.out.is_open() || !s.failure.empty()) return;
    nlohmann::json line = nlohmann::json::object();
    line["kind"] = kind;
    if (fields.is_object()) line.update(fields);
    // The replace handler turns invalid UTF-8 into U+FFFD; the default one would throw on such a
    // message.
    s.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Cleared so that a stale errno isn't reported as the cause.
    errno = 0;
    s.out.flush();
    // Not logged from here: the log feeds the trace, and this lock is held.
    if (!s.out) s.failure = StreamFailure(s.path, errno);
}

}  // namespace Korvane::Platform
