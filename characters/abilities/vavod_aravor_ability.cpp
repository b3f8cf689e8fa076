/*
 * Fires lasers from the eyes for as long as a flag stays set. UseAbility plays the clip, whose
 * event calls ShotLaser; that sets _isShooting, shows the lines and starts the Lasers routine,
 * which calls FireEye for each eye once per frame. The clip's end handler merely clears
 * _isShooting, and the routine sees this when it next resumes and switches lines, sound and
 * effects off. The flag is therefore the link between the clip and the routine.
 */
#include "characters/abilities/vavod_aravor_ability.h"

#include "characters/abilities/ability_routes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Ref;
using Platform::Vector3;
using TagExtensions = HelpfulScripts::Tags::TagExtensions;

void VavodAravorAbility::Reflect(Platform::TypeBuilder<VavodAravorAbility>& type) {
    type.Field("_eyeLaserLineRenderers", &VavodAravorAbility::_eyeLaserLineRenderers)
        .Field("_eyeLaserCollideEffects", &VavodAravorAbility::_eyeLaserCollideEffects)
        .Field("_targetLayers", &VavodAravorAbility::_targetLayers)
        .Field("_damage", &VavodAravorAbility::_damage)
        .Field("_lasersLength", &VavodAravorAbility::_lasersLength)
        .Field("_eyesLaserAnimation", &VavodAravorAbility::_eyesLaserAnimation)
        .Field("_eyesLaserAnimationEventName", &VavodAravorAbility::_eyesLaserAnimationEventName)
        .Field("_upBodyMask", &VavodAravorAbility::_upBodyMask);
}
KORVANE_REGISTER_COMPONENT(VavodAravorAbility, CharacterAbility);

// Binding the event and checking the clip at its end both take the layer from here, so the two
// look at the same one: 1 with a mask, 0 without.
int VavodAravorAbility::LaserLayer() const { return _upBodyMask ? 1 : 0; }

void VavodAravorAbility::UseAbility() {
    if (Owner() == nullptr) return;
    CharacterAbility::UseAbility();
    if (MotorInventoryEquipment* equipment = Equipment()) equipment->HideAllEquipments();
    // Dropping the earlier binding keeps one clip event from calling ShotLaser twice.
    if (_unbindShot) _unbindShot();
    _unbindShot = BindClipEvent(_eyesLaserAnimation, LaserLayer(), _eyesLaserAnimationEventName, [this] { ShotLaser(); });
    PlayWithEnd(_eyesLaserAnimation, 0.1f, _upBodyMask, 1, false, true, &VavodAravorAbility::OnLaserAnimationEnd);
}

void VavodAravorAbility::ShotLaser() {
    // Set before the routine starts, because the routine tests the flag first and would otherwise
    // end at once.
    _isShooting = true;
    if (Platform::AudioSource* source = _audioSource.Get()) {
        // With no sound listed, or an empty first entry, the source plays whatever clip it already
        // holds.
        if (!_useAbilitySounds.empty() && _useAbilitySounds[0])
            source->SetClip(Ref<Platform::AudioClip>(_useAbilitySounds[0]->GetAudioClip()));
        source->Play();
    }
    for (const Ref<Platform::LineRenderer>& line : _eyeLaserLineRenderers)
        if (Platform::LineRenderer* l = line.Get()) l->SetEnabled(true);
    // A second event during a running routine must not start another one, or each eye would fire
    // twice per frame.
    if (!_lasers.IsRunning()) _lasers = StartCoroutine(Lasers(Ref<VavodAravorAbility>(this)));
}

// Takes a reference rather than a plain pointer and resolves it again after each wait, since the
// component may be destroyed between two frames.
Platform::Routine VavodAravorAbility::Lasers(Ref<VavodAravorAbility> self) {
    while (VavodAravorAbility* vavod = self.Get()) {
        if (!vavod->_isShooting) break;
        const MainCharacterController* owner = vavod->Owner();
        if (owner == nullptr) co_return;
        if (owner->IsCustomMoveMode(MainCharacterController::CustomMovementModeType::UncontrolableFalling))
            vavod->_isShooting = false;  // this frame's work still runs
        for (std::size_t eye = 0; eye < vavod->_eyeLaserLineRenderers.size(); ++eye) vavod->FireEye(eye);
        co_await Platform::NextFrame{};
    }
    // Resolved once more because the loop also ends when the component is gone, and then there is
    // nothing left to switch off. The lock is released here as well, so a fall frees it without
    // waiting for the clip's end.
    if (VavodAravorAbility* vavod = self.Get()) {
        vavod->ReleaseLock();
        vavod->SwitchLasersOff();
    }
}

