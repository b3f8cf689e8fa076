// A fuzzed notification schedule and device id in the save folder: the services start, a damaged schedule
// is moved aside byte-identical, and the device id is always 32 hex digits.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/core/application.h"
#include "platform/services/services.h"

using namespace Korvane;
using namespace Korvane::Platform;
namespace fs = std::filesystem;

KORVANE_FUZZ_HARNESS(service_files) {
    const std::string_view bytes = Fuzz::Text(data, size);
    const auto save = Fuzz::FreshFolder("save");
    Fuzz::WriteFile(save / Services::kNotificationsFile, bytes);
    Fuzz::WriteFile(save / "device-id", bytes.substr(0, 40));
    Fuzz::EngineScope scope(save);
    const auto scheduled = Services::Current().Notifications().Scheduled();
    for (const auto& n : scheduled) (void)n.fireTime.time_since_epoch().count();
    if (SystemInfo::deviceUniqueIdentifier().size() != 32) Fuzz::Broken("a device id of the wrong length");
    for (const auto& entry : fs::directory_iterator(save))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos &&
            Fuzz::ReadFile(entry.path()) != bytes)
            Fuzz::Broken("the moved-aside schedule differs from the file");
    return 0;
}
