/*
 * Splits a shot into two parts that run on separate clocks: the clip, which fires OnShot at its
 * event and gives control back at its end, and the Beam routine, which lasts for _plasmaTime even
 * when the clip is over. Beam calls StartBeam once, then HurtInside frame by frame, then
 * SwitchBeamOff. Tweens move and widen the beam meanwhile, and _beamActive records whether they
 * and the line still have to be switched off.
 */
#include "characters/abilities/engineer_ability.h"

#include "characters/abilities/ability_routes.h"
#include "characters/main_character_controller.h"
#include "characters/motor_inventory_equipment.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/effects.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderers.h"
#include "platform/time/time.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Ref;
using Platform::Vector3;
using TagExtensions = HelpfulScripts::Tags::TagExtensions;

void EngineerAbility::Reflect(Platform::TypeBuilder<EngineerAbility>& type) {
    type.Field("_plasmaCutterTemplate", &EngineerAbility::_plasmaCutterTemplate)
        .Field("_plasmaBeam", &EngineerAbility::_plasmaBeam)
        .Field("_plasmaLineRenderer", &EngineerAbility::_plasmaLineRenderer)
        .Field("_plasmaBeamEnds", &EngineerAbility::_plasmaBeamEnds)
        .Field("_plasmaBeamEndsParticles", &EngineerAbility::_plasmaBeamEndsParticles)
        .Field("_targetLayers", &EngineerAbility::_targetLayers)
        .Field("_plasmaTime", &EngineerAbility::_plasmaTime)
        .Field("_plasmaSpeed", &EngineerAbility::_plasmaSpeed)
        .Field("_plasmaScaleSpeed", &EngineerAbility::_plasmaScaleSpeed)
        .Field("_damage", &EngineerAbility::_damage)
        .Field("_capsuleCastRadius", &EngineerAbility::_capsuleCastRadius)
        .Field("_shotEffect", &EngineerAbility::_shotEffect)
        .Field("_cameraShake", &EngineerAbility::_cameraShake)
        .Field("_plasmaCutterShotAnimation", &EngineerAbility::_plasmaCutterShotAnimation)
        .Field("_shotAnimationEventName", &EngineerAbility::_shotAnimationEventName);
}
KORVANE_REGISTER_COMPONENT(EngineerAbility, CharacterAbility);

// Detaches the beam and its end effects, so that they stay on their own course in the world while
// the hero turns. From here on they no longer die with the hero's hierarchy, which is why
// OnDestroy removes them.
void EngineerAbility::InitializeAbility(MainCharacterController* owner, int slot) {
    CharacterAbility::InitializeAbility(owner, slot);
    if (Platform::Transform* beam = _plasmaBeam.Get()) beam->SetParent(nullptr);
    for (const Ref<Platform::ParticleSystem>& end : _plasmaBeamEndsParticles)
        if (Platform::ParticleSystem* fx = end.Get()) fx->transform().SetParent(nullptr);
}

void EngineerAbility::OnDestroy() {
    // The comparison spares the ability's own object when the beam transform sits on it, as that
    // object is already being destroyed.
    if (Platform::Transform* beam = _plasmaBeam.Get())
        if (&beam->sceneObject() != &sceneObject()) Platform::Object::Destroy(&beam->sceneObject());
    for (const Ref<Platform::ParticleSystem>& end : _plasmaBeamEndsParticles)
        if (Platform::ParticleSystem* fx = end.Get())
            if (&fx->sceneObject() != &sceneObject()) Platform::Object::Destroy(&fx->sceneObject());
}

void EngineerAbility::UseAbility() {
    MainCharacterController* owner = Owner();
    if (owner == nullptr) return;
    CharacterAbility::UseAbility();
    owner->SetMovementValues(true, true);
    if (MotorInventoryEquipment* equipment = Equipment()) equipment->HideAllEquipments();
    // Takes back the growth that the scale tween added in an earlier shot; StartBeam sets position
    // and rotation but not scale.
    if (Platform::Transform* beam = _plasmaBeam.Get()) beam->SetLocalScale(Vector3(0.5f));
    DestroyHeld(_plasmaCutter);
    _plasmaCutter = Spawn(_plasmaCutterTemplate, Holder());
    // Drops the binding of an earlier use, or one clip event would fire OnShot twice.
    if (_unbindShot) _unbindShot();
    _unbindShot = BindClipEvent(_plasmaCutterShotAnimation, 0, _shotAnimationEventName, [this] { OnShot(); });
    PlayWithEnd(_plasmaCutterShotAnimation, 0.1f, {}, 0, true, true, &EngineerAbility::OnShotAnimationEnd);
}

