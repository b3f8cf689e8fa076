// Canvases order what is drawn (and hit) above what; canvas groups fade, lock and hide from the pointer
// whole subtrees.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Korvane::Platform {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    // A nested canvas sorts with its own order only when this is set; otherwise with its root's.
    bool overrideSorting = false;
    Ref<Object> worldCamera;  // held for content; no camera takes part in the screen-space hit test

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The order the hit test sorts this canvas's elements by.
    int EffectiveSortingOrder();

protected:
    void Awake() override;
};

class CanvasGroup final : public Behaviour {
public:
    float alpha = 1;  // drawing only: a transparent group still takes the pointer
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// Walks the groups enclosing an object, nearest first, up to one that ignores its parents.
bool GroupsAllowRaycasts(const SceneObject& object);
bool GroupsAllowInteraction(const SceneObject& object);

}  // namespace Korvane::Platform
