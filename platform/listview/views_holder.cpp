/*
 * Clones the template under the content and sets root only when the clone's transform proves to be
 * a RectTransform, so a failed Init leaves root empty.
 */
#include "platform/listview/views_holder.h"

#include <string>

#include "platform/core/instantiate.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

void ViewsHolder::Init(Ref<SceneObject> itemTemplate, Ref<RectTransform> content, int index, bool activate) {
    itemIndex = index;
    // Cleared before the checks, so a repeated Init that fails doesn't keep the earlier row.
    root.Reset();
    SceneObject* source = itemTemplate.Get();
    RectTransform* parent = content.Get();
    if (source == nullptr || parent == nullptr) {
        Debug::LogError(std::string("[ListAdapter]: ViewsHolder.Init has no ") +
                        (source == nullptr ? "item template" : "content") + " | index = " + std::to_string(index));
        return;
    }
    SceneObject* clone = Instantiate(*source, parent);
    if (clone == nullptr) return;
    auto* rect = dynamic_cast<RectTransform*>(&clone->transform());
    if (rect == nullptr) {
        Debug::LogError("[ListAdapter]: item template " + source->name() +
                        " is not an interface element (no RectTransform); its copy is removed");
        Object::Destroy(clone);
        return;
    }
    root = Ref<RectTransform>(rect);
    // Activation comes first, so a CollectViews override searches a copy that has already been
    // switched on.
    if (activate) clone->SetActive(true);
    CollectViews();
}

}  // namespace Korvane::Platform
