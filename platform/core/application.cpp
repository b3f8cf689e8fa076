#include "platform/core/application.h"

#include <fstream>
#include <random>

#include <fmt/format.h>

#include "platform/core/engine.h"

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

std::string SystemInfo::deviceUniqueIdentifier() {
    const auto path = Engine::Current().SaveDir() / "device-id";
    {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && id.size() == 32) return id;
    }
    std::random_device rd;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", rd());
    const auto temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << id << '\n';
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return id;
}

}  // namespace Korvane::Platform
