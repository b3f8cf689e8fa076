/*
 * Computes interface rectangles by walking up the parents at each call, with nothing stored, so a
 * changed anchor or size shows in the next result. rect() gives size and pivot offset,
 * LocalToScreen carries a point up one parent at a time, and ScreenRect joins them.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"

namespace Korvane::Platform {

namespace {
Vector2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}
Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
    return a + (b - a) * t;
}
}  // namespace

void RectTransform::SetAnchors(std::vector<Vector2> minAndMax) {
    if (minAndMax.empty()) return;
    anchorMin = minAndMax.front();
    // With one point, front and back are the same element, so both anchors coincide.
    anchorMax = minAndMax.back();
}

const RectTransform* RectTransform::ParentRect() const {
    return dynamic_cast<const RectTransform*>(parent());
}

bool RectTransform::IsScreenRoot() const {
    if (sceneObject().GetComponent<Canvas>() == nullptr) return false;
    for (const Transform* p = parent(); p != nullptr; p = p->parent())
        if (p->sceneObject().GetComponent<Canvas>() != nullptr) return false;
    return true;
}

Rect RectTransform::ParentLocalRect() const {
    if (const RectTransform* p = ParentRect()) return p->rect();
    const Vector2 screen = ScreenSize();
    return {0, 0, screen.x, screen.y};
}

Rect RectTransform::rect() const {
    Vector2 size;
    if (IsScreenRoot()) {
        size = ScreenSize();
    } else {
        const Rect parentRect = ParentLocalRect();
        // Worked on one axis: a parent 800 wide, anchors 0.25 and 0.75 and a sizeDelta of 20 give
        // 800 * 0.5 + 20 = 420.
        size = Vector2{parentRect.width, parentRect.height} * (anchorMax - anchorMin) + sizeDelta;
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
    // The root ignores its anchors, position and scale; pivot * screen undoes the pivot offset in
    // rect(), so its lower left corner lands on (0, 0).
    if (IsScreenRoot()) return pivot * ScreenSize() + local;
    const Rect parentRect = ParentLocalRect();
    const Vector2 origin{parentRect.x, parentRect.y};
    const Vector2 span{parentRect.width, parentRect.height};
    const Vector2 anchorLow = origin + span * anchorMin;
    const Vector2 anchorHigh = origin + span * anchorMax;
    const Vector2 pivotInParent = Lerp(anchorLow, anchorHigh, pivot) + anchoredPosition;
    const Vector3 scale = localScale();
    const Vector2 inParent = pivotInParent + Vector2{scale.x, scale.y} * local;
    if (const RectTransform* p = ParentRect()) return p->LocalToScreen(inParent);
    return inParent;
}

Rect RectTransform::ScreenRect() const {
    const Rect local = rect();
    const Vector2 a = LocalToScreen({local.x, local.y});
    const Vector2 b = LocalToScreen({local.x + local.width, local.y + local.height});
    // A negative scale can swap the corners; sorting them keeps width and height from going
    // negative.
    const Vector2 low = glm::min(a, b);
    const Vector2 high = glm::max(a, b);
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

}  // namespace Korvane::Platform
