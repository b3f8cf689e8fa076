// Replays kept inputs through a harness, built with the preset's own compiler: every crash the fuzzer once
// found stays a test under every preset. Arguments: the harness name, then files or folders of files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const Korvane::Fuzz::Harness harness = argc > 1 ? Korvane::Fuzz::Find(argv[1]) : nullptr;
    if (harness == nullptr) {
        std::fprintf(stderr, "usage: korvane_fuzz_replay HARNESS FILE|FOLDER...; harnesses: %s\n",
                     Korvane::Fuzz::Names().c_str());
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path given = argv[i];
        if (fs::is_directory(given)) {
            for (const auto& entry : fs::recursive_directory_iterator(given))
                if (entry.is_regular_file()) inputs.push_back(entry.path());
        } else {
            inputs.push_back(given);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        std::printf("replay %s (%zu bytes)\n", path.string().c_str(), data.size());
        std::fflush(stdout);
        harness(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
