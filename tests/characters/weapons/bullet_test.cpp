// Bullets: what their path touches, swept every physics step so a fast one never skips a thin wall.
#include "characters/projectile_bullet.h"
#include "platform/physics/collider.h"
#include "tests/characters/weapons/weapons_fixture.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

// Collects what the bullets report: each hit adds one entry to hits and one to points, so the two
// lists stay the same length and in the order of the callbacks.
class BulletTest : public WeaponsTest {
protected:
    // Builds a bullet from the template with a 4 s lifetime and leaves it inactive, so nothing
    // flies until the test calls StartProjectile. The callback captures the fixture and fills its
    // lists.
    ProjectileBullet& MakeBullet(float speed, bool goThrough = false) {
        Ref<SceneObject> o = Platform::Assets::Instantiate(Platform::AssetReference("templates/Bullet"));
        auto* bullet = o->GetComponent<ProjectileBullet>();
        bullet->_goThrough = goThrough;
        bullet->Init(
            speed,
            [this](Platform::Collider& c, Vector3, Vector3 point) {
                hits.push_back(c.sceneObject().name());
                points.push_back(point);
            },
            4.f);
        o->SetActive(false);
        return *bullet;
    }
    // Places a wall centred on z. It is built inactive so that the trigger flag and the tags are
    // set before it takes part in the scene.
    Platform::BoxCollider& Wall(const std::string& name, float z, bool trigger = false,
                                const char* tag = nullptr) {
        SceneObject* o = SceneObject::Create(name);
        o->SetActive(false);
        o->transform().SetPosition(Vector3(0.f, 0.f, z));
        auto* box = o->AddComponent<Platform::BoxCollider>();
        // Only 0.05 deep, so the faces lie 0.025 either side of z.
        box->size = Vector3(4.f, 4.f, 0.05f);
        box->SetIsTrigger(trigger);
        // Without a tag the wall gets no Tags component at all, so the untagged cases also cover a
        // collider that lacks one.
        if (tag != nullptr)
            o->AddComponent<HelpfulScripts::Tags::Tags>()->tags = {
                Platform::Assets::LoadAssetBlocking<HelpfulScripts::Tags::Tag>(
                    Platform::AssetReference(std::string("data/tags/") + tag))};
        o->SetActive(true);
        return *box;
    }
    std::vector<std::string> hits;
    std::vector<Vector3> points;
};

TEST_F(BulletTest, AFastBulletStopsAtAThinWallInsteadOfPassingThrough) {
    Wall("Wall", 5.f);
    // At 64 steps a second this is 400 / 64 = 6.25 units, so the first step alone jumps from 0
    // past the wall at 5. A check of end positions only would miss it.
    ProjectileBullet& bullet = MakeBullet(400.f);  // more than 6 units per step
    bullet.StartProjectile(Vector3(0.f), Vector3(0.f, 0.f, 1.f));
    Step(3);
    EXPECT_EQ(hits, (std::vector<std::string>{"Wall"}));
    EXPECT_FALSE(bullet.IsStarted());
    EXPECT_FALSE(bullet.sceneObject().activeSelf());
    EXPECT_LT(bullet.transform().position().z, 5.f);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].z, 4.975f, 1e-3f);  // the wall's face nearest the bullet
}

TEST_F(BulletTest, APiercingBulletReportsEveryColliderOnceAndFliesOn) {
    Wall("First", 3.f);
    Wall("Second", 6.f);
    ProjectileBullet& bullet = MakeBullet(100.f, true);
    bullet.StartProjectile(Vector3(0.f), Vector3(0.f, 0.f, 1.f));
    // Ten steps at 100 / 64 cover about 15.6 units, well past both walls. Comparing the whole list
    // checks the order and also that no wall is reported twice.
    Step(10);
    EXPECT_EQ(hits, (std::vector<std::string>{"First", "Second"}));
    EXPECT_TRUE(bullet.IsStarted());
}

struct FilterCase {
    const char* name;
    bool trigger;
    const char* tag;
    int hits;
};

class BulletFilterTest : public BulletTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(BulletFilterTest, TriggersAndIgnoredTagsAreNotHits) {
    Wall("Wall", 2.f, GetParam().trigger, GetParam().tag);
    ProjectileBullet& bullet = MakeBullet(50.f);
    bullet.StartProjectile(Vector3(0.f), Vector3(0.f, 0.f, 1.f));
    Step(10);
    EXPECT_EQ(static_cast<int>(hits.size()), GetParam().hits);
    // A bullet that hit nothing must still be flying: ten steps carry it about 7.8 units, beyond
    // the wall at 2, and use only 0.16 s of its lifetime.
    EXPECT_EQ(bullet.IsStarted(), GetParam().hits == 0);
}

