// A world streamer over a small tile grid, its settings and its source's path fuzzed. The input is
// little-endian float32 values: tileSize, loadRadius, unloadRadius, then (x, z) source positions, one per
// frame, at most 120. Any bits are fair: tiles load and unload or nothing happens, never a crash or a
// conversion out of range.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/streaming/world_streamer.h"

using namespace Korvane;

KORVANE_FUZZ_HARNESS(world_streamer) {
    auto next = [&, at = std::size_t{0}](float& out) mutable {
        if (at + sizeof(float) > size) return false;
        std::memcpy(&out, data + at, sizeof(float));
        at += sizeof(float);
        return true;
    };
    float settings[3];
    for (float& f : settings)
        if (!next(f)) return 0;
    Fuzz::EngineScope scope(Fuzz::FreshFolder("save"));
    for (int x = -2; x <= 2; ++x)
        for (int z = -2; z <= 2; ++z) {
            const std::string name = Platform::WorldStreamer::TileName("Tile", x, z);
            Platform::SceneManager::RegisterBuilder(name, [name](Platform::Scene&) {
                Platform::SceneObject::Create(name)->AddComponent<Platform::SectorScene>()->sceneName = name;
            });
        }
    Platform::SceneObject* source = Platform::SceneObject::Create("Source");
    auto* streamer = Platform::SceneObject::Create("Streamer")->AddComponent<Platform::WorldStreamer>();
    streamer->namePrefix = "Tile";
    streamer->tileSize = settings[0];
    streamer->loadRadius = settings[1];
    streamer->unloadRadius = settings[2];
    streamer->SetSource(Platform::Ref<Platform::Transform>(&source->transform()));
    float x = 0;
    float z = 0;
    for (int frame = 0; frame < 120 && next(x) && next(z); ++frame) {
        source->transform().SetPosition(Platform::Vector3(x, 0.f, z));
        scope.engine().RunFrames(1);
    }
    const float progress = streamer->LoadingProgress();
    if (!(progress >= 0.f && progress <= 1.f)) Fuzz::Broken("the loading progress left [0, 1]");
    return 0;
}
