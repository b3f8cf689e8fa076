/*
 * Answers clock queries from the current engine's TimeState and keeps no copy, so replacing the
 * engine changes the readings at once. The two checked setters log an error and leave the old
 * value in place when refused.
 */
#include "platform/time/time.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace {
TimeState& T() { return Engine::Current().TimeData(); }
}  // namespace

// Inside a physics step this returns the fixed step, as time() returns the fixed clock, so
// movement code scaled by it works in both kinds of update.
float Time::deltaTime() { return T().inFixedTimeStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }

void Time::SetFixedDeltaTime(float seconds) {
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(seconds) || seconds < 0) {
        Debug::LogError("[Time]: fixedDeltaTime must be zero or positive | value = " + std::to_string(seconds));
        return;
    }
    T().fixedDeltaTime = seconds;
}

float Time::timeScale() { return T().timeScale; }

void Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        Debug::LogError("[Time]: Time.timeScale is out of range. The value must be zero or positive | value = " +
                        std::to_string(scale));
        return;
    }
    T().timeScale = scale;
}

float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
double Time::time() { return T().inFixedTimeStep ? T().fixedTime : T().time; }
double Time::unscaledTime() { return T().unscaledTime; }
double Time::fixedTime() { return T().fixedTime; }
double Time::realtimeSinceStartup() { return T().realtimeSinceStartup; }
std::int64_t Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedTimeStep; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }

}  // namespace Korvane::Platform
