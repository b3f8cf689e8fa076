// A pool of floating numbers: each shown text rises by a random height and fades out, then returns to the
// pool. The pool never grows; with every text busy, a new one is dropped.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/text_3d.h"

namespace Korvane::Scripts::HelpfulScripts::UI {

class JumpText final : public Platform::Behaviour {
public:
    void StartJumpText(const std::string& text, Platform::Color color);
    void StartJumpPoints();
    void StartJumpPoints(float value);

    static void Reflect(Platform::TypeBuilder<JumpText>& type) {
        type.Field("_textTemplate", &JumpText::_textTemplate)
            .Field("_poolSize", &JumpText::_poolSize)
            .Field("_startPoint", &JumpText::_startPoint)
            .Field("_animationTime", &JumpText::_animationTime)
            .Field("_jumpHeight", &JumpText::_jumpHeight)
            .Field("_negativeValueColor", &JumpText::_negativeValueColor)
            .Field("_positiveValueColor", &JumpText::_positiveValueColor)
            .Method("StartJumpPoints", static_cast<void (JumpText::*)()>(&JumpText::StartJumpPoints))
            .Method("StartJumpPoints", static_cast<void (JumpText::*)(float)>(&JumpText::StartJumpPoints));
    }

    Platform::Ref<Platform::SceneObject> _textTemplate;
    int _poolSize = 0;
    Platform::Ref<Platform::Transform> _startPoint;
    float _animationTime = 1;
    float _jumpHeight = 1;
    Platform::Color _negativeValueColor{1, 0, 0, 1};
    Platform::Color _positiveValueColor{0, 1, 0, 1};

    const std::vector<Platform::Ref<Platform::Text3D>>& Pool() const { return _textsPool; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::vector<Platform::Ref<Platform::Text3D>> _textsPool;
    Platform::Vector3 _endPoint{0.f};
    int _updates = 0;  // the pool is put away one frame after the first per-frame step
};

}  // namespace Korvane::Scripts::HelpfulScripts::UI
