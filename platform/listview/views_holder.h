// One row of a virtualized list: an instance of the list's item template under its content, bound to one
// model index at a time. The list makes holders on demand and rebinds them as it scrolls.
#pragma once

#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Platform {

class ViewsHolder {
public:
    virtual ~ViewsHolder() = default;

    // The instance's root; empty when the template could not be instantiated.
    Ref<RectTransform> root;
    // The model index the row shows; -1 while it waits in the list's pool.
    int itemIndex = -1;

    // Instantiates the template under content (keeping the template's local placement), activates the copy
    // when asked, then collects the views. A template without a rectangle transform leaves root empty and
    // logs why.
    void Init(Ref<SceneObject> itemTemplate, Ref<RectTransform> content, int itemIndex, bool activate = true);
    // Finds the components the row shows its model with, on root and below.
    virtual void CollectViews() {}
};

}  // namespace Korvane::Platform
