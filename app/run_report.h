// What `korvane run` tells: one readable line per scene load, popup, analytics event and error on standard
// output, and with a trace file the same plus save writes as JSON lines. Also installs the game's platform
// services into start-up, which sits in a layer below them.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "platform/core/signal.h"

namespace Korvane::App {

// What the engine holds alive now; compared between loads of a scene, growth is a leak.
struct LiveObjects {
    std::size_t sceneObjects = 0;
    std::size_t components = 0;  // transforms and behaviours included
    std::size_t all = 0;         // with data assets and assets
    std::size_t cachedTemplates = 0;  // scene objects and components of cached template prototypes, not above
};
LiveObjects CountLiveObjects();

// Start-up and the scene loader reach analytics, the store's update and the connectivity probe through this.
void InstallGameServices();

class RunReport final {
public:
    explicit RunReport(std::ostream& out);
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // Reports what the analytics services received since the last call; call after every frame.
    void AfterFrame();
    int ErrorCount() const { return _errors; }
    // One line and one trace entry ("liveObjects") with the live counts, tagged with `when`. Every scene load
    // reports them by itself, inside its "sceneLoaded" entry.
    void ReportLiveObjects(const std::string& when);

private:
    std::ostream& _out;
    int _logListener = 0;
    Platform::Connection _sceneLoaded;
    Platform::Connection _saveWrite;
    Platform::Connection _popup;
    std::size_t _analyticsSeen = 0;
    int _errors = 0;
};

}  // namespace Korvane::App
