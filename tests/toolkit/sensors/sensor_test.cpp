/*
 * Places cube colliders around a sensor at the origin and checks what each probe shape reports. A
 * parameter table covers hit or miss per shape, and the separate rule tests cover distance,
 * percentage, stale results, hit order and zero counts. Scan does the probing and stores its
 * outcome in the sensor, so measurements are read only after it and describe the last probe that
 * filled `info`.
 */
#include <string>

#include "platform/core/errors.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "tests/support/engine_test.h"
#include "toolkit/sensors/sensor.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {
namespace {

using Platform::SceneObject;
using Platform::Vector3;
using Type = Sensor::Type;

struct SensorCase {
    std::string name;
    Type type;
    float maxDistance;
    float raycastRadius;
    // The faces lie 0.1 from the centre, which decides the cases. A cube at z = 0.35 is met at
    // 0.25, within a line of length 1, while one at 1.5 begins at 1.4 and is missed. At x = 0.3 it
    // begins at 0.2, beside a line but inside a sphere of radius 0.4.
    Vector3 obstacle;  // centre of a 0.2 cube; far away means "nothing there"
    bool expectedHit;
    // Zero also means that the distance is not checked, as for hits off the axis.
    float expectedDistance;  // from the sensor to info's point, when hit and the kind fills info
};

class SensorTest : public Testing::EngineTest, public testing::WithParamInterface<SensorCase> {
protected:
    static void Cube(Vector3 centre, float side = 0.2f) {
        SceneObject* o = SceneObject::Create("Cube");
        o->transform().SetPosition(centre);
        o->AddComponent<Platform::BoxCollider>()->size = Vector3(side);
    }
    // Sets three fields and leaves the rest, such as `boxSlices` and `resolution`, at their
    // defaults. The object is not moved or turned, so expected distances are measured from the
    // origin along +z.
    static Sensor& MakeSensor(Type type, float maxDistance, float raycastRadius) {
        SceneObject* o = SceneObject::Create("Sensor");
        auto* sensor = o->AddComponent<Sensor>();
        sensor->raycastType = type;
        sensor->maxDistance = maxDistance;
        sensor->raycastRadius = raycastRadius;
        return *sensor;
    }
};

TEST_P(SensorTest, EachKindSeesWhatLiesInItsShapeAndMeasuresTheNearestPoint) {
    const SensorCase& c = GetParam();
    Cube(c.obstacle);
    Sensor& sensor = MakeSensor(c.type, c.maxDistance, c.raycastRadius);
    EXPECT_EQ(sensor.Scan(), c.expectedHit);
    EXPECT_EQ(sensor.Hit, c.expectedHit);
    // CheckBox is left out because it reports overlap without filling `info`, so there is no point
    // to measure to.
    if (c.expectedHit && c.type != Type::CheckBox && c.expectedDistance > 0) {
        EXPECT_NEAR(sensor.DistanceFromStart(), c.expectedDistance, 0.02f);
    }
}

// The sensor sits at the origin facing +z; the curved probe rises from it and bends back over it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SensorTest,
    testing::Values(SensorCase{"LineAhead", Type::LineCast, 1.f, 1.f, {0, 0, 0.35f}, true, 0.25f},
                    SensorCase{"LineTooShort", Type::LineCast, 1.f, 1.f, {0, 0, 1.5f}, false, 0},
                    SensorCase{"LineMissesOffAxis", Type::LineCast, 2.f, 1.f, {0.3f, 0, 1.f}, false, 0},
                    SensorCase{"SphereCatchesOffAxis", Type::SphereCast, 2.f, 0.4f, {0.3f, 0, 1.f}, true, 0},
                    SensorCase{"SphereTooShort", Type::SphereCast, 0.5f, 0.4f, {0, 0, 1.5f}, false, 0},
                    SensorCase{"BoxCatchesOffAxis", Type::BoxCast, 2.f, 1.f, {0.4f, 0, 1.f}, true, 0},
                    SensorCase{"BoxMissesWide", Type::BoxCast, 2.f, 1.f, {0.8f, 0, 1.f}, false, 0},
                    SensorCase{"CheckBoxOverlap", Type::CheckBox, 1.f, 1.f, {0, 0, 0.3f}, true, 0},
                    SensorCase{"CheckBoxBeyond", Type::CheckBox, 1.f, 1.f, {0, 0, 0.8f}, false, 0},
                    SensorCase{"CurvedOverTheTop", Type::CurvedCast, 1.f, 1.f, {0, 0.5f, -0.5f}, true, 0},
                    SensorCase{"CurvedMissesAhead", Type::CurvedCast, 1.f, 1.f, {0, 0, 0.8f}, false, 0},
                    SensorCase{"UnknownKind", static_cast<Type>(9), 1.f, 1.f, {0, 0, 0.35f}, false, 0}),
    [](const testing::TestParamInfo<SensorCase>& info) { return info.param.name; });

