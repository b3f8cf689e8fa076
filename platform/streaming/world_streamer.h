// World tiles: a streamer loads the tile scenes near its source additively and unloads the far ones, so a
// large world is only partly in memory. Each tile scene carries a SectorScene on its root, which tells what
// the tile is and which part of the world it covers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

// On the root of every tile scene: its name and the world box it covers (only x and z count for sectors).
class SectorScene final : public Behaviour {
public:
    std::string sceneName;
    Vector3 center{0.f};
    Vector3 size{0.f};

    static void Reflect(TypeBuilder<SectorScene>& type) {
        type.Field("sceneName", &SectorScene::sceneName).Field("center", &SectorScene::center).Field("size", &SectorScene::size);
    }
    Bounds bounds() const { return Bounds{center, size * 0.5f}; }
};

struct WorldTile {
    std::string scene;
    std::int32_t x = 0;
    std::int32_t z = 0;

    static void Reflect(TypeBuilder<WorldTile>& type) {
        type.Field("scene", &WorldTile::scene).Field("x", &WorldTile::x).Field("z", &WorldTile::z);
    }
};

class WorldStreamer final : public Behaviour {
public:
    // "SceneLevelSize_2_x0_z5": the grid label, then the tile's coordinates with a minus sign for negatives.
    static std::string TileName(std::string_view prefix, std::int32_t x, std::int32_t z);
    // The index of the tile row or column holding `coordinate`: floor(coordinate / tileSize). False when that
    // is no index a tile can have (beyond 2^30 either way, say a tiny tile size or a far source, or not a
    // number): such a point names no tile.
    static bool TileIndexOf(float coordinate, float tileSize, std::int32_t& index);

    // Explicit tiles; when empty, tiles are the scenes named TileName(namePrefix, x, z) that exist.
    std::vector<WorldTile> tiles;
    std::string namePrefix;
    float tileSize = 100.f;
    float loadRadius = 150.f;
    float unloadRadius = 250.f;  // kept at least loadRadius, so a tile never loads and unloads at once
    Ref<Transform> source;

    static void Reflect(TypeBuilder<WorldStreamer>& type) {
        type.Field("tiles", &WorldStreamer::tiles)
            .Field("namePrefix", &WorldStreamer::namePrefix)
            .Field("tileSize", &WorldStreamer::tileSize)
            .Field("loadRadius", &WorldStreamer::loadRadius)
            .Field("unloadRadius", &WorldStreamer::unloadRadius)
            .Field("source", &WorldStreamer::source);
    }

    // Loaded required tiles over required tiles: 1 when none is required, 0 before the first evaluation.
    // A tile whose load failed counts as settled (its error is logged once), so a loading screen never waits
    // for it forever.
    float LoadingProgress() const { return _progress; }
    void SetSource(Ref<Transform> transform) { source = std::move(transform); }
    // Runs the evaluation now (the per-frame update does the same).
    void Evaluate();
    // The tiles whose scene is loaded now.
    std::vector<std::string> LoadedTiles() const;

protected:
    void Update() override { Evaluate(); }
    void OnDestroy() override;

private:
    struct TileState {
        SceneLoadOp load;
        bool loading = false;
        bool failed = false;
        bool unloading = false;
        std::int32_t x = 0;
        std::int32_t z = 0;
    };
    // Distance in the ground plane from the point to the tile's square.
    float DistanceTo(Vector3 point, std::int32_t x, std::int32_t z) const;
    std::vector<WorldTile> Candidates(Vector3 point) const;
    bool IsLoaded(const std::string& scene) const;

    std::map<std::string, TileState> _states;
    float _progress = 0.f;
};

}  // namespace Korvane::Platform
