// Keeps one copy of an object, by name, alive across scene loads.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Game {

class PersistentSceneObject final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<PersistentSceneObject>& /*type*/) {}

protected:
    void Awake() override;
};

}  // namespace Korvane::Scripts::Game
