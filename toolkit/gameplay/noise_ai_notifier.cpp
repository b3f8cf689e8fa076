/*
 * Turns a noise into events for AI state machines. It gathers colliders of one layer around a
 * point, keeps the hits whose rigidbody's object carries the AI tag, and sends the named event to
 * every state machine found there. The hit buffer is a member shared by successive noises, and the
 * centre travels beside the event through the shared EventData().
 */
#include "toolkit/gameplay/noise_ai_notifier.h"

#include <cmath>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/fsm/state_machine.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

constexpr const char* kCharacterLayer = "CharacterController";
constexpr const char* kAiTag = "AICharacterTag";
constexpr float kSweepDistance = 1.f;

}  // namespace

void NoiseAINotifier::Reflect(Platform::TypeBuilder<NoiseAINotifier>& type) {
    type.Field("_eventName", &NoiseAINotifier::_eventName)
        .Method("MakeNoiseFromSelfOrigin", &NoiseAINotifier::MakeNoiseFromSelfOrigin);
}

void NoiseAINotifier::MakeNoiseFromSelfOrigin(float radius) { MakeNoise(transform().position(), radius); }

// A short diagonal sweep stands for a sphere overlap; a character hit through several colliders hears the
// noise once per hit.
void NoiseAINotifier::MakeNoise(Platform::Vector3 center, float radius) {
    const int layer = Platform::Physics::NameToLayer(kCharacterLayer);
    // A negative index would make the shift below undefined, so an unknown layer name ends the
    // noise before any query.
    if (layer < 0) return;
    const Platform::LayerMask mask{1 << layer};
    // The sweep moves one unit along (1, 1, 1), about 0.58 on each axis. The buffer has ten slots,
    // which caps the hits one noise can take in.
    Platform::Physics::SphereCastNonAlloc(center, radius, Platform::SafeNormalize(Platform::Vector3(1.f)), _hits,
                                          kSweepDistance, mask);
    // Copied once before the loop, so a machine that changes the asset while handling the event
    // does not alter what the remaining machines receive.
    const std::string eventName = _eventName ? _eventName->Value() : std::string();
    std::vector<Platform::StateMachine*> machines;
    for (const Platform::RaycastHit& hit : _hits) {
        if (!std::isfinite(hit.distance) || hit.distance < 0.f) continue;
        Platform::Rigidbody* body = hit.rigidbody.Get();
        if (!body || !Tags::TagExtensions::HasTag(&body->sceneObject(), kAiTag)) continue;
        body->sceneObject().GetComponents(machines);
        if (machines.empty()) continue;
        // Has to be written before the sends, because the machines read the centre from here while
        // handling the event.
        Platform::StateMachine::EventData().vector3Value = center;
        // By handle: a machine's transition may destroy another machine of the same object.
        std::vector<Platform::Ref<Platform::StateMachine>> targets(machines.begin(), machines.end());
        for (const auto& machine : targets)
            if (machine) machine->SendEvent(eventName);
    }
}

KORVANE_REGISTER_COMPONENT(NoiseAINotifier, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
