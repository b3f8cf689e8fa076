/*
 * Connects start-up to the game's services and turns what happens during a run into console lines
 * and trace entries. InstallGameServices fills a set of callbacks that start-up calls without
 * knowing the classes behind them. RunReport hooks into scene loads, save writes, popups and the
 * log in its constructor and unhooks in its destructor, while analytics records are polled by
 * AfterFrame. Its handlers use the report itself and the current engine, so it must be created
 * after the engine and destroyed before it.
 */
#include "app/run_report.h"

#include <algorithm>
#include <fmt/format.h>
#include <ostream>

#include "game_data/startup_services.h"
#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/log/debug.h"
#include "platform/log/trace.h"
#include "platform/save/save_store.h"
#include "platform/services/services.h"
#include "services/analytics/analytics.h"
#include "services/probe/internet_checker.h"
#include "services/store/in_app_update.h"
#include "toolkit/events/event_controller.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::App {

using namespace Korvane::Platform;
using Korvane::Scripts::HelpfulScripts::EventSystem::EventController;
using Korvane::Scripts::HelpfulScripts::EventSystem::EventMessage;

// Run calls this before it loads the start scene, so the callbacks are in place for code which
// that load sets off.
void InstallGameServices() {
    using Scripts::Utils::Analytics;
    Scripts::Game::StartupServices services;
    services.initializeAnalytics = [](std::function<void()> onReady) { Analytics::Initialize(std::move(onReady)); };
    services.setAnalyticsCustomId = [](const std::string& id, const std::string& addition) {
        Analytics::SetCustomId(id, addition);
    };
    // Start-up knows events by text, analytics by enum. A name that does not parse is logged as an
    // error and the event dropped.
    services.sendDesignEvent = [](const std::string& eventName, AnalyticsFields fields) {
        Analytics::EventName name{};
        if (!TryParse(eventName, name)) {
            Debug::LogError("[Analytics]: Unknown event name | eventName = " + eventName);
            return;
        }
        Analytics::SendDesignEvent(name, std::move(fields));
    };
    // The severity is fixed to Error; an unknown name is dropped without a log line.
    services.sendErrorEvent = [](const std::string& eventName) {
        Analytics::EventName name{};
        if (TryParse(eventName, name)) Analytics::SendErrorEvent(ErrorSeverity::Error, name);
    };
    services.checkForUpdateAvailability = [](std::function<void(int)> callback) {
        Scripts::Utils::InAppUpdate::CheckForUpdateAvailability(std::move(callback));
    };
    services.startImmediateUpdate = [](std::function<void()> onFailed) {
        Scripts::Utils::InAppUpdate::StartImmediateUpdate(std::move(onFailed));
    };
    // Without a checker the answer is nullopt rather than false, so the caller can tell "unknown"
    // from "offline".
    services.isInternetAvailable = []() -> std::optional<bool> {
        const Scripts::Utils::InternetChecker* checker = Scripts::Utils::InternetChecker::Instance();
        if (checker == nullptr) return std::nullopt;
        return checker->IsInternetAvailable();
    };
    Scripts::Game::StartupServices::Install(std::move(services));
}

namespace {

// Needs a current engine, so whatever stamps its entry with this can only run while one exists.
std::int64_t Frame() { return Engine::Current().TimeData().frameCount; }

std::string LiveLine(const LiveObjects& live, const std::string& when) {
    return fmt::format("[run] live: {} scene objects, {} components, {} objects in all, besides {} in cached "
                       "templates ({})",
                       live.sceneObjects, live.components, live.all, live.cachedTemplates, when);
}

// Shared by the "liveObjects" and "sceneLoaded" entries; renaming a field here changes both for
// whoever reads the trace.
void AddLiveFields(nlohmann::json& entry, const LiveObjects& live) {
    entry["liveSceneObjects"] = live.sceneObjects;
    entry["liveComponents"] = live.components;
    entry["liveObjects"] = live.all;
    entry["cachedTemplateObjects"] = live.cachedTemplates;
}

}  // namespace

LiveObjects CountLiveObjects() {
    const ObjectRegistry& registry = Engine::Current().Registry();
    LiveObjects live;
    // Template prototypes are cached once per template on first use (a new mission's level, a popup), so
    // they grow with the content visited, not with play; they are counted apart.
    const Content::PrototypeCounts cached = Content::CountPrototypeObjects();
    const std::size_t sceneObjects = registry.LiveCount(ObjectKind::SceneObject);
    // The registry counts transforms and behaviours as kinds of their own, so the three are added
    // to get all components.
    const std::size_t components = registry.LiveCount(ObjectKind::Component) +
                                   registry.LiveCount(ObjectKind::Behaviour) + registry.LiveCount(ObjectKind::Transform);
    // Set before `all` below, which subtracts this sum.
    live.cachedTemplates = cached.sceneObjects + cached.components;
    // The counts are unsigned, so the subtraction is capped: 120 live with 20 cached gives 100,
    // and 5 live with 8 cached gives 0 instead of wrapping round to a huge number.
    live.sceneObjects = sceneObjects - std::min(sceneObjects, cached.sceneObjects);
    live.components = components - std::min(components, cached.components);
    live.all = registry.LiveCount() - std::min(registry.LiveCount(), live.cachedTemplates);
    return live;
}

