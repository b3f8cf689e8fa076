/*
 * Counts how many thresholds the main camera's distance exceeds, and switches the entries only
 * when that count moves between zero and non-zero.
 */
#include "platform/motor/distance_lod.h"

#include <algorithm>

#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"

namespace Korvane::Platform {

void DistanceLOD::AddEntry(Ref<Behaviour> behaviour) {
    if (!behaviour) return;
    if (std::find(entries.begin(), entries.end(), behaviour) != entries.end()) return;
    entries.push_back(behaviour);
    // An entry added at level 1 or more has missed the crossing, so it is switched off here;
    // Refresh would leave it running until a later crossing.
    if (_level >= 1) behaviour->SetEnabled(false);
}

void DistanceLOD::Refresh() {
    int level = 0;
    if (Camera* cam = Camera::main().Get()) {
        const float distance = Distance(cam->transform().position(), transform().position());
        for (const float t : thresholds)
            if (distance > t) ++level;
    }
    const bool wasOff = _level >= 1;
    const bool isOff = level >= 1;
    _level = level;
    if (wasOff == isOff) return;
    for (const Ref<Behaviour>& entry : entries)
        if (Behaviour* b = entry.Get()) b->SetEnabled(!isOff);
}

}  // namespace Korvane::Platform