void EngineerAbility::OnShot() {
    PlayAbilitySound();
    if (Platform::FeedbackPlayer* shake = _cameraShake.Get()) shake->PlayFeedbacks();
    // Two beam loops on one beam would leave it frozen and hurting after the first ends.
    EndBeam();
    // The routine gets a Ref instead of a bare pointer, so it can notice that the ability was
    // destroyed between two frames.
    _beam = StartCoroutine(Beam(Ref<EngineerAbility>(this)));
}

Platform::Routine EngineerAbility::Beam(Ref<EngineerAbility> self) {
    co_await Platform::NextFrame{};  // the beam starts at the next late update of the shot
    EngineerAbility* engineer = self.Get();
    // StartBeam reads the owner without a check of its own, so a missing owner has to end the
    // routine here.
    if (engineer == nullptr || engineer->Owner() == nullptr) co_return;
    engineer->StartBeam();
    // Counts down by frame time: with _plasmaTime 1 and frames of 0.25 s, left goes 0.75, 0.5,
    // 0.25, 0, so HurtInside runs four times before the beam goes off. A time of 0 skips the loop,
    // and the beam is switched off right after its start.
    float left = engineer->_plasmaTime;
    while (left > 0) {
        // Looked up again after each wait, because the component may be gone by then.
        engineer = self.Get();
        if (engineer == nullptr) co_return;
        left -= Platform::Time::deltaTime();
        engineer->HurtInside();
        co_await Platform::NextFrame{};
    }
    if ((engineer = self.Get())) engineer->SwitchBeamOff();
}

void EngineerAbility::StartBeam() {
    const MainCharacterController* owner = Owner();
    for (const Ref<Platform::ParticleSystem>& end : _plasmaBeamEndsParticles)
        if (Platform::ParticleSystem* fx = end.Get()) fx->Play();
    // The start point falls back from the cutter to the holder to the hero. The cutter can be gone
    // already, since the beam starts a frame after the event and the clip's end destroys it.
    const Platform::Transform* cutter = _plasmaCutter ? &_plasmaCutter->transform() : Holder();
    const Vector3 from = cutter != nullptr ? cutter->position() : owner->GetPosition();
    const Vector3 right = cutter != nullptr ? cutter->right() : owner->GetRightVector();
    if (Platform::ParticleSystem* shot = _shotEffect.Get()) {
        // Half a unit along the right axis: from (0, 1, 0) with right (1, 0, 0) the effect plays
        // at (0.5, 1, 0).
        shot->transform().SetPosition(from + right * 0.5f);
        shot->transform().SetForward(right);
        shot->Play();
    }
    Platform::Transform* beam = _plasmaBeam.Get();
    if (beam == nullptr) return;
    const Vector3 forward = owner->GetForwardVector();
    beam->SetRotation(Platform::LookRotation(forward, Platform::kVectorUp));
    beam->SetPosition(from);
    if (Platform::LineRenderer* line = _plasmaLineRenderer.Get()) line->SetEnabled(true);
    _beamActive = true;
    // Both tweens carry this id, so a single Kill stops them together. Each endless incremental
    // loop adds one more forward step to the last, which joins into steady motion: with a forward
    // of length 1 and _plasmaSpeed 4, one step takes 0.25 s.
    const Platform::TweenId id{beam->GetInstanceID()};
    // A speed of 0 is a beam that stands still: a speed-based tween of it would divide by zero.
    if (_plasmaSpeed > 0)
        Platform::Tw::Move(beam, forward, _plasmaSpeed)
        .SetRelative()
        .SetSpeedBased()
        .SetEase(Platform::Ease::Linear)
        .SetLoops(-1, Platform::LoopType::Incremental)
        .SetId(id);
    // Only the local x scale grows, with the same guard against a speed of 0. From a scale of 0.5
    // and a _plasmaScaleSpeed of 2, x reaches 2.5 after one second while y and z stay at 0.5.
    if (_plasmaScaleSpeed > 0)
        Platform::Tw::Scale(beam, Vector3(1.f, 0.f, 0.f), _plasmaScaleSpeed)
        .SetRelative()
        .SetSpeedBased()
        .SetEase(Platform::Ease::Linear)
        .SetLoops(-1, Platform::LoopType::Incremental)
        .SetId(id);
}

