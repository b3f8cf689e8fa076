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

// A fault the sanitizers can't see (a broken oracle): report and stop, so the fuzzer keeps the input.
[[noreturn]] void Broken(const std::string& what);

// The harnesses by name. One program holds them all (a fuzzer, a replay), so the game links once per preset;
// KORVANE_FUZZ_HARNESS(name) { ... } defines one, with `data` and `size` in scope.
using Harness = int (*)(const std::uint8_t* data, std::size_t size);
bool Register(const char* name, Harness harness);
Harness Find(std::string_view name);
std::string Names();  // "a, b, c"

}  // namespace Korvane::Fuzz

#define KORVANE_FUZZ_HARNESS(name)                                             \
    static int KorvaneFuzz_##name(const std::uint8_t* data, std::size_t size); \
    [[maybe_unused]] static const bool kKorvaneFuzzRegistered_##name =         \
        ::Korvane::Fuzz::Register(#name, &KorvaneFuzz_##name);                 \
    static int KorvaneFuzz_##name(const std::uint8_t* data, std::size_t size)
