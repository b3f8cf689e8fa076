/*
 * Turns health and shield messages into a slider position and a matching text while the component
 * is enabled. Each handler rounds its value up once and gives the same number to both HudFormat
 * calls, so bar and text agree. No value is kept between messages. The shield handler also
 * switches its whole plate on and off.
 */
#include "ui/hud/player_state_attributes_listener.h"

#include <cmath>

#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/hud/hud_format.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

void PlayerStateAttributesListener::Reflect(Platform::TypeBuilder<PlayerStateAttributesListener>& type) {
    type.Field("_healthSlider", &PlayerStateAttributesListener::_healthSlider)
        .Field("_healthText", &PlayerStateAttributesListener::_healthText)
        .Field("_shieldPlateSceneObject", &PlayerStateAttributesListener::_shieldPlateSceneObject)
        .Field("_shieldSlider", &PlayerStateAttributesListener::_shieldSlider)
        .Field("_shieldText", &PlayerStateAttributesListener::_shieldText);
}
KORVANE_REGISTER_COMPONENT(PlayerStateAttributesListener, Platform::Behaviour);

void PlayerStateAttributesListener::OnEnable() {
    EventController::Subscribe<EventMessage::SetPlayerHealthAttribute>(
        this, &PlayerStateAttributesListener::OnPlayerHealthAttributes);
    EventController::Subscribe<EventMessage::SetPlayerShieldAttribute>(
        this, &PlayerStateAttributesListener::OnPlayerShieldAttributes);
}

void PlayerStateAttributesListener::OnDisable() {
    EventController::Unsubscribe<EventMessage::SetPlayerHealthAttribute>(
        this, &PlayerStateAttributesListener::OnPlayerHealthAttributes);
    EventController::Unsubscribe<EventMessage::SetPlayerShieldAttribute>(
        this, &PlayerStateAttributesListener::OnPlayerShieldAttributes);
}

void PlayerStateAttributesListener::OnPlayerHealthAttributes(float health, float max) {
    // Rounded up so that a sliver of health does not read as zero: 0.2 shows as 1, and 37.5 of 100
    // as "38/100 HP". The maximum is passed on unrounded.
    const float shown = std::ceil(health);
    HudFormat::SetBar(_healthSlider.Get(), shown, max);
    if (Platform::Text* text = _healthText.Get()) text->text = HudFormat::Ratio(shown, max, " HP");
}

void PlayerStateAttributesListener::OnPlayerShieldAttributes(float shield, float max) {
    Platform::SceneObject* plate = _shieldPlateSceneObject.Get();
    // Tested on the raw shield, before rounding: 0.3 keeps the plate and shows as 1. The early
    // return leaves the text untouched too.
    if (shield == 0) {
        if (plate != nullptr) plate->SetActive(false);
        return;
    }
    // Needed on each nonzero message, since an earlier 0 may have hidden the plate.
    if (plate != nullptr) plate->SetActive(true);
    const float shown = std::ceil(shield);
    HudFormat::SetBar(_shieldSlider.Get(), shown, max);
    if (Platform::Text* text = _shieldText.Get()) text->text = HudFormat::Ratio(shown, max, " SP");
}

}  // namespace Korvane::Scripts::UI
