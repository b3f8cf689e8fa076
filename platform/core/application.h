// The application as the game sees it: platform, version, device identity, data folder, pause and quit.
#pragma once

#include <filesystem>
#include <string>

namespace Korvane::Platform {

enum class RuntimePlatform { LinuxHeadless, LinuxPlayer, Android, IPhonePlayer };

class Application {
public:
    static RuntimePlatform platform();
    static bool IsAndroid() { return platform() == RuntimePlatform::Android; }
    static std::string platformName();
    static const std::string& version();  // from project settings
    static std::filesystem::path persistentDataPath();
    static void SetTargetFrameRate(int fps);
    static int targetFrameRate();
    static void Quit();              // delivered at the next frame's application notices
    static void NotifyPause(bool paused);  // from the host: the app went to or came back from the background
    static bool isQuitting();
};

class SystemInfo {
public:
    // Made once per save folder and kept there, so it survives restarts like a device's id would.
    static std::string deviceUniqueIdentifier();
};

}  // namespace Korvane::Platform
