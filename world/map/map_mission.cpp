/*
 * Drives one mission marker on the map. Start reads the saved completion flags once to choose
 * which state objects are visible and whether the marker is locked, then registers the touch
 * listener. From there the player's trigger contacts open and close the touch button, and a touch
 * raises the mission popup. AssignValues fills the references and the level ID that these steps
 * use from the object's name and hierarchy.
 */
#include "world/map/map_mission.h"

#include <charconv>
#include <string>

#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "platform/physics/collider.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/utils/helpers_and_extensions.h"
#include "toolkit/utils/sound_manager.h"

namespace Korvane::Scripts::Map {

using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;

namespace {
bool Done(int levelId) {
    return Platform::SaveStore::LoadBool(Utils::GameValuesKeys::Key(Utils::GameValues::IsLevelCompleted, levelId), false);
}
// Accepts an empty reference, so a marker may lack any of its state objects.
void SetActive(const Platform::Ref<Platform::SceneObject>& object, bool active) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(active);
}
bool IsPlayer(const Platform::Collider& other) {
    return HelpfulScripts::Tags::TagExtensions::HasTag(&other.sceneObject(), "Player");
}
}  // namespace

void MapMission::Start() {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::MissionInfos* missions = container != nullptr ? container->MissionInfos() : nullptr;
    // An ID outside the mission list leaves the marker as it was set up: no state is switched and
    // no touch listener is added.
    if (missions == nullptr || _levelID < 0 || _levelID >= static_cast<int>(missions->Missions().size())) return;
    _missionInfo = missions->Missions()[static_cast<std::size_t>(_levelID)];

    SetActive(_enemyState, !Done(_levelID));
    SetActive(_allyState, Done(_levelID));
    // The first mission has no predecessor and is open from the start. Any other opens once the
    // one before it is completed: marker 3 looks at mission 2.
    if (_levelID <= 0) {
        SetActive(_openedState, true);
        SetActive(_lockedState, false);
    } else {
        const bool previousDone = Done(_levelID - 1);
        SetActive(_openedState, previousDone);
        SetActive(_lockedState, !previousDone);
        _isLocked = !previousDone;
    }
    // Players see numbers from one, so LevelID 0 is labelled 1.
    if (const DataAssets::MissionInfo* mission = _missionInfo.Get())
        for (const auto& text : _levelIDTexts)
            if (Platform::Text3D* label = text.Get()) label->SetText(std::to_string(mission->LevelID + 1));

    if (auto* touchable = _touchableObject.Get()) {
        // The listener is kept by another object, so it holds a Ref and does nothing once the
        // marker is gone.
        const Platform::Ref<MapMission> self{this};
        touchable->AddOnTouchListener([self] {
            if (MapMission* marker = self.Get()) marker->OnTouchButton();
        });
    }
}

void MapMission::OnTriggerEnter(Platform::Collider& other) {
    if (IsPlayer(other)) ShowTouchButton();
}

void MapMission::OnTriggerExit(Platform::Collider& other) {
    if (IsPlayer(other)) HideTouchButton();
}

void MapMission::ShowTouchButton() {
    HelpfulScripts::Utils::TweenAnimator* animator = _tweenAnimator.Get();
    if (animator == nullptr) return;
    // The object is activated before its tweens start, because it may still be inactive when the
    // player arrives.
    animator->sceneObject().SetActive(true);
    for (const int index : _openTweens) animator->StartTween(index);
}

void MapMission::HideTouchButton() {
    HelpfulScripts::Utils::TweenAnimator* animator = _tweenAnimator.Get();
    if (animator == nullptr) return;
    for (const int index : _closeTweens) animator->StartTween(index);
}

void MapMission::OnTouchButton() {
    // A locked marker ignores the touch entirely, without even the click sound.
    if (_isLocked) return;
    if (auto* sound = HelpfulScripts::Utils::SoundManager::Instance())
        if (DataAssets::AudioElement* click = _clickSound.Get()) sound->PlaySoundEffect(click);
    EventController::Raise<EventMessage::ShowPopupByEnum>(
        PopupNames::MissionPopup, PopupArgs{Platform::Ref<Platform::Object>(_missionInfo.Get())});
}

void MapMission::AssignValues() {
    const std::string& name = sceneObject().name();
    if (const auto underscore = name.rfind('_'); underscore != std::string::npos) {
        int id = 0;
        const char* first = name.data() + underscore + 1;
        const char* last = name.data() + name.size();
        // The ID is taken only if everything after the last underscore is a number: a name ending
        // in _12 gives 12, while _12b, a bare underscore or a number too large for an int keeps
        // the current _levelID.
        if (auto [end, error] = std::from_chars(first, last, id); error == std::errc{} && end == last) _levelID = id;
    }
    // Cleared first so that a repeated run does not keep old references and the first match wins.
    // These two are sought among direct children only, whereas Opened and Locked may lie deeper.
    _enemyState = {};
    _allyState = {};
    for (Platform::Transform* child : transform().children()) {
        if (!_enemyState && child->sceneObject().name() == "EnemyState") _enemyState = Platform::Ref(&child->sceneObject());
        if (!_allyState && child->sceneObject().name() == "AllyState") _allyState = Platform::Ref(&child->sceneObject());
    }
    std::vector<Platform::Text3D*> texts;
    sceneObject().GetComponentsInChildren(texts, true);
    _levelIDTexts.assign(texts.begin(), texts.end());
    _tweenAnimator = Platform::Ref(sceneObject().GetComponentInChildren<HelpfulScripts::Utils::TweenAnimator>(true));
    _touchableObject = Platform::Ref(sceneObject().GetComponentInChildren<HelpfulScripts::Utils::TouchableObject>(true));
    using HelpfulScripts::Utils::HelpersAndExtensions;
    Platform::Transform* opened = HelpersAndExtensions::FindDeepChild(transform(), "Opened");
    Platform::Transform* locked = HelpersAndExtensions::FindDeepChild(transform(), "Locked");
    // A state object that is not found becomes an empty reference, replacing any earlier one.
    _openedState = opened != nullptr ? Platform::Ref(&opened->sceneObject()) : Platform::Ref<Platform::SceneObject>{};
    _lockedState = locked != nullptr ? Platform::Ref(&locked->sceneObject()) : Platform::Ref<Platform::SceneObject>{};
}

KORVANE_REGISTER_COMPONENT(MapMission, Platform::Behaviour);

}  // namespace Korvane::Scripts::Map
