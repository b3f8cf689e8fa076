// The minimap stand-ins: a renderer that shows one camera's view and highlights registered items, the
// camera that looks down on the player, and the items.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class Camera;

class MinimapItem final : public Behaviour {
public:
    static void Reflect(TypeBuilder<MinimapItem>&) {}
};

class MinimapCamera final : public Behaviour {
public:
    static void Reflect(TypeBuilder<MinimapCamera>&) {}
};

class MinimapRenderer final : public Behaviour {
public:
    void SetCameraToShow(Ref<Camera> camera);
    Ref<Camera> cameraToShow() const { return _camera; }
    int cameraChanges() const { return _cameraChanges; }
    // Highlighted items, in registration order; registering one twice keeps one entry.
    void RegisterItem(Ref<MinimapItem> item);
    const std::vector<Ref<MinimapItem>>& items() const { return _items; }

    static void Reflect(TypeBuilder<MinimapRenderer>&) {}

private:
    Ref<Camera> _camera;
    int _cameraChanges = 0;
    std::vector<Ref<MinimapItem>> _items;
};

}  // namespace Korvane::Platform
