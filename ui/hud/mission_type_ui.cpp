/*
 * Spawns a counter for each mission-type message and updates it from later count messages. The
 * panel listens while it is enabled: one handler clones the template, gives the item its type id
 * and total, and keeps a reference to it; the other finds the item by id and passes on the number
 * left. The item turns that into the number done and plays the pulse. SetTargetsCount has to run
 * before ChangeTargetsCount, because it stores both the total and the tween id that the latter
 * uses.
 */
#include "ui/hud/mission_type_ui.h"

#include <fmt/format.h>

#include "platform/core/instantiate.h"
#include "platform/core/transform.h"
#include "platform/log/debug.h"
#include "platform/tween/tween.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

void MissionTypeUIItem::Reflect(Platform::TypeBuilder<MissionTypeUIItem>& type) {
    type.Field("_icon", &MissionTypeUIItem::_icon).Field("_targetsCountText", &MissionTypeUIItem::_targetsCountText);
}
KORVANE_REGISTER_COMPONENT(MissionTypeUIItem, Platform::Behaviour);

void MissionTypeUIItem::SetTargetsCount(int targetsCount) {
    _targetsCount = targetsCount;
    if (Platform::Text* text = _targetsCountText.Get()) text->text = fmt::format("0/{0}", targetsCount);
    // The instance id makes the tween id differ between counters, so ending one counter's pulse
    // leaves its neighbours' pulses alone.
    _tweenId = fmt::format("{0}MissionTypeItemTween", GetInstanceID());
}

void MissionTypeUIItem::ChangeTargetsCount(int newTargetsCount) {
    const Platform::TweenId id{_tweenId};
    // A pulse still running jumps to its end first, so the text always comes back to its rest scale.
    if (Platform::Tw::IsTweening(id)) Platform::Tw::Kill(id, true);
    Platform::Text* text = _targetsCountText.Get();
    if (text == nullptr) return;
    const Platform::Ref<Platform::Object> link(this);
    // Relative, so kPulse is an offset from the rest scale and not a target: 1 grows to 1.3, and
    // the second Yoyo loop takes it back to 1, 0.5 s in all.
    Platform::Tw::Scale(Platform::Ref<Platform::Transform>(&text->transform()), Platform::Vector3{kPulse},
                        kPulseSeconds)
        .SetRelative(true)
        .SetLoops(2, Platform::LoopType::Yoyo)
        .SetId(_tweenId)
        .SetLink(link);
    // The colour pulse starts from whatever colour the text has now, so it relies on the kill
    // above having finished the last one; that is why both tweens carry the same id. The reference
    // is tested on each access, since the text may be destroyed while the tween runs.
    const Platform::Ref<Platform::Text> ref(text);
    Platform::Tw::To([ref] { return ref ? ref.Get()->color : Platform::Color::White(); },
                     [ref](Platform::Color c) {
                         if (ref) ref.Get()->color = c;
                     },
                     Platform::Color{0, 1, 0, 1}, kPulseSeconds, Platform::Ref<Platform::Object>(text))
        .SetLoops(2, Platform::LoopType::Yoyo)
        .SetId(_tweenId)
        .SetLink(link);
    // With a total of 5 and 3 left this shows "2/5". The stored total never changes here, so each
    // call stands on its own.
    text->text = fmt::format("{0}/{1}", _targetsCount - newTargetsCount, _targetsCount);
}

void MissionTypeUI::Reflect(Platform::TypeBuilder<MissionTypeUI>& type) {
    type.Field("_missionTypeUIItem", &MissionTypeUI::_missionTypeUIItem).Field("_parent", &MissionTypeUI::_parent);
}
KORVANE_REGISTER_COMPONENT(MissionTypeUI, Platform::Behaviour);

void MissionTypeUI::OnEnable() {
    EventController::Subscribe<EventMessage::SetMissionType>(this, &MissionTypeUI::SetMissionType);
    EventController::Subscribe<EventMessage::ChangeMissionTypeTargetsCount>(this, &MissionTypeUI::ChangeTargetsCount);
}

void MissionTypeUI::OnDisable() {
    EventController::Unsubscribe<EventMessage::SetMissionType>(this, &MissionTypeUI::SetMissionType);
    EventController::Unsubscribe<EventMessage::ChangeMissionTypeTargetsCount>(this,
                                                                              &MissionTypeUI::ChangeTargetsCount);
}

// Each call adds a counter, even for a type id that already has one; ChangeTargetsCount then
// reaches the first live match only.
void MissionTypeUI::SetMissionType(int missionTypeID, int targetsCount, Platform::Sprite* icon, Platform::Color color) {
    const Platform::SceneObject* original = _missionTypeUIItem.Get();
    if (original == nullptr) {
        Platform::Debug::LogError("[MissionTypeUI]: No target counter template | object = " + sceneObject().name());
        return;
    }
    Platform::SceneObject* counter = Platform::Instantiate(*original, _parent.Get());
    if (counter == nullptr) return;
    // Switched on explicitly, so a template kept inactive still yields a visible counter.
    counter->SetActive(true);
    auto* item = counter->GetComponent<MissionTypeUIItem>();
    if (item == nullptr) {
        Platform::Debug::LogError("[MissionTypeUI]: The target counter template has no MissionTypeUIItem | object = " +
                                  sceneObject().name());
        // Without the item component nothing could update this clone, so it is removed and not
        // left in the panel.
        Platform::Object::Destroy(counter);
        return;
    }
    item->MissionTypeID = missionTypeID;
    item->SetTargetsCount(targetsCount);
    if (Platform::Image* image = item->Icon()) {
        image->sprite = Platform::Ref<Platform::Sprite>(icon);
        image->color = color;
    }
    _missionTypeUIItems.emplace_back(item);
}

void MissionTypeUI::ChangeTargetsCount(int missionTypeID, int targetsCount) {
    for (const Platform::Ref<MissionTypeUIItem>& ref : _missionTypeUIItems) {
        MissionTypeUIItem* item = ref.Get();
        // Items destroyed since they were added stay in the list as empty references and are
        // passed over here.
        if (item == nullptr || item->MissionTypeID != missionTypeID) continue;
        item->ChangeTargetsCount(targetsCount);
        return;
    }
}

}  // namespace Korvane::Scripts::UI
