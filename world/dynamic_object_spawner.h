// Placed in a streamed tile scene: when the tile loads, it brings back the props saved in the sector files of
// the world sectors the tile covers. Each restored entry leaves its file and joins both id lists, so no prop
// spawner makes the prop again; an entry for a prop already present is a stale copy and is dropped.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/streaming/world_streamer.h"
#include "world/dynamic_objects_data.h"

namespace Korvane::Scripts::World {

class DynamicObjectSpawner final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DynamicObjectSpawner>&) {}

    // The sectors whose 50-unit squares overlap the box in the ground plane; none for a box that is not
    // finite or spans more than a tile could.
    static std::vector<SectorCoord> SectorsCovering(const Platform::Bounds& bounds);

    // Takes the enclosing tile from the ancestors; false (logged) when there is none.
    bool GetSectorScene();
    // Restores every entry of the tile's sector files; the number of props made.
    int CheckDynamicObjects();

protected:
    void Start() override;

private:
    int RestoreFile(const std::string& path);

    Platform::Ref<Platform::SectorScene> _sectorScene;
};

}  // namespace Korvane::Scripts::World
