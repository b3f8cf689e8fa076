// World-space 3D text: the headless stand-in records what a floating label shows.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

// Holds what a label shows as plain values: the setters store and do nothing more, so a getter
// returns the last value set.
class Text3D final : public Behaviour {
public:
    const std::string& text() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color color() const { return _color; }
    void SetColor(Color color) { _color = color; }
    float fontSize() const { return _fontSize; }
    void SetFontSize(float size) { _fontSize = size; }

    // Binds the private fields themselves, so values written through reflection do not pass
    // through the setters.
    static void Reflect(TypeBuilder<Text3D>& type) {
        type.Field("text", &Text3D::_text).Field("color", &Text3D::_color).Field("fontSize", &Text3D::_fontSize);
    }

private:
    std::string _text;
    // Opaque white until set.
    Color _color{1, 1, 1, 1};
    float _fontSize = 36;
};

}  // namespace Korvane::Platform
