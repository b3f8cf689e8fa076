#include "platform/core/project_settings.h"

namespace Korvane::Platform {

int ProjectSettings::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (std::size_t i = 0; i < layers.size() && i < 32; ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return {};
    return layers[static_cast<std::size_t>(layer)];
}

}  // namespace Korvane::Platform
