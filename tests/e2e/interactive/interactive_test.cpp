/*
 * Builds small scenes out of characters, bombs, volumes and props, steps them with Simulate and
 * checks who is hurt, killed, pushed, tipped over or paid. Most tests follow one path: create the
 * objects, set their public fields, simulate a few steps so that they take part in the scene,
 * trigger the effect, then read healths and the forces recorded through OnDamage. Damage from a
 * direct call such as Explode or Push is read straight after it, while motion and the removal of
 * destroyed objects are read after further steps. The tip-over cases need no scene, as they call a
 * static function.
 */
#include <cmath>
#include <string>
#include <vector>

#include "characters/damage_dealer.h"
#include "characters/main_character_controller.h"
#include "platform/assets/assets.h"
#include "platform/core/find.h"
#include "platform/core/instantiate.h"
#include "platform/math/mathf.h"
#include "platform/physics/rigidbody.h"
#include "tests/e2e/characters/character_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/math_expect.h"
#include "toolkit/gameplay/gameplay_helpers.h"
#include "toolkit/tags/tag_extensions.h"
#include "toolkit/triggers/trigger_helpers.h"
#include "world/interactive/explodable_object.h"
#include "world/interactive/kick_object.h"
#include "world/interactive/kickable_object.h"
#include "world/interactive/kill_trigger.h"

