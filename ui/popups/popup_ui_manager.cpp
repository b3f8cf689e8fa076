/*
 * Turns popup events into open, loading, queued and closed popups, keeping one map of open
 * instances and one of pending loads, both keyed by popup name. A show either reinitialises the
 * open instance, joins the pending load or starts a new one; a finished load is registered, given
 * its arguments and reported to analytics and listeners. Queued popups wait in three parallel
 * queues until the earlier queued one gives up its slot, which happens on close or on a failed
 * show. Load callbacks hold a Ref to the manager and a generation number, since either the manager
 * or the request may be gone when the template arrives.
 */
#include "ui/popups/popup_ui_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "platform/core/engine.h"
#include "platform/log/debug.h"
#include "services/analytics/analytics.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/utils/routine_controller.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Utils::Analytics;

namespace {

// The variable exists for its initialiser, which registers the engine reset hook during static
// initialisation, before any manager is enabled.
const bool kResetHookRegistered = [] {
    Platform::Engine::AddResetHook([] { PopupUIManager::ResetForEngine(); });
    return true;
}();

Platform::AnalyticsFields PopupField(PopupNames popupName) {
    Platform::AnalyticsFields fields;
    fields["PopupName"] = Platform::ToString(popupName);
    return fields;
}

}  // namespace

// Each subscription made here needs its counterpart in OnDisable, so an event added to one must be
// added to the other.
void PopupUIManager::OnEnable() {
    s_instance = Platform::Ref<PopupUIManager>(this);
    EventController::Subscribe<EventMessage::ShowPopupByEnum>(this, &PopupUIManager::ShowPopupByEnum);
    EventController::Subscribe<EventMessage::ShowPopupByVariable>(this, &PopupUIManager::ShowPopupByVariable);
    EventController::Subscribe<EventMessage::ShowPopupByEnumInstantly>(this, &PopupUIManager::ShowPopupByEnumInstantly);
    EventController::Subscribe<EventMessage::ShowPopupByVariableInstantly>(
        this, &PopupUIManager::ShowPopupByVariableInstantly);
    EventController::Subscribe<EventMessage::SetPopupInQueueByEnum>(this, &PopupUIManager::SetPopupInQueueByEnum);
    EventController::Subscribe<EventMessage::SetPopupInQueueByVariable>(this, &PopupUIManager::SetPopupInQueueByVariable);
    EventController::Subscribe<EventMessage::ClosePopupByEnum>(this, &PopupUIManager::ClosePopupByEnum);
    EventController::Subscribe<EventMessage::ClosePopupByVariable>(this, &PopupUIManager::ClosePopupByVariable);
}

void PopupUIManager::OnDisable() {
    EventController::Unsubscribe<EventMessage::ShowPopupByEnum>(this, &PopupUIManager::ShowPopupByEnum);
    EventController::Unsubscribe<EventMessage::ShowPopupByVariable>(this, &PopupUIManager::ShowPopupByVariable);
    EventController::Unsubscribe<EventMessage::ShowPopupByEnumInstantly>(this, &PopupUIManager::ShowPopupByEnumInstantly);
    EventController::Unsubscribe<EventMessage::ShowPopupByVariableInstantly>(
        this, &PopupUIManager::ShowPopupByVariableInstantly);
    EventController::Unsubscribe<EventMessage::SetPopupInQueueByEnum>(this, &PopupUIManager::SetPopupInQueueByEnum);
    EventController::Unsubscribe<EventMessage::SetPopupInQueueByVariable>(
        this, &PopupUIManager::SetPopupInQueueByVariable);
    EventController::Unsubscribe<EventMessage::ClosePopupByEnum>(this, &PopupUIManager::ClosePopupByEnum);
    EventController::Unsubscribe<EventMessage::ClosePopupByVariable>(this, &PopupUIManager::ClosePopupByVariable);
}

// A queued popup counts as opened from the moment it takes its slot, while its template may still
// be loading. OpenedPopup can therefore return null for a name this reports as opened, as it also
// does when the instance was destroyed without a close.
bool PopupUIManager::IsPopupOpened(PopupNames popupName) const {
    return _openedPopups.contains(popupName) ||
           std::find(_openedQueuePopups.begin(), _openedQueuePopups.end(), popupName) != _openedQueuePopups.end();
}

bool PopupUIManager::IsPopupInQueue(PopupNames popupName) const {
    return std::find(_popupsQueue.begin(), _popupsQueue.end(), popupName) != _popupsQueue.end();
}

PopupUI* PopupUIManager::OpenedPopup(PopupNames popupName) const {
    auto it = _openedPopups.find(popupName);
    return it == _openedPopups.end() ? nullptr : it->second.Get();
}

