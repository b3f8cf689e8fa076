// The scene component that hosts the keyed routines; it has no behaviour of its own beyond surviving scene
// loads.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class RoutineManager final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<RoutineManager>& /*type*/) {}

protected:
    void Awake() override;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