void VavodAravorAbility::FireEye(std::size_t eye) {
    Platform::LineRenderer* line = _eyeLaserLineRenderers[eye].Get();
    // Lines and effects are paired by index; an eye beyond the end of the effect list still fires,
    // just without an effect.
    Platform::ParticleSystem* effect = eye < _eyeLaserCollideEffects.size() ? _eyeLaserCollideEffects[eye].Get() : nullptr;
    const MainCharacterController* owner = Owner();
    if (line == nullptr || owner == nullptr) return;
    // Full length is set first, so a miss needs no further change to the line, and a hit shortens
    // it below.
    line->SetPosition(1, Vector3(0.f, 0.f, _lasersLength));
    const Platform::Transform& eyeTransform = line->transform();
    // The hit count is not used and Nearest receives the whole array, so entries left by the other
    // eye or the last frame would pass for fresh hits without this clearing.
    _hits = {};
    // The ray runs 0.5 below the eye, and the effect is raised by the same 0.5 further down. For a
    // level ray from an eye at height 1.8, the hit lies at 1.3 and the effect shows at 1.8.
    Platform::Physics::RaycastNonAlloc(eyeTransform.position() + Vector3(0.f, -0.5f, 0.f),
                                       Platform::SafeNormalize(eyeTransform.forward()), _hits, _lasersLength,
                                       _targetLayers, Platform::QueryTriggerInteraction::Ignore);
    // A "Player" collider never stops the laser, even when it is the only thing in range.
    const Platform::RaycastHit hit = AbilityRoutes::Nearest(_hits, [&](const Platform::RaycastHit& h) {
        return !TagExtensions::HasTag(&h.collider->sceneObject(), "Player") &&
               !AbilityRoutes::BelongsTo(h.collider->sceneObject(), owner->sceneObject());
    });
    if (hit.IsEmpty()) {
        if (effect != nullptr && effect->isPlaying()) effect->Stop();
        return;
    }
    // A wall without a rigidbody, or a body with neither tag, still stops the laser but takes no
    // damage. Two eyes on one body mean two calls per frame, each with the full _damage.
    if (Platform::Rigidbody* body = hit.rigidbody.Get()) {
        Platform::SceneObject& object = body->sceneObject();
        if (TagExtensions::HasTag(&object, "EnemiesTag") || TagExtensions::HasTag(&object, "DamagableTag"))
            AbilityRoutes::DamageBody(*body, _damage, hit.point);
    }
    // With a _lasersLength of 20 and a hit 7 away, the line is drawn 7 long.
    line->SetPosition(1, Vector3(0.f, 0.f, hit.distance));
    if (effect != nullptr) {
        effect->transform().SetPosition(hit.point + Platform::kVectorUp * 0.5f);
        // Started only when idle, so that a running effect is not triggered anew each frame.
        if (!effect->isPlaying()) effect->Play();
    }
}

// Called by the routine after its last FireEye; switching off earlier would let that call start an
// effect again.
void VavodAravorAbility::SwitchLasersOff() {
    if (Platform::AudioSource* source = _audioSource.Get()) source->Stop();
    for (const Ref<Platform::LineRenderer>& line : _eyeLaserLineRenderers)
        if (Platform::LineRenderer* l = line.Get()) l->SetEnabled(false);
    for (const Ref<Platform::ParticleSystem>& effect : _eyeLaserCollideEffects)
        if (Platform::ParticleSystem* fx = effect.Get()) fx->Stop();
}

void VavodAravorAbility::OnLaserAnimationEnd() {
    // Clearing the flag is all that is done to the lasers here; the routine does the rest. If the
    // clip ended before its event, the flag was never set for this use.
    _isShooting = false;
    if (Owner() != nullptr && ClipPlays(_eyesLaserAnimation, LaserLayer())) {
        if (MotorClipMonitor* monitor = Monitor()) monitor->ResetLocomotionAnimation();
        if (MotorInventoryEquipment* equipment = Equipment()) equipment->ReturnEquipment();
    }
    // Unbinding and releasing the lock happen whether or not the clip was replaced, so the next
    // use starts without an old binding.
    if (_unbindShot) _unbindShot();
    _unbindShot = {};
    ReleaseLock();
}

}  // namespace Korvane::Scripts::Characters::Abilities
