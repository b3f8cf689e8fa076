/*
 * Points a particle burst at the plate found by tag, through its force field and collider, and
 * then plays it.
 */
#include "ui/reward_effects.h"

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/render/particle_system.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::UI {

void PlayCurrencyBurst(Platform::ParticleSystem* particles, const char* plateTag) {
    // A null system is skipped quietly, so a caller may pass an unset reference.
    if (particles == nullptr) return;
    Platform::SceneObject* plate = nullptr;
    if (HelpfulScripts::Tags::TagExtensions::TryFindWithTag(plateTag, plate) && plate != nullptr) {
        particles->SetExternalForce(0, plate->GetComponent<Platform::ParticleSystemForceField>());
        particles->SetTrigger(0, plate->GetComponent<Platform::Collider>());
    }
    particles->Play();
}

}  // namespace Korvane::Scripts::UI
