/*
 * Lists the enabled renderers with a mesh below the component, then raises the notice even when
 * none qualified.
 */
#include "platform/render/mesh_combiner.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/render/renderers.h"

namespace Korvane::Platform {

void MeshCombiner::CombineMeshes() {
    std::vector<MeshRenderer*> renderers;
    GetComponentsInChildren(renderers, true);
    for (MeshRenderer* r : renderers) {
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        // Renderers switched off by an earlier run are passed over here, so combining again picks
        // up just the enabled ones.
        if (!r->enabled() || filter == nullptr || !filter->mesh) continue;
        if (disableCombinedRenderers) r->SetEnabled(false);
        _combined.emplace_back(r);
    }
    ++_combineCount;
    Engine::Guard("MeshCombiner.onCombiningDone", [&] { onCombiningDone.Invoke(*this); });
}

KORVANE_REGISTER_COMPONENT(MeshCombiner, Behaviour);

}  // namespace Korvane::Platform
