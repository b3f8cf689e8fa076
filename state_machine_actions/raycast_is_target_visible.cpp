/*
 * Casts a ray from an object or a fixed point toward an aim point on the target and publishes
 * whether the target is the nearest thing struck. Entering the state looks once and then finishes,
 * unless the action is set to look again on each update. The looks share one fixed hit buffer that
 * lives as long as the action. The answer goes out as a stored bool and, on success, also as the
 * stored target and an event.
 */
#include "state_machine_actions/raycast_is_target_visible.h"

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "toolkit/utils/helpers_and_extensions.h"

namespace Korvane::Scripts::StateMachineActions {

using Platform::Vector3;

void RaycastIsTargetVisible::Reflect(Platform::TypeBuilder<RaycastIsTargetVisible>& type) {
    type.Field("originSceneObject", &RaycastIsTargetVisible::originSceneObject)
        .Field("originSceneObjectOffset", &RaycastIsTargetVisible::originSceneObjectOffset)
        .Field("originPosition", &RaycastIsTargetVisible::originPosition)
        .Field("targetBasedDirection", &RaycastIsTargetVisible::targetBasedDirection)
        .Field("targetOffset", &RaycastIsTargetVisible::targetOffset)
        .Field("distance", &RaycastIsTargetVisible::distance)
        .Field("layerMask", &RaycastIsTargetVisible::layerMask)
        .Field("everyFrame", &RaycastIsTargetVisible::everyFrame)
        .Field("storeVisibleTarget", &RaycastIsTargetVisible::storeVisibleTarget)
        .Field("storeIsVisible", &RaycastIsTargetVisible::storeIsVisible)
        .Field("targetVisibleEvent", &RaycastIsTargetVisible::targetVisibleEvent);
}

void RaycastIsTargetVisible::OnEnter() {
    Look();
    if (!everyFrame) Finish();
}

void RaycastIsTargetVisible::Look() {
    const Platform::Ref<Platform::SceneObject> targetRef = targetBasedDirection.Value();
    Platform::SceneObject* target = targetRef.Get();
    // With no target the look ends here: both stores keep what they held and no event is sent.
    if (target == nullptr) return;
    const Vector3 aimPoint = target->transform().position() + targetOffset.Value();

    Vector3 origin = originPosition.Value();
    Vector3 direction;
    if (Platform::SceneObject* originObject = originSceneObject.Resolve(Fsm()).Get()) {
        const Platform::Transform& transform = originObject->transform();
        direction = Platform::SafeNormalize(aimPoint - transform.position());
        const Vector3 offset = originSceneObjectOffset.Value();
        // The offset is in the object's local space, so it turns with the object; a zero offset
        // takes the position as it is.
        origin = offset != Vector3(0.f) ? transform.TransformPoint(offset) : transform.position();
    } else {
        direction = Platform::SafeNormalize(aimPoint - origin);
    }

    // The nearest-hit search gets the whole buffer and not the count, so old hits must be wiped
    // first: one hit now after three in the last look would leave two stale entries to choose
    // from.
    for (Platform::RaycastHit& hit : _hits) hit.Reset();
    const float length = distance.Value();
    // The physics layer reads a negative length as unlimited; here it means no ray at all, so the default -1
    // never looks through the whole level.
    const int count = length >= 0 ? Platform::Physics::RaycastNonAlloc(origin, direction, _hits, length,
                                                                       Platform::LayerBit(layerMask.Value()))
                                  : 0;
    if (count > 0) {
        const Platform::RaycastHit nearest =
            HelpfulScripts::Utils::HelpersAndExtensions::GetNearestHit(_hits, origin);
        const Platform::Collider* collider = nearest.collider.Get();
        const Platform::Rigidbody* body = collider != nullptr ? collider->attachedRigidbody().Get() : nullptr;
        // The body is compared, not the collider, so a collider on a child object still counts as
        // the target. A collider without a body hides the target.
        if (body != nullptr && &body->sceneObject() == target) {
            storeIsVisible.SetValue(true);
            storeVisibleTarget.SetValue(targetRef);
            SendEvent(targetVisibleEvent);
            return;
        }
    }
    storeIsVisible.SetValue(false);
}

KORVANE_REGISTER_FSM_ACTION(RaycastIsTargetVisible, Platform::FsmAction);

}  // namespace Korvane::Scripts::StateMachineActions