INSTANTIATE_TEST_SUITE_P(Filter, BulletFilterTest,
                         testing::Values(FilterCase{"Solid", false, nullptr, 1},
                                         FilterCase{"Trigger", true, nullptr, 0},
                                         FilterCase{"IgnoredTag", false, "IgnoreTag", 0},
                                         FilterCase{"OtherTag", false, "KickableTag", 1}),
                         [](const testing::TestParamInfo<FilterCase>& info) {
                             // The text becomes part of the test's name, so GoogleTest needs it to
                             // be unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(BulletTest, AnIdleBulletTouchesNothingAndABulletEndsAfterItsLifetime) {
    Wall("Wall", 0.f);
    ProjectileBullet& idle = MakeBullet(10.f);
    Step(5);
    EXPECT_TRUE(hits.empty());
    // Starts behind the wall and flies away from it, so only the lifetime can end this flight.
    idle.StartProjectile(Vector3(0.f, 0.f, -10.f), Vector3(0.f, 0.f, -1.f));
    Step(255);  // 3.98 s
    EXPECT_TRUE(idle.IsStarted());
    // 258 steps are about 4.03 s, just past the 4 s limit.
    Step(3);
    EXPECT_FALSE(idle.IsStarted());
}

TEST_F(BulletTest, ARestartInFlightMovesFromTheNewStartAlongTheNewDirection) {
    ProjectileBullet& bullet = MakeBullet(64.f);
    bullet.StartProjectile(Vector3(0.f), Vector3(0.f, 0.f, 1.f));
    Step(4);
    // One step at speed 64 is one unit, so x goes from 10 to 11. Any travel left over from the
    // first flight would show up in z.
    bullet.StartProjectile(Vector3(10.f, 0.f, 0.f), Vector3(1.f, 0.f, 0.f));
    Step(1);
    EXPECT_NEAR(bullet.transform().position().x, 11.f, 1e-3f);
    EXPECT_NEAR(bullet.transform().position().z, 0.f, 1e-3f);
}

TEST_F(BulletTest, AZeroDirectionGoesNowhereWithoutNaN) {
    ProjectileBullet& bullet = MakeBullet(64.f);
    bullet.StartProjectile(Vector3(1.f, 2.f, 3.f), Vector3(0.f));
    Step(3);
    // Exact equality also catches NaN, which compares unequal to everything.
    EXPECT_EQ(bullet.transform().position(), Vector3(1.f, 2.f, 3.f));
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing

#include "characters/explodable_projectile.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

// Stands in for an explosive and notes the time of each Explode call, so a test can check both
// when it went off and that it did so once.
class Charge final : public Platform::Behaviour, public ExplosionTarget {
public:
    static void Reflect(Platform::TypeBuilder<Charge>&) {}
    void Explode() override { explodedAt.push_back(Platform::Time::time()); }
    std::vector<double> explodedAt;
};

using ExplosiveTest = WeaponsTest;

TEST_F(ExplosiveTest, AnExplosiveProjectileBlowsUpAQuarterOfItsLifetimeAfterLaunchAndCompletes) {
    SceneObject* o = SceneObject::Create("Grenade");
    auto* charge = o->AddComponent<Charge>();
    auto* grenade = o->AddComponent<ExplodableProjectile>();
    grenade->_explodableObject = charge;
    grenade->Init(10.f, {}, 4.f);
    o->SetActive(false);
    Step(1);
    const double launched = Platform::Time::time();
    grenade->StartProjectile(Vector3(0.f, 5.f, 0.f), Vector3(1.f, 0.f, 0.f));
    // A quarter of 4 s is 1 s, or 64 steps. After 63 nothing may have happened; the three further
    // steps reach 66, and the tolerance of 2.5 steps allows for the step on which the countdown is
    // noticed.
    Step(63);
    EXPECT_TRUE(charge->explodedAt.empty());
    Step(3);
    ASSERT_EQ(charge->explodedAt.size(), 1u);
    EXPECT_NEAR(charge->explodedAt[0] - launched, 1.0, 2.5 / 64);
    EXPECT_FALSE(grenade->IsStarted());
    EXPECT_FALSE(o->activeSelf());
}

TEST_F(ExplosiveTest, AReleaseWaitEndsQuietlyWhenItsProjectileIsDestroyedFirst) {
    Ref<SceneObject> o = Platform::Assets::Instantiate(Platform::AssetReference("templates/Bullet"));
    auto* bullet = o->GetComponent<ProjectileBullet>();
    bullet->Init(1.f, {}, 4.f);
    bullet->StartProjectile(Vector3(0.f, 0.f, -20.f), Vector3(0.f, 0.f, -1.f));
    // Asks for release while the bullet is still flying, then destroys the object under that wait.
    // The steps that follow give the wait a chance to run, and it must end without logging an
    // error.
    bullet->OnProjectileDestroy({});
    Platform::Object::Destroy(o.Get());
    Step(3);
    EXPECT_FALSE(o);
    EXPECT_EQ(log->CountErrors(), 0);
}

}  // namespace
// Charge can be named here because members of an unnamed namespace are visible in the namespace
// that encloses it.
KORVANE_REGISTER_COMPONENT(Charge, Platform::Behaviour);
}  // namespace Korvane::Scripts::Characters::Testing
