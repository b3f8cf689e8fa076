/*
 * Keeps at most one subscription per tag in a single map shared by the whole program. Replacing
 * and disposing both take the old handle out of the map before cancelling it, since cancelling can
 * call back into this registry.
 */
#include "toolkit/utils/disposables_controller.h"

#include <map>

#include "platform/core/engine.h"

namespace Korvane::Scripts::HelpfulScripts::Utils {

namespace {

std::map<std::string, Platform::Disposable>& Disposables() {
    // Built on first use, so it is ready even when another file's static initialiser reaches it
    // first.
    static std::map<std::string, Platform::Disposable> disposables;
    return disposables;
}

[[maybe_unused]] const bool kReset = [] {
    // Empties the registry on an engine reset, so no tag carries over.
    Platform::Engine::AddResetHook([] { Disposables().clear(); });
    return true;
}();

}  // namespace

Platform::Disposable& DisposablesController::TagDisposable(Platform::Disposable subscription, const std::string& tag) {
    auto& map = Disposables();
    if (auto it = map.find(tag); it != map.end()) {
        Platform::Disposable previous = std::move(it->second);
        map.erase(it);
        previous.Dispose();  // may run callbacks that register again: the map is consistent by now
    }
    return map.insert_or_assign(tag, std::move(subscription)).first->second;
}

void DisposablesController::DisposeByTag(const std::string& tag) {
    auto& map = Disposables();
    auto it = map.find(tag);
    // An unknown tag is ignored, so a caller may dispose the same tag twice.
    if (it == map.end()) return;
    Platform::Disposable taken = std::move(it->second);
    map.erase(it);
    taken.Dispose();
}

bool DisposablesController::HasTag(const std::string& tag) { return Disposables().contains(tag); }

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
