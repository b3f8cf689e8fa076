/*
 * Turns four event bus messages into the boss block of the HUD. While the component is enabled, a
 * name message switches the block on, shield and health messages pick the visible bar and redraw
 * it, and health at zero or below switches the block off again. No boss state is stored here: each
 * handler writes what it receives straight to the scene objects. Each reference is tested before
 * use, so a missing one skips its own step and the rest still runs.
 */
#include "ui/hud/boss_state_attributes_listener.h"

#include "platform/math/mathf.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/hud/hud_format.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

void BossStateAttributesListener::Reflect(Platform::TypeBuilder<BossStateAttributesListener>& type) {
    type.Field("_bossStatesSceneObject", &BossStateAttributesListener::_bossStatesSceneObject)
        .Field("_bossName", &BossStateAttributesListener::_bossName)
        .Field("_attributeName", &BossStateAttributesListener::_attributeName)
        .Field("_healthBarSceneObject", &BossStateAttributesListener::_healthBarSceneObject)
        .Field("_shieldBarSceneObject", &BossStateAttributesListener::_shieldBarSceneObject)
        .Field("_healthSlider", &BossStateAttributesListener::_healthSlider)
        .Field("_shieldSlider", &BossStateAttributesListener::_shieldSlider)
        .Field("_healthText", &BossStateAttributesListener::_healthText)
        .Field("_shieldText", &BossStateAttributesListener::_shieldText);
}
KORVANE_REGISTER_COMPONENT(BossStateAttributesListener, Platform::Behaviour);

// Each subscription here has its counterpart in OnDisable with the same message type and the same
// method. A new message has to be added in both places, or the bus would keep a handler for a
// disabled component.
void BossStateAttributesListener::OnEnable() {
    EventController::Subscribe<EventMessage::SetBossName>(this, &BossStateAttributesListener::OnBossName);
    EventController::Subscribe<EventMessage::SetBossAttributeName>(this,
                                                                   &BossStateAttributesListener::OnBossAttributeName);
    EventController::Subscribe<EventMessage::SetBossAttributeShield>(
        this, &BossStateAttributesListener::OnBossShieldAttributes);
    EventController::Subscribe<EventMessage::SetBossAttributeHealth>(
        this, &BossStateAttributesListener::OnBossHealthAttributes);
}

void BossStateAttributesListener::OnDisable() {
    EventController::Unsubscribe<EventMessage::SetBossName>(this, &BossStateAttributesListener::OnBossName);
    EventController::Unsubscribe<EventMessage::SetBossAttributeName>(
        this, &BossStateAttributesListener::OnBossAttributeName);
    EventController::Unsubscribe<EventMessage::SetBossAttributeShield>(
        this, &BossStateAttributesListener::OnBossShieldAttributes);
    EventController::Unsubscribe<EventMessage::SetBossAttributeHealth>(
        this, &BossStateAttributesListener::OnBossHealthAttributes);
}

// The one place that switches the block on: a health or shield message alone does not bring it
// back. The bars and the attribute name are not touched, so they show their earlier content until
// their own messages arrive.
void BossStateAttributesListener::OnBossName(std::string name) {
    if (Platform::SceneObject* block = _bossStatesSceneObject.Get()) block->SetActive(true);
    if (Platform::Text* text = _bossName.Get()) text->text = std::move(name);
}

void BossStateAttributesListener::OnBossAttributeName(std::string name) {
    if (Platform::Text* text = _attributeName.Get()) text->text = std::move(name);
}

// Sets both bars on each call, so whichever was visible before, one ends up active and the other
// hidden.
void BossStateAttributesListener::ShowBar(bool health) {
    if (Platform::SceneObject* bar = _shieldBarSceneObject.Get()) bar->SetActive(!health);
    if (Platform::SceneObject* bar = _healthBarSceneObject.Get()) bar->SetActive(health);
}

// The slider gets the exact value and the label a rounded one: with health 37.6 of 120 the bar is
// set from 37.6 and the text from 38.
void BossStateAttributesListener::OnBossHealthAttributes(float health, float max) {
    ShowBar(true);
    HudFormat::SetBar(_healthSlider.Get(), health, max);
    if (Platform::Text* text = _healthText.Get())
        text->text = HudFormat::Ratio(static_cast<float>(Platform::Mathf::RoundToInt(health)), max, " HP");
    // Tests the unrounded health, so at 0.3 the label is given 0 while the block stays up, and it
    // goes away at 0 or below.
    if (health <= 0) {
        if (Platform::SceneObject* block = _bossStatesSceneObject.Get()) block->SetActive(false);
    }
}

// Unlike health, a shield of 0 hides nothing: the shield bar stays until a health message swaps
// the bars.
void BossStateAttributesListener::OnBossShieldAttributes(float shield, float max) {
    ShowBar(false);
    HudFormat::SetBar(_shieldSlider.Get(), shield, max);
    if (Platform::Text* text = _shieldText.Get())
        text->text = HudFormat::Ratio(static_cast<float>(Platform::Mathf::RoundToInt(shield)), max, " SP");
}

}  // namespace Korvane::Scripts::UI
