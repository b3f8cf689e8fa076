#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/motor/character_motor.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_test.h"
#include "tests/support/math_expect.h"

namespace Korvane::Platform {
namespace {

using Testing::EngineTest;
using Testing::ExpectNear;

class NavTest : public EngineTest {
protected:
    // The reference stays usable for the test's checks, but nothing in the fixture deletes the
    // object or keeps a handle to it.
    static SceneObject& Object(const std::string& name, Vector3 position) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetPosition(position);
        return *o;
    }
    static BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size) {
        auto* box = Object(name, position).AddComponent<BoxCollider>();
        box->size = size;
        return *box;
    }
    // A 20 × 20 floor with its top at y = 0, centred on x.
    static void Floor(float x = 0.f, float width = 20.f) {
        // The box is centred on its object, so a height of 1 placed at y = -0.5 reaches from -1 up
        // to 0.
        Box("Floor", Vector3(x, -0.5f, 0.f), Vector3(width, 1.f, 20.f));
    }
    NavMeshSurface& Surface() {
        auto* surface = Object("Surface", Vector3(0.f)).AddComponent<NavMeshSurface>();
        return *surface;
    }
    // Creates the surface on the first call and reuses it afterwards, so a second Build in a test
    // is a rebuild of the same surface. A test that needs its own reference to the surface must
    // set _surface before calling this, or a second surface would be added.
    bool Build() {
        if (_surface == nullptr) _surface = &Surface();
        return _surface->BuildNavMesh();
    }
    static NavMeshAgent& Agent(Vector3 position) {
        auto* agent = Object("Walker", position).AddComponent<NavMeshAgent>();
        // With this off the agent leaves its transform alone, so a test can set nextPosition
        // freely and still check that the object stayed where it was created.
        agent->updatePosition = false;
        // Braking would scale the velocity near the goal. Tests that expect full speed rely on it
        // being off, and those that check braking switch it on themselves.
        agent->autoBraking = false;
        return *agent;
    }

    NavMeshSurface* _surface = nullptr;
};

// A point is clear of a box of half size h at c when it is outside it on x or z.
bool OutsideBox(Vector3 p, Vector3 c, Vector3 h) {
    // Being outside on one axis is enough, and a point exactly on the border counts as outside.
    // Height is ignored, so callers may pass 0 for h.y.
    return std::abs(p.x - c.x) >= h.x || std::abs(p.z - c.z) >= h.z;
}

