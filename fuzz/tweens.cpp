// Tweens with fuzzed timing, played for 30 frames. The input is records of 14 bytes: duration and delay as
// little-endian float32, loops as int32 (-1 endless), the loop type and the ease as one byte each, at most 16
// tweens. Any bits are fair: no conversion leaves its range and a frame takes bounded work (a tween crosses at
// most a capped number of cycles per update), so 30 frames end well inside the fuzzer's time-out.
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/core/scene_object.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

using namespace Korvane;

KORVANE_FUZZ_HARNESS(tweens) {
    constexpr std::size_t kRecord = 14;
    Fuzz::EngineScope scope(Fuzz::FreshFolder("save"));
    std::vector<float> values(16, 0.f);
    for (std::size_t i = 0; i < 16 && (i + 1) * kRecord <= size; ++i) {
        const std::uint8_t* record = data + i * kRecord;
        float duration = 0;
        float delay = 0;
        std::int32_t loops = 1;
        std::memcpy(&duration, record, 4);
        std::memcpy(&delay, record + 4, 4);
        std::memcpy(&loops, record + 8, 4);
        const auto loopType = static_cast<Platform::LoopType>(record[12] % 3);
        const auto ease = static_cast<Platform::Ease>(record[13] % (static_cast<int>(Platform::Ease::InOutBounce) + 1));
        float* value = &values[i];
        Platform::Tw::To([value] { return *value; }, [value](float v) { *value = v; }, 10.f, duration)
            .SetDelay(delay)
            .SetLoops(loops, loopType)
            .SetEase(ease);
    }
    scope.engine().RunFrames(30);
    return 0;
}
