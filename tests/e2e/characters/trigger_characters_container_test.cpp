/*
 * Checks which characters a trigger zone counts as they enter, die or are destroyed, and that the
 * zone's own end releases its hold on them. Characters are placed inside the zone and a few steps
 * let the overlaps register; then the count, the indexed access and the nearest search are
 * compared.
 */
#include <string>

#include "characters/trigger_characters_container.h"
#include "platform/physics/rigidbody.h"
#include "tests/e2e/characters/character_fixture.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

class TriggerCharactersContainerTest : public CharacterTest {};

TEST_F(TriggerCharactersContainerTest,
       ACharacterThatDiesInsideIsNoLongerCountedAndAColliderWithoutOneIsIgnored) {
    Floor();
    TriggerCharactersContainer& zone = Zone(5.f);
    Rig a = Character("A", Vector3(1.f, 0.01f, 0.f));
    Rig b = Character("B", Vector3(-2.f, 0.01f, 0.f));
    SceneObject* crate = SceneObject::Create("Crate");
    crate->transform().SetPosition(Vector3(0.f, 0.5f, 2.f));
    crate->AddComponent<Platform::BoxCollider>();
    // Kinematic, so the crate stays where it is put while its collider overlaps the zone. It must
    // leave a log line and not add to either count.
    crate->AddComponent<Platform::Rigidbody>()->SetIsKinematic(true);
    Simulate(3);
    EXPECT_EQ(zone.GetTriggerObjectsCount(), 2);
    EXPECT_EQ(zone.GetTriggerCollidersCount(), 2);
    EXPECT_TRUE(
        log->ContainsSubstring("[TriggerCharactersContainer]: Ignored a collider without a character"));

    MainCharacterController* nearest = nullptr;
    // A stands 1 from the origin and B 2, so A is nearest.
    ASSERT_TRUE(zone.GetNearestTriggerObject(Vector3(0.f), nearest));
    EXPECT_EQ(nearest, a.controller);

    // No step follows, so the zone must drop A during the death itself. B moves up to index 0, and
    // index 1 becomes out of range.
    a.controller->Death();
    EXPECT_EQ(zone.GetTriggerObjectsCount(), 1);
    EXPECT_EQ(zone.GetTriggerCollidersCount(), 1);
    EXPECT_EQ(&zone.GetTriggerObject(0), b.controller);
    EXPECT_THROW(zone.GetTriggerObject(1), std::out_of_range);
}

TEST_F(TriggerCharactersContainerTest,
       OnlyDestroyedCharactersLeaveTheNearestSearchEmptyAndAGoneContainerHearsNoDeath) {
    Floor();
    TriggerCharactersContainer& zone = Zone(5.f);
    Rig a = Character("A", Vector3(1.f, 0.01f, 0.f));
    Rig b = Character("B", Vector3(-1.f, 0.01f, 0.f));
    Simulate(3);
    ASSERT_EQ(zone.GetTriggerObjectsCount(), 2);
    SceneObject::Destroy(&a.controller->sceneObject());
    SceneObject::Destroy(&b.controller->sceneObject());
    Simulate(1);
    MainCharacterController* nearest = nullptr;
    // The result pointer starts as null and has to stay so when the search fails.
    EXPECT_FALSE(zone.GetNearestTriggerObject(Vector3(0.f), nearest));
    EXPECT_EQ(nearest, nullptr);
    EXPECT_EQ(zone.GetTriggerObjectsCount(), 0);

    Rig c = Character("C", Vector3(0.f, 0.01f, 1.f));
    Simulate(2);
    ASSERT_EQ(zone.GetTriggerObjectsCount(), 1);
    // Proves that the zone had subscribed, without which the check after its destruction would
    // pass for nothing.
    EXPECT_TRUE(c.controller->OnDeath.HasSubscribers());
    SceneObject::Destroy(&zone.sceneObject());
    Simulate(1);
    EXPECT_FALSE(c.controller->OnDeath.HasSubscribers());  // the subscription went with the container
    // Dies with the zone already gone; the event must not call into it.
    c.controller->Death();
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing
