// Where a weapon's hit goes is decided by the target's tags (and, for projectiles, by the weapon's attack
// layers): characters through their damage entry, kickable props pushed by melee, damagable props through
// their DamageDealer, other bodies only pushed.
#include "characters/attributes.h"
#include "characters/damage_dealer.h"
#include "characters/melee.h"
#include "characters/projectile_base.h"
#include "characters/shootable.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/effects.h"
#include "tests/characters/weapons/weapons_fixture.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

using HelpfulScripts::Tags::Tag;
using HelpfulScripts::Tags::Tags;

// Records what a melee strike passes to a KickTarget, without moving anything.
class Crate final : public Platform::Behaviour, public KickTarget {
public:
    static void Reflect(Platform::TypeBuilder<Crate>&) {}
    void Push(Vector3 force, float damage, Platform::ForceMode mode) override {
        pushes.push_back(force);
        lastDamage = damage;
        lastMode = mode;
    }
    std::vector<Vector3> pushes;
    float lastDamage = 0;
    // Starts as Force, so the test's check for Impulse can pass only if Push really ran.
    Platform::ForceMode lastMode = Platform::ForceMode::Force;
};

// Selects what MakeTarget builds. CrateStruckByMelee also switches the weapon from the gun to the
// axe.
enum class Target { Character, KickableCharacter, CrateStruckByMelee, DamagableBody, PlainBody };

// One row of the routing table: a target and the effects expected on it. Fields that do not apply
// to a target stay 0.
struct RouteCase {
    const char* name;
    Target target;
    int characterHits;
    float forceLength;  // of the character hit, or the body's speed after the impulse
    float healthLost;   // by a damagable prop
    int pushes;
};

class DamageRouteTest : public WeaponsTest, public testing::WithParamInterface<RouteCase> {
protected:
    // Builds the target inactive at z 3, activates it once its components and tags are complete,
    // and returns the collider that the test hands to MakeDamage.
    Platform::Collider* MakeTarget(Target kind) {
        SceneObject* o = SceneObject::Create("Target");
        o->SetActive(false);
        o->transform().SetPosition(Vector3(0.f, 0.f, 3.f));
        std::vector<Ref<Tag>> tags;
        auto tag = [](const char* name) {
            return Platform::Assets::LoadAssetBlocking<Tag>(
                Platform::AssetReference(std::string("data/tags/") + name));
        };
        Platform::Collider* collider = nullptr;
        switch (kind) {
            case Target::Character:
            case Target::KickableCharacter: {
                tags.push_back(tag("CharacterTag"));
                if (kind == Target::KickableCharacter) tags.push_back(tag("KickableTag"));
                auto* controller = o->AddComponent<MainCharacterController>();
                // No collider is added for characters; the controller supplies its own capsule,
                // and the pointer is good only while that controller exists.
                collider = &controller->GetCapsuleCollider();
                break;
            }
            case Target::CrateStruckByMelee:
                // The crate adds nothing to the tag list, so its push has to come about with an
                // empty Tags component.
                o->AddComponent<Crate>();
                collider = o->AddComponent<Platform::BoxCollider>();
                break;
            case Target::DamagableBody:
            case Target::PlainBody: {
                if (kind == Target::DamagableBody) {
                    tags.push_back(tag("DamagableTag"));
                    auto* attributes = o->AddComponent<Attributes>();
                    Attributes::Attribute health;
                    health._name = AttributeNames::Health;
                    health._value = health._maxValue = 100.f;
                    attributes->_attributes = {health};
                    o->AddComponent<HelpfulScripts::Utils::DamageDealer>()->_attributes = attributes;
                }
                collider = o->AddComponent<Platform::BoxCollider>();
                auto* body = o->AddComponent<Platform::Rigidbody>();
                // With gravity off, the speed measured later comes from the weapon's impulse
                // alone.
                body->useGravity = false;
                break;
            }
        }
        o->AddComponent<Tags>()->tags = tags;
        o->SetActive(true);
        return collider;
    }
};

