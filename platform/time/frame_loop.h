// The frame loop's single steps. Engine::RunFrame runs them in their fixed order; game code never calls
// them. Benchmarks and tests that time or probe one step reach it here.
#pragma once

#include "platform/core/engine.h"

namespace Korvane::Platform {

class FrameLoop {
public:
    static void NotifyPhase(Engine& engine, FramePhase phase) { engine.NotifyPhase(phase); }
    static void RunFixedUpdates(Engine& engine) { engine.RunFixedUpdates(); }
    static void RunUpdates(Engine& engine) { engine.RunUpdates(); }
    static void RunLateUpdates(Engine& engine) { engine.RunLateUpdates(); }
    static void CallStartPass(Engine& engine) { engine.CallStartPass(); }
    static void ProcessDestroyQueue(Engine& engine) { engine.ProcessDestroyQueue(); }
    static void RunBeforeFirstSceneHooks(Engine& engine) { engine.RunBeforeFirstSceneHooks(); }
    // How many started behaviours each per-frame call reaches (classes without the call are not listed).
    static std::size_t FixedUpdateCount(const Engine& engine) { return engine._fixedUpdates.Size(); }
    static std::size_t UpdateCount(const Engine& engine) { return engine._updates.Size(); }
    static std::size_t LateUpdateCount(const Engine& engine) { return engine._lateUpdates.Size(); }
};

}  // namespace Korvane::Platform
