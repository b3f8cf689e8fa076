// Fires a designer-wired scene event once, at Start: lets content switch objects or call methods on load
// without a script of its own.
#pragma once

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class StartEventRelay final : public Behaviour {
public:
    static void Reflect(TypeBuilder<StartEventRelay>& type) {
        type.Field("_onStart", &StartEventRelay::_onStart).Method("Fire", &StartEventRelay::Fire);
    }
    void Fire() { _onStart.Invoke(); }
    SceneEvent<>& onStart() { return _onStart; }

protected:
    void Start() override { Fire(); }

private:
    SceneEvent<> _onStart;
};

}  // namespace Korvane::Platform
