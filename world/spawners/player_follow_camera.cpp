/*
 * Turns whatever object the spawn event passes into the hero's scene object and hands its
 * transform to the TransformFollower beside this component.
 */
#include "world/spawners/player_follow_camera.h"

#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "toolkit/gameplay/gameplay_helpers.h"

namespace Korvane::Scripts::World {

using namespace Platform;

void PlayerFollowCamera::Reflect(TypeBuilder<PlayerFollowCamera>& type) {
    type.Method("FollowPlayer", &PlayerFollowCamera::FollowPlayer);
}

void PlayerFollowCamera::FollowPlayer(Object* player) {
    SceneObject* hero = nullptr;
    // A component leads to its scene object. Null fails both casts and ends at the check below.
    if (auto* component = dynamic_cast<Component*>(player))
        hero = &component->sceneObject();
    else
        hero = dynamic_cast<SceneObject*>(player);
    if (hero == nullptr) return;
    auto* follower = GetComponent<HelpfulScripts::Utils::TransformFollower>();
    if (follower == nullptr) {
        Debug::LogError("[PlayerFollowCamera]: No TransformFollower on the camera | object = " +
                        sceneObject().name());
        return;
    }
    // Replaces the previous target, so a revived hero takes over from the dead one.
    follower->_followTarget = Ref<Transform>(&hero->transform());
}

KORVANE_REGISTER_COMPONENT(PlayerFollowCamera, Platform::Behaviour);

}  // namespace Korvane::Scripts::World
