// The in-game log viewer: shows the captured log entries (the engine log's ring, oldest first) and offers
// the save-logs action. What saving does is the game's (it uploads them); the viewer only raises the action.
#pragma once

#include <vector>

#include "platform/core/signal.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

class LogViewer final {
public:
    // A snapshot taken now; later entries need another call.
    std::vector<LogEntry> Entries() const { return Debug::CapturedEntries(); }

    // The viewer's save button (and the debug command bound to it).
    void SaveLogs() { _saveLogs.Invoke(); }
    Signal<>& OnSaveLogs() { return _saveLogs; }

    bool IsVisible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }

private:
    Signal<> _saveLogs;
    bool _visible = false;
};

}  // namespace Korvane::Platform
