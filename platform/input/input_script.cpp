/*
 * Turns the text of an input script into the list of lines that InputSystem applies frame by
 * frame, and holds the hook that places a tap on screen. File text goes to LoadLines, which parses
 * each line, checks its names and collects the results in a local list. InputSystem's script,
 * applied flags and first-pending index are replaced together once the whole text has passed, so a
 * failed load leaves the running script as it was. Loading needs a current Engine, because names
 * are checked against its input subsystem.
 */
#include "platform/input/input_script.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/core/json_read.h"
#include "platform/input/input_system.h"

namespace Korvane::Platform {

namespace {
using nlohmann::json;

// Carries just the reason a line is refused. The catch in LoadLines adds the source and line
// number, so code throwing it needs to know neither.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a reference into the parsed line, not a copy: the callers' items() loops keep referring
// to that object while they run.
const json& ObjectField(const json& line, const char* key) {
    const json& value = line.at(key);
    if (!value.is_object()) throw LineError(std::string("\"") + key + "\" must be an object");
    return value;
}

InputScriptLine ParseLine(const json& line) {
    if (!line.is_object()) throw LineError("a line must be a JSON object");
    InputScriptLine out;
    for (const auto& [key, value] : line.items()) {
        if (key == "frame") {
            std::int64_t frame = 0;
            // An integer is required as written: 12.0 is a floating-point value to the JSON
            // library and is refused.
            if (!value.is_number_integer() || !JsonRead::NumberFits(value, frame) || frame < 0)
                throw LineError("\"frame\" must be a whole number >= 0");
            out.frame = frame;
        } else if (key == "time") {
            if (!value.is_number() || value.get<double>() < 0)
                throw LineError("\"time\" must be a number >= 0");
            out.time = value.get<double>();
        } else if (key == "axes") {
            for (const auto& [name, v] : ObjectField(line, "axes").items()) {
                float axis = 0;
                if (!JsonRead::NumberFits(v, axis)) throw LineError("axis \"" + name + "\" must be a number");
                out.axes[name] = axis;
            }
        } else if (key == "buttons") {
            for (const auto& [name, v] : ObjectField(line, "buttons").items()) {
                if (!v.is_boolean()) throw LineError("button \"" + name + "\" must be true or false");
                out.buttons[name] = v.get<bool>();
            }
        } else if (key == "keys") {
            for (const auto& [name, v] : ObjectField(line, "keys").items()) {
                const auto code = TryParseKeyCode(name);
                if (!code) throw LineError("unknown key \"" + name + "\"");
                if (!v.is_boolean()) throw LineError("key \"" + name + "\" must be true or false");
                out.keys[*code] = v.get<bool>();
            }
        } else if (key == "pointer") {
            // The three fields are independent optionals, so a line may move x alone, or press
            // without moving.
            for (const auto& [name, v] : ObjectField(line, "pointer").items()) {
                if (name == "x" || name == "y") {
                    float at = 0;
                    if (!JsonRead::NumberFits(v, at)) throw LineError("pointer \"" + name + "\" must be a number");
                    (name == "x" ? out.pointerX : out.pointerY) = at;
                } else if (name == "down") {
                    if (!v.is_boolean()) throw LineError("pointer \"down\" must be true or false");
                    out.pointerDown = v.get<bool>();
                } else {
                    throw LineError("unknown pointer field \"" + name + "\"");
                }
            }
        } else if (key == "tap") {
            if (!value.is_string() || value.get<std::string>().empty())
                throw LineError("\"tap\" must be the path of an interface element");
            out.tap = value.get<std::string>();
        } else {
            throw LineError("unknown field \"" + key + "\"");
        }
    }
    // Tested after the loop, once every field has been read. An empty "pointer" object sets none
    // of the three and may stand beside a tap.
    if (!out.tap.empty() && (out.pointerX || out.pointerY || out.pointerDown))
        throw LineError("a line cannot both tap and move the pointer");
    // Equal flags mean both or neither were given. Frame alone compares true with false and
    // passes; frame 12 with time 1.5 compares true with true and is refused.
    if (out.frame.has_value() == out.time.has_value())
        throw LineError("a line needs exactly one of \"frame\" and \"time\"");
    return out;
}
// A misspelt name would read 0 all run long and the script would test nothing, so it is refused like an
// unknown key: axes and buttons are the project's "axes" names.
void CheckNames(const InputScriptLine& line) {
    InputSystem& input = InputSystem::Get();
    for (const auto& entry : line.axes)
        if (!input.IsProjectName(entry.first))
            throw LineError("unknown axis \"" + entry.first + "\" (not in the project's \"axes\")");
    for (const auto& entry : line.buttons)
        if (!input.IsProjectName(entry.first))
            throw LineError("unknown button \"" + entry.first + "\" (not in the project's \"axes\")");
}

// One resolver for the whole process, not one per engine. Being a local static, it is constructed
// on first use, so it can be installed before this file's other statics would be ready.
InputScript::TapResolver& Resolver() {
    static InputScript::TapResolver resolver;
    return resolver;
}
}  // namespace

// Replaces any earlier resolver; an empty function uninstalls it, and ResolveTap then gives its
// own reason.
void InputScript::SetTapResolver(TapResolver resolver) { Resolver() = std::move(resolver); }

std::optional<Vector2> InputScript::ResolveTap(std::string_view path, std::string& reason) {
    if (!Resolver()) {
        reason = "no interface to tap";
        return std::nullopt;
    }
    return Resolver()(path, reason);
}

bool InputScript::LoadLines(std::string_view text, std::string& error, std::string_view sourceName) {
    std::vector<InputScriptLine> lines;
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so numbers match an editor's. A
        // comment, a blank line, then {"frame": 1, "jump": 1} reports "<input>:3: unknown field
        // "jump"".
        ++number;
        // getline removes just the newline. Without this, a blank line in a CRLF file would hold
        // "\r", count as content and fail to parse.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const auto first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        try {
            std::string parseError;
            const json parsed = JsonRead::Parse(raw, &parseError);
            if (parsed.is_discarded()) throw LineError(parseError);
            InputScriptLine line = ParseLine(parsed);
            CheckNames(line);
            line.lineNumber = number;
            lines.push_back(std::move(line));
        } catch (const std::exception& e) {
            error = std::string(sourceName) + ":" + std::to_string(number) + ": " + e.what();
            return false;
        }
    }
    InputSystem& s = InputSystem::Get();
    // The flags run parallel to the script, index for index, so both change together. Text without
    // any script lines succeeds and leaves an empty script.
    s.script = std::move(lines);
    s.scriptApplied.assign(s.script.size(), false);
    s.scriptFirstPending = 0;
    return true;
}

