// A scripted input feed: a file of JSON lines, one change of the held input per line.
//
//   {"frame": 12, "axes": {"Horizontal": 0.5}, "buttons": {"Jump": true}, "keys": {"Space": true},
//    "pointer": {"x": 960, "y": 540, "down": true}}
//   {"time": 1.5, "buttons": {"Jump": false}}
//
// A line takes effect at the input phase of the first frame whose number (1 = the first frame run) reaches
// "frame", or whose unscaled time reaches "time", and holds from then on: what a line names stays as it sets
// it until a later line changes it; what it does not name is left alone. Lines due in the same frame apply in
// file order. A pointer going down in one frame and up in a later one is a tap: the interface event system
// presses what is under it. {"frame": 40, "tap": "PopupCanvas/ShopPopup/Panel/CloseButton"} taps the centre of
// the interface element at that object path (scene roots first, as the interface harness finds it) in that
// frame and lifts the pointer in the next: a script taps a button wherever the layout puts it. A tap whose
// element is missing or hidden at its frame presses nothing and logs an error naming the line. Blank lines
// and lines starting with '#' are skipped.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/math_types.h"

namespace Korvane::Platform {

class InputScript {
public:
    // A script file larger than this is refused: no scripted session needs more, and it bounds the read.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    // Replaces the current script. On a malformed line nothing is loaded; `error` reads
    // "{source}:{line}: {reason}".
    static bool LoadFile(const std::filesystem::path& path, std::string& error);
    // Same; the error is logged as "[InputScript]: {error}".
    static bool LoadFile(const std::filesystem::path& path);
    static bool LoadLines(std::string_view text, std::string& error, std::string_view sourceName = "<input>");
    // Lines not yet applied.
    static int PendingLines();
    static void Clear();

    // Where a "tap" line's path lies on screen, or nullopt with the reason; the interface layer installs it.
    using TapResolver = std::function<std::optional<Vector2>(std::string_view path, std::string& reason)>;
    static void SetTapResolver(TapResolver resolver);
    static std::optional<Vector2> ResolveTap(std::string_view path, std::string& reason);
};

}  // namespace Korvane::Platform
