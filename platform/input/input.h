// What game code reads of the player's input: named axes and buttons, keys, the mouse and touches. Every
// value is the state latched at the frame's input phase, so one frame sees one consistent picture; a down or
// up edge holds for exactly the frame it was latched in.
#pragma once

#include <string_view>

#include "platform/input/key_code.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.f};
    Vector2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Began;
};

// The virtual screen in pixels: the project's "screen" setting, 1920x1080 without one. Origin bottom left.
class Screen {
public:
    static int width();
    static int height();
};

class Input {
public:
    // Axis and button names come from the project's "axes" list (plus any name a feed or an on-screen control
    // has written); asking for another name logs an error once and reads 0 / false.
    static float GetAxis(std::string_view name);  // no smoothing: fed and on-screen values are already analog
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool IsAxisDefined(std::string_view name);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By name ("Space", "Alpha1"); an unknown name logs an error and reads false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool anyKey();
    static bool anyKeyDown();

    // Buttons 0 (primary), 1 (secondary), 2 (middle). The primary pointer is mouse button 0.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    static int touchCount();
    // Touches in the order their fingers went down; an index out of range reads a default touch.
    static Touch GetTouch(int index);
};

// The device side: what a platform backend, the harness or a scripted feed holds down now. Read at the next
// input phase; changes between two phases are sampled, not queued.
class InputFeed {
public:
    static void SetAxis(std::string_view name, float value);
    static void SetButton(std::string_view name, bool held);
    static void SetKey(KeyCode key, bool held);
    static void SetMouseButton(int button, bool held);
    static void SetMousePosition(Vector2 pixels);
    // The primary pointer: mouse button 0 and the mouse position.
    static void PointerDown(Vector2 pixels);
    static void PointerMove(Vector2 pixels);
    static void PointerUp();
    static void TouchDown(int fingerId, Vector2 pixels);
    static void TouchMove(int fingerId, Vector2 pixels);
    static void TouchUp(int fingerId);
    static void TouchCancel(int fingerId);
    // Lets go of everything the feed holds (axes to 0, buttons, keys, pointer and touches up).
    static void ReleaseAll();
};

// What on-screen sticks and buttons write. Combined with the feed at the latch: axes add (clamped to -1..1),
// buttons are held when either holds them.
class VirtualInput {
public:
    static void SetAxis(std::string_view name, float value);
    static void SetButton(std::string_view name, bool held);
    static void PressButton(std::string_view name) { SetButton(name, true); }
    static void ReleaseButton(std::string_view name) { SetButton(name, false); }
    static float GetAxis(std::string_view name);
    static void Clear();
};

}  // namespace Korvane::Platform
