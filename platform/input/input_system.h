// The input module's engine state: what the feed holds, what was latched this frame and the frame before, and
// the scripted feed still to come. Latches at FramePhase::Input.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace Korvane::Platform {

// One line of a scripted feed: from its frame (or time) on, these are held.
struct InputScriptLine {
    std::optional<std::int64_t> frame;
    std::optional<double> time;
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, bool, std::less<>> buttons;
    std::map<KeyCode, bool> keys;
    std::optional<float> pointerX, pointerY;
    std::optional<bool> pointerDown;
    std::string tap;  // the path of an interface element to tap; empty: none
    int lineNumber = 0;
};

class InputSystem final : public EngineSubsystem {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Input;
    struct Snapshot {
        std::map<std::string, float, std::less<>> axes;
        std::set<std::string, std::less<>> buttons;
        std::set<KeyCode> keys;
        std::array<bool, 3> mouse{};
        Vector2 mousePosition{0.f};
        std::vector<Touch> touches;
    };
    struct FedTouch {
        int fingerId = 0;
        Vector2 position{0.f};
        bool ended = false;
        bool canceled = false;
    };

    static InputSystem& Get() { return Engine::Current().Subsystem<InputSystem>(); }

    void OnPhase(FramePhase phase) override;
    // Applies the script lines now due, then takes this frame's picture of the feed.
    void Latch();

    bool IsDefined(std::string_view name);
    // The project's "axes" list (the default names without one): what a script may name.
    bool IsProjectName(std::string_view name);
    // Logs "[Input]: Input Axis {name} is not setup" (or Button) the first time a name is asked for.
    bool CheckDefined(std::string_view name, const char* kind);

    Snapshot fed;
    std::map<std::string, float, std::less<>> virtualAxes;
    std::set<std::string, std::less<>> virtualButtons;
    std::vector<FedTouch> fedTouches;
    Snapshot current;
    Snapshot previous;

    std::vector<InputScriptLine> script;
    std::vector<bool> scriptApplied;
    std::size_t scriptFirstPending = 0;  // every line before it has been applied
    bool tapHeld = false;                // a "tap" line pressed the pointer last frame; it lifts this one

private:
    void ApplyDueScriptLines();
    void ApplyScriptLine(const InputScriptLine& line);
    void ReadProjectNames();
    std::set<std::string, std::less<>> _reported;
    std::set<std::string, std::less<>> _projectAxes;
    bool _axesRead = false;
};

}  // namespace Korvane::Platform
