// Merges the meshes below it at start. Headless, combining means: every enabled MeshRenderer below it that
// has a mesh is switched off (its geometry now lives in the combined mesh) and listed; then the notice goes.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class MeshRenderer;

class MeshCombiner final : public Behaviour {
public:
    bool disableCombinedRenderers = true;

    // Raised in Start, after combining.
    Signal<MeshCombiner&> onCombiningDone;
    const std::vector<Ref<MeshRenderer>>& combined() const { return _combined; }
    int combineCount() const { return _combineCount; }

    // Combines again (content can call it after adding objects below).
    void CombineMeshes();

    static void Reflect(TypeBuilder<MeshCombiner>& type) {
        type.Field("disableCombinedRenderers", &MeshCombiner::disableCombinedRenderers)
            .Method("CombineMeshes", &MeshCombiner::CombineMeshes);
    }

protected:
    void Start() override { CombineMeshes(); }

private:
    std::vector<Ref<MeshRenderer>> _combined;
    int _combineCount = 0;
};

}  // namespace Korvane::Platform
