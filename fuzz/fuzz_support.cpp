/*
 * Gives the fuzz harnesses their disk, engine and registry support. Harness registration fills a
 * shared name table during static initialization, and a driver program then looks up one harness
 * and calls it once per input. A harness typically takes an emptied folder, writes its input
 * there, and opens an engine on it for the length of a scope. A broken expectation ends the
 * process, so the input that caused it is the last one run.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/time/main_thread_dispatcher.h"

namespace Korvane::Fuzz {

namespace fs = std::filesystem;

namespace {
const fs::path& Scratch() {
    static const fs::path root = [] {
        const fs::path path = fs::temp_directory_path() / ("korvane-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(path);
        // The handler builds the path again instead of using `root`: it is registered before
        // `root` is fully constructed, so at exit `root` is destroyed before the handler runs.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::temp_directory_path() / ("korvane-fuzz-" + std::to_string(::getpid())), ec);
        });
        return path;
    }();
    return root;
}
}  // namespace

fs::path FreshFolder(std::string_view name) {
    const fs::path folder = Scratch() / std::string(name);
    std::error_code ec;
    // A failed removal is ignored here, while create_directories below throws if the folder can't
    // be made.
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    return folder;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

EngineScope::EngineScope(const fs::path& saveDir, Platform::ProjectSettings settings) {
    Platform::EngineConfig config;
    config.saveDir = saveDir;
    config.consoleLog = false;
    config.settings = std::move(settings);
    _engine = &Platform::Engine::Create(std::move(config));
}

EngineScope::~EngineScope() {
    // The engine goes first and the dispatcher is cleared after it, so that work queued up to the
    // end of shutdown does not reach the next input's engine.
    Platform::Engine::Shutdown();
    Platform::MainThreadDispatcher::Clear();
}

namespace {
// A function-local static, because Register is called from static initializers in other
// translation units, whose order is not fixed. std::less<> lets Find search by string_view without
// building a string.
std::map<std::string, Harness, std::less<>>& Harnesses() {
    static std::map<std::string, Harness, std::less<>> harnesses;
    return harnesses;
}
}  // namespace

bool Register(const char* name, Harness harness) {
    return Harnesses().emplace(name, harness).second;
}

Harness Find(std::string_view name) {
    const auto it = Harnesses().find(name);
    return it == Harnesses().end() ? nullptr : it->second;
}

std::string Names() {
    std::string names;
    for (const auto& [name, harness] : Harnesses()) names += (names.empty() ? "" : ", ") + name;
    return names;
}

void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz oracle broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace Korvane::Fuzz