// Calls MakeDamage directly, so aim, cooldown and projectile flight play no part. The checks below
// then depend on which components the target has, and one test body serves every route.
TEST_P(DamageRouteTest, TheTagsChooseTheRoute) {
    const RouteCase& c = GetParam();
    // Melee only for the crate: a shot would push its body instead.
    Holder h = MakeHolder({c.target == Target::CrateStruckByMelee ? "Axe" : "Gun"});
    auto* weapon = static_cast<Weapon*>(h.slot->CurrentEquippable());
    auto* feedback = weapon->sceneObject().AddComponent<Platform::FeedbackPlayer>();
    weapon->_damageFeedback = feedback;
    // Runs after the feedback player is assigned, so the weapon's setup already finds it.
    weapon->InitEquippable(weapon->ItemInfo());
    Platform::Collider* target = MakeTarget(c.target);
    Step(1);
    weapon->MakeDamage(target, Vector3(0.f, 0.f, 2.f), Vector3(0.f, 1.f, 3.f), 1.f);

    // An assertion rather than an expectation, because the lines below index the first hit and
    // must not run on an empty list.
    ASSERT_EQ(static_cast<int>(CharacterHits().size()), c.characterHits);
    if (c.characterHits > 0) {
        // The gun's force has length sqrt(4 * 4 + 3 * 3) = 5. A character with the kickable tag
        // receives all of it, while one without receives a push of length 1; the damage is 10 for
        // both.
        EXPECT_NEAR(Platform::Magnitude(CharacterHits()[0].hit.force), c.forceLength, 1e-4f);
        EXPECT_EQ(CharacterHits()[0].hit.damage, 10.f);
        EXPECT_TRUE(CharacterHits()[0].hit.withBlood);
        EXPECT_FALSE(CharacterHits()[0].hit.withGore || CharacterHits()[0].hit.forceFall ||
                     CharacterHits()[0].hit.forceDeath);
    }
    if (auto* crate = target->sceneObject().GetComponent<Crate>()) {
        EXPECT_EQ(static_cast<int>(crate->pushes.size()), c.pushes);
        EXPECT_EQ(crate->lastMode, Platform::ForceMode::Impulse);
        EXPECT_EQ(crate->lastDamage, 20.f);
    }
    if (auto* attributes = target->sceneObject().GetComponent<Attributes>()) {
        EXPECT_EQ(100.f - attributes->GetAttributeValue(AttributeNames::Health), c.healthLost);
    }
    // Characters are left out because their forceLength describes the recorded hit, not a speed.
    // The crate is given no rigidbody, so it is not measured here either. For the two bodies, an
    // impulse of 5 giving a speed of 5 implies a mass of 1.
    if (auto* body = target->attachedRigidbody().Get(); body != nullptr && c.characterHits == 0) {
        EXPECT_NEAR(Platform::Magnitude(body->velocity()), c.forceLength, 1e-3f);
    }
    EXPECT_EQ(feedback->playCount(), 1);  // last, in every case
}

