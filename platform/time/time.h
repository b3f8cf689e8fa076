// The three clocks game code reads: scaled game time, unscaled real time, and the fixed physics step.
#pragma once

#include <cstdint>

namespace Korvane::Platform {

class Time {
public:
    static float deltaTime();  // scaled; the fixed step while inside a physics step
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);  // 0 stops physics steps
    static float timeScale();
    static void SetTimeScale(float scale);  // a negative scale is refused with an error
    static float maximumDeltaTime();
    static double time();
    static double unscaledTime();
    static double fixedTime();
    static double realtimeSinceStartup();
    static std::int64_t frameCount();
    static bool inFixedTimeStep();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);  // pacing of interactive runs only
};

}  // namespace Korvane::Platform
