// A whole boot of the bundled content on a fuzzed save folder: the input is split at NUL bytes into the main
// save file, the notification schedule and the device id. The run must end cleanly.
#include "app/run.h"
#include "fuzz/fuzz_support.h"
#include "platform/services/services.h"

using namespace Korvane;

KORVANE_FUZZ_HARNESS(boot) {
    const std::string_view bytes = Fuzz::Text(data, size);
    const auto save = Fuzz::FreshFolder("save");
    const char* files[] = {"SaveFile.sav", Platform::Services::kNotificationsFile, "device-id"};
    std::size_t start = 0;
    for (const char* file : files) {
        if (start > bytes.size()) break;
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        Fuzz::WriteFile(save / file, bytes.substr(start, end - start));
        start = end + 1;
    }
    App::RunOptions options;
    options.frames = 30;
    options.saveDir = save;
    options.contentDir = std::filesystem::path(KORVANE_SOURCE_DIR) / "content";
    options.quiet = true;
    if (App::Run(options) != 0) Fuzz::Broken("the boot did not end cleanly");
    return 0;
}