// The gun pushes 4 along the hit and 3 up: a force of length 5.
INSTANTIATE_TEST_SUITE_P(
    Routes, DamageRouteTest,
    testing::Values(RouteCase{"CharacterGetsAOneUnitPush", Target::Character, 1, 1.f, 0.f, 0},
                    RouteCase{"KickableCharacterGetsTheWholeForce", Target::KickableCharacter, 1, 5.f, 0.f,
                              0},
                    RouteCase{"MeleePushesAKickableProp", Target::CrateStruckByMelee, 0, 0.f, 0.f, 1},
                    RouteCase{"DamagableBodyIsPushedAndDamaged", Target::DamagableBody, 0, 5.f, 10.f, 0},
                    RouteCase{"PlainBodyIsOnlyPushed", Target::PlainBody, 0, 5.f, 0.f, 0}),
    [](const testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

// Friendly fire follows the attack layers and the tags, nothing else: a bullet of a weapon that attacks the
// target's layer hurts an ally as much as an enemy; one that does not attack it only stops there.
struct LayerCase {
    const char* name;
    // Whether the weapon's layer mask includes the ally's layer.
    bool layerAttacked;
    int characterHits;
};

class FriendlyFireTest : public WeaponsTest, public testing::WithParamInterface<LayerCase> {};

TEST_P(FriendlyFireTest, ABulletHurtsWhatItsWeaponAttacksWhateverSideItIsOn) {
    constexpr int kAllyLayer = 9;
    Holder h = MakeHolder({"Gun"});
    auto* gun = static_cast<Shootable*>(h.slot->CurrentEquippable());
    // -1 has every bit set, so all layers are attacked. The other value clears bit 9 alone, so the
    // ally's layer is the only one left out.
    gun->_layersToAttack.value = GetParam().layerAttacked ? -1 : ~(1 << kAllyLayer);
    gun->InitEquippable(gun->ItemInfo());  // a new pool with the new layers
    SceneObject* ally = SceneObject::Create("Ally");
    ally->SetActive(false);
    // The layer is set before activation, so the ally is on it from its first active step.
    ally->SetLayer(kAllyLayer);
    ally->transform().SetPosition(Vector3(0.f, 0.f, 4.f));
    ally->AddComponent<Tags>()->tags = {
        Platform::Assets::LoadAssetBlocking<Tag>(Platform::AssetReference("data/tags/CharacterTag"))};
    ally->AddComponent<MainCharacterController>();
    ally->SetActive(true);
    Step(1);
    ASSERT_TRUE(gun->Use(true));
    // Taken after InitEquippable has rebuilt the pool, so pool[0] is the projectile used for the
    // first shot.
    const auto pool = gun->Projectiles();
    // About 0.47 s, far less than a bullet's 4 s lifetime, so a bullet that is no longer started
    // was stopped by something it met and did not simply run out.
    Step(30);
    EXPECT_EQ(static_cast<int>(CharacterHits().size()), GetParam().characterHits);
    EXPECT_FALSE(pool[0]->IsStarted());  // stopped by the ally either way
}

INSTANTIATE_TEST_SUITE_P(Layers, FriendlyFireTest,
                         testing::Values(LayerCase{"AttackedLayer", true, 1},
                                         LayerCase{"OtherLayer", false, 0}),
                         [](const testing::TestParamInfo<LayerCase>& info) {
                             return std::string(info.param.name);
                         });

// The weapon leaves the hand (and is destroyed) while its bullet flies: the bullet still deals the weapon's
// hit when it arrives.
TEST_F(WeaponsTest, ABulletStillFlyingAfterItsWeaponIsGoneDealsTheWeaponsDamage) {
    Holder h = MakeHolder({"Gun", "Axe"});
    Ref<Shootable> gun{static_cast<Shootable*>(h.slot->CurrentEquippable())};
    SceneObject* target = SceneObject::Create("Target");
    target->SetActive(false);
    target->transform().SetPosition(Vector3(0.f, 0.f, 6.f));
    target->AddComponent<Tags>()->tags = {
        Platform::Assets::LoadAssetBlocking<Tag>(Platform::AssetReference("data/tags/CharacterTag"))};
    auto* character = target->AddComponent<MainCharacterController>();
    target->SetActive(true);
    Step(1);
    ASSERT_TRUE(gun->Use(true));
    Step(1);  // the shot leaves at the late frame
    const Ref<ProjectileBase> bullet = gun->Projectiles()[0];
    ASSERT_TRUE(bullet && bullet->IsStarted());
    h.slot->NextEquipment();  // the axe: the gun is removed
    Step(2);
    ASSERT_FALSE(gun);
    ASSERT_TRUE(bullet && bullet->IsStarted());
    ASSERT_TRUE(CharacterHits().empty());
    Step(40);
    ASSERT_EQ(CharacterHits().size(), 1u);
    EXPECT_EQ(CharacterHits()[0].target, character);
    EXPECT_EQ(CharacterHits()[0].hit.damage, 10.f);
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing

namespace Korvane::Scripts::Characters::Testing {
// Done at namespace scope, outside any test, so the registration does not depend on which tests
// are run.
KORVANE_REGISTER_COMPONENT(Crate, Platform::Behaviour);
}
