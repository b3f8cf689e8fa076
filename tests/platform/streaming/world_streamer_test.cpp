/*
 * Moves a player object over a grid of 100 unit tiles and checks which tiles a WorldStreamer has
 * loaded as frames run. The fixture registers scene builders under tile names, makes the player's
 * transform the streamer's source, and sets the radii at which tiles come and go. A test places
 * the player, then either calls Evaluate for a single pass or runs frames until LoadingProgress is
 * 1, and reads the result from LoadedTiles and SceneManager. Tile naming and indexing are static
 * functions and are checked without an engine.
 */
#include "platform/streaming/world_streamer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "tests/support/engine_test.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;

class WorldStreamerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // These four grid names have a builder, so a load of one of them has a scene to build. The
        // capture turns the name into a std::string, which lets the builder append to it.
        for (const char* name : {"SceneLevelSize_2_x0_z0", "SceneLevelSize_2_x1_z0", "SceneLevelSize_2_x5_z0",
                                 "SceneLevelSize_2_x-1_z-1"})
            SceneManager::RegisterBuilder(name, [name = std::string(name)](Scene&) {
                SceneObject::Create(name + "_root")->AddComponent<SectorScene>()->sceneName = name;
            });
        player = SceneObject::Create("Player");
        streamer = SceneObject::Create("Streamer")->AddComponent<WorldStreamer>();
        streamer->namePrefix = "SceneLevelSize_2";
        streamer->tileSize = 100.f;
        // The unload radius is the larger one, so a tile between 50 and 150 away is neither loaded
        // nor dropped, and a player pacing near an edge does not make it come and go.
        streamer->loadRadius = 50.f;
        streamer->unloadRadius = 150.f;
        streamer->SetSource(Ref<Transform>(&player->transform()));
    }
    bool Loaded(const std::string& name) {
        const auto tiles = streamer->LoadedTiles();
        return std::find(tiles.begin(), tiles.end(), name) != tiles.end();
    }
    bool SettleWithin(int frames) {
        return engine().RunUntil([&] { return streamer->LoadingProgress() == 1.f; }, frames);
    }

    SceneObject* player = nullptr;
    WorldStreamer* streamer = nullptr;
};

TEST(WorldTileNames, CarryTheGridLabelAndSignedCoordinates) {
    EXPECT_EQ(WorldStreamer::TileName("SceneLevelSize_2", 0, 5), "SceneLevelSize_2_x0_z5");
    EXPECT_EQ(WorldStreamer::TileName("SceneLevelSize_2", -1, -12), "SceneLevelSize_2_x-1_z-12");
}

