// Text content addressed by name (the balance tables); never released.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class TextAsset final : public Object {
public:
    const std::string& text() const { return _text; }
    static void Reflect(TypeBuilder<TextAsset>& type) { type.Field("text", &TextAsset::_text); }

private:
    std::string _text;
};

}  // namespace Korvane::Platform
