// Scene glue for the player spawner's _onPlayerSpawned: points this object's TransformFollower at the hero
// that was just made (or revived), so the camera follows the newest hero.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::World {

class PlayerFollowCamera final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<PlayerFollowCamera>& type);

    // Any component or scene object of the hero; null leaves the follower as it is.
    void FollowPlayer(Platform::Object* player);
};

}  // namespace Korvane::Scripts::World
