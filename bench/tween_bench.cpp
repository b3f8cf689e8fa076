// 10,000 running tweens advanced by one tweens phase, against a plain loop that eases and lerps the same
// values. Goal: the tween phase costs at most four times the plain loop.

#include <cmath>
#include <vector>

#include "bench/ratio.h"
#include "platform/core/engine.h"
#include "platform/time/frame_loop.h"
#include "platform/tween/tween.h"

namespace {

using namespace Korvane::Platform;

constexpr int kCount = 10000;
constexpr float kDt = 1.f / 60;

KORVANE_RATIO(TweenPhase, "tween: tweens phase / hand-written loop", 4.0) {
    EngineConfig config;
    config.consoleLog = false;
    Engine& engine = Engine::Create(config);
    std::vector<float> values(kCount, 0.f);
    for (int i = 0; i < kCount; ++i) {
        float* slot = &values[static_cast<std::size_t>(i)];  // the vector outlives every tween of this run
        Tw::To([slot] { return *slot; }, [slot](float v) { *slot = v; }, 1.f + static_cast<float>(i % 7),
               1.f + static_cast<float>(i % 5))
            .SetLoops(-1, LoopType::Yoyo);
    }
    engine.TimeData().deltaTime = kDt;
    engine.TimeData().unscaledDeltaTime = kDt;

    // The same work written by hand: per value an elapsed time, a yoyo cycle, the out-quad curve and a lerp.
    std::vector<float> plain(kCount, 0.f), start(kCount, 0.f), end(kCount), duration(kCount), elapsed(kCount, 0.f);
    for (int i = 0; i < kCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        end[k] = 1.f + static_cast<float>(i % 7);
        duration[k] = 1.f + static_cast<float>(i % 5);
    }
    ratio.Compare(
        [&] {
            FrameLoop::NotifyPhase(engine, FramePhase::Tweens);
            benchmark::DoNotOptimize(values.data());
            benchmark::ClobberMemory();
        },
        [&] {
            for (std::size_t k = 0; k < static_cast<std::size_t>(kCount); ++k) {
                elapsed[k] += kDt;
                const float cycles = elapsed[k] / duration[k];
                const float whole = std::floor(cycles);
                float t = cycles - whole;
                if (static_cast<int>(whole) % 2 == 1) t = 1 - t;
                const float eased = t * (2 - t);
                plain[k] = start[k] + (end[k] - start[k]) * eased;
            }
            benchmark::DoNotOptimize(plain.data());
            benchmark::ClobberMemory();
        });
    Engine::Shutdown();
}

}  // namespace

KORVANE_BENCH_MAIN()
