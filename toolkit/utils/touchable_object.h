// A tap detector for one collider: a press of the primary pointer off the interface casts a ray from the
// camera tagged "Main Camera", and a nearest hit on the target fires `_onObjectTouch`. A target behind a
// nearer collider of the mask is not touched.
#pragma once

#include <array>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/camera.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

class TouchableObject final : public Platform::Behaviour {
public:
    static constexpr std::size_t kHitBufferSize = 5;

    static void Reflect(Platform::TypeBuilder<TouchableObject>& type) {
        type.Field("_targetObject", &TouchableObject::_targetObject)
            .Field("_layerMask", &TouchableObject::_layerMask)
            .Field("_maxDistance", &TouchableObject::_maxDistance)
            .Field("_onObjectTouch", &TouchableObject::_onObjectTouch);
    }

    // Listeners accumulate: adding the same action twice calls it twice per tap.
    void AddOnTouchListener(std::function<void()> action) { _onObjectTouch.AddListener(std::move(action)); }

    Platform::Ref<Platform::Collider> _targetObject;
    Platform::LayerMask _layerMask;
    float _maxDistance = 100.f;
    Platform::SceneEvent<> _onObjectTouch;

protected:
    void Start() override;
    void Update() override;

private:
    void TryTouch(Platform::Vector2 screenPosition);

    Platform::Ref<Platform::Camera> _camera;
    std::array<Platform::RaycastHit, kHitBufferSize> _hits{};
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
