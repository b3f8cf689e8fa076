// The libFuzzer entry point: KORVANE_FUZZ_HARNESS names the harness this run fuzzes (scripts/fuzz.sh sets
// it).
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Korvane::Fuzz::Harness harness = [] {
        const char* name = std::getenv("KORVANE_FUZZ_HARNESS");
        const Korvane::Fuzz::Harness found = name != nullptr ? Korvane::Fuzz::Find(name) : nullptr;
        if (found == nullptr) {
            std::fprintf(stderr, "set KORVANE_FUZZ_HARNESS to one of: %s\n", Korvane::Fuzz::Names().c_str());
            std::abort();
        }
        return found;
    }();
    return harness(data, size);
}
