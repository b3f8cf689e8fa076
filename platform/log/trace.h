// The run trace: one JSON object per line (scene loads, log entries, and what later layers add: bus
// messages, popups, analytics events, save writes). Off unless a file is opened.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace Korvane::Platform {

class Trace {
public:
    static bool Open(const std::filesystem::path& path);  // false, and an error logged, when it can't be written
    // False when a line could not be written or the file not closed cleanly (a full disk): the trace is
    // incomplete, and `problem` (when given) says where and why.
    static bool Close(std::string* problem = nullptr);
    static bool IsOpen();
    // Writes {"frame": n, "kind": kind, ...fields}. Main thread or not: writes are serialised.
    static void Write(std::string_view kind, nlohmann::json fields = nlohmann::json::object());
};

}  // namespace Korvane::Platform
