/*
 * Collects input from feeders, virtual controls and a script, and freezes it once a frame into the
 * snapshot that the Input queries read. In the Input phase, Latch applies due script lines, moves
 * the current snapshot to the previous one and builds a new one from the fed and virtual state.
 * The Down and Up queries compare the two snapshots. A write through InputFeed or VirtualInput
 * therefore reaches those queries at the next latch, not at once. All of it works on the one
 * InputSystem that Sys() returns.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/input/input_system.h"
#include "platform/log/debug.h"
#include "platform/time/time.h"

namespace Korvane::Platform {

namespace {
// A NaN from a caller's division never reaches game code.
float SafeAxis(float value) {
    // The finite test comes first because clamp lets NaN through, its comparisons all being false.
    // Infinity also gives 0, not 1, while 2.5 gives 1.
    return std::isfinite(value) ? std::clamp(value, -1.f, 1.f) : 0.f;
}

// Names every project knows even without an "axes" list, so a bare engine can read the sticks.
constexpr std::array kDefaultAxes = {"Horizontal", "Vertical", "Horizontal2", "Vertical2", "Jump",
                                     "Fire1",      "Fire2",    "Submit",      "Cancel"};

// Works for sets and maps alike and tells only whether the key is there: an axis resting at 0
// counts as present.
template <class Set, class Key>
bool Has(const Set& set, const Key& key) {
    return set.find(key) != set.end();
}

InputSystem& Sys() {
    return InputSystem::Get();
}

// Guards the index into the three-element mouse state before callers cast it to an unsigned type,
// where -1 would become huge.
bool ValidMouseButton(int button) {
    return button >= 0 && button < 3;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------------
// InputSystem

void InputSystem::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Input) Latch();
}

void InputSystem::Latch() {
    // Script lines write into the fed state, so they must run before it is copied below; otherwise
    // their changes would show a frame late.
    ApplyDueScriptLines();
    previous = std::move(current);
    current = Snapshot{};
    current.axes = fed.axes;
    for (const auto& [name, value] : virtualAxes) {
        // Creates the axis at 0 when the feed has none. The sum is clamped, so 0.7 fed plus 0.6
        // virtual gives 1, and -0.5 plus 0.75 gives 0.25.
        float& v = current.axes[name];
        v = std::clamp(v + value, -1.f, 1.f);
    }
    current.buttons = fed.buttons;
    // A button is held while either source holds it, so releasing one while the other still holds
    // gives no Up.
    current.buttons.insert(virtualButtons.begin(), virtualButtons.end());
    current.keys = fed.keys;
    current.mouse = fed.mouse;
    current.mousePosition = fed.mousePosition;

    for (const FedTouch& f : fedTouches) {
        // A touch that was Ended or Canceled in the last snapshot does not match, so a finger id
        // used again in the next frame starts over with Began and no delta.
        const auto before =
            std::find_if(previous.touches.begin(), previous.touches.end(), [&](const Touch& t) {
                return t.fingerId == f.fingerId && t.phase != TouchPhase::Ended &&
                       t.phase != TouchPhase::Canceled;
            });
        const bool seen = before != previous.touches.end();
        Touch t;
        t.fingerId = f.fingerId;
        t.position = f.position;
        // From (100, 200) to (110, 195) gives (10, -5).
        t.deltaPosition = seen ? f.position - before->position : Vector2{0.f};
        // Canceled wins over ended, and both win over movement: a finger that moved and lifted in
        // one frame reports Ended, with its last delta.
        if (f.canceled) {
            t.phase = TouchPhase::Canceled;
        } else if (f.ended) {
            t.phase = TouchPhase::Ended;
        } else if (!seen) {
            t.phase = TouchPhase::Began;
        } else {
            t.phase = f.position != before->position ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        current.touches.push_back(t);
    }
    // A lifted finger is reported once, in the frame it was latched, then forgotten.
    std::erase_if(fedTouches, [](const FedTouch& f) { return f.ended || f.canceled; });
}

// Reads the settings once, at the first lookup; later changes to the list are not picked up. A
// list that is present but empty gives no names at all, not the defaults.
void InputSystem::ReadProjectNames() {
    if (_axesRead) return;
    _axesRead = true;
    if (const auto& axes = Engine::Current().Settings().axes) {
        _projectAxes.insert(axes->begin(), axes->end());
    } else {
        _projectAxes.insert(kDefaultAxes.begin(), kDefaultAxes.end());
    }
}

bool InputSystem::IsProjectName(std::string_view name) {
    ReadProjectNames();
    return Has(_projectAxes, name);
}

// Looks at the live fed and virtual state, not the snapshot, so feeding a new axis defines its
// name at once. Setting that axis back to 0 keeps its entry and its name.
bool InputSystem::IsDefined(std::string_view name) {
    ReadProjectNames();
    return Has(_projectAxes, name) || Has(fed.axes, name) || Has(fed.buttons, name) ||
           Has(virtualAxes, name) || Has(virtualButtons, name);
}

bool InputSystem::CheckDefined(std::string_view name, const char* kind) {
    if (IsDefined(name)) return true;
    // The kind is part of the key, so "Jump" can be reported once as an axis and once as a button.
    // Game code tends to ask every frame, and without this set the log would fill up.
    std::string key = std::string(kind) + ":" + std::string(name);
    if (_reported.insert(key).second)
        Debug::LogError("[Input]: Input " + std::string(kind) + " " + std::string(name) + " is not setup");
    return false;
}

namespace {
// What a line sets, one name per control, so two lines due in one frame can tell whether they meet.
std::vector<std::string> ControlsOf(const InputScriptLine& line) {
    std::vector<std::string> controls;
    for (const auto& entry : line.axes) controls.push_back("axis:" + entry.first);
    for (const auto& entry : line.buttons) controls.push_back("button:" + entry.first);
    for (const auto& entry : line.keys) controls.push_back("key:" + ToString(entry.first));
    if (line.pointerX) controls.emplace_back("pointer:x");
    if (line.pointerY) controls.emplace_back("pointer:y");
    if (line.pointerDown) controls.emplace_back("pointer:down");
    // A tap both moves and presses the pointer, so it claims all three controls and meets any
    // other pointer line due in the same frame.
    if (!line.tap.empty()) controls.insert(controls.end(), {"pointer:x", "pointer:y", "pointer:down"});
    return controls;
}
}  // namespace

// Due lines apply in file order. A line that sets a control an earlier line already set in this frame would
// hide that change (a press and its release in one frame is no press at all), so it and every line after it
// wait for the next frame: each change a script makes is seen by one frame at least.
void InputSystem::ApplyDueScriptLines() {
    std::set<std::string, std::less<>> setThisFrame;
    // Releases the tap made in the previous latch. This stands ahead of the early return because a
    // tap may be the last line of the script. Claiming "pointer:down" makes a new press wait one
    // more frame, so the release is seen.
    if (tapHeld) {
        fed.mouse[0] = false;
        tapHeld = false;
        setThisFrame.insert("pointer:down");
    }
    if (scriptFirstPending >= script.size()) return;
    const std::int64_t frame = Time::frameCount();
    const double now = Time::unscaledTime();
    bool allBeforeApplied = true;
    for (std::size_t i = scriptFirstPending; i < script.size(); ++i) {
        if (scriptApplied[i]) continue;
        const InputScriptLine& line = script[i];
        // A line without a frame must have a time, which is read unchecked here. The margin
        // absorbs rounding: a line due at 1.0 runs when the clock reads 0.9999999999999999.
        const bool due = line.frame ? *line.frame <= frame : *line.time <= now + 1e-9;
        if (due) {
            const std::vector<std::string> controls = ControlsOf(line);
            // If Fire1 is pressed and released by two lines both set for frame 5, the press
            // applies in frame 5 and the release in frame 6, since it stays unapplied and is still
            // due.
            if (std::any_of(controls.begin(), controls.end(),
                            [&setThisFrame](const std::string& c) { return Has(setThisFrame, c); }))
                return;
            setThisFrame.insert(controls.begin(), controls.end());
            ApplyScriptLine(line);
            scriptApplied[i] = true;
            // Moves on only while no earlier line is waiting. With lines due at frames 1, 9 and 3,
            // frame 3 applies the last one but the index stays at 1; `scriptApplied` keeps that
            // line from running twice.
            if (allBeforeApplied) scriptFirstPending = i + 1;
        } else {
            allBeforeApplied = false;
        }
    }
}

void InputSystem::ApplyScriptLine(const InputScriptLine& line) {
    for (const auto& [name, value] : line.axes) InputFeed::SetAxis(name, value);
    for (const auto& [name, held] : line.buttons) InputFeed::SetButton(name, held);
    for (const auto& [key, held] : line.keys) InputFeed::SetKey(key, held);
    // Starts from the present position, so a line that gives only x keeps y.
    Vector2 position = fed.mousePosition;
    if (line.pointerX) position.x = *line.pointerX;
    if (line.pointerY) position.y = *line.pointerY;
    fed.mousePosition = position;
    if (line.pointerDown) fed.mouse[0] = *line.pointerDown;
    if (!line.tap.empty()) {
        std::string reason;
        // Comes after the pointer members, so a resolved tap overrides them. If it resolves to
        // nothing, the button is left as it was, `tapHeld` stays false and the reason is logged.
        if (const std::optional<Vector2> at = InputScript::ResolveTap(line.tap, reason)) {
            fed.mousePosition = *at;
            fed.mouse[0] = true;
            tapHeld = true;
        } else {
            Debug::LogError("[InputScript]: line " + std::to_string(line.lineNumber) + ": tap \"" + line.tap +
                            "\" pressed nothing | " + reason);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Screen

int Screen::width() {
    // Taken from the project settings on each call, with any fraction cut off.
    return static_cast<int>(Engine::Current().Settings().screen.x);
}
int Screen::height() {
    return static_cast<int>(Engine::Current().Settings().screen.y);
}

// ---------------------------------------------------------------------------------------------------------
// Input

float Input::GetAxisRaw(std::string_view name) {
    InputSystem& s = Sys();
    // An unknown name reads 0 and is logged; a known one with no value in this snapshot reads 0
    // silently.
    if (!s.CheckDefined(name, "Axis")) return 0;
    auto it = s.current.axes.find(name);
    return it == s.current.axes.end() ? 0.f : it->second;
}

float Input::GetAxis(std::string_view name) {
    // No smoothing is applied: both calls give the same value.
    return GetAxisRaw(name);
}

bool Input::IsAxisDefined(std::string_view name) {
    return Sys().IsDefined(name);
}

bool Input::GetButton(std::string_view name) {
    InputSystem& s = Sys();
    return s.CheckDefined(name, "Button") && Has(s.current.buttons, name);
}

bool Input::GetButtonDown(std::string_view name) {
    InputSystem& s = Sys();
    // Depends only on the two snapshots, so the answer stays the same until the next latch however
    // often it is asked, and turns false after that even if the button stays held.
    return s.CheckDefined(name, "Button") && Has(s.current.buttons, name) && !Has(s.previous.buttons, name);
}

bool Input::GetButtonUp(std::string_view name) {
    InputSystem& s = Sys();
    return s.CheckDefined(name, "Button") && !Has(s.current.buttons, name) && Has(s.previous.buttons, name);
}

bool Input::GetKey(KeyCode key) {
    return Has(Sys().current.keys, key);
}
bool Input::GetKeyDown(KeyCode key) {
    return Has(Sys().current.keys, key) && !Has(Sys().previous.keys, key);
}
bool Input::GetKeyUp(KeyCode key) {
    return !Has(Sys().current.keys, key) && Has(Sys().previous.keys, key);
}

namespace {
// Unlike undefined axes and buttons, an unknown key name is logged on every call.
std::optional<KeyCode> KeyByName(std::string_view name) {
    auto key = TryParseKeyCode(name);
    if (!key) Debug::LogError("[Input]: Input Key named: " + std::string(name) + " is unknown");
    return key;
}
}  // namespace

bool Input::GetKey(std::string_view name) {
    const auto key = KeyByName(name);
    return key && GetKey(*key);
}
bool Input::GetKeyDown(std::string_view name) {
    const auto key = KeyByName(name);
    return key && GetKeyDown(*key);
}
bool Input::GetKeyUp(std::string_view name) {
    const auto key = KeyByName(name);
    return key && GetKeyUp(*key);
}

bool Input::anyKey() {
    const InputSystem& s = Sys();
    // Covers keys and the three mouse buttons; named buttons, axes and touches do not count.
    return !s.current.keys.empty() || s.current.mouse[0] || s.current.mouse[1] || s.current.mouse[2];
}

bool Input::anyKeyDown() {
    const InputSystem& s = Sys();
    // Compares key by key, so a second key pressed while another is held still counts.
    for (KeyCode k : s.current.keys)
        if (!Has(s.previous.keys, k)) return true;
    for (int b = 0; b < 3; ++b)
        if (GetMouseButtonDown(b)) return true;
    return false;
}

bool Input::GetMouseButton(int button) {
    return ValidMouseButton(button) && Sys().current.mouse[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonDown(int button) {
    if (!ValidMouseButton(button)) return false;
    const auto i = static_cast<std::size_t>(button);
    return Sys().current.mouse[i] && !Sys().previous.mouse[i];
}
bool Input::GetMouseButtonUp(int button) {
    if (!ValidMouseButton(button)) return false;
    const auto i = static_cast<std::size_t>(button);
    return !Sys().current.mouse[i] && Sys().previous.mouse[i];
}
Vector2 Input::mousePosition() {
    return Sys().current.mousePosition;
}

int Input::touchCount() {
    return static_cast<int>(Sys().current.touches.size());
}
// `index` is a position in this frame's list and can shift as fingers lift; follow a finger by its
// fingerId. Out of range gives a default Touch.
Touch Input::GetTouch(int index) {
    const auto& touches = Sys().current.touches;
    if (index < 0 || index >= static_cast<int>(touches.size())) return {};
    return touches[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------------------------
// InputFeed

void InputFeed::SetAxis(std::string_view name, float value) {
    Sys().fed.axes[std::string(name)] = SafeAxis(value);
}

// The set holds only the names that are down, so a repeated press or release changes nothing.
void InputFeed::SetButton(std::string_view name, bool held) {
    auto& buttons = Sys().fed.buttons;
    if (held) {
        buttons.emplace(name);
    } else if (auto it = buttons.find(name); it != buttons.end()) {
        buttons.erase(it);
    }
}

void InputFeed::SetKey(KeyCode key, bool held) {
    if (held) {
        Sys().fed.keys.insert(key);
    } else {
        Sys().fed.keys.erase(key);
    }
}

void InputFeed::SetMouseButton(int button, bool held) {
    if (ValidMouseButton(button)) Sys().fed.mouse[static_cast<std::size_t>(button)] = held;
}
void InputFeed::SetMousePosition(Vector2 pixels) {
    Sys().fed.mousePosition = pixels;
}
void InputFeed::PointerDown(Vector2 pixels) {
    // Position and press reach the same latch, so the frame that sees the press also sees where it
    // happened.
    SetMousePosition(pixels);
    SetMouseButton(0, true);
}
void InputFeed::PointerMove(Vector2 pixels) {
    SetMousePosition(pixels);
}
void InputFeed::PointerUp() {
    SetMouseButton(0, false);
}

namespace {
// Passes over touches already lifted but not yet latched. The pointer goes into a vector, so it is
// good only until a touch is added or erased.
InputSystem::FedTouch* FindTouch(int fingerId) {
    for (auto& t : Sys().fedTouches)
        if (t.fingerId == fingerId && !t.ended && !t.canceled) return &t;
    return nullptr;
}
}  // namespace

void InputFeed::TouchDown(int fingerId, Vector2 pixels) {
    // A second down for a finger still on the screen moves it instead of adding a duplicate.
    if (InputSystem::FedTouch* t = FindTouch(fingerId)) {
        t->position = pixels;
        return;
    }
    Sys().fedTouches.push_back({fingerId, pixels, false, false});
}
void InputFeed::TouchMove(int fingerId, Vector2 pixels) {
    if (InputSystem::FedTouch* t = FindTouch(fingerId)) t->position = pixels;
}
void InputFeed::TouchUp(int fingerId) {
    // Only marks the touch. Erasing it here would mean Latch never reports Ended.
    if (InputSystem::FedTouch* t = FindTouch(fingerId)) t->ended = true;
}
void InputFeed::TouchCancel(int fingerId) {
    if (InputSystem::FedTouch* t = FindTouch(fingerId)) t->canceled = true;
}

// The pointer keeps its place so that it does not jump, and touches are marked ended so the next
// latch reports them. Virtual controls are left alone and may still hold a button down.
void InputFeed::ReleaseAll() {
    InputSystem& s = Sys();
    const Vector2 position = s.fed.mousePosition;
    s.fed = InputSystem::Snapshot{};
    s.fed.mousePosition = position;
    for (auto& t : s.fedTouches) t.ended = true;
}

// ---------------------------------------------------------------------------------------------------------
// VirtualInput

void VirtualInput::SetAxis(std::string_view name, float value) {
    Sys().virtualAxes[std::string(name)] = SafeAxis(value);
}
void VirtualInput::SetButton(std::string_view name, bool held) {
    auto& buttons = Sys().virtualButtons;
    if (held) {
        buttons.emplace(name);
    } else if (auto it = buttons.find(name); it != buttons.end()) {
        buttons.erase(it);
    }
}
// Returns the virtual share alone, straight after it is set, without the fed value and without an
// error for an unknown name.
float VirtualInput::GetAxis(std::string_view name) {
    const auto& axes = Sys().virtualAxes;
    auto it = axes.find(name);
    return it == axes.end() ? 0.f : it->second;
}
// Drops the names as well as the values: an axis known only from here counts as undefined
// afterwards.
void VirtualInput::Clear() {
    Sys().virtualAxes.clear();
    Sys().virtualButtons.clear();
}

}  // namespace Korvane::Platform
