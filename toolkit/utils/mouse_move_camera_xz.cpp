#include "toolkit/utils/mouse_move_camera_xz.h"

#include "toolkit/utils/helpers_and_extensions.h"
#include "toolkit/utils/primary_pointer.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

void MouseMoveCameraXZ::Update() {
    const Platform::Vector3 pointer(PrimaryPointer::Position(), 0.f);
    const Platform::Camera* camera = _camera.Get();
    if (camera != nullptr) transform().SetPosition(camera->transform().position());

    // Only a press is tested against the interface: a drag that slides over a button keeps going, and its
    // release ends it wherever it happens, so no stale origin survives to make the camera jump later.
    if (PrimaryPointer::Pressed() && !HelpersAndExtensions::IsOverUI(Platform::Vector2(pointer))) {
        if (const Platform::Transform* target = _cameraTransform.Get()) {
            _dragOrigin = pointer;
            _transformOriginPosition = target->position();
            _isDragStarted = true;
        }
    }

    Platform::Transform* target = _cameraTransform.Get();
    if (_isDragStarted && PrimaryPointer::Held() && camera != nullptr && target != nullptr) {
        // Both ends through the viewport mapping, so a camera rect with an offset still gives a pure
        // fraction-of-screen difference.
        const Platform::Vector3 d =
            camera->ScreenToViewportPoint(_dragOrigin) - camera->ScreenToViewportPoint(pointer);
        _dragVector =
            HelpersAndExtensions::RelativeTo(Platform::Vector3(d.x, 0.f, d.y), camera->transform(), true);
        target->SetPosition(_transformOriginPosition + _dragVector * _moveSpeed);
    }

    if (PrimaryPointer::Released()) _isDragStarted = false;
}

KORVANE_REGISTER_COMPONENT(MouseMoveCameraXZ, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
