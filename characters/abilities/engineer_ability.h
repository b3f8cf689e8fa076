// The Engineer's own ability: a plasma cutter in the hand, a rooted hero that can still turn, and at the
// clip's event a beam that advances and widens for _plasmaTime and hurts every damageable body inside it
// once per frame (the hero's own body excepted).
//
// A new shot first ends a beam still running; the cutter is destroyed at the end step however the clip
// was cut; the beam and its end effects go with the ability.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "characters/abilities/character_ability.h"
#include "platform/physics/physics_types.h"
#include "platform/routines/routine.h"

namespace Korvane::Platform {
class FeedbackPlayer;
class LineRenderer;
class ParticleSystem;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::Characters::Abilities {

class EngineerAbility final : public CharacterAbility {
public:
    static constexpr std::size_t kHitSlots = 16;

    static void Reflect(Platform::TypeBuilder<EngineerAbility>& type);

    void InitializeAbility(MainCharacterController* owner, int slot) override;
    void UseAbility() override;
    bool IsBeamOn() const { return _beam.IsRunning(); }
    Platform::SceneObject* Cutter() const { return _plasmaCutter.Get(); }

    Platform::Ref<Platform::SceneObject> _plasmaCutterTemplate;
    Platform::Ref<Platform::Transform> _plasmaBeam;
    Platform::Ref<Platform::LineRenderer> _plasmaLineRenderer;
    std::vector<Platform::Ref<Platform::Transform>> _plasmaBeamEnds;
    std::vector<Platform::Ref<Platform::ParticleSystem>> _plasmaBeamEndsParticles;
    Platform::LayerMask _targetLayers{-1};
    float _plasmaTime = 0;
    float _plasmaSpeed = 0;
    float _plasmaScaleSpeed = 0;
    float _damage = 0;
    float _capsuleCastRadius = 0;
    Platform::Ref<Platform::ParticleSystem> _shotEffect;
    Platform::Ref<Platform::FeedbackPlayer> _cameraShake;
    Platform::ClipTransition _plasmaCutterShotAnimation;
    std::string _shotAnimationEventName;

protected:
    void OnDestroy() override;

private:
    void OnShot();
    void OnShotAnimationEnd();
    // Stops the beam loop and switches the beam off.
    void EndBeam();
    void SwitchBeamOff();
    static Platform::Routine Beam(Platform::Ref<EngineerAbility> self);
    void StartBeam();
    void HurtInside();

    Platform::Ref<Platform::SceneObject> _plasmaCutter;
    std::function<void()> _unbindShot;
    std::array<Platform::RaycastHit, kHitSlots> _hits{};
    Platform::RoutineHandle _beam;
    bool _beamActive = false;
};

}  // namespace Korvane::Scripts::Characters::Abilities
