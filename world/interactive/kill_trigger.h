// A volume that kills the characters entering it (a forced death, through invincibility), optionally only
// allies or only enemies, with an optional push.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Characters {
class MainCharacterController;
}

namespace Korvane::Scripts::World {

class KillTrigger final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<KillTrigger>& type);

    bool _withBlood = false;
    bool _withGore = false;
    bool _pushInOppositeDirection = false;
    float _force = 0;
    bool _customForceVector = false;
    Platform::Vector3 _forceVector{0.f};
    bool _killOnlyAllies = false;
    bool _killOnlyEnemies = false;
    Platform::SceneEvent<Characters::MainCharacterController*> _onKillCharacter;

protected:
    void OnTriggerEnter(Platform::Collider& other) override;

private:
    bool PassesSideFilter(const Platform::SceneObject& object) const;
};

}  // namespace Korvane::Scripts::World
