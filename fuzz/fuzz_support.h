// What the harnesses share: a scratch folder per process, file writing, and an engine per input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace Korvane::Fuzz {

// An empty folder of its own under the scratch folder of this process, emptied on every call.
std::filesystem::path FreshFolder(std::string_view name);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);
std::string_view Text(const std::uint8_t* data, std::size_t size);

// A fresh engine for one input, quiet, on `saveDir`; shut down at the end of the scope.
class EngineScope {
public:
    explicit EngineScope(const std::filesystem::path& saveDir, Platform::ProjectSettings settings = {});
    ~EngineScope();
    EngineScope(const EngineScope&) = delete;
    EngineScope& operator=(const EngineScope&) = delete;
    Platform::Engine& engine() { return *_engine; }

private:
    Platform::Engine* _engine;
};

// A harness found a fault the sanitizers can't see (a broken oracle): report and stop, so the fuzzer keeps it.
[[noreturn]] void Broken(const std::string& what);

}  // namespace Korvane::Fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
