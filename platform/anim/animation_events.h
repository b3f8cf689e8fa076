// Named clip events: an event that names a function calls the method of that name, with the event's
// string, on every behaviour of the animated object that registered one (through the type registry).
#pragma once

#include <string>
#include <string_view>

namespace Korvane::Platform {

class SceneObject;

class AnimationEvents final {
public:
    AnimationEvents() = delete;
    // Methods taking a string get the parameter; methods taking nothing are called without it. Returns how
    // many behaviours were called; disabled behaviours are called too, as an animation player does.
    static int Dispatch(SceneObject& object, std::string_view function, const std::string& stringParameter);
};

}  // namespace Korvane::Platform