// Runs once per show request, not once per instance. If LevelFailedPopup is recorded and ShopPopup
// then opens, the dynamic data keeps LevelFailedPopup, while the design event sent below still
// carries ShopPopup.
void PopupUIManager::SendPopupOpened(PopupNames popupName) {
    // The shop keeps the popup name that led to it, when something already recorded one.
    if (popupName != PopupNames::ShopPopup || Analytics::DynamicData.Empty())
        Analytics::DynamicData.Set("PopupName", Platform::Value{Platform::ToString(popupName)});
    Analytics::SendDesignEvent(Analytics::EventName::PopupOpened, PopupField(popupName));
    PopupShownOrClosed().Invoke(popupName, true);
}

// An instance without a PopupUI could not be registered or closed by name, so it is released here
// instead of staying in the scene. The caller gets null and treats the show as failed.
PopupUI* PopupUIManager::PopupOf(PopupNames popupName, Platform::SceneObject& instance) const {
    auto* popup = instance.GetComponent<PopupUI>();
    if (popup == nullptr) {
        Platform::Debug::LogError(
            fmt::format("[PopupUIManager]: The popup template has no PopupUI | name = {0}", Platform::ToString(popupName)));
        PopupManager::ReleasePopup(Platform::Ref<Platform::SceneObject>(&instance));
    }
    return popup;
}

void PopupUIManager::Register(PopupNames popupName, PopupUI& popup, const PopupArgs& args, int shows) {
    // Stored before InitializePopup, so code running during initialisation already finds this
    // instance through OpenedPopup. The opened reports follow once the popup has its arguments.
    _openedPopups[popupName] = Platform::Ref<PopupUI>(&popup);
    popup.InitializePopup(popupName, args);
    for (int i = 0; i < shows; ++i) SendPopupOpened(popupName);
}

namespace {
// A popup waiting for its turn or its template may be the last to show an icon: the list or shop that loaded
// it can close and release it meanwhile.
std::vector<Platform::AssetShare> HoldAssets(const PopupArgs& args) {
    std::vector<Platform::AssetShare> holds;
    for (const Platform::Value& arg : args) {
        const auto* object = std::get_if<Platform::Ref<Platform::Object>>(&arg);
        if (object == nullptr) continue;
        Platform::AssetShare hold = Platform::Assets::Share(*object);
        // Arguments that are not object references, or whose share holds nothing, add no entry, so
        // the result may be shorter than args and its positions do not match.
        if (hold.IsHeld()) holds.push_back(std::move(hold));
    }
    return holds;
}
}  // namespace

void PopupUIManager::ShowPopupAsync(PopupNames popupName, PopupArgs args, std::function<void(bool)> onEnded) {
    // Showing an open popup makes no second instance: it takes the new arguments, is reported as
    // opened again, and the callback runs before this returns.
    if (PopupUI* open = OpenedPopup(popupName)) {
        open->InitializePopup(popupName, args);
        SendPopupOpened(popupName);
        if (onEnded) onEnded(true);
        return;
    }
    // Requests made during a load share its one instance. The newest arguments replace the earlier
    // ones together with their holds, while the callbacks accumulate and the request count decides
    // how many opened reports Register sends.
    if (auto it = _loadingPopups.find(popupName); it != _loadingPopups.end()) {
        it->second.holds = HoldAssets(args);
        it->second.args = std::move(args);
        ++it->second.requests;
        if (onEnded) it->second.onEnded.push_back(std::move(onEnded));
        return;
    }
    const PopupManager* templates = _popupManager.Get();
    if (templates == nullptr) {
        Platform::Debug::LogError(
            fmt::format("[PopupUIManager]: No popup manager is set | name = {0}", Platform::ToString(popupName)));
        if (onEnded) onEnded(false);
        return;
    }
    // Tells this load apart from a later one of the same name. If load 5 is closed and the popup
    // is shown again as load 6, the instance of load 5 finds generation 6 in the map and is
    // released instead of being taken for the new one.
    const std::uint64_t generation = _nextGeneration++;
    // The entry must be complete before InstantiatePopupByName is called, because that call can
    // run the ending callback at once. After it, this reference may dangle.
    Loading& loading = _loadingPopups[popupName];
    loading.generation = generation;
    loading.holds = HoldAssets(args);
    loading.args = std::move(args);
    if (onEnded) loading.onEnded.push_back(std::move(onEnded));

    Platform::Ref<PopupUIManager> self(this);
    auto handle = templates->InstantiatePopupByName(
        popupName, _popupsParent,
        [self, popupName, generation](Platform::SceneObject& instance) {
            PopupUIManager* manager = self.Get();
            Loading* loading = nullptr;
            if (manager != nullptr) {
                auto it = manager->_loadingPopups.find(popupName);
                if (it != manager->_loadingPopups.end() && it->second.generation == generation) loading = &it->second;
            }
            if (loading == nullptr) {
                // Nobody waits for it any more (the manager is gone or the show was closed): not left behind.
                PopupManager::ReleasePopup(Platform::Ref<Platform::SceneObject>(&instance));
                return;
            }
            loading->instance = Platform::Ref<Platform::SceneObject>(&instance);
        },
        [self, popupName, generation](bool loaded) {
            if (PopupUIManager* manager = self.Get()) manager->FinishLoading(popupName, generation, loaded);
        });
    // Looked up again because the load may already have ended: for a name without an asset,
    // onEnded runs inside the call and FinishLoading erases the entry. The generation check keeps
    // this handle from landing on a newer load started meanwhile.
    if (auto it = _loadingPopups.find(popupName); it != _loadingPopups.end() && it->second.generation == generation)
        it->second.handle = std::move(handle);
}

