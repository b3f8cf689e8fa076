// The boss block of the HUD: the boss's name, the name of the attribute being worn down and one bar, the
// health or the shield bar, whichever the last message was about.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

namespace Korvane::Scripts::UI {

class BossStateAttributesListener final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<BossStateAttributesListener>& type);

    void OnBossName(std::string name);
    void OnBossAttributeName(std::string name);
    // Health at or below 0 hides the whole block; the next boss name shows it again.
    void OnBossHealthAttributes(float health, float max);
    void OnBossShieldAttributes(float shield, float max);

    Platform::Ref<Platform::SceneObject> _bossStatesSceneObject;
    Platform::Ref<Platform::Text> _bossName;
    Platform::Ref<Platform::Text> _attributeName;
    Platform::Ref<Platform::SceneObject> _healthBarSceneObject;
    Platform::Ref<Platform::SceneObject> _shieldBarSceneObject;
    Platform::Ref<Platform::Slider> _healthSlider;
    Platform::Ref<Platform::Slider> _shieldSlider;
    Platform::Ref<Platform::Text> _healthText;  // may be absent
    Platform::Ref<Platform::Text> _shieldText;  // may be absent

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowBar(bool health);
};

}  // namespace Korvane::Scripts::UI
