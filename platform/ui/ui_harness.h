// Pressing interface elements from tests and scripted runs the way a finger would: the press lands on
// whatever is top-most at the point, so a covered or locked button does not fire.
#pragma once

#include <string_view>

#include "platform/math/math_types.h"

namespace Korvane::Platform {

class SceneObject;

class UiHarness {
public:
    // An object by path: "Canvas/Popup/ContinueButton" from a root of any loaded scene or the persistent one
    // (a leading scene name, "Game/Canvas/...", is accepted too). Inactive objects are found.
    static SceneObject* Find(std::string_view path);
    // The same path read the way a tester points at the screen: only shown objects count, a name shared by
    // several shown siblings (a list's rows) takes the first of them under which the rest of the path is
    // shown, and "Row#2" takes the second shown sibling named "Row".
    static SceneObject* FindShown(std::string_view path);
    // Taps the centre of the object's screen rectangle. False, with a log line saying why, when the object
    // is missing, has no rectangle, something else is on top, or what is hit is not interactable.
    static bool Click(std::string_view objectPath);
    // Taps a screen point; true when a handler received the click.
    static bool Tap(Vector2 screenPosition);
};

}  // namespace Korvane::Platform
