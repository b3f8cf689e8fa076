// Canvases order what is drawn (and hit) above what; canvas groups fade, lock and hide from the pointer
// whole subtrees.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/enum_table.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

#define KORVANE_RENDER_MODES(X) X(ScreenSpaceOverlay, 0) X(ScreenSpaceCamera, 1) X(WorldSpace, 2)
KORVANE_ENUM(RenderMode, int, KORVANE_RENDER_MODES)

class Canvas final : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // A nested canvas sorts with its own order only when this is set; otherwise with its root's.
    bool overrideSorting = false;
    // Kept for world-space canvases; no camera takes part in the screen-space hit test. Not a designer field
    // until the camera class is one content can reference.
    Ref<Object> worldCamera;

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The order the hit test sorts this canvas's elements by.
    int EffectiveSortingOrder();

    static void Reflect(TypeBuilder<Canvas>& type) {
        type.Field("renderMode", &Canvas::renderMode)
            .Field("sortingOrder", &Canvas::sortingOrder)
            .Field("overrideSorting", &Canvas::overrideSorting);
    }

protected:
    void Awake() override;
};

class CanvasGroup final : public Behaviour {
public:
    float alpha = 1;  // drawing only: a transparent group still takes the pointer
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Reflect(TypeBuilder<CanvasGroup>& type) {
        type.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }
};

// Walks the groups enclosing an object, nearest first, up to one that ignores its parents.
bool GroupsAllowRaycasts(const SceneObject& object);
bool GroupsAllowInteraction(const SceneObject& object);

}  // namespace Korvane::Platform
