// What the pointer can hit: images and texts. Pure state; nothing is drawn.
#pragma once

#include <cstddef>
#include <string>

#include "platform/assets/sprite.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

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

    static void Reflect(TypeBuilder<Graphic>& type) {
        type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }

protected:
    void Awake() override;
};

// An image shows its sprite: a sprite loaded through the loader is not freed while any image, active or not,
// holds it, so a list and a popup may show one icon and either may go first.
class Image final : public Graphic {
public:
    Image();
    ~Image() override;

    Ref<Sprite> sprite;
    float fillAmount = 1;
    bool preserveAspect = false;

    static void Reflect(TypeBuilder<Image>& type) {
        type.Field("sprite", &Image::sprite)
            .Field("fillAmount", &Image::fillAmount)
            .Field("preserveAspect", &Image::preserveAspect);
    }

private:
    std::size_t _liveIndex = 0;  // place in the list of images the sprite loader asks
};

class Text final : public Graphic {
public:
    std::string text;
    bool richText = true;
    int fontSize = 14;

    static void Reflect(TypeBuilder<Text>& type) {
        type.Field("text", &Text::text).Field("richText", &Text::richText).Field("fontSize", &Text::fontSize);
    }
};

}  // namespace Korvane::Platform
