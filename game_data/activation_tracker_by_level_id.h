// Shows a scene object from a given mission on: each time the tracker is enabled, the object is active
// exactly when the saved "LastOpenedLevelID" (0 when absent) has reached `_levelIDToActivate`.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Game {

class ActivationTrackerByLevelID final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<ActivationTrackerByLevelID>& type) {
        type.Field("_sceneObjectToActivate", &ActivationTrackerByLevelID::_sceneObjectToActivate)
            .Field("_levelIDToActivate", &ActivationTrackerByLevelID::_levelIDToActivate);
    }

    Platform::Ref<Platform::SceneObject> _sceneObjectToActivate;
    int _levelIDToActivate = 0;

protected:
    void OnEnable() override;
};

}  // namespace Korvane::Scripts::Game