void PopupUIManager::FinishLoading(PopupNames popupName, std::uint64_t generation, bool loaded) {
    auto it = _loadingPopups.find(popupName);
    // A load that was closed has no entry, or a newer one, and ends here. Its callbacks were
    // dropped with the old entry and are not called, which is why ClosePopup frees the queue slot
    // itself.
    if (it == _loadingPopups.end() || it->second.generation != generation) return;
    // The entry is moved out and erased before anything else runs. InitializePopup, listeners and
    // callbacks may ask for popups again, and must see this name as no longer loading.
    Loading loading = std::move(it->second);
    _loadingPopups.erase(it);
    Platform::SceneObject* instance = loaded ? loading.instance.Get() : nullptr;
    PopupUI* popup = instance != nullptr ? PopupOf(popupName, *instance) : nullptr;
    if (popup != nullptr) Register(popupName, *popup, loading.args, loading.requests);
    // Success means a registered popup, not just a loaded template: a template without a PopupUI
    // ends with false.
    for (auto& ended : loading.onEnded) ended(popup != nullptr);
}

void PopupUIManager::ShowPopupInstantly(PopupNames popupName, PopupArgs args) {
    if (auto it = _loadingPopups.find(popupName); it != _loadingPopups.end()) {
        // Finishes the pending load now, so this request meets the one instance instead of making another.
        Platform::AssetHandle<Platform::SceneObject> handle = it->second.handle;
        handle.WaitForCompletion();
    }
    // After a pending load has completed above, the popup is registered with the earlier
    // arguments, and this branch initialises it again with the ones given now.
    if (PopupUI* open = OpenedPopup(popupName)) {
        open->InitializePopup(popupName, args);
        SendPopupOpened(popupName);
        return;
    }
    if (_loadingPopups.contains(popupName)) return;  // its load failed just now (logged)
    const PopupManager* templates = _popupManager.Get();
    if (templates == nullptr) {
        Platform::Debug::LogError(
            fmt::format("[PopupUIManager]: No popup manager is set | name = {0}", Platform::ToString(popupName)));
        return;
    }
    Platform::Ref<Platform::SceneObject> instance = templates->InstantiatePopupByName(popupName, _popupsParent);
    if (!instance) return;
    if (PopupUI* popup = PopupOf(popupName, *instance)) Register(popupName, *popup, args, 1);
}

void PopupUIManager::SetPopupInQueue(PopupNames popupName, PopupArgs args) {
    // The three queues describe one entry by position and must be pushed and popped together. The
    // holds are taken before args is moved away. The same name may be queued more than once, and
    // each entry is shown in its turn.
    _popupsQueue.push_back(popupName);
    _popupArgHoldsQueue.push_back(HoldAssets(args));
    _popupArgsQueue.push_back(std::move(args));
    // Each request starts its own routine, so several can be draining the same queue at once.
    HelpfulScripts::Utils::RoutineController::StartRoutine(PopupQueueRoutine(Platform::Ref<PopupUIManager>(this)),
                                                           "PopupQueueRoutine");
}

