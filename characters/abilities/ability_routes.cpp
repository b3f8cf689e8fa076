/*
 * Turns what an ability struck into damage or a push. DamageBody picks the receiver from the
 * body's tag and components and sends characters on through HurtCharacter to DamageCharacter,
 * while PushKickable calls a handler that SetPushKickable can swap. That handler is the only state
 * kept here, and an engine reset hook puts the default back. BelongsTo and Nearest are stateless
 * helpers for sorting out cast hits.
 */
#include "characters/abilities/ability_routes.h"

#include <limits>
#include <utility>

#include "characters/attributes.h"
#include "characters/damage_dealer.h"
#include "characters/main_character_controller.h"
#include "characters/weapon_targets.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "toolkit/tags/tag_extensions.h"

namespace Korvane::Scripts::Characters::Abilities {

using Platform::Vector3;
using Tags = HelpfulScripts::Tags::TagExtensions;

namespace {

// A kickable prop takes the push itself (its damage and reaction); any other body gets the impulse.
bool DefaultPush(Platform::Rigidbody& body, Vector3 force, float damage) {
    if (KickTarget* kickable = body.sceneObject().GetComponent<KickTarget>()) {
        kickable->Push(force, damage, Platform::ForceMode::Impulse);
        return true;
    }
    body.AddForce(force, Platform::ForceMode::Impulse);
    return true;
}

struct Routes {
    AbilityRoutes::PushKickableRoute push = DefaultPush;
};

Routes& State() {
    static Routes routes;
    // Initialised once, on the first call, so the hook is added a single time however often routes
    // are swapped. It assigns a fresh Routes, whose initializer is DefaultPush.
    static const bool resetHooked = [] {
        Platform::Engine::AddResetHook([] { routes = Routes{}; });
        return true;
    }();
    (void)resetHooked;
    return routes;
}

}  // namespace

void AbilityRoutes::SetPushKickable(PushKickableRoute route) {
    // An empty function selects the default, so the stored route stays callable and PushKickable
    // needs no check before calling it.
    State().push = route ? std::move(route) : PushKickableRoute(DefaultPush);
}

void AbilityRoutes::HurtCharacter(MainCharacterController& character, float damage, Vector3 force, bool withBlood,
                                  bool withGore, bool forceFall, bool forceDeath) {
    DamageCharacter(character, CharacterHit{damage, force, withBlood, withGore, forceFall, forceDeath});
}

void AbilityRoutes::PushKickable(Platform::Rigidbody& body, Vector3 force, float damage) {
    State().push(body, force, damage);
}

void AbilityRoutes::DamageBody(Platform::Rigidbody& body, float damage, Vector3 hitPoint) {
    Platform::SceneObject& object = body.sceneObject();
    if (Tags::HasTag(&object, "EnemiesTag")) {
        if (auto* character = object.GetComponent<MainCharacterController>())
            HurtCharacter(*character, damage, Vector3(0.f), true, true, false, false);
        // The return stands outside the component check: an enemy-tagged body without a controller
        // takes no damage, even if it carries a DamageDealer.
        return;
    }
    if (auto* dealer = object.GetComponent<HelpfulScripts::Utils::DamageDealer>())
        dealer->TakeDamage(damage, Vector3(0.f), hitPoint);
}

bool AbilityRoutes::BelongsTo(const Platform::SceneObject& object, const Platform::SceneObject& owner) {
    // The walk starts at the object itself, so an object belongs to itself, and ends at the root's
    // null parent.
    for (const Platform::Transform* t = &object.transform(); t != nullptr; t = t->parent())
        if (&t->sceneObject() == &owner) return true;
    return false;
}

Platform::RaycastHit AbilityRoutes::Nearest(std::span<const Platform::RaycastHit> hits,
                                            const std::function<bool(const Platform::RaycastHit&)>& accepts) {
    Platform::RaycastHit best;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const Platform::RaycastHit& hit : hits) {
        // The empty test comes first, so the filter is not handed an empty hit.
        if (hit.IsEmpty() || !accepts(hit)) continue;
        const float distance = hit.distance;
        // Strictly less keeps the earlier hit on a tie: accepted distances 3, 1, 1 return the
        // second hit.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = hit;
        }
    }
    return best;
}

}  // namespace Korvane::Scripts::Characters::Abilities
