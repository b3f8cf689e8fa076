// What the pointer can hit: images and texts. Pure state; nothing is drawn.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

class RectTransform;
class Canvas;

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // Null when the object was made with a plain transform: such a graphic is never hit.
    RectTransform* rectTransform() const;
    // The nearest canvas above (or on) this object.
    Canvas* canvas() const;

protected:
    void Awake() override;
};

class Image final : public Graphic {
public:
    Ref<Object> sprite;  // a sprite asset; media classes are the content side's
    float fillAmount = 1;
    bool preserveAspect = false;
};

class Text final : public Graphic {
public:
    std::string text;
    bool richText = true;
    int fontSize = 14;
};

}  // namespace Korvane::Platform