// Takes a Ref rather than running on the object, since the manager can be destroyed while the
// routine is suspended. Any raw pointer obtained from it is good only until the next co_await.
Platform::Routine PopupUIManager::PopupQueueRoutine(Platform::Ref<PopupUIManager> manager) {
    while (manager && !manager->_popupsQueue.empty()) {
        // The wait also ends when the manager is gone, otherwise the routine would poll forever.
        co_await Platform::WaitUntil([manager] { return !manager || manager->_openedQueuePopups.empty(); });
        PopupUIManager* self = manager.Get();
        // Another routine may have taken the last entry during the wait, so the emptiness checked
        // by the loop no longer holds.
        if (self == nullptr || self->_popupsQueue.empty()) co_return;
        const PopupNames popupName = self->_popupsQueue.front();
        PopupArgs args = std::move(self->_popupArgsQueue.front());
        std::vector<Platform::AssetShare> holds = std::move(self->_popupArgHoldsQueue.front());
        self->_popupsQueue.pop_front();
        self->_popupArgsQueue.pop_front();
        self->_popupArgHoldsQueue.pop_front();
        // The slot is taken before the show because a show can fail within the call. The callback
        // then finds the slot and frees it; taken afterwards, it would stay occupied and block the
        // queue.
        self->_openedQueuePopups.push_back(popupName);
        // A show that fails gives its place up, so one bad template never holds the later popups back. The
        // holds end with the show, when the popup's own images show what it was given.
        self->ShowPopupAsync(popupName, std::move(args), [manager, popupName, holds = std::move(holds)](bool shown) {
            if (PopupUIManager* owner = manager.Get(); owner != nullptr && !shown) owner->ReleaseQueueSlot(popupName);
        });
        co_await Platform::NextFrame{};
        co_await Platform::NextFrame{};
    }
}

// Removes one occurrence at most and does nothing for a name without a slot, so ClosePopup can
// call it for popups that were never queued.
void PopupUIManager::ReleaseQueueSlot(PopupNames popupName) {
    auto it = std::find(_openedQueuePopups.begin(), _openedQueuePopups.end(), popupName);
    if (it != _openedQueuePopups.end()) _openedQueuePopups.erase(it);
}

// The slot is freed first, ahead of both early returns, so closing a queued popup that is still
// loading, or whose instance is no longer registered, still lets the next one through.
void PopupUIManager::ClosePopup(PopupNames popupName) {
    ReleaseQueueSlot(popupName);
    if (_loadingPopups.erase(popupName) > 0) {
        // Closed before it appeared: the instance is released when it arrives, and nothing is reported.
        Platform::Debug::Log(fmt::format("[PopupUIManager]: Closed while loading | name = {0}", Platform::ToString(popupName)));
        return;
    }
    auto it = _openedPopups.find(popupName);
    if (it == _openedPopups.end()) {
        Platform::Debug::Log(fmt::format("[PopupUIManager]: Close of a popup that is not open | name = {0}",
                                         Platform::ToString(popupName)));
        return;
    }
    Platform::Ref<PopupUI> popup = it->second;
    // An instance destroyed elsewhere has nothing to release, but its entry is still removed and
    // the close still reported.
    if (PopupUI* live = popup.Get()) PopupManager::ReleasePopup(Platform::Ref<Platform::SceneObject>(&live->sceneObject()));
    // Erased before the reports, so a listener that shows the same popup again gets a new instance
    // rather than the one being released.
    _openedPopups.erase(it);
    Analytics::SendDesignEvent(Analytics::EventName::PopupClosed, PopupField(popupName));
    PopupShownOrClosed().Invoke(popupName, false);
}

namespace {

// On a null variable it returns false and leaves out untouched, so callers must not use the name
// without checking the result.
bool VariableName(VariablePopupNames* variable, PopupNames& out) {
    if (variable == nullptr) {
        Platform::Debug::LogError("[PopupUIManager]: A popup request names no popup variable");
        return false;
    }
    out = variable->Value();
    return true;
}

}  // namespace

// Requests by variable carry no arguments, so the popup's InitializePopup receives an empty array,
// also when it is already open.
void PopupUIManager::ShowPopupByVariable(VariablePopupNames* variable) {
    PopupNames name{};
    if (VariableName(variable, name)) ShowPopupAsync(name, {});
}
void PopupUIManager::ShowPopupByVariableInstantly(VariablePopupNames* variable) {
    PopupNames name{};
    if (VariableName(variable, name)) ShowPopupInstantly(name, {});
}
void PopupUIManager::SetPopupInQueueByVariable(VariablePopupNames* variable) {
    PopupNames name{};
    if (VariableName(variable, name)) SetPopupInQueue(name, {});
}
void PopupUIManager::ClosePopupByVariable(VariablePopupNames* variable) {
    PopupNames name{};
    if (VariableName(variable, name)) ClosePopup(name);
}

KORVANE_REGISTER_COMPONENT(PopupUIManager, Platform::Behaviour);

}  // namespace Korvane::Scripts::UI
