// Routes the player when start-up ends: the first mission for someone who never finished one, else the map.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Game {

class OnInitializerComplete final : public Platform::Behaviour {
public:
    static constexpr const char* kMapSceneName = "MapScene";

    static void Reflect(Platform::TypeBuilder<OnInitializerComplete>& type) {
        type.Method("OnInitializationComplete", &OnInitializerComplete::OnInitializationComplete);
    }

    void OnInitializationComplete();
};

}  // namespace Korvane::Scripts::Game