void EngineerAbility::HurtInside() {
    const MainCharacterController* owner = Owner();
    // Effects and ends are paired by index up to the shorter list. They are moved before the
    // checks below, so they follow the beam even when no damage can be dealt.
    for (std::size_t i = 0; i < _plasmaBeamEndsParticles.size() && i < _plasmaBeamEnds.size(); ++i) {
        Platform::ParticleSystem* fx = _plasmaBeamEndsParticles[i].Get();
        const Platform::Transform* end = _plasmaBeamEnds[i].Get();
        if (fx == nullptr || end == nullptr) continue;
        fx->transform().SetPosition(end->position());
        fx->transform().SetForward(i == 0 ? end->right() : -end->right());
    }
    // The capsule needs both end points; with fewer than two, the beam is visual only.
    if (owner == nullptr || _plasmaBeamEnds.size() < 2 || !_plasmaBeamEnds[0] || !_plasmaBeamEnds[1]) return;
    _hits = {};
    const int count = Platform::Physics::CapsuleCastNonAlloc(
        _plasmaBeamEnds[0]->position(), _plasmaBeamEnds[1]->position(), _capsuleCastRadius,
        Platform::SafeNormalize(Vector3(1.f)), _hits, 0.1f, _targetLayers, Platform::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i) {
        const Platform::RaycastHit& hit = _hits[static_cast<std::size_t>(i)];
        Platform::Rigidbody* body = hit.rigidbody.Get();
        // Hits without a rigidbody, such as plain walls, are passed over and do not stop the
        // search for bodies behind them.
        if (body == nullptr || AbilityRoutes::BelongsTo(body->sceneObject(), owner->sceneObject())) continue;
        if (!TagExtensions::HasTag(&body->sceneObject(), "DamagableTag")) continue;
        AbilityRoutes::DamageBody(*body, _damage, hit.point);
    }
}

// Also runs on the very first shot, when no beam has been lit and SwitchBeamOff returns at once.
void EngineerAbility::EndBeam() {
    _beam.Stop();
    SwitchBeamOff();
}

// The flag makes a second call harmless: when the routine has run out by itself, the EndBeam of
// the next shot finds nothing left to do.
void EngineerAbility::SwitchBeamOff() {
    if (!_beamActive) return;
    _beamActive = false;
    // The tweens loop without end, so unless killed they would keep moving and widening the hidden
    // beam.
    if (Platform::Transform* beam = _plasmaBeam.Get()) Platform::Tw::Kill(Platform::TweenId{beam->GetInstanceID()});
    if (Platform::LineRenderer* line = _plasmaLineRenderer.Get()) line->SetEnabled(false);
    for (const Ref<Platform::ParticleSystem>& end : _plasmaBeamEndsParticles)
        if (Platform::ParticleSystem* fx = end.Get()) fx->Stop();
}

void EngineerAbility::OnShotAnimationEnd() {
    MainCharacterController* owner = Owner();
    // Walking, locomotion and equipment are given back here only while the shot clip still plays;
    // after a cut, whatever replaced it is left undisturbed.
    if (owner != nullptr && ClipPlays(_plasmaCutterShotAnimation, 0)) {
        if (MotorClipMonitor* monitor = Monitor()) monitor->ResetLocomotionAnimation();
        owner->SetMovementValues(false, true);
        if (MotorInventoryEquipment* equipment = Equipment()) equipment->ReturnEquipment();
    }
    // Cut or not, the cutter never stays in the hand; the beam runs on for its own time.
    DestroyHeld(_plasmaCutter);
    if (_unbindShot) _unbindShot();
    _unbindShot = {};
    ReleaseLock();
}

}  // namespace Korvane::Scripts::Characters::Abilities
