#include "platform/streaming/world_streamer.h"

#include <algorithm>
#include <cmath>

#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {

// Tiles looked at around the source in each direction at most, so a huge radius or a tiny tile size cannot
// turn one frame into millions of scene-name look-ups.
constexpr std::int32_t kMaxTileReach = 64;
// Tile indices farther out than this name no tile: the index of a point past it (a tiny tile size, a far
// source) is not an int, and the search around it must not step past the ends of int either.
constexpr double kMaxTileIndex = 1 << 30;

bool Finite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.z); }

}  // namespace

KORVANE_REGISTER_RECORD(WorldTile);
KORVANE_REGISTER_COMPONENT(SectorScene, Behaviour);
KORVANE_REGISTER_COMPONENT(WorldStreamer, Behaviour);

std::string WorldStreamer::TileName(std::string_view prefix, std::int32_t x, std::int32_t z) {
    return std::string(prefix) + "_x" + std::to_string(x) + "_z" + std::to_string(z);
}

bool WorldStreamer::TileIndexOf(float coordinate, float tileSize, std::int32_t& index) {
    const double at = std::floor(static_cast<double>(coordinate) / static_cast<double>(tileSize));
    if (!(std::abs(at) <= kMaxTileIndex)) return false;
    index = static_cast<std::int32_t>(at);
    return true;
}

float WorldStreamer::DistanceTo(Vector3 point, std::int32_t x, std::int32_t z) const {
    const float minX = static_cast<float>(x) * tileSize;
    const float minZ = static_cast<float>(z) * tileSize;
    // Inside the tile's span 0 wins. With tileSize 100, tile (1, 0) covers x from 100 to 200; a
    // point at x 250, z 50 gives dx 50 and dz 0, so the distance is 50.
    const float dx = std::max({minX - point.x, 0.f, point.x - (minX + tileSize)});
    const float dz = std::max({minZ - point.z, 0.f, point.z - (minZ + tileSize)});
    return std::sqrt(dx * dx + dz * dz);
}

std::vector<WorldTile> WorldStreamer::Candidates(Vector3 point) const {
    if (!tiles.empty() || namePrefix.empty()) return tiles;
    std::vector<WorldTile> found;
    const double reach = static_cast<double>(std::max(loadRadius, unloadRadius)) / tileSize + 1.0;
    // Written so that a NaN reach (a NaN radius) takes the cap too.
    const std::int32_t span = reach >= 0.0 && reach < kMaxTileReach ? static_cast<std::int32_t>(reach) : kMaxTileReach;
    std::int32_t cx = 0;
    std::int32_t cz = 0;
    if (TileIndexOf(point.x, tileSize, cx) && TileIndexOf(point.z, tileSize, cz)) {
        for (std::int32_t x = cx - span; x <= cx + span; ++x)
            for (std::int32_t z = cz - span; z <= cz + span; ++z) {
                std::string name = TileName(namePrefix, x, z);
                if (SceneManager::SceneExists(name)) found.push_back(WorldTile{std::move(name), x, z});
            }
    }
    // Tiles still loaded from an earlier position must stay candidates, or they would never unload.
    for (const auto& entry : _states) {
        const std::string& name = entry.first;
        if (std::none_of(found.begin(), found.end(), [&](const WorldTile& t) { return t.scene == name; }))
            found.push_back(WorldTile{name, entry.second.x, entry.second.z});
    }
    return found;
}

bool WorldStreamer::IsLoaded(const std::string& scene) const {
    const Scene* loaded = SceneManager::GetSceneByName(scene);
    return loaded != nullptr && loaded->isLoaded();
}

void WorldStreamer::Evaluate() {
    const Transform* from = source.Get();
    if (from == nullptr) return;
    const Vector3 point = from->position();
    // Written as a negation so a NaN tileSize is refused too; on an early return the last progress
    // stands.
    if (!Finite(point) || !(tileSize > 0.f)) return;
    const float keep = std::max(unloadRadius, loadRadius);

    int required = 0;
    int settled = 0;
    for (const WorldTile& tile : Candidates(point)) {
        const float distance = DistanceTo(point, tile.x, tile.z);
        TileState& state = _states[tile.scene];
        state.x = tile.x;
        state.z = tile.z;
        // Clearing loading here means the error is logged once per attempt.
        if (state.loading && state.load.failed()) {
            state.loading = false;
            state.failed = true;
            Debug::LogError("[WorldStreamer]: Tile failed to load | Scene = " + tile.scene);
        }
        if (state.loading && state.load.isDone()) state.loading = false;
        const bool loaded = IsLoaded(tile.scene);
        if (!loaded) state.unloading = false;
        // With the default radii a tile up to 150 away is loaded, one beyond 250 is unloaded, and
        // one between is left as it is, so small moves at the edge do not load and unload it in
        // turn.
        if (distance <= loadRadius) {
            ++required;
            if (loaded || state.failed) {
                ++settled;
            } else if (!state.loading) {
                state.load = SceneManager::LoadSceneAsync(tile.scene, LoadSceneMode::Additive);
                state.loading = true;
            }
        } else if (distance > keep) {
            state.failed = false;  // a later approach tries again
            if (loaded && !state.loading && !state.unloading) {
                if (const Scene* scene = SceneManager::GetSceneByName(tile.scene)) {
                    SceneManager::UnloadSceneAsync(*scene);
                    state.unloading = true;
                }
            }
            // Erased only once the scene is gone, because Candidates finds far tiles again through
            // _states. This must stay the last use of state, a reference into the map.
            if (!state.loading && !loaded) _states.erase(tile.scene);
        }
    }
    // With 4 tiles required and 1 settled this gives 0.25; the test for 0 avoids dividing by it.
    _progress = required == 0 ? 1.f : static_cast<float>(settled) / static_cast<float>(required);
}

std::vector<std::string> WorldStreamer::LoadedTiles() const {
    std::vector<std::string> names;
    for (const auto& [name, state] : _states)
        if (IsLoaded(name)) names.push_back(name);
    return names;
}

void WorldStreamer::OnDestroy() { _states.clear(); }

}  // namespace Korvane::Platform