void RunReport::ReportLiveObjects(const std::string& when) {
    const LiveObjects live = CountLiveObjects();
    _out << LiveLine(live, when) << std::endl;
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    nlohmann::json entry{{"at", when}, {"frame", Frame()}};
    AddLiveFields(entry, live);
    Trace::Write("liveObjects", entry);
}

// Keeps a reference to `out`, which must outlive the report.
RunReport::RunReport(std::ostream& out) : _out(out) {
    // Asked once, here: the trace has to be open before the report is built, or bus messages stay
    // out of it.
    if (Trace::IsOpen()) {
        EventController::SetRaiseObserver([](EventMessage message, const nlohmann::json& arguments) {
            Trace::Write("bus", {{"message", ToString(message)},
                                 {"number", static_cast<int>(message)},
                                 {"arguments", arguments},
                                 {"frame", Frame()}});
        });
    }
    // The handler captures `this`, so the connection is kept for the destructor to remove.
    _sceneLoaded = SceneManager::sceneLoaded().Add([this](Scene& scene, LoadSceneMode mode) {
        const char* modeName = mode == LoadSceneMode::Single ? "Single" : "Additive";
        // Counted when the old scene is gone and the new one built, before any Start runs.
        const LiveObjects live = CountLiveObjects();
        _out << fmt::format("[run] scene loaded: {} ({})", scene.name(), modeName) << std::endl;
        _out << LiveLine(live, scene.name() + " loaded") << std::endl;
        nlohmann::json entry{{"scene", scene.name()}, {"mode", modeName}, {"frame", Frame()}};
        AddLiveFields(entry, live);
        Trace::Write("sceneLoaded", entry);
    });
    _saveWrite = Engine::Current().Subsystem<SaveStoreSubsystem>().OnWrite.Add(
        [](const std::string& file, const std::string& key, const nlohmann::json& entry) {
            Trace::Write("saveWrite", {{"file", file}, {"key", key}, {"entry", entry}, {"frame", Frame()}});
        });
    // From the popup service itself, so a popup shows in the report also before analytics is ready.
    _popup = Scripts::UI::PopupUIManager::PopupShownOrClosed().Add([this](Scripts::UI::PopupNames name, bool shown) {
        const std::string popup = Platform::ToString(name);
        _out << fmt::format("[run] popup {}: {}", shown ? "shown" : "closed", popup) << std::endl;
        Trace::Write("popup", {{"event", shown ? "PopupOpened" : "PopupClosed"}, {"popup", popup}, {"frame", Frame()}});
    });
    // Only errors and exceptions pass; other log types are ignored. The trace entry takes the
    // frame stored with the log entry instead of asking the engine.
    _logListener = Debug::AddListener([this](const LogEntry& entry) {
        if (entry.type != LogType::Error && entry.type != LogType::Exception) return;
        ++_errors;
        _out << "[run] error: " << entry.message << std::endl;
        Trace::Write("error", {{"message", entry.message}, {"context", entry.stackTrace}, {"frame", entry.frame}});
    });
}

// Takes off what the constructor put on. A handler left behind would call into a destroyed report.
// Clearing the raise observer is also done when no trace was open and none was set.
RunReport::~RunReport() {
    EventController::SetRaiseObserver(nullptr);
    Debug::RemoveListener(_logListener);
    // Made and dropped while the engine lives (Run ends the report before the engine).
    SceneManager::sceneLoaded().Remove(_sceneLoaded);
    Engine::Current().Subsystem<SaveStoreSubsystem>().OnWrite.Remove(_saveWrite);
    Scripts::UI::PopupUIManager::PopupShownOrClosed().Remove(_popup);
}

void RunReport::AfterFrame() {
    // Only the local analytics service keeps records that can be read back; with another one there
    // is nothing to report.
    auto* local = dynamic_cast<LocalEventAnalytics*>(&Services::Current().EventAnalytics());
    if (local == nullptr) return;
    const auto& records = local->Records();
    // _analyticsSeen carries over between calls: if it is 5 and there are now 7 records, records 5
    // and 6 are reported and it ends at 7. This relies on the list only growing at its end.
    for (; _analyticsSeen < records.size(); ++_analyticsSeen) {
        const AnalyticsRecord& record = records[_analyticsSeen];
        // The loop header still advances the counter, so a skipped record is not looked at again.
        if (record.kind == "customId" || record.kind == "initialize") continue;  // not events
        _out << fmt::format("[run] analytics: {} {} {}", record.kind, record.name, record.fields.dump()) << std::endl;
        // Going through text gives the trace a plain nlohmann::json value for the fields.
        Trace::Write("analytics", {{"kind", record.kind}, {"name", record.name},
                                   {"fields", nlohmann::json::parse(record.fields.dump())}, {"frame", Frame()}});
    }
}

}  // namespace Korvane::App
