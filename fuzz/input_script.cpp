// A fuzzed input script: it loads or is refused with a line number, and a loaded one plays without a crash.
#include "platform/input/input_script.h"
#include "fuzz/fuzz_support.h"

using namespace Korvane;
using namespace Korvane::Platform;

KORVANE_FUZZ_HARNESS(input_script) {
    Fuzz::EngineScope scope(Fuzz::FreshFolder("save"));
    std::string error;
    if (!InputScript::LoadLines(Fuzz::Text(data, size), error, "fuzzed.jsonl")) {
        if (error.rfind("fuzzed.jsonl:", 0) != 0)
            Fuzz::Broken("a refusal without its source and line: " + error);
        return 0;
    }
    scope.engine().RunFrames(3, 1.f / 60);
    return 0;
}
