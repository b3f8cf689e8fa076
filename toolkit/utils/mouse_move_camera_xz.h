// Drag-to-pan on the ground plane: while the primary pointer is held after a press off the interface,
// `_cameraTransform` sits at its press position moved against the pointer's travel (as fractions of the
// screen, along the camera's planar right and forward, times `_moveSpeed`), so the ground follows the finger.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/camera.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class MouseMoveCameraXZ final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<MouseMoveCameraXZ>& type) {
        type.Field("_cameraTransform", &MouseMoveCameraXZ::_cameraTransform)
            .Field("_camera", &MouseMoveCameraXZ::_camera)
            .Field("_moveSpeed", &MouseMoveCameraXZ::_moveSpeed);
    }

    bool IsDragStarted() const { return _isDragStarted; }
    Platform::Vector3 DragVector() const { return _dragVector; }

    Platform::Ref<Platform::Transform> _cameraTransform;
    Platform::Ref<Platform::Camera> _camera;
    float _moveSpeed = 0.f;

protected:
    void Update() override;

private:
    Platform::Vector3 _dragOrigin{0.f};  // screen pixels
    Platform::Vector3 _dragVector{0.f};
    Platform::Vector3 _transformOriginPosition{0.f};
    bool _isDragStarted = false;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
