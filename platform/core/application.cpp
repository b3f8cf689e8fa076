#include "platform/core/application.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <random>

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/log/debug.h"
#include "platform/services/service_files.h"

namespace Korvane::Platform {

RuntimePlatform Application::platform() { return RuntimePlatform::LinuxHeadless; }
std::string Application::platformName() { return "LinuxHeadless"; }
const std::string& Application::version() { return Engine::Current().Settings().version; }
std::filesystem::path Application::persistentDataPath() { return Engine::Current().SaveDir(); }
void Application::SetTargetFrameRate(int fps) { Engine::Current().TimeData().targetFrameRate = fps; }
int Application::targetFrameRate() { return Engine::Current().TimeData().targetFrameRate; }
void Application::Quit() { Engine::Current().QueueQuit(); }
void Application::NotifyPause(bool paused) { Engine::Current().QueuePause(paused); }
bool Application::isQuitting() { return Engine::Current().HasQuit(); }

namespace {
// An id whose write failed: it holds until the engine ends, and the next start tries to write again.
struct UnsavedDeviceId final : EngineSubsystem {
    std::optional<std::string> id;
};

bool IsDeviceId(std::string_view id) {
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}
}  // namespace

// A good file is never rewritten. When the write of a new id fails (a full disk), the error is logged, the id
// holds for this run, and the next start tries again: the old way left an empty file and a new id every run.
std::string SystemInfo::deviceUniqueIdentifier() {
    const auto path = Engine::Current().SaveDir() / "device-id";
    ServiceFiles::SweepTempsOf(path);
    {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && IsDeviceId(id)) return id;
    }
    std::optional<std::string>& unsaved = Engine::Current().Subsystem<UnsavedDeviceId>().id;
    if (unsaved) return *unsaved;
    std::random_device rd;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", rd());
    std::string error;
    if (!ServiceFiles::WriteAtomically(path, id + "\n", error)) {
        Debug::LogError("[SystemInfo]: Device id not saved, the next start tries again | file = " + path.string() +
                        ", error = " + error);
        unsaved = id;
    }
    return id;
}

}  // namespace Korvane::Platform