TEST_F(NavTest, APathGoesAroundAnObstacleWithItsCornersAndRemainingDistance) {
    Floor();
    // Centred at y = 1 with a height of 2, the rock stands on the floor and covers x and z from -2
    // to 2, right across the straight line between the two end points.
    Box("Rock", Vector3(0.f, 1.f, 0.f), Vector3(4.f, 2.f, 4.f));
    ASSERT_TRUE(Build());
    NavMeshPath path;
    ASSERT_TRUE(
        NavMesh::CalculatePath(Vector3(-6.f, 0.f, 0.5f), Vector3(6.f, 0.f, 0.5f), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // A start, at least one turn and an end. This has to be an ASSERT because the checks below
    // index corners 1 and 2.
    ASSERT_GE(path.corners.size(), 3u);
    ExpectNear(path.corners.front(), Vector3(-6.f, 0.f, 0.5f), 0.2f);
    ExpectNear(path.corners.back(), Vector3(6.f, 0.f, 0.5f), 0.2f);
    for (const Vector3& c : path.corners) {
        // The box is the rock's half size of 2 grown by 0.45, so each corner must keep that
        // clearance on x or on z. A corner at (-2.45, 0, 2.45) would just pass.
        EXPECT_TRUE(OutsideBox(c, Vector3(0.f), Vector3(2.f + 0.45f, 0.f, 2.f + 0.45f))) << ToString(c);
        EXPECT_NEAR(c.y, 0.f, 0.2f);
    }
    // The way round the near side (z > 0) is shorter from z = 0.5.
    EXPECT_GT(path.corners[1].z, 2.f);
    const float length = NavMesh::PathLength(path);
    // The straight line measures 12, so a path that bends must be longer. Turning at x = ±2.45, z
    // = 2.45 gives about 4.05 + 4.9 + 4.05 = 13, which the upper bound leaves some room for.
    EXPECT_GT(length, 12.f);
    EXPECT_LT(length, 16.f);

    NavMeshAgent& agent = Agent(Vector3(-6.f, 0.f, 0.5f));
    ASSERT_TRUE(agent.SetDestination(Vector3(6.f, 0.f, 0.5f)));
    // The path is planned inside SetDestination, so it can be read at once without stepping the
    // engine.
    EXPECT_FALSE(agent.pathPending());
    EXPECT_TRUE(agent.hasPath());
    EXPECT_EQ(agent.path().corners, path.corners);
    // From the agent's own point, which the path's first corner matches only up to the mesh's height.
    EXPECT_NEAR(
        agent.remainingDistance(),
        length - Distance(path.corners[0], path.corners[1]) + Distance(agent.nextPosition, path.corners[1]),
        1e-4f);
    ExpectNear(agent.steeringTarget(), path.corners[1]);
    ExpectNear(agent.desiredVelocity(), SafeNormalize(path.corners[1] - agent.nextPosition) * agent.speed,
               1e-4f);

    // Within radius of the first turn the agent heads for the next corner.
    agent.nextPosition = path.corners[1] + Vector3(-0.3f, 0.f, 0.f);
    ExpectNear(agent.steeringTarget(), path.corners[2]);
    // Corner 1 counts as reached, so the distance runs straight from the agent to corner 2 and
    // then along the later segments. With four corners the loop adds one segment, from corner 2 to
    // corner 3; with three it adds none.
    float rest = Distance(agent.nextPosition, path.corners[2]);
    for (std::size_t i = 3; i < path.corners.size(); ++i)
        rest += Distance(path.corners[i - 1], path.corners[i]);
    EXPECT_NEAR(agent.remainingDistance(), rest, 1e-3f);
    EXPECT_EQ(agent.transform().position(), Vector3(-6.f, 0.f, 0.5f));  // never moved by the agent

    // Walked through every turn to the end: the last corner stays, nothing left to walk, no velocity.
    for (std::size_t i = 2; i < path.corners.size(); ++i) {
        agent.nextPosition = path.corners[i];
        EXPECT_GT(agent.remainingDistance(), -1.f);  // a read consumes what is reached
    }
    EXPECT_NEAR(agent.remainingDistance(), 0.f, 1e-5f);
    // The Agent helper turned braking off; the standstill at the end of the path is checked with
    // it on.
    agent.autoBraking = true;
    EXPECT_EQ(agent.desiredVelocity(), Vector3(0.f));
}

TEST_F(NavTest, TheSameCollidersGiveTheSameCorners) {
    Floor();
    Box("Rock", Vector3(0.f, 1.f, 0.f), Vector3(4.f, 2.f, 4.f));
    // With radius 1 at y = 1 the ball touches the floor, which adds a curved shape to the input of
    // both builds.
    Object("Ball", Vector3(3.f, 1.f, -4.f)).AddComponent<SphereCollider>()->radius = 1.f;
    ASSERT_TRUE(Build());
    NavMeshPath first, second;
    ASSERT_TRUE(
        NavMesh::CalculatePath(Vector3(-7.f, 0.f, -1.f), Vector3(7.f, 0.f, -3.f), NavMesh::AllAreas, first));
    // Nothing in the scene has changed, so this rebuild of the same surface must lead to the same
    // corners in the same order.
    ASSERT_TRUE(Build());
    ASSERT_TRUE(
        NavMesh::CalculatePath(Vector3(-7.f, 0.f, -1.f), Vector3(7.f, 0.f, -3.f), NavMesh::AllAreas, second));
    EXPECT_EQ(first.corners, second.corners);
}

TEST_F(NavTest, AnUnreachableDestinationGivesAPartialPathToTheNearestReachablePoint) {
    Floor(-5.f, 10.f);  // x in [-10, 0]
    Floor(8.f, 4.f);    // an island: x in [6, 10]
    ASSERT_TRUE(Build());
    NavMeshPath path;
    // A partial path still returns true, and so does SetDestination below. Callers that need to
    // arrive must look at the status as well.
    ASSERT_TRUE(
        NavMesh::CalculatePath(Vector3(-8.f, 0.f, 0.f), Vector3(8.f, 0.f, 0.f), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    const Vector3 end = path.corners.back();
    EXPECT_NEAR(end.x, -0.5f, 0.3f);  // the mainland's edge, eroded by the agent's radius
    EXPECT_NEAR(end.z, 0.f, 0.3f);

    NavMeshAgent& agent = Agent(Vector3(-8.f, 0.f, 0.f));
    EXPECT_TRUE(agent.SetDestination(Vector3(8.f, 0.f, 0.f)));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_TRUE(agent.hasPath());
}

TEST_F(NavTest, WithoutAMeshNothingPlans) {
    NavMeshPath path;
    // A leftover corner goes in first, so the check for an empty list proves that a failed call
    // clears the old path.
    path.corners = {Vector3(1.f)};
    EXPECT_FALSE(NavMesh::CalculatePath(Vector3(0.f), Vector3(5.f, 0.f, 0.f), NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3(0.f), hit, 10.f, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    NavMeshAgent& agent = Agent(Vector3(0.f));
    EXPECT_FALSE(agent.SetDestination(Vector3(5.f, 0.f, 0.f)));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.f);
    EXPECT_EQ(agent.desiredVelocity(), Vector3(0.f));
    EXPECT_FALSE(agent.isOnNavMesh());
}

TEST_F(NavTest, WarpSamplesWithinTwoUnitsAndKeepsThePositionOnFailure) {
    Floor();
    ASSERT_TRUE(Build());
    NavMeshAgent& agent = Agent(Vector3(1.f, 0.f, 1.f));
    EXPECT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination(Vector3(5.f, 0.f, 5.f)));

    // A failed warp must change nothing: the position stays and the path set above survives. A
    // successful one, further down, moves nextPosition and drops the path.
    EXPECT_FALSE(agent.Warp(Vector3(1.f, 6.f, 1.f)));  // six units above the floor
    EXPECT_EQ(agent.nextPosition, Vector3(1.f, 0.f, 1.f));
    EXPECT_TRUE(agent.hasPath());
    EXPECT_FALSE(agent.Warp(Vector3(30.f, 0.f, 0.f)));  // beyond the floor's edge
    EXPECT_EQ(agent.nextPosition, Vector3(1.f, 0.f, 1.f));

    EXPECT_TRUE(agent.Warp(Vector3(2.f, 0.1f, 2.f)));  // a dash's small lift
    ExpectNear(agent.nextPosition, Vector3(2.f, 0.f, 2.f), 0.15f);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.transform().position(), Vector3(1.f, 0.f, 1.f));
}

TEST_F(NavTest, SamplePositionFindsTheNearestPointWithinTheDistance) {
    Floor();
    ASSERT_TRUE(Build());
    NavMeshHit hit;
    // The query point is 1 above the floor, so a reach of 1.5 finds the mesh and the reach of 0.5
    // used below does not.
    ASSERT_TRUE(NavMesh::SamplePosition(Vector3(3.f, 1.f, 3.f), hit, 1.5f, NavMesh::AllAreas));
    ExpectNear(hit.position, Vector3(3.f, 0.f, 3.f), 0.15f);
    EXPECT_NEAR(hit.distance, Distance(hit.position, Vector3(3.f, 1.f, 3.f)), 1e-5f);
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3(3.f, 1.f, 3.f), hit, 0.5f, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition(Vector3(3.f, 1.f, 3.f), hit, 1.5f, 0));  // no area in the mask
}

// Detour visits every lookup cell a search box covers, and by default the one tile's cell is the mesh's own
// size: over a floor a millionth across, a ±2 search would visit 10^13 cells. Searches here stay a few cells,
// from any reach, and points too far out to number a cell find nothing.
TEST_F(NavTest, SearchesOverATinyMeshOrFromFarOutEndPromptly) {
    Box("Speck", Vector3(0.f, -5e-7f, 0.f), Vector3(1e-6f));
    NavMeshSurface& surface = Surface();
    surface.cellSize = 1e-8f;
    surface.cellHeight = 1e-8f;
    surface.agentRadius = 0.f;
    surface.agentHeight = 1e-7f;
    _surface = &surface;
    ASSERT_TRUE(Build()) << testing::PrintToString(log->Lines());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition(Vector3(0.f, 1.f, 0.f), hit, NavMesh::kQueryExtent, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::SamplePosition(Vector3(0.f, 1e20f, 0.f), hit, std::numeric_limits<float>::infinity(),
                                        NavMesh::AllAreas) == false);
    EXPECT_TRUE(NavMesh::SamplePosition(Vector3(0.f, 1e17f, 0.f), hit, std::numeric_limits<float>::max(),
                                        NavMesh::AllAreas));
    ExpectNear(hit.position, Vector3(0.f), 1e-5f);
}

enum class ObstacleKind { Static, Kinematic, Dynamic, Trigger, OtherLayer, Disabled, Motor, Capsule };
// One row: how the obstacle is set up, and whether the path has to bend around it.
struct ObstacleCase {
    ObstacleKind kind;
    bool blocks;
};
class NavObstacleTest : public NavTest, public testing::WithParamInterface<ObstacleCase> {};

// The obstacle lies across the straight line from x = -6 to 6 but leaves floor free at both z
// ends, so a path exists in each case. Whether the obstacle shaped the mesh then shows in the
// number of corners.
TEST_P(NavObstacleTest, OnlyStaticAndKinematicSolidsOnTheSurfaceLayersShapeTheMesh) {
    Floor();
    SceneObject& o = Object("Obstacle", Vector3(0.f, 1.f, 0.f));
    Collider* c = nullptr;
    if (GetParam().kind == ObstacleKind::Capsule) {
        auto* capsule = o.AddComponent<CapsuleCollider>();
        capsule->radius = 2.f;
        // A height of 6 covers z from -3 to 3, end caps included. The radius of 2 around y = 1
        // pushes the capsule's underside below the floor's top, so no gap is left beneath it.
        capsule->height = 6.f;
        capsule->direction = 2;  // lying along z
        c = capsule;
    } else {
        auto* box = o.AddComponent<BoxCollider>();
        // Covers x from -2 to 2 and z from -6 to 6, which leaves 4 units of floor at either end
        // for the detour.
        box->size = Vector3(4.f, 2.f, 12.f);
        c = box;
    }
    switch (GetParam().kind) {
        case ObstacleKind::Kinematic:
            o.AddComponent<Rigidbody>()->SetIsKinematic(true);
            break;
        case ObstacleKind::Dynamic:
            // Without gravity the body has no reason to fall away from where it was placed.
            o.AddComponent<Rigidbody>()->useGravity = false;
            break;
        case ObstacleKind::Trigger:
            c->SetIsTrigger(true);
            break;
        case ObstacleKind::OtherLayer:
            o.SetLayer(9);
            break;
        case ObstacleKind::Disabled:
            c->SetEnabled(false);
            break;
        case ObstacleKind::Motor:
            o.AddComponent<CharacterMotor>();
            break;
        // Static and Capsule need nothing beyond the collider added above.
        default:
            break;
    }
    ASSERT_TRUE(Build());
    NavMeshPath path;
    ASSERT_TRUE(
        NavMesh::CalculatePath(Vector3(-6.f, 0.f, 0.f), Vector3(6.f, 0.f, 0.f), NavMesh::AllAreas, path));
    // A straight path has just its start and end, so more than two corners means that it bends.
    EXPECT_EQ(path.corners.size() > 2, GetParam().blocks) << path.corners.size();
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, NavObstacleTest,
    testing::Values(ObstacleCase{ObstacleKind::Static, true}, ObstacleCase{ObstacleKind::Kinematic, true},
                    ObstacleCase{ObstacleKind::Capsule, true}, ObstacleCase{ObstacleKind::Dynamic, false},
                    ObstacleCase{ObstacleKind::Trigger, false}, ObstacleCase{ObstacleKind::OtherLayer, false},
                    ObstacleCase{ObstacleKind::Disabled, false}, ObstacleCase{ObstacleKind::Motor, false}));

TEST_F(NavTest, MeshCollidersAreTakenAsTheirTrianglesStand) {
    auto* mesh = Object("Ground", Vector3(0.f)).AddComponent<MeshCollider>();
    // A flat 20 × 20 square at y = 0. It is the only geometry in the scene, so the build depends
    // entirely on which way its triangles face.
    const std::vector<Vector3> corners{
        {-10.f, 0.f, -10.f}, {-10.f, 0.f, 10.f}, {10.f, 0.f, 10.f}, {10.f, 0.f, -10.f}};
    mesh->SetMesh(corners, {0, 1, 2, 0, 2, 3});  // clockwise seen from above: facing up
    ASSERT_TRUE(Build());
    NavMeshPath path;
    ASSERT_TRUE(
        NavMesh::CalculatePath(Vector3(-5.f, 0.f, 0.f), Vector3(5.f, 0.f, 0.f), NavMesh::AllAreas, path));
    EXPECT_EQ(path.corners.size(), 2u);

    // Swapping the last two indices of each triangle reverses its winding, (0, 1, 2) becoming (0,
    // 2, 1), while the corner positions stay the same.
    mesh->SetMesh(corners, {0, 2, 1, 0, 3, 2});  // the same triangles facing down: nothing to walk on
    EXPECT_FALSE(Build());
}

TEST_F(NavTest, DesiredVelocityBrakesInsideTheStoppingDistanceOnlyWithAutoBraking) {
    Floor();
    ASSERT_TRUE(Build());
    NavMeshAgent& agent = Agent(Vector3(0.f));
    agent.speed = 4.f;
    agent.stoppingDistance = 2.f;
    // The goal is 1 away with a stopping distance of 2, so the agent is inside the braking range
    // from the start. Braking scales the speed by 1 / 2, which turns 4 into 2.
    ASSERT_TRUE(agent.SetDestination(Vector3(1.f, 0.f, 0.f)));
    EXPECT_NEAR(Magnitude(agent.desiredVelocity()), 4.f, 1e-4f);
    agent.autoBraking = true;
    EXPECT_NEAR(Magnitude(agent.desiredVelocity()), 2.f, 0.1f);  // half the stopping distance left
    agent.isStopped = true;
    EXPECT_EQ(agent.desiredVelocity(), Vector3(0.f));
    // The stop is lifted before the path is reset, so the zero velocity that follows comes from
    // the missing path and not from the flag.
    agent.isStopped = false;
    agent.ResetPath();
    EXPECT_EQ(agent.desiredVelocity(), Vector3(0.f));
    EXPECT_EQ(agent.remainingDistance(), 0.f);
}

TEST_F(NavTest, RemovingTheSurfaceRemovesItsMeshAndRebuildingResnapsAgents) {
    Floor();
    NavMeshSurface& surface = Surface();
    // Handing the surface over before the first Build keeps the fixture from creating another one,
    // so disabling it later removes the mesh under test.
    _surface = &surface;
    ASSERT_TRUE(Build());
    EXPECT_TRUE(surface.HasData());
    // Placed 0.5 above the floor; after the rebuild nextPosition must lie on the mesh, at about y
    // = 0.
    NavMeshAgent& agent = Agent(Vector3(2.f, 0.5f, 2.f));
    ASSERT_TRUE(Build());
    ExpectNear(agent.nextPosition, Vector3(2.f, 0.f, 2.f), 0.15f);
    surface.SetEnabled(false);
    EXPECT_FALSE(NavMesh::HasData());
    EXPECT_FALSE(surface.HasData());
}

TEST_F(NavTest, ABuildWithoutGeometryFailsWithAnErrorNamingTheSurface) {
    EXPECT_FALSE(Build());
    EXPECT_FALSE(NavMesh::HasData());
    // The name in the message is the one the Surface helper gives its scene object.
    EXPECT_TRUE(log->ContainsSubstring("[NavMeshSurface]: Navigation build failed | name = Surface"));
}

// Geometry a designer slip gives (a box of size 0, a ground of 400,000 km, a wall of size -2147483648, a cell
// size of a hundredth or a billionth): the grid and the settings are checked before the library sees them, so
// the build fails, logged with the reason, and leaves no mesh instead of crashing, taking gigabytes or, with an
// agent radius past what the library's clearance counts (5e8 cells of a billionth), eroding nothing.
struct GridCase {
    const char* name;
    Vector3 size;
    float cellSize;
    const char* reason;
};

class NavGridTest : public NavTest, public testing::WithParamInterface<GridCase> {};

TEST_P(NavGridTest, AGridTheBuildCannotMakeIsRefusedBeforeAnyCell) {
    const GridCase& c = GetParam();
    Box("Ground", Vector3(0.f, -0.5f, 0.f), c.size);
    NavMeshSurface& surface = Surface();
    surface.cellSize = c.cellSize;
    _surface = &surface;
    EXPECT_FALSE(Build());
    EXPECT_FALSE(NavMesh::HasData());
    EXPECT_TRUE(log->ContainsSubstring("[NavMeshSurface]: Navigation build failed | name = Surface, reason = "));
    EXPECT_TRUE(log->ContainsSubstring(c.reason)) << testing::PrintToString(log->Lines());
}

INSTANTIATE_TEST_SUITE_P(
    Grid, NavGridTest,
    testing::Values(GridCase{"ZeroBox", Vector3(0.f), 1.f / 6, "less than one cell"},
                    GridCase{"HugeGround", Vector3(4e8f, 1.f, 4e8f), 1.f / 6, "passes the cap"},
                    GridCase{"WallOfIntMin", Vector3(-2147483648.f, 1.f, 1.f), 1.f / 6, "passes the cap"},
                    GridCase{"HundredthCell", Vector3(60.f, 1.f, 60.f), 0.01f, "passes the cap"},
                    GridCase{"BillionthCell", Vector3(20.f, 1.f, 20.f), 1e-9f,
                             "more than the 127 the build can keep clear"}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// Over a tiny cell size the lengths in cells are no ints (12 / 1e-9): held at the cap, never converted out of
// range; ordinary settings convert as the build always did.
TEST_F(NavTest, LengthsInCellsAreHeldAtTheCapForATinyCellSize) {
    NavMeshSurface& surface = Surface();
    NavCellSettings cells = surface.CellSettings();
    EXPECT_EQ(cells.walkableHeight, 20);  // 2 / 0.1
    EXPECT_EQ(cells.walkableClimb, 4);    // 0.4 / 0.1
    EXPECT_EQ(cells.walkableRadius, 3);   // 0.5 * 6
    EXPECT_EQ(cells.maxEdgeLen, 72);      // 12 * 6
    surface.cellSize = 1e-9f;
    surface.cellHeight = 1e-9f;
    cells = surface.CellSettings();
    EXPECT_EQ(cells.walkableHeight, NavMeshSurface::kMaxCellsOfASetting);
    EXPECT_EQ(cells.walkableClimb, NavMeshSurface::kMaxCellsOfASetting);
    EXPECT_EQ(cells.walkableRadius, NavMeshSurface::kMaxCellsOfASetting);
    EXPECT_EQ(cells.maxEdgeLen, NavMeshSurface::kMaxCellsOfASetting);
}

TEST(NavGridCheck, CountsCellsAsTheBuildRoundsThemAndNamesEachProblem) {
    const NavGrid ok = NavMeshSurface::CheckGrid(Vector3(-10.f, -1.f, -10.f), Vector3(10.f, 0.f, 10.f), 0.25f, 0.1f);
    EXPECT_TRUE(ok.problem.empty()) << ok.problem;
    EXPECT_EQ(ok.width, 80);
    EXPECT_EQ(ok.height, 80);
    // Exactly at the cap is still a grid.
    EXPECT_TRUE(NavMeshSurface::CheckGrid(Vector3(0.f), Vector3(2000.f, 1.f, 2000.f), 1.f, 0.1f).problem.empty());
    EXPECT_FALSE(NavMeshSurface::CheckGrid(Vector3(0.f), Vector3(2001.f, 1.f, 2000.f), 1.f, 0.1f).problem.empty());
    EXPECT_EQ(NavMeshSurface::CheckGrid(Vector3(0.f), Vector3(std::numeric_limits<float>::infinity()), 1.f, 0.1f)
                  .problem,
              "the level geometry is not finite");
    EXPECT_EQ(NavMeshSurface::CheckGrid(Vector3(0.f), Vector3(1.f), 0.f, 0.1f).problem,
              "cellSize and cellHeight must be positive");
}

}  // namespace
}  // namespace Korvane::Platform
