// One frame: the phases in their fixed order. Modules plug in through EngineSubsystem::OnPhase.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <thread>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/routines/routine.h"
#include "platform/time/frame_loop.h"
#include "platform/time/main_thread_dispatcher.h"

namespace Korvane::Platform {

namespace {
// The list holds started behaviours only: one enabled late in a frame waits for its Start.
template <class F>
void ForEachStarted(BehaviourList& list, const char* context, F&& call) {
    list.ForEach([&](Behaviour& b) { Engine::Guard(context, [&] { call(b); }); });
}
}  // namespace

void Engine::RunFrame(float realDeltaSeconds) {
    if (_quitDone) return;
    TimeState& t = _time;

    // F0 time
    t.unscaledDeltaTime = std::clamp(realDeltaSeconds, 0.f, t.maximumDeltaTime);
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += t.unscaledDeltaTime;
    t.realtimeSinceStartup += realDeltaSeconds > 0 ? realDeltaSeconds : 0;
    ++t.frameCount;
    Debug::SetFrame(t.frameCount);

    // F1 hand-over
    MainThreadDispatcher::Drain();
    NotifyPhase(FramePhase::HandOver);
    AdvanceAsyncSceneLoads();

    // F2 application notices
    if (_pauseQueued) {
        _pauseQueued = false;
        for (auto& ref : EnabledBehaviours())
            if (Behaviour* b = ref.Get())
                Guard("Behaviour.OnApplicationPause", [&] { b->OnApplicationPause(_pauseValue); });
    }
    NotifyPhase(FramePhase::ApplicationNotices);
    if (_quitQueued) {
        _quitQueued = false;
        DeliverQuit();
        return;
    }

    // F3 input, F4 start pass
    NotifyPhase(FramePhase::Input);
    CallStartPass();
    NotifyPhase(FramePhase::StartPass);

    // F5 physics steps: none while the step or the time scale is zero, so nothing divides or spins.
    t.physicsStepsLastFrame = 0;
    if (t.fixedDeltaTime <= 0 || t.timeScale <= 0) {
        t.physicsAccumulator = 0;
    } else {
        t.physicsAccumulator += t.deltaTime;
        const int maxSteps = std::max(1, _config.settings.maxPhysicsStepsPerFrame);
        // A small tolerance keeps float steps that should fit exactly from slipping a frame.
        const double step = t.fixedDeltaTime;
        while (t.physicsAccumulator + 1e-7 >= step && t.physicsStepsLastFrame < maxSteps) {
            t.physicsAccumulator -= step;
            ++t.physicsStepsLastFrame;
            t.fixedTime += step;
            t.inFixedTimeStep = true;
            RunFixedUpdates();
            NotifyPhase(FramePhase::PhysicsFixedUpdate);
            NotifyPhase(FramePhase::PhysicsTweens);
            NotifyPhase(FramePhase::PhysicsSimulate);
            NotifyPhase(FramePhase::PhysicsContacts);
            NotifyPhase(FramePhase::PhysicsMotors);
            _routines->ResumeFixedUpdate();
            NotifyPhase(FramePhase::PhysicsEndOfStep);
            t.inFixedTimeStep = false;
        }
        // Steps dropped by the cap are not owed later: a long frame must not snowball.
        if (t.physicsAccumulator >= step) t.physicsAccumulator = std::fmod(t.physicsAccumulator, step);
    }

    // F6 start pass for components enabled during physics
    CallStartPass();

    // F7 update
    RunUpdates();
    NotifyPhase(FramePhase::Update);

    // F8 routines, F9 streams, F10 animation
    _routines->ResumeDue();
    NotifyPhase(FramePhase::Routines);
    NotifyPhase(FramePhase::Streams);
    NotifyPhase(FramePhase::Animation);

    // F11 late update
    RunLateUpdates();
    NotifyPhase(FramePhase::LateUpdate);

    // F12 tweens, F13 timers (and delayed destroys), F14 render notices
    NotifyPhase(FramePhase::Tweens);
    NotifyPhase(FramePhase::Timers);
    ProcessDelayedDestroys();
    NotifyPhase(FramePhase::Render);

    // F15 deferred destruction, F16 scene loads
    ProcessDestroyQueue();
    NotifyPhase(FramePhase::Destruction);
    ProcessSceneLoads();
    NotifyPhase(FramePhase::SceneLoad);
    NotifyPhase(FramePhase::End);
    ProcessDestroyQueue();  // objects destroyed by scene-load callbacks
}

// Each list holds only the started behaviours whose class has that call.
void Engine::RunFixedUpdates() {
    ForEachStarted(_fixedUpdates, "Behaviour.FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
}

void Engine::RunUpdates() {
    ForEachStarted(_updates, "Behaviour.Update", [](Behaviour& b) { b.Update(); });
}

void Engine::RunLateUpdates() {
    ForEachStarted(_lateUpdates, "Behaviour.LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
}

void Engine::RunFrames(int count, float deltaSeconds) {
    for (int i = 0; i < count && !_quitDone; ++i) RunFrame(deltaSeconds);
}

bool Engine::RunUntil(const std::function<bool()>& predicate, int maxFrames, float deltaSeconds) {
    for (int i = 0; i < maxFrames && !_quitDone; ++i) {
        if (predicate()) return true;
        RunFrame(deltaSeconds);
    }
    return predicate();
}

}  // namespace Korvane::Platform
