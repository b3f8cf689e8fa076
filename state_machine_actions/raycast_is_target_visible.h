// Line of sight: a ray from the origin toward the target that sees it when its nearest hit belongs to the
// target's own body. `layerMask` holds a layer index (0..31), not a bit mask: the ray tests that one layer.
// A negative `distance` (the default) casts nothing and so sees nothing.
#pragma once

#include <array>

#include "platform/fsm/fsm_action.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::StateMachineActions {

class RaycastIsTargetVisible final : public Platform::FsmAction {
public:
    static constexpr int kHitBufferSize = 5;
    static void Reflect(Platform::TypeBuilder<RaycastIsTargetVisible>& type);

    Platform::FsmOwnerDefault originSceneObject;
    Platform::FsmVector3 originSceneObjectOffset;
    Platform::FsmVector3 originPosition;
    Platform::FsmSceneObject targetBasedDirection;
    Platform::FsmVector3 targetOffset;
    Platform::FsmFloat distance = -1.f;
    Platform::FsmInt layerMask = -1;
    bool everyFrame = false;

    Platform::FsmSceneObject storeVisibleTarget;
    Platform::FsmBool storeIsVisible;
    Platform::FsmEvent targetVisibleEvent;

protected:
    void OnEnter() override;
    void OnUpdate() override { Look(); }

private:
    void Look();

    std::array<Platform::RaycastHit, kHitBufferSize> _hits{};
};

}  // namespace Korvane::Scripts::StateMachineActions
