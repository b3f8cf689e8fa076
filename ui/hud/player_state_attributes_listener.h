// The player's health and shield bars, fed by the bus alone.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace Korvane::Scripts::UI {

class PlayerStateAttributesListener final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<PlayerStateAttributesListener>& type);

    void OnPlayerHealthAttributes(float health, float max);
    // A shield of exactly 0 hides the plate and leaves its bar as it was.
    void OnPlayerShieldAttributes(float shield, float max);

    Platform::Ref<Platform::Slider> _healthSlider;
    Platform::Ref<Platform::Text> _healthText;
    Platform::Ref<Platform::SceneObject> _shieldPlateSceneObject;
    Platform::Ref<Platform::Slider> _shieldSlider;
    Platform::Ref<Platform::Text> _shieldText;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Korvane::Scripts::UI