// Reuses the helpers without a parameter, so GetParam must not be called in these tests.
class SensorRulesTest : public SensorTest {};

// Percent falls as the hit gets farther away: the face is at 0.25 of a length of 1, giving 1 -
// 0.25 = 0.75.
TEST_F(SensorRulesTest, ALineHitAQuarterAlongGivesPercentThreeQuarters) {
    Cube({0, 0, 0.35f});
    Sensor& sensor = MakeSensor(Type::LineCast, 1.f, 1.f);
    ASSERT_TRUE(sensor.Scan());
    EXPECT_NEAR(sensor.Percent(), 0.75f, 0.01f);
}

// After a CheckBox scan Hit is fresh, but `info` still holds the earlier line's point. The
// distance of 0.25 read at the end therefore belongs to that line, not to the overlap.
TEST_F(SensorRulesTest, CheckBoxSetsHitButLeavesThePreviousProbesPoint) {
    Cube({0, 0, 0.35f});
    Sensor& sensor = MakeSensor(Type::LineCast, 1.f, 1.f);
    ASSERT_TRUE(sensor.Scan());
    const Vector3 previous = sensor.info.point;
    sensor.raycastType = Type::CheckBox;
    ASSERT_TRUE(sensor.Scan());
    EXPECT_EQ(sensor.info.point, previous);
    EXPECT_NEAR(sensor.DistanceFromStart(), 0.25f, 0.02f);
}

TEST_F(SensorRulesTest, MeasuringAfterAMissThrows) {
    Sensor& sensor = MakeSensor(Type::LineCast, 1.f, 1.f);
    EXPECT_FALSE(sensor.Scan());
    EXPECT_EQ(sensor.Percent(), 0.f);
    // The exception is caught by hand so that its message can be compared too. Percent, in
    // contrast, answers a miss with 0, so only DistanceFromStart needs a check of Hit first.
    try {
        (void)sensor.DistanceFromStart();
        FAIL() << "no exception";
    } catch (const Platform::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), Sensor::kNothingHitMessage);
    }
}

TEST_F(SensorRulesTest, FullBoxCastKeepsEveryHitNearestFirst) {
    // The far cube is created first, so creation order alone would give the wrong result and the
    // test really needs the sorting. `info` must be the nearest hit; its transform gives the
    // cube's centre, hence 1 and not the face at 0.9.
    Cube({0, 0, 3.f});
    Cube({0, 0, 1.f});
    Sensor& sensor = MakeSensor(Type::FullBoxCast, 5.f, 1.f);
    ASSERT_TRUE(sensor.Scan());
    ASSERT_EQ(sensor.hits.size(), 2u);
    EXPECT_LT(sensor.hits[0].distance, sensor.hits[1].distance);
    EXPECT_NEAR(sensor.info.transform()->position().z, 1.f, 1e-4f);
}

// The cube stands where a line probe of this length hits it, so the misses come from the zero
// counts. Zero is accepted as "no casts" and gives an ordinary false.
TEST_F(SensorRulesTest, ZeroSlicesOrZeroResolutionCastNothing) {
    Cube({0, 0, 0.35f});
    Sensor& box = MakeSensor(Type::BoxCast, 1.f, 1.f);
    box.boxSlices = 0;
    EXPECT_FALSE(box.Scan());
    Sensor& curved = MakeSensor(Type::CurvedCast, 1.f, 1.f);
    curved.resolution = 0;
    EXPECT_FALSE(curved.Scan());
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::Utils
