// Opens a web address from a button wired in a scene.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::Utils {

class URLOpener final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<URLOpener>& type) {
        type.Method("OpenURL", &URLOpener::OpenURL);
    }

    void OpenURL(const std::string& url);
};

}  // namespace Korvane::Scripts::Utils
