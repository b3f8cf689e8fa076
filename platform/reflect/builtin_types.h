// The engine's own registered types (Object, Component, Behaviour, Transform, SceneObject) and the clone hooks.
#pragma once

namespace Korvane::Platform {

// Idempotent. Runs at static initialisation; the content loader calls it too, so a program that links the
// library without whole-archive still gets the built-ins.
bool RegisterBuiltinTypes();

}  // namespace Korvane::Platform
