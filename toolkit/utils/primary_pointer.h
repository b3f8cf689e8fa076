// The primary pointer: the first touch when a finger is down, otherwise the first mouse button. Reads the
// input latched for this frame.
#pragma once

#include "platform/input/input.h"
#include "platform/math/math_types.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

struct PrimaryPointer final {
    PrimaryPointer() = delete;

    static bool Pressed() {
        if (Platform::Input::touchCount() > 0)
            return Platform::Input::GetTouch(0).phase == Platform::TouchPhase::Began;
        return Platform::Input::GetMouseButtonDown(0);
    }
    static bool Held() {
        if (Platform::Input::touchCount() > 0) return !Lifted(Platform::Input::GetTouch(0).phase);
        return Platform::Input::GetMouseButton(0);
    }
    static bool Released() {
        if (Platform::Input::touchCount() > 0) return Lifted(Platform::Input::GetTouch(0).phase);
        return Platform::Input::GetMouseButtonUp(0);
    }
    static Platform::Vector2 Position() {
        if (Platform::Input::touchCount() > 0) return Platform::Input::GetTouch(0).position;
        return Platform::Input::mousePosition();
    }

private:
    static bool Lifted(Platform::TouchPhase phase) {
        return phase == Platform::TouchPhase::Ended || phase == Platform::TouchPhase::Canceled;
    }
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