bool InputScript::LoadFile(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // Some platforms let a directory be opened as a stream and fail at the read, which would pass
    // for an empty script. A missing path falls through to the open below.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        error = path.string() + ": not a file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path.string() + ": cannot be read";
        return false;
    }
    // Reading stops one chunk past the cap, so a file that keeps growing while read ends there too.
    std::string text;
    char chunk[1 << 16];
    // The last, short read fails the stream but still reports its bytes, so gcount decides. A
    // 70000-byte file gives 65536, 4464, then 0.
    while (text.size() <= kMaxFileBytes && file.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    // A file of exactly the cap, 256 chunks, gets one more read that finds nothing and is
    // accepted; one byte more is refused.
    if (text.size() > kMaxFileBytes) {
        error = path.string() + ": larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    return LoadLines(text, error, path.string());
}

bool InputScript::LoadFile(const std::filesystem::path& path) {
    std::string error;
    if (LoadFile(path, error)) return true;
    Debug::LogError("[InputScript]: " + error);
    return false;
}

int InputScript::PendingLines() {
    const InputSystem& s = InputSystem::Get();
    int pending = 0;
    // Counts flags instead of subtracting the first-pending index, since lines can fall due out of
    // file order: with frame 100 written before frame 10, the second is applied while the first
    // still waits.
    for (bool applied : s.scriptApplied) pending += applied ? 0 : 1;
    return pending;
}

// Drops the lines but not their effects: whatever applied lines put in the feed stays held.
void InputScript::Clear() {
    InputSystem& s = InputSystem::Get();
    s.script.clear();
    s.scriptApplied.clear();
    s.scriptFirstPending = 0;
}

}  // namespace Korvane::Platform
