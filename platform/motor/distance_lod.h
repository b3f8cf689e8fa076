// A level of detail from the distance between the object and the main camera: level n when the distance is
// beyond n of the (ascending) thresholds. Entries are switched off when the level reaches 1 and back on at
// level 0; only crossings switch them, so other code may still enable or disable them in between. Without a
// main camera the level is 0.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class DistanceLOD final : public Behaviour {
public:
    std::vector<float> thresholds;
    std::vector<Ref<Behaviour>> entries;

    static void Reflect(TypeBuilder<DistanceLOD>& type) {
        type.Field("thresholds", &DistanceLOD::thresholds).Field("entries", &DistanceLOD::entries);
    }

    int currentLevel() const { return _level; }
    void AddEntry(Ref<Behaviour> behaviour);
    // Recomputes the level now (the per-frame update does the same).
    void Refresh();

protected:
    void Update() override { Refresh(); }

private:
    int _level = 0;
};

}  // namespace Korvane::Platform
