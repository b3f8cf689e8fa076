// Shows the marker of the shooting control the player chose (automatic or stick).
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::UI {

class ShootingControlListener final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<ShootingControlListener>& type);

    // From saved "IsStickShootingControl" (default: automatic).
    void UpdateShootingControl();

    Platform::Ref<Platform::SceneObject> _autoShootingSceneObject;
    Platform::Ref<Platform::SceneObject> _stickShootingSceneObject;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
};

}  // namespace Korvane::Scripts::UI
