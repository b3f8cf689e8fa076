// The transform of interface elements: a rectangle placed by anchors in its parent's rectangle. Layout is
// computed on demand from the parent chain; rotation takes no part in it, scale does (about the pivot).
#pragma once

#include <vector>

#include "platform/core/transform.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class RectTransform final : public Transform {
public:
    // Offset of the pivot from the point the anchors give it in the parent's rectangle, in pixels.
    Vector2 anchoredPosition{0.f};
    // Size beyond what the anchors span: with anchorMin == anchorMax it is the size itself.
    Vector2 sizeDelta{100.f, 100.f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};

    // The rectangle in this element's own space, relative to its pivot.
    Rect rect() const;
    // The rectangle on the screen in pixels (origin bottom left). A root canvas covers the whole screen;
    // an element without a rectangle above it is placed in the screen's rectangle.
    Rect ScreenRect() const;
    Vector2 LocalToScreen(Vector2 local) const;

    // True for the object of a canvas with no canvas above it.
    bool IsScreenRoot() const;

    // Both anchors at once, as content writes them: [[minX, minY], [maxX, maxY]], or one point for both.
    std::vector<Vector2> anchors() const { return {anchorMin, anchorMax}; }
    void SetAnchors(std::vector<Vector2> minAndMax);

    static void Reflect(TypeBuilder<RectTransform>& type) {
        type.Field("anchoredPosition", &RectTransform::anchoredPosition)
            .Field("sizeDelta", &RectTransform::sizeDelta)
            .Field("pivot", &RectTransform::pivot)
            .Field("anchorMin", &RectTransform::anchorMin)
            .Field("anchorMax", &RectTransform::anchorMax)
            .Property("anchors", &RectTransform::anchors, &RectTransform::SetAnchors);
    }

private:
    const RectTransform* ParentRect() const;
    Rect ParentLocalRect() const;
};

}  // namespace Korvane::Platform
