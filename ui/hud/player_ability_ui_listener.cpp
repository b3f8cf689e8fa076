/*
 * Maps ability messages onto three parallel lists of buttons, reload plates and icons, where one
 * slot index picks the matching entry in each. Setting an ability shows its button and records the
 * slot; the switch message later walks the recorded slots, while the reload message drives a plate
 * without looking at them. Slot numbers come from outside and are range-checked on arrival. An
 * entry that is in range may still be an empty reference, which is skipped without a log.
 */
#include "ui/hud/player_ability_ui_listener.h"

#include <fmt/format.h>

#include "platform/log/debug.h"
#include "platform/tween/tween.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

void PlayerAbilityUIListener::Reflect(Platform::TypeBuilder<PlayerAbilityUIListener>& type) {
    type.Field("_abilitySceneObjects", &PlayerAbilityUIListener::_abilitySceneObjects)
        .Field("_abilityPlates", &PlayerAbilityUIListener::_abilityPlates)
        .Field("_abilityImages", &PlayerAbilityUIListener::_abilityImages);
}
KORVANE_REGISTER_COMPONENT(PlayerAbilityUIListener, Platform::Behaviour);

void PlayerAbilityUIListener::OnEnable() {
    EventController::Subscribe<EventMessage::SetAbilityUI>(this, &PlayerAbilityUIListener::OnSetAbility);
    EventController::Subscribe<EventMessage::SwitchAbilities>(this, &PlayerAbilityUIListener::OnSwitchAbilities);
    EventController::Subscribe<EventMessage::ReloadAbility>(this, &PlayerAbilityUIListener::OnReloadAbility);
}

void PlayerAbilityUIListener::OnDisable() {
    EventController::Unsubscribe<EventMessage::SetAbilityUI>(this, &PlayerAbilityUIListener::OnSetAbility);
    EventController::Unsubscribe<EventMessage::SwitchAbilities>(this, &PlayerAbilityUIListener::OnSwitchAbilities);
    EventController::Unsubscribe<EventMessage::ReloadAbility>(this, &PlayerAbilityUIListener::OnReloadAbility);
}

// Negative slots are refused before the cast to an unsigned type. With 3 entries the slots 0 to 2
// pass and 3 fails; an empty list passes none.
template <class T>
bool PlayerAbilityUIListener::InRange(const std::vector<Platform::Ref<T>>& list, int slot) {
    return slot >= 0 && static_cast<std::size_t>(slot) < list.size();
}

// Null has two causes: a slot out of range, which is logged, or an entry in range whose reference
// is empty, which is not.
template <class T>
T* PlayerAbilityUIListener::Slot(const std::vector<Platform::Ref<T>>& list, int slot, const char* what) const {
    // The slot comes from whoever raised the message: a hero with more abilities than the HUD has buttons.
    if (!InRange(list, slot)) {
        Platform::Debug::LogError(fmt::format("[PlayerAbilityUIListener]: No {0} for the ability slot | slot = {1}, "
                                              "slots = {2}, object = {3}",
                                              what, slot, list.size(), sceneObject().name()));
        return nullptr;
    }
    return list[static_cast<std::size_t>(slot)].Get();
}

void PlayerAbilityUIListener::OnSetAbility(int slot, Platform::Sprite* icon, Platform::Color color) {
    // Both lists are checked before anything changes, so a slot is either set whole or not at all.
    if (!InRange(_abilitySceneObjects, slot) || !InRange(_abilityImages, slot)) {
        // Slot is called just for its log line and its result is dropped. The button list is
        // tested first, so one message logs one error even when both lists are too short.
        if (!InRange(_abilitySceneObjects, slot))
            Slot(_abilitySceneObjects, slot, "button");
        else
            Slot(_abilityImages, slot, "icon");
        return;
    }
    if (Platform::Button* button = _abilitySceneObjects[static_cast<std::size_t>(slot)].Get())
        button->sceneObject().SetActive(true);
    if (Platform::Image* image = _abilityImages[static_cast<std::size_t>(slot)].Get()) {
        image->sprite = Platform::Ref<Platform::Sprite>(icon);
        image->color = color;
    }
    // Recorded only after both range checks, which is what lets OnSwitchAbilities index the button
    // list without a check. Setting a slot twice records it twice; the switch then just writes the
    // same flag again.
    _activeAbilities.push_back(slot);
}

// Reaches only the slots set before this message; a button set afterwards keeps the interactable
// state it has. The unchecked index holds as long as the button list is not shortened once slots
// are recorded.
void PlayerAbilityUIListener::OnSwitchAbilities(bool enabled) {
    for (const int slot : _activeAbilities) {
        if (Platform::Button* button = _abilitySceneObjects[static_cast<std::size_t>(slot)].Get())
            button->interactable = enabled;
    }
}

void PlayerAbilityUIListener::OnReloadAbility(int slot, float seconds) {
    Platform::Image* plate = Slot(_abilityPlates, slot, "reload plate");
    if (plate == nullptr) return;
    // Emptied before the tween is built, because the tween runs from the fill its getter reads.
    // With the linear ease a 4-second reload stands at 0.5 after 2 seconds.
    plate->fillAmount = 0;
    const Platform::Ref<Platform::Image> ref(plate);
    Platform::Tw::Fill([ref] { return ref ? ref.Get()->fillAmount : 0.f; },
                       [ref](float fill) {
                           if (ref) ref.Get()->fillAmount = fill;
                       },
                       1.f, seconds, Platform::Ref<Platform::Object>(plate))
        .SetEase(Platform::Ease::Linear)
        .SetLink(Platform::Ref<Platform::Object>(this));
}

}  // namespace Korvane::Scripts::UI
