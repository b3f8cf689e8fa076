// The mission-target panel: one counter per target type of the current mission, "done/total", fed by the
// target rules over the bus; each change pulses its counter green.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/sprite.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"

namespace Korvane::Scripts::UI {

class MissionTypeUIItem final : public Platform::Behaviour {
public:
    static constexpr float kPulse = 0.3f;
    static constexpr float kPulseSeconds = 0.25f;

    static void Reflect(Platform::TypeBuilder<MissionTypeUIItem>& type);

    int MissionTypeID = 0;
    Platform::Image* Icon() const { return _icon.Get(); }
    int TargetsCount() const { return _targetsCount; }
    const std::string& TweenId() const { return _tweenId; }

    void SetTargetsCount(int targetsCount);
    // `newTargetsCount` is the number of targets still left.
    void ChangeTargetsCount(int newTargetsCount);

    Platform::Ref<Platform::Image> _icon;
    Platform::Ref<Platform::Text> _targetsCountText;

private:
    int _targetsCount = 0;
    std::string _tweenId;
};

class MissionTypeUI final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<MissionTypeUI>& type);

    void SetMissionType(int missionTypeID, int targetsCount, Platform::Sprite* icon, Platform::Color color);
    // A type id without a counter changes nothing.
    void ChangeTargetsCount(int missionTypeID, int targetsCount);

    const std::vector<Platform::Ref<MissionTypeUIItem>>& MissionTypeUIItems() const { return _missionTypeUIItems; }

    Platform::Ref<Platform::SceneObject> _missionTypeUIItem;
    Platform::Ref<Platform::Transform> _parent;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Platform::Ref<MissionTypeUIItem>> _missionTypeUIItems;  // only grows during a level
};

}  // namespace Korvane::Scripts::UI
