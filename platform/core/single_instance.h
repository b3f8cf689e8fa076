// The single-instance rule of services: the first live instance becomes Instance (and, when it persists, its
// root moves to the persistent scene); a later one destroys its own component only, never its object.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"

namespace Korvane::Platform {

template <class T>
class SingleInstance {
public:
    static T* Instance() { return s_instance.Get(); }
    static bool HasInstance() { return static_cast<bool>(s_instance); }

    // False when another instance holds the claim: the caller's component has been sent to destruction.
    static bool Claim(T& self, bool survivesSceneLoads) {
        if (T* current = s_instance.Get(); current != nullptr && current != &self) {
            Object::Destroy(&self);
            return false;
        }
        s_instance = Ref<T>{&self};
        if (survivesSceneLoads) Engine::Current().DontDestroyOnLoad(self.transform().root().sceneObject());
        return true;
    }

    // From the owner's OnDestroy: a destroyed instance never answers.
    static void ReleaseIfSelf(T& self) {
        if (s_instance.Get() == &self) s_instance.Reset();
    }

private:
    static inline Ref<T> s_instance;
};

}  // namespace Korvane::Platform
