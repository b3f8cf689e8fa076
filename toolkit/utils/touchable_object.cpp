/*
 * Turns a pointer press into a ray from the main camera and fires the touch event when the nearest
 * collider hit is the target. Start looks the camera up once; Update drops presses that land on
 * the interface and hands the rest to TryTouch.
 */
#include "toolkit/utils/touchable_object.h"

#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/physics/physics.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/utils/helpers_and_extensions.h"
#include "toolkit/utils/primary_pointer.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {
constexpr const char* kMainCameraTag = "Main Camera";
}

void TouchableObject::Start() {
    _hits.fill(Platform::RaycastHit{});
    // A scene without a tagged camera is a content fault, not a reason to stop the component: presses are
    // then ignored.
    Platform::SceneObject* cameraObject = nullptr;
    if (!Tags::TagExtensions::TryFindWithTag(kMainCameraTag, cameraObject) || cameraObject == nullptr) {
        Platform::Debug::LogError("[TouchableObject]: No Game Objects found with tag Main Camera.");
        return;
    }
    _camera = Platform::Ref<Platform::Camera>(cameraObject->GetComponent<Platform::Camera>());
}

void TouchableObject::Update() {
    if (!PrimaryPointer::Pressed()) return;
    const Platform::Vector2 position = PrimaryPointer::Position();
    if (HelpersAndExtensions::IsOverUI(position)) return;
    TryTouch(position);
}

void TouchableObject::TryTouch(Platform::Vector2 screenPosition) {
    const Platform::Camera* camera = _camera.Get();
    if (camera == nullptr) return;
    // The whole buffer goes to GetNearestHit below, so hits left from an earlier press must be
    // cleared or one of them could win.
    _hits.fill(Platform::RaycastHit{});
    const Platform::Ray ray = camera->ScreenPointToRay(screenPosition);
    if (Platform::Physics::RaycastNonAlloc(ray, _hits, _maxDistance, _layerMask) == 0) return;
    const Platform::RaycastHit nearest =
        HelpersAndExtensions::GetNearestHit(_hits, camera->transform().position());
    const Platform::Collider* hit = nearest.collider.Get();
    // The null check keeps an empty hit from matching an unset target, as both would compare
    // equal.
    if (hit != nullptr && hit == _targetObject.Get()) _onObjectTouch.Invoke();
}

KORVANE_REGISTER_COMPONENT(TouchableObject, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