namespace Korvane::Scripts::World::Testing {
namespace {

using Characters::Attributes;
using Characters::AttributeNames;
using Characters::MainCharacterController;
using Characters::Testing::Rig;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::Tags::Tag;
using Korvane::Testing::ExpectNear;
using Platform::SceneObject;
using Platform::Vector3;

// Shared helpers for the scene tests below. Characters come from the base fixture, while props,
// bombs and trigger volumes are made by hand or from bundled templates, and tags are real assets
// loaded from content.
class InteractiveTest : public Characters::Testing::CharacterTest {
protected:
    // Gives null when the loaded asset is not a Tag, since the cast is dynamic. A misspelt name
    // would therefore show up as a filter that fails to match rather than as a clear error here.
    static Tag* TagAsset(const std::string& name) {
        return dynamic_cast<Tag*>(Platform::Content::LoadAsset("data/tags/" + name));
    }
    // Adds a Tags component on every call, so each object is tagged by a single call that carries
    // its whole list.
    static void AddTags(SceneObject& object, const std::vector<std::string>& names) {
        auto* tags = object.AddComponent<HelpfulScripts::Tags::Tags>();
        for (const std::string& name : names) tags->tags.emplace_back(TagAsset(name));
    }
    // Uses EXPECT rather than ASSERT because the function returns a value, and ASSERT can only
    // leave a void function. After a failed load the null still reaches the caller, with the
    // template id already in the failure message.
    static SceneObject* FromTemplate(const std::string& id, Vector3 position) {
        SceneObject* instance =
            Platform::Assets::Instantiate(Platform::AssetReference(id), position, Platform::QuaternionIdentity()).Get();
        EXPECT_NE(instance, nullptr) << id;
        return instance;
    }
    // A character that survives the hits of a test, with its hits recorded.
    Rig Target(const std::string& name, Vector3 position, const std::vector<std::string>& tags,
               float health = 100.f) {
        Rig rig = Character(name, position, false, health);
        // The first attribute is taken to be the health. Its maximum is set to the same number, so
        // a character given 1000 starts full and the damage can be read as a plain difference from
        // 1000.
        rig.attributes->_attributes[0]._maxValue = health;
        AddTags(rig.controller->sceneObject(), tags);
        return rig;
    }
};

// One OnDamage call as the listener received it. Keeping each call apart lets a test check the
// number of hits as well as their size.
struct Hit {
    float damage;
    Vector3 force;
};

// ---- explosions ----

TEST_F(InteractiveTest, AnExplosionHurtsCharactersByDistanceAndPushesOnlyKickableOnesWithItsFullForce) {
    // The blast has radius 10 and the characters stand around it on different sides. Half,
    // Kickable and Invincible are all 5 away, so what differs between their results comes from the
    // tags and the flag, not from distance. Far, at 20, is outside the radius.
    Floor();
    Rig centre = Target("Centre", Vector3(0.f, 0.01f, 0.f), {"CharacterTag"}, 1000.f);
    Rig half = Target("Half", Vector3(5.f, 0.01f, 0.f), {"CharacterTag"}, 1000.f);
    Rig kickable = Target("Kickable", Vector3(0.f, 0.01f, -5.f), {"CharacterTag", "KickableTag"}, 1000.f);
    Rig invincible = Target("Invincible", Vector3(-5.f, 0.01f, 0.f), {"CharacterTag"}, 1000.f);
    Rig far = Target("Far", Vector3(0.f, 0.01f, 20.f), {"CharacterTag"}, 1000.f);
    invincible.controller->IsInvincible = true;
    SceneObject* bomb = SceneObject::Create("Bomb");
    bomb->transform().SetPosition(Vector3(0.f, 0.01f, 0.f));
    auto* explosion = bomb->AddComponent<ExplodableObject>();
    explosion->_radius = 10.f;
    explosion->_maxDamage = 100.f;
    explosion->_maxExplosionForce = 30.f;
    explosion->_maxUpwardModifier = 10.f;
    Simulate(2);
    // One list for each rig, in the order of the rigs vector below; the numeric indices in the
    // checks depend on that order.
    std::vector<std::vector<Hit>> hits(5);
    std::vector<Platform::Connection> connections;
    const std::vector<Rig> rigs{centre, half, kickable, invincible, far};
    // The index is captured by value, so each listener keeps its own slot after the loop moves on.
    // Capturing it by reference would leave the listeners with a variable that no longer exists
    // when the blast comes.
    for (std::size_t i = 0; i < rigs.size(); ++i)
        connections.push_back(
            rigs[i].controller->OnDamage.Add([&hits, i](float damage, Vector3 force) { hits[i].push_back({damage, force}); }));

    explosion->Explode();
    ASSERT_EQ(hits[0].size(), 1u);
    EXPECT_FLOAT_EQ(hits[0][0].damage, 100.f);
    ASSERT_EQ(hits[1].size(), 1u);
    // Damage falls off linearly with distance: at 5 of 10 units half is left, so 100 * 0.5 = 50.
    EXPECT_NEAR(hits[1][0].damage, 50.f, 0.01f);
    EXPECT_NEAR(Platform::Magnitude(hits[1][0].force), 1.f, 1e-4f);  // not kickable: the direction only
    ASSERT_EQ(hits[2].size(), 1u);
    // The same falloff scales both parts of the push. At half the radius the outward force is 30 *
    // 0.5 = 15, along -z because the character stands there, and the upward part is 10 * 0.5 = 5.
    ExpectNear(hits[2][0].force, Vector3(0.f, 5.f, -15.f), 0.01f);
    // An invincible character gets no OnDamage call at all, not a call with zero damage.
    EXPECT_TRUE(hits[3].empty());
    EXPECT_FLOAT_EQ(invincible.controller->Health(), 1000.f);
    EXPECT_TRUE(hits[4].empty());
}

TEST_F(InteractiveTest, AnExplosionFiltersByItsTagsAndDamagesPropsThroughTheirDamageReceiver) {
    Floor();
    // Builds a floating prop with 100 health whose damage arrives through a DamageDealer instead
    // of a character controller. The object stays inactive until its collider, body, attributes
    // and tags are all in place, so nothing starts on a half-built prop. Gravity is off to keep
    // the distance to the bomb fixed.
    auto prop = [&](const std::string& name, Vector3 at, const std::vector<std::string>& tags) {
        SceneObject* o = SceneObject::Create(name);
        o->SetActive(false);
        o->transform().SetPosition(at);
        o->AddComponent<Platform::BoxCollider>();
        o->AddComponent<Platform::Rigidbody>()->useGravity = false;
        auto* attributes = o->AddComponent<Attributes>();
        Attributes::Attribute h;
        h._name = AttributeNames::Health;
        h._value = h._maxValue = 100.f;
        attributes->_attributes = {h};
        o->AddComponent<HelpfulScripts::Utils::DamageDealer>()->_attributes = attributes;
        AddTags(*o, tags);
        o->SetActive(true);
        return attributes;
    };
    Attributes* crate = prop("Crate", Vector3(4.f, 3.f, 0.f), {"DamagableTag", "KickableTag"});
    Attributes* plain = prop("Plain", Vector3(-4.f, 3.f, 0.f), {"DamagableTag"});
    SceneObject* bomb = SceneObject::Create("Bomb");
    bomb->transform().SetPosition(Vector3(0.f, 3.f, 0.f));
    bomb->AddComponent<Platform::SphereCollider>()->radius = 0.5f;
    bomb->AddComponent<Platform::Rigidbody>()->useGravity = false;
    auto* explosion = bomb->AddComponent<ExplodableObject>();
    explosion->_radius = 8.f;
    explosion->_maxDamage = 40.f;
    explosion->_maxExplosionForce = 10.f;
    // Both props carry DamagableTag, but only the crate also carries KickableTag. Narrowing the
    // filter to that tag is what separates the two, as they stand equally far from the bomb.
    explosion->_tags = {Platform::Ref<Tag>(TagAsset("KickableTag"))};
    explosion->_destroySelf = true;
    // The reference tests false once its object is destroyed, which makes it a check that outlives
    // the bomb; the raw pointer must not be used after that.
    Platform::Ref<SceneObject> alive{bomb};
    Simulate(2);

    explosion->Explode();
    EXPECT_FLOAT_EQ(crate->GetAttributeValue(AttributeNames::Health), 80.f);  // half the radius, half the damage
    EXPECT_FLOAT_EQ(plain->GetAttributeValue(AttributeNames::Health), 100.f);  // lacks the explosion's tags
    Simulate(1);
    // The crate stands on the +x side of the bomb, so a push away from the blast gives it a
    // positive x velocity. The force shows up in the velocity only after a step.
    EXPECT_GT(crate->GetComponent<Platform::Rigidbody>()->velocity().x, 0.f);
    EXPECT_FALSE(alive);  // the explosion destroyed itself, and its own body was left alone
}

// A hit that sets the same explosion off again (a chain back to the barrel that started it): the second
// blast sweeps into a buffer of its own, so the first still walks every hit it found.
TEST_F(InteractiveTest, AnExplosionSetOffAgainWhileItWalksItsHitsStillReachesEveryHitOfTheFirst) {
    Floor();
    Rig east = Target("East", Vector3(3.f, 0.01f, 0.f), {"CharacterTag"}, 1000.f);
    Rig west = Target("West", Vector3(-3.f, 0.01f, 0.f), {"CharacterTag"}, 1000.f);
    SceneObject* bomb = SceneObject::Create("Bomb");
    bomb->transform().SetPosition(Vector3(0.f, 0.01f, 0.f));
    auto* explosion = bomb->AddComponent<ExplodableObject>();
    explosion->_radius = 10.f;
    explosion->_maxDamage = 10.f;
    Simulate(2);
    int hits[2] = {0, 0};
    bool again = false;
    // Runs inside the first Explode, from the first character it damages, whichever of the two
    // that is. The flag is set before the nested call, so the second blast starts once and a later
    // hit cannot start a third.
    auto onHit = [&](int who) {
        ++hits[who];
        if (again) return;
        again = true;
        // Far from everything: the second blast finds nothing to hit.
        bomb->transform().SetPosition(Vector3(0.f, 0.01f, 500.f));
        explosion->Explode();
    };
    Platform::Connection eastHit = east.controller->OnDamage.Add([&](float, Vector3) { onHit(0); });
    Platform::Connection westHit = west.controller->OnDamage.Add([&](float, Vector3) { onHit(1); });
    explosion->Explode();
    EXPECT_TRUE(again);
    // Exactly one hit each proves two things: the nested blast added none, and the first blast
    // went on to the other character after the nested one returned.
    EXPECT_EQ(hits[0], 1);
    EXPECT_EQ(hits[1], 1);
}

// The child collider has no body of its own and belongs to the parent's Rigidbody, so the blast
// finds two colliders but one receiver.
TEST_F(InteractiveTest, ABodyWithTwoCollidersInTheRadiusIsHitOncePerCollider) {
    SceneObject* twin = SceneObject::Create("Twin");
    twin->SetActive(false);
    twin->transform().SetPosition(Vector3(4.f, 3.f, 0.f));
    twin->AddComponent<Platform::BoxCollider>();
    SceneObject* part = SceneObject::Create("TwinPart", &twin->transform());
    part->transform().SetLocalPosition(Vector3(0.f, 0.f, 1.5f));
    part->AddComponent<Platform::BoxCollider>();
    twin->AddComponent<Platform::Rigidbody>()->useGravity = false;
    auto* attributes = twin->AddComponent<Attributes>();
    Attributes::Attribute h;
    h._name = AttributeNames::Health;
    h._value = h._maxValue = 100.f;
    attributes->_attributes = {h};
    twin->AddComponent<HelpfulScripts::Utils::DamageDealer>()->_attributes = attributes;
    AddTags(*twin, {"DamagableTag"});
    twin->SetActive(true);
    SceneObject* bomb = SceneObject::Create("Bomb");
    bomb->transform().SetPosition(Vector3(0.f, 3.f, 0.f));
    auto* explosion = bomb->AddComponent<ExplodableObject>();
    explosion->_radius = 8.f;
    explosion->_maxDamage = 40.f;
    Simulate(2);
    explosion->Explode();
    // Both hits use the distance to the body's own position: 4 of 8 units leaves half of 40, so
    // 100 - 20 - 20 = 60. Measuring to the child, about 4.27 away, would take only about 18.6 for
    // the second hit.
    EXPECT_FLOAT_EQ(attributes->GetAttributeValue(AttributeNames::Health), 60.f);  // 20 for each collider
}

TEST_F(InteractiveTest, TheBundledBarrelBlowsUpWhenItsHealthRunsOutAndHurtsTheEnemyBesideIt) {
    Floor();
    Rig enemy = Target("Enemy", Vector3(2.f, 0.01f, 0.f), {"CharacterTag", "EnemiesTag"}, 1000.f);
    SceneObject* barrel = FromTemplate("templates/props/ExplosiveBarrel", Vector3(0.f, 0.f, 0.f));
    Platform::Ref<SceneObject> alive{barrel};
    Simulate(4);
    // A single hit of 25 is enough to use up the barrel's health. The enemy's health is read with
    // no step in between, so the blast has to run within this call; the barrel itself is gone one
    // step later.
    barrel->GetComponent<HelpfulScripts::Utils::DamageDealer>()->TakeDamage(25.f, Vector3(0.f), Vector3(0.f));
    EXPECT_LT(enemy.controller->Health(), 1000.f);
    Simulate(1);
    EXPECT_FALSE(alive);
}

// ---- the kill trigger ----

struct SideCase {
    // The two flags are copied onto the trigger, and the expected deaths are listed in the order
    // in which the test creates its characters.
    std::string name;
    bool onlyAllies;
    bool onlyEnemies;
    std::vector<bool> killed;  // ally, enemy, neutral
};

// Runs the same three characters, one of each side, against every combination of the two side
// flags.
class KillTriggerSideTest : public InteractiveTest, public testing::WithParamInterface<SideCase> {};

TEST_P(KillTriggerSideTest, TheSideFlagsChooseWhoDiesAndInvincibilityIsNoShield) {
    Floor();
    SceneObject* volume = FromTemplate("templates/props/KillTrigger", Vector3(0.f, 0.f, 0.f));
    // Widens the volume in x and z, because the characters stand in a row from x = -3 to x = 3.
    volume->transform().SetLocalScale(Vector3(3.f, 1.f, 3.f));
    auto* trigger = volume->GetComponent<KillTrigger>();
    ASSERT_NE(trigger, nullptr);
    trigger->_killOnlyAllies = GetParam().onlyAllies;
    trigger->_killOnlyEnemies = GetParam().onlyEnemies;
    std::vector<MainCharacterController*> reported;
    trigger->_onKillCharacter.AddListener([&](MainCharacterController* c) { reported.push_back(c); });
    Rig ally = Target("Ally", Vector3(-3.f, 0.01f, 0.f), {"CharacterTag", "AlliesTag"});
    Rig enemy = Target("Enemy", Vector3(0.f, 0.01f, 0.f), {"CharacterTag", "EnemiesTag"});
    Rig neutral = Target("Neutral", Vector3(3.f, 0.01f, 0.f), {"CharacterTag"});
    // The loop walks copies of the rigs, but each copy points to the same controller, so the
    // settings reach the real characters. All three are invincible, so every death below shows
    // that the trigger ignores that flag.
    for (const Rig& rig : {ally, enemy, neutral}) {
        rig.controller->IsInvincible = true;
        rig.controller->_removeUnusedComponents = false;
    }
    Simulate(3);
    const std::vector<bool> killed{ally.controller->IsDead(), enemy.controller->IsDead(), neutral.controller->IsDead()};
    EXPECT_EQ(killed, GetParam().killed);
    // The event must fire once for each death. With both flags set, for example, the ally and the
    // enemy die and the neutral does not, so two reports are expected.
    std::size_t expected = 0;
    for (const bool k : GetParam().killed) expected += k ? 1 : 0;
    EXPECT_EQ(reported.size(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sides, KillTriggerSideTest,
                         testing::Values(SideCase{"Everyone", false, false, {true, true, true}},
                                         SideCase{"OnlyEnemies", false, true, {false, true, false}},
                                         SideCase{"OnlyAllies", true, false, {true, false, false}},
                                         SideCase{"BothFlags", true, true, {true, true, false}}),
                         Korvane::Testing::NamedCases());

// The 12 by 4 by 12 volume holds both objects from the start. The hit box has the tag that marks a
// character but no controller behind it, so the trigger has to pass over it and still kill the
// real victim.
TEST_F(InteractiveTest, AKillTriggerPushesAwayFromItselfAndSkipsATaggedColliderWithoutAController) {
    Floor();
    SceneObject* volume = SceneObject::Create("Pit");
    volume->SetActive(false);
    auto* box = volume->AddComponent<Platform::BoxCollider>();
    box->size = Vector3(12.f, 4.f, 12.f);
    box->SetIsTrigger(true);
    auto* trigger = volume->AddComponent<KillTrigger>();
    trigger->_pushInOppositeDirection = true;
    trigger->_force = 4.f;
    volume->SetActive(true);
    SceneObject* hitBox = SceneObject::Create("HitBox");
    hitBox->transform().SetPosition(Vector3(-2.f, 1.f, 0.f));
    hitBox->AddComponent<Platform::BoxCollider>();
    hitBox->AddComponent<Platform::Rigidbody>()->SetIsKinematic(true);
    AddTags(*hitBox, {"CharacterTag"});
    Rig victim = Target("Victim", Vector3(3.f, 0.01f, 0.f), {"CharacterTag"});
    victim.controller->_removeUnusedComponents = false;
    Simulate(3);
    EXPECT_TRUE(victim.controller->IsDead());
    EXPECT_FLOAT_EQ(victim.controller->Health(), 0.f);
}

// ---- kickable props ----

struct TurnCase {
    // The force is the push and the axis and degrees are the expected turn. The names tell where
    // the push comes from, so FromTheEast moves towards -x.
    std::string name;
    Vector3 force;
    Vector3 axis;
    float degrees;
};

// Needs no fixture of its own, since TipOverTurn is static and works on its arguments alone.
class TipOverTest : public testing::TestWithParam<TurnCase> {};

TEST_P(TipOverTest, APropTipsAwayFromThePush) {
    Vector3 axis(0.f);
    // Starts at a value no case expects, so the vertical push passes only if the function really
    // writes zero.
    float degrees = 1.f;
    KickableObject::TipOverTurn(GetParam().force, axis, degrees);
    EXPECT_FLOAT_EQ(degrees, GetParam().degrees);
    // With no turn the axis has no meaning, so it is compared only for a real one.
    if (GetParam().degrees != 0.f) {
        EXPECT_EQ(axis, GetParam().axis);
    }
}

// The larger horizontal component picks the axis. For (-5, 0, 1) that is x, so the prop turns
// about z, and +90 degrees carries its up direction to -x, the way it was pushed. A push with no
// horizontal part gives no turn.
INSTANTIATE_TEST_SUITE_P(Pushes, TipOverTest,
                         testing::Values(TurnCase{"FromTheEast", Vector3(-5.f, 0.f, 1.f), Vector3(0.f, 0.f, 1.f), 90.f},
                                         TurnCase{"FromTheWest", Vector3(5.f, 0.f, 1.f), Vector3(0.f, 0.f, 1.f), -90.f},
                                         TurnCase{"FromTheSouth", Vector3(1.f, 0.f, 5.f), Vector3(1.f, 0.f, 0.f), 90.f},
                                         TurnCase{"FromTheNorth", Vector3(1.f, 0.f, -5.f), Vector3(1.f, 0.f, 0.f), -90.f},
                                         TurnCase{"Vertical", Vector3(0.f, 5.f, 0.f), Vector3(0.f), 0.f}),
                         Korvane::Testing::NamedCases());

TEST_F(InteractiveTest, ARotatingPropTipsOverOnceAndEveryPushStillFiresItsEventsAndCostsHealth) {
    SceneObject* o = SceneObject::Create("Statue");
    o->SetActive(false);
    auto* body = o->AddComponent<Platform::Rigidbody>();
    body->SetIsKinematic(true);
    body->useGravity = false;
    auto* attributes = o->AddComponent<Attributes>();
    Attributes::Attribute h;
    h._name = AttributeNames::Health;
    h._value = h._maxValue = 100.f;
    attributes->_attributes = {h};
    auto* kickable = o->AddComponent<KickableObject>();
    kickable->_rigidbody = body;
    kickable->_reactionType = KickableObject::ReactionType::Rotate;
    kickable->_rotationSpeed = 0.25f;
    kickable->_connectWithAttributes = true;
    kickable->_attributes = attributes;
    kickable->_defaultPercentDamageOnPush = 25.f;
    o->SetActive(true);
    int ends = 0;
    std::vector<Vector3> directions;
    kickable->_onRotationEnd.AddListener([&] { ++ends; });
    kickable->_kickDirection.AddListener([&](Vector3 force) { directions.push_back(force); });
    Simulate(1);

    kickable->Push(Vector3(-6.f, 0.f, 0.f), 0.f, Platform::ForceMode::Impulse);
    EXPECT_FALSE(body->isKinematic());
    // The push brings no damage of its own, so the default share applies: 25 percent of 100.
    EXPECT_FLOAT_EQ(attributes->GetAttributeValue(AttributeNames::Health), 75.f);  // a quarter of the maximum
    Simulate(32);
    EXPECT_EQ(ends, 1);
    // The up direction now lies along -x, the direction of the push, so the prop has fallen away
    // from it.
    ExpectNear(o->transform().rotation() * Vector3(0.f, 1.f, 0.f), Vector3(-1.f, 0.f, 0.f), 1e-3f);

    kickable->Push(Vector3(0.f, 0.f, 6.f), 10.f, Platform::ForceMode::Impulse);
    Simulate(32);
    EXPECT_EQ(ends, 1);  // tipped once only
    EXPECT_EQ(directions.size(), 2u);
    // This push brings its own damage of 10, which replaces the default share: 75 - 10 = 65. Both
    // pushes reported their direction, though only the first one turned the prop.
    EXPECT_FLOAT_EQ(attributes->GetAttributeValue(AttributeNames::Health), 65.f);
}

// ---- moving props that kick ----

struct KickCase {
    // The speed is the prop's velocity along x, and the last flag tells whether a kick is
    // expected.
    std::string name;
    float speed;
    bool onlyOnCollisions;
    bool kicks;
};

// Sends a floating trigger sphere towards a kickable character at several speeds around the
// minimum of 4.
class KickObjectTest : public InteractiveTest, public testing::WithParamInterface<KickCase> {};

TEST_P(KickObjectTest, AMovingPropKicksAtItsMinimumSpeedAndNotBelowIt) {
    Floor();
    Rig target = Target("Target", Vector3(2.f, 0.01f, 0.f), {"CharacterTag", "KickableTag"}, 1000.f);
    SceneObject* log = SceneObject::Create("Log");
    log->SetActive(false);
    log->transform().SetPosition(Vector3(0.f, 1.f, 0.f));
    auto* sphere = log->AddComponent<Platform::SphereCollider>();
    sphere->radius = 0.3f;
    sphere->SetIsTrigger(true);
    auto* body = log->AddComponent<Platform::Rigidbody>();
    body->useGravity = false;
    auto* kick = log->AddComponent<KickObject>();
    kick->_rigidbody = body;
    kick->_minVelocityToKick = 4.f;
    kick->_kickVectorBasedOnVelocity = true;
    kick->_upwardModifier = 1.f;
    kick->_damage = 5.f;
    // The sphere is a trigger, so its contact arrives as a trigger event. With this flag set such
    // a contact does not kick, even at a speed of 6.
    kick->_kickOnCollisionEnter = GetParam().onlyOnCollisions;
    log->SetActive(true);
    std::vector<Vector3> forces;
    auto connection = target.controller->OnDamage.Add([&](float, Vector3 force) { forces.push_back(force); });
    body->SetVelocity(Vector3(GetParam().speed, 0.f, 0.f));
    Simulate(40);
    // A kick must come exactly once, although the prop keeps simulating after the first contact.
    ASSERT_EQ(forces.size(), GetParam().kicks ? 1u : 0u);
    if (GetParam().kicks) {
        // The force is the prop's velocity plus the upward modifier: at speed 4 this gives (4, 1,
        // 0).
        ExpectNear(forces[0], Vector3(GetParam().speed, 1.f, 0.f), 1e-3f);
        EXPECT_FLOAT_EQ(target.controller->Health(), 995.f);
    }
}

// The minimum is inclusive: 4 kicks and 3.99 does not.
INSTANTIATE_TEST_SUITE_P(Speeds, KickObjectTest,
                         testing::Values(KickCase{"AtTheMinimum", 4.f, false, true},
                                         KickCase{"JustBelow", 3.99f, false, false},
                                         KickCase{"TriggerPathOff", 6.f, true, false}),
                         Korvane::Testing::NamedCases());

// ---- drops and pickups ----

TEST_F(InteractiveTest, DropsOfAGoneThrowerAllArriveAndEachCoinPaysItsCurrencyOnce) {
    Floor();
    std::vector<int> paid;
    EventController::AddListener(EventMessage::AddSoftCurrency, std::function<void(int)>([&](int v) { paid.push_back(v); }));
    SceneObject* enemy = SceneObject::Create("Enemy");
    enemy->SetActive(false);
    enemy->transform().SetPosition(Vector3(2.f, 0.5f, 0.f));
    // Spreads the drops over a second so that the thrower can first move and then vanish while
    // some are still due. The amount is pinned to 5 and the sideways force to 0, so the count is
    // exact and each coin lands close to where it was dropped.
    auto* thrower = enemy->AddComponent<HelpfulScripts::Utils::RandomAmountObjectThrower>();
    // Drops name their template as an asset to load: an instance of it is made active as the file says.
    thrower->_referenceSceneObject._referenceType = HelpfulScripts::Utils::SceneObjectReference::ReferenceType::Asset;
    thrower->_referenceSceneObject._assetReference = Platform::AssetReference("templates/pickups/SoftCoin");
    thrower->_throwOrigin = &enemy->transform();
    thrower->_throwOverTime = true;
    thrower->_throwTime = 1.f;
    thrower->_minThrowingForce = thrower->_maxThrowingForce = 0.f;
    thrower->_maxUpwardForce = 1.f;
    thrower->SetMinMaxAmount(5, 5);
    enemy->SetActive(true);
    Simulate(1);
    thrower->ThrowObjects();
    Simulate(16);
    // The new place is 4 units from the first, so the 0.5 radius used below clearly tells the two
    // groups of coins apart.
    enemy->transform().SetPosition(Vector3(-2.f, 0.5f, 0.f));
    Simulate(1);
    Platform::Object::Destroy(enemy);  // the last drops come after their thrower is gone
    Simulate(64);
    std::vector<HelpfulScripts::Triggers::TriggerMagnetObject*> coins;
    Platform::FindObjectsOfType(coins);
    ASSERT_EQ(coins.size(), 5u);
    int nearLastPlace = 0;
    // Multiplying by (1, 0, 1) drops the height, so a coin that is still in the air or lying on
    // the floor is judged by its ground position alone.
    for (auto* coin : coins)
        if (Platform::Distance(coin->transform().position() * Vector3(1.f, 0.f, 1.f), Vector3(-2.f, 0.f, 0.f)) < 0.5f)
            ++nearLastPlace;
    EXPECT_GE(nearLastPlace, 2);
    // No collector exists yet, so neither landing nor touching another coin may pay.
    EXPECT_TRUE(paid.empty());

    // Created only after the coins are counted, midway between the two places, so coins from both
    // sides have to come to it.
    SceneObject* hero = SceneObject::Create("Collector");
    hero->transform().SetPosition(Vector3(0.f, 1.f, 0.f));
    hero->AddComponent<Platform::SphereCollider>()->radius = 0.5f;
    hero->AddComponent<Platform::Rigidbody>()->SetIsKinematic(true);
    AddTags(*hero, {"AlliesTag"});
    Simulate(128);
    // The expected vector holds five entries of 1, one payment for each coin. A coin that paid
    // twice would make it longer.
    EXPECT_EQ(paid, std::vector<int>(5, 1));
    Platform::FindObjectsOfType(coins);
    EXPECT_TRUE(coins.empty());
}

}  // namespace
}  // namespace Korvane::Scripts::World::Testing