// Only an index that is an int (with room for the search around it) names a tile: a tiny tile size or a far
// source gives none, rather than whatever an out-of-range conversion happens to give.
TEST(WorldTileIndex, IsTheFloorOfThePositionOverTheTileSizeOrNone) {
    struct Case {
        float coordinate;
        float tileSize;
        bool named;
        std::int32_t index;
    };
    // The quotient is floored, not truncated: -0.5 / 100 is -0.005 and gives -1, where a cast
    // would give 0. 3 / 1e-9 is 3e9, above the largest int32 of 2147483647, while 1e9 still fits.
    // A zero tile size gives infinity and NaN stays NaN, and both are refused.
    for (const Case& c : {Case{250.f, 100.f, true, 2}, Case{-0.5f, 100.f, true, -1}, Case{-100.f, 100.f, true, -1},
                          Case{3.f, 1e-9f, false, 0}, Case{-3.f, 1e-9f, false, 0}, Case{3e9f, 1.f, false, 0},
                          Case{1e9f, 1.f, true, 1000000000}, Case{1.f, 0.f, false, 0},
                          Case{std::nanf(""), 1.f, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.coordinate << " / " << c.tileSize);
        std::int32_t index = 0;
        EXPECT_EQ(WorldStreamer::TileIndexOf(c.coordinate, c.tileSize, index), c.named);
        if (c.named) {
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST_F(WorldStreamerTest, ASourceBeyondEveryTileIndexLoadsNothingAndStaysSettled) {
    streamer->tileSize = 1e-9f;
    player->transform().SetPosition(Vector3(3.f, 0.f, 0.f));
    streamer->Evaluate();
    EXPECT_TRUE(streamer->LoadedTiles().empty());
    // No tile can be named, so none is required and there is nothing to wait for.
    EXPECT_FLOAT_EQ(streamer->LoadingProgress(), 1.f);
}

TEST_F(WorldStreamerTest, ProgressIsZeroBeforeTheFirstEvaluationAndRisesAsTilesArrive) {
    player->transform().SetPosition(Vector3(50.f, 0.f, 50.f));  // x1 begins exactly 50 away: required too
    EXPECT_FLOAT_EQ(streamer->LoadingProgress(), 0.f);
    streamer->Evaluate();
    // The pass has asked for tiles, but none has arrived yet.
    EXPECT_FLOAT_EQ(streamer->LoadingProgress(), 0.f);
    ASSERT_TRUE(SettleWithin(30));
    EXPECT_TRUE(Loaded("SceneLevelSize_2_x0_z0"));
    EXPECT_TRUE(Loaded("SceneLevelSize_2_x1_z0"));
    EXPECT_FALSE(Loaded("SceneLevelSize_2_x-1_z-1"));  // its corner is 70.7 away
    EXPECT_NE(SceneManager::GetSceneByName("SceneLevelSize_2_x0_z0"), nullptr);
}

TEST_F(WorldStreamerTest, FarTilesUnloadOnlyBeyondTheUnloadRadius) {
    player->transform().SetPosition(Vector3(50.f, 0.f, 50.f));
    ASSERT_TRUE(SettleWithin(30));
    // x1 is now 80 away: beyond the load radius, inside the unload radius, so it stays.
    player->transform().SetPosition(Vector3(-30.f, 0.f, 50.f));
    // x1 spans 100 to 200, so from x = -30 its near edge is 130 away, between the radii of 50 and
    // 150. Five frames give a wrong unload time to show.
    Step(5);
    EXPECT_TRUE(Loaded("SceneLevelSize_2_x1_z0"));
    EXPECT_FLOAT_EQ(streamer->LoadingProgress(), 1.f);

    player->transform().SetPosition(Vector3(550.f, 0.f, 50.f));
    // x = 550 lies inside x5, which spans 500 to 600. x0 ends at 100 and x1 at 200, so they are
    // 450 and 350 away, both beyond 150.
    ASSERT_TRUE(engine().RunUntil([&] { return Loaded("SceneLevelSize_2_x5_z0") && !Loaded("SceneLevelSize_2_x0_z0"); }, 30));
    EXPECT_FALSE(Loaded("SceneLevelSize_2_x1_z0"));
    EXPECT_EQ(SceneManager::GetSceneByName("SceneLevelSize_2_x0_z0"), nullptr);
}

TEST_F(WorldStreamerTest, NoRequiredTileIsFullProgressAndAFailedTileIsLoggedOnceAndSettles) {
    player->transform().SetPosition(Vector3(5000.f, 0.f, 5000.f));
    streamer->Evaluate();
    EXPECT_FLOAT_EQ(streamer->LoadingProgress(), 1.f);

    // An explicit list can name a scene that has no builder. From x = 90 the player stands in the
    // first tile and 10 away from the second, so both are required.
    streamer->tiles = {WorldTile{"SceneLevelSize_2_x0_z0", 0, 0}, WorldTile{"NoSuchTile", 1, 0}};
    player->transform().SetPosition(Vector3(90.f, 0.f, 50.f));
    ASSERT_TRUE(SettleWithin(30));
    // If the failed tile were tried and reported again, these frames would bring a second log
    // line.
    Step(5);
    EXPECT_TRUE(Loaded("SceneLevelSize_2_x0_z0"));
    EXPECT_EQ(log->CountOf("[WorldStreamer]: Tile failed to load | Scene = NoSuchTile"), 1);
}

TEST_F(WorldStreamerTest, WithoutASourceNothingLoads) {
    streamer->SetSource({});
    Step(5);
    // Without a source the progress stays 0, unlike a source with no required tile, which reads 1.
    EXPECT_FLOAT_EQ(streamer->LoadingProgress(), 0.f);
    EXPECT_TRUE(streamer->LoadedTiles().empty());
}

}  // namespace
}  // namespace Korvane::Testing
