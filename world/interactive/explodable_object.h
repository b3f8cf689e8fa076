// A radial explosion: a sound, a feedback, a noise alert, then a sphere sweep that pushes the bodies in its
// radius and hurts characters (through TakeDamage) and damageable props (through their DamageDealer) by
// their distance from the centre. Explosive projectiles and scene wiring call Explode; it is not latched,
// so a pooled projectile explodes on every flight.
#pragma once

#include <vector>

#include "characters/weapon_targets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/math/math_types.h"
#include "platform/physics/physics_types.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Platform {
class AudioSource;
class FeedbackPlayer;
class Transform;
}  // namespace Korvane::Platform

namespace Korvane::Scripts::DataAssets {
class AudioElement;
}

namespace Korvane::Scripts::HelpfulScripts::Utils {
class NoiseAINotifier;
}

namespace Korvane::Scripts::World {

class ExplodableObject final : public Platform::Behaviour, public Characters::ExplosionTarget {
public:
    static constexpr int kDefaultMaxRaycastHits = 10;
    static constexpr float kSweepLength = 0.1f;

    static void Reflect(Platform::TypeBuilder<ExplodableObject>& type);

    void Explode() override;

    Platform::LayerMask _layerMask{-1};
    std::vector<Platform::Ref<HelpfulScripts::Tags::Tag>> _tags;
    bool _destroySelf = false;
    bool _explodeOnStart = false;
    Platform::Ref<Platform::Transform> _explosionCenter;
    float _radius = 0;
    bool _kickNotKickable = false;
    float _maxExplosionForce = 0;
    float _maxUpwardModifier = 0;
    float _maxDamage = 0;
    bool _canGore = false;
    float _goreMaximumCoeff = 0;
    bool _canBlood = false;
    float _bloodMaximumCoeff = 0;
    int _maxRaycastHits = kDefaultMaxRaycastHits;
    bool _excludeSelf = true;
    Platform::Ref<Platform::FeedbackPlayer> _explosionFX;
    bool _playFXAtExplosionCenter = false;
    Platform::Ref<HelpfulScripts::Utils::NoiseAINotifier> _noiseAINotifier;
    float _noiseRadius = 0;
    Platform::Ref<Platform::AudioSource> _audioSource;
    Platform::Ref<DataAssets::AudioElement> _explosionSound;
    Platform::SceneEvent<> _onExplosion;

protected:
    void Start() override;

private:
    Platform::Vector3 Center() const;
    void Blast(std::vector<Platform::RaycastHit>& hits, Platform::Vector3 center);
    void Affect(const Platform::RaycastHit& hit, Platform::Vector3 center);

    std::vector<Platform::RaycastHit> _hits;
    // An explosion set off while this one walks its hits sweeps into a buffer of its own.
    int _walking = 0;
};

}  // namespace Korvane::Scripts::World
