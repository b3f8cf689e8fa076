// One mission marker on the map: it shows whether its mission is done (ally or enemy look) and whether it may be
// played (opened or locked: a mission is open exactly when the one before it is done), numbers itself, and
// offers a touch button while the player's boat is inside its trigger. A touch opens the mission popup.
#pragma once

#include <vector>

#include "game_data/mission_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/text_3d.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/utils/touchable_object.h"
#include "toolkit/utils/tween_animator.h"

namespace Korvane::Scripts::Map {

class MapMission final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<MapMission>& type) {
        type.Field("_levelID", &MapMission::_levelID)
            .Field("_enemyState", &MapMission::_enemyState)
            .Field("_allyState", &MapMission::_allyState)
            .Field("_levelIDTexts", &MapMission::_levelIDTexts)
            .Field("_openedState", &MapMission::_openedState)
            .Field("_lockedState", &MapMission::_lockedState)
            .Field("_touchableObject", &MapMission::_touchableObject)
            .Field("_tweenAnimator", &MapMission::_tweenAnimator)
            .Field("_openTweens", &MapMission::_openTweens)
            .Field("_closeTweens", &MapMission::_closeTweens)
            .Field("_clickSound", &MapMission::_clickSound)
            .Field("_isLocked", &MapMission::_isLocked)
            .Method("OnTouchButton", &MapMission::OnTouchButton)
            .Method("ShowTouchButton", &MapMission::ShowTouchButton)
            .Method("HideTouchButton", &MapMission::HideTouchButton)
            .Method("AssignValues", &MapMission::AssignValues);
    }

    void OnTouchButton();
    void ShowTouchButton();
    void HideTouchButton();
    // An authoring helper: fills the fields from the marker's own hierarchy and name ("Mission_3").
    void AssignValues();

    bool IsLocked() const { return _isLocked; }
    DataAssets::MissionInfo* Mission() const { return _missionInfo.Get(); }

    int _levelID = 0;
    Platform::Ref<Platform::SceneObject> _enemyState;
    Platform::Ref<Platform::SceneObject> _allyState;
    std::vector<Platform::Ref<Platform::Text3D>> _levelIDTexts;
    Platform::Ref<Platform::SceneObject> _openedState;
    Platform::Ref<Platform::SceneObject> _lockedState;
    Platform::Ref<HelpfulScripts::Utils::TouchableObject> _touchableObject;
    Platform::Ref<HelpfulScripts::Utils::TweenAnimator> _tweenAnimator;
    std::vector<int> _openTweens;
    std::vector<int> _closeTweens;
    Platform::Ref<DataAssets::AudioElement> _clickSound;
    bool _isLocked = false;

protected:
    void Start() override;
    void OnTriggerEnter(Platform::Collider& other) override;
    void OnTriggerExit(Platform::Collider& other) override;

private:
    Platform::Ref<DataAssets::MissionInfo> _missionInfo;
};

}  // namespace Korvane::Scripts::Map
