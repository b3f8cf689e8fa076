/*
 * Plays an explosion's effects and then applies its force and damage to the bodies around it.
 * Explode fixes the centre once, starts sound, feedback and noise, and hands a hit buffer to
 * Blast, which fills it with a sphere sweep and passes each slot to Affect. Affect filters the
 * hit, scales force and damage by distance and picks the way to deliver them. Hurting a target can
 * run other code that calls Explode again or destroys this object, so the walk over the hits
 * counts its nesting and watches its own lifetime.
 */
#include "world/interactive/explodable_object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "characters/damage_dealer.h"
#include "characters/main_character_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/effects.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/gameplay/noise_ai_notifier.h"
#include "toolkit/tags/tag_extensions.h"
#include "world/interactive/interactive_tags.h"

namespace Korvane::Scripts::World {

using HelpfulScripts::Tags::TagExtensions;
using Platform::Vector3;

void ExplodableObject::Reflect(Platform::TypeBuilder<ExplodableObject>& type) {
    type.Field("_layerMask", &ExplodableObject::_layerMask)
        .Field("_tags", &ExplodableObject::_tags)
        .Field("_destroySelf", &ExplodableObject::_destroySelf)
        .Field("_explodeOnStart", &ExplodableObject::_explodeOnStart)
        .Field("_explosionCenter", &ExplodableObject::_explosionCenter)
        .Field("_radius", &ExplodableObject::_radius)
        .Field("_kickNotKickable", &ExplodableObject::_kickNotKickable)
        .Field("_maxExplosionForce", &ExplodableObject::_maxExplosionForce)
        .Field("_maxUpwardModifier", &ExplodableObject::_maxUpwardModifier)
        .Field("_maxDamage", &ExplodableObject::_maxDamage)
        .Field("_canGore", &ExplodableObject::_canGore)
        .Field("_goreMaximumCoeff", &ExplodableObject::_goreMaximumCoeff)
        .Field("_canBlood", &ExplodableObject::_canBlood)
        .Field("_bloodMaximumCoeff", &ExplodableObject::_bloodMaximumCoeff)
        .Field("_maxRaycastHits", &ExplodableObject::_maxRaycastHits)
        .Field("_excludeSelf", &ExplodableObject::_excludeSelf)
        .Field("_explosionFX", &ExplodableObject::_explosionFX)
        .Field("_playFXAtExplosionCenter", &ExplodableObject::_playFXAtExplosionCenter)
        .Field("_noiseAINotifier", &ExplodableObject::_noiseAINotifier)
        .Field("_noiseRadius", &ExplodableObject::_noiseRadius)
        .Field("_audioSource", &ExplodableObject::_audioSource)
        .Field("_explosionSound", &ExplodableObject::_explosionSound)
        .Field("_onExplosion", &ExplodableObject::_onExplosion)
        .Method("Explode", &ExplodableObject::Explode);
}
KORVANE_REGISTER_COMPONENT(ExplodableObject, Platform::Behaviour);

void ExplodableObject::Start() {
    // A negative hit limit is raised to 0 first, since converting it to an unsigned size would ask
    // for a huge buffer.
    _hits.assign(static_cast<std::size_t>(std::max(0, _maxRaycastHits)), Platform::RaycastHit{});
    if (_explodeOnStart) Explode();
}

Vector3 ExplodableObject::Center() const {
    const Platform::Transform* center = _explosionCenter.Get();
    return center ? center->position() : transform().position();
}

// The centre is read before anything else, so the noise and all hits use the same point even if
// the blast moves the object. Sound, feedback and noise are each optional, and a missing one does
// not hold back the others or the damage.
void ExplodableObject::Explode() {
    const Vector3 center = Center();
    if (Platform::AudioSource* source = _audioSource.Get())
        if (DataAssets::AudioElement* sound = _explosionSound.Get())
            if (Platform::AudioClip* clip = sound->GetAudioClip()) source->PlayOneShot(clip);
    if (Platform::FeedbackPlayer* feedback = _explosionFX.Get()) {
        if (_playFXAtExplosionCenter)
            feedback->PlayFeedbacks(center, 1.f);
        else
            feedback->PlayFeedbacks(feedback->transform().position(), 1.f);
    }
    if (HelpfulScripts::Utils::NoiseAINotifier* noise = _noiseAINotifier.Get()) noise->MakeNoise(center, _noiseRadius);

    if (_walking == 0) {
        // Called before the first frame (by a projectile's hit, say): the buffer is made now.
        if (_hits.size() != static_cast<std::size_t>(std::max(0, _maxRaycastHits)))
            _hits.assign(static_cast<std::size_t>(std::max(0, _maxRaycastHits)), Platform::RaycastHit{});
        Blast(_hits, center);
    } else {
        // The outer walk still holds references into _hits, so sweeping into it again would
        // replace hits not yet handled, and resizing it would leave the loop on freed memory. The
        // local buffer has the same capacity and lasts for this call only.
        std::vector<Platform::RaycastHit> own(static_cast<std::size_t>(std::max(0, _maxRaycastHits)));
        Blast(own, center);
    }

    // Listeners run after the hits have been dealt with and before the object's own destruction is
    // requested.
    _onExplosion.Invoke();
    if (_destroySelf) Platform::Object::Destroy(&sceneObject());
}

void ExplodableObject::Blast(std::vector<Platform::RaycastHit>& hits, Vector3 center) {
    // Infinity marks a slot as unfilled. The buffer is reused between explosions and walked to its
    // end, so without this reset Affect would treat hits left from an earlier blast as new ones.
    for (Platform::RaycastHit& hit : hits) hit.distance = std::numeric_limits<float>::infinity();
    // The sweep needs a direction, but its length of 0.1 makes it little more than a test of the
    // sphere around the centre.
    const Vector3 direction = Platform::SafeNormalize(Vector3(1.f, 1.f, 1.f));
    const int count = Platform::Physics::SphereCastNonAlloc(center, _radius, direction,
                                                            std::span<Platform::RaycastHit>(hits), kSweepLength,
                                                            _layerMask);
    if (count <= 0) return;
    ++_walking;
    // A target's reaction may destroy this object. The reference then turns empty, the loop ends,
    // and _walking is left alone because it would belong to a dead object.
    Platform::Ref<ExplodableObject> self{this};
    for (const Platform::RaycastHit& hit : hits) {
        if (!self) break;
        Affect(hit, center);
    }
    if (self) --_walking;
}

// Slots without a hit, a rigidbody or a collider are passed over. An empty _tags list lets every
// object through; otherwise the object must carry all the tags.
void ExplodableObject::Affect(const Platform::RaycastHit& hit, Vector3 center) {
    if (!std::isfinite(hit.distance)) return;
    Platform::Rigidbody* body = hit.rigidbody.Get();
    if (body == nullptr || hit.collider.IsEmpty()) return;
    Platform::SceneObject& object = body->sceneObject();
    if (!_tags.empty() && !TagExtensions::HasAllTags(&object, std::span<const Platform::Ref<HelpfulScripts::Tags::Tag>>(_tags)))
        return;
    if (_excludeSelf && &object == &sceneObject()) return;

    const Vector3 offset = body->position() - center;
    // Not clamped: a body whose centre lies outside the radius is pulled inward, as designers tuned it.
    const float k = _radius > 0 ? 1.f - Platform::Magnitude(offset) / _radius : 0.f;
    // With radius 4 and a body 1 unit away along x, k is 0.75; a maximum force of 200 and an
    // upward modifier of 10 give (150, 7.5, 0). The vertical part depends on k alone, not on
    // whether the body is above or below the centre. A radius of 0 or less gives k = 0, so no
    // force and no damage.
    const Vector3 n = Platform::SafeNormalize(offset);
    const Vector3 force(n.x * k * _maxExplosionForce, k * _maxUpwardModifier, n.z * k * _maxExplosionForce);
    // Both coefficients act as lower limits on k: at 0.5 and radius 4, the effect needs a body
    // within 2 units of the centre.
    const bool blood = _canBlood && k >= _bloodMaximumCoeff;
    const bool gore = _canGore && k >= _goreMaximumCoeff;

    // Characters take the force through TakeDamage and return before AddForce, so they are not
    // pushed twice. One that is not kickable gets only the direction, at unit length, but still
    // the full scaled damage.
    if (TagExtensions::HasTag(&object, kCharacterTag)) {
        auto* character = object.GetComponent<Characters::MainCharacterController>();
        if (character == nullptr) return;
        const bool kickable = _kickNotKickable || TagExtensions::HasTag(&object, kKickableTag);
        character->TakeDamage(_maxDamage * k, kickable ? force : Platform::SafeNormalize(force), blood, gore, false,
                              false);
        return;
    }
    // Other bodies are pushed whether or not they can be damaged; the damage needs both the tag
    // and a DamageDealer on the same object.
    body->AddForce(force, Platform::ForceMode::Impulse);
    if (TagExtensions::HasTag(&object, kDamagableTag))
        if (auto* dealer = object.GetComponent<HelpfulScripts::Utils::DamageDealer>())
            dealer->TakeDamage(_maxDamage * k, force, hit.point);
}

}  // namespace Korvane::Scripts::World
