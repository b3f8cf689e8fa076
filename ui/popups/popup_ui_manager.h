// The scene's popup service: shows popups by name from the bus, at once or one at a time through a queue,
// keeps at most one instance per name, and releases an instance when its close is requested.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "toolkit/data_assets/variables.h"
#include "ui/popups/popup_manager.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::DataAssets::VariablePopupNames;

class PopupUIManager final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<PopupUIManager>& type) {
        type.Field("_popupManager", &PopupUIManager::_popupManager)
            .Field("_popupsParent", &PopupUIManager::_popupsParent);
    }

    // The manager last enabled; null once it is destroyed.
    static PopupUIManager* Instance() { return s_instance.Get(); }
    static void ResetForEngine() {
        s_instance = {};
        PopupShownOrClosed().Clear();
    }
    // Each reported show (true) and close (false), as analytics gets them, for the run report.
    static Platform::Signal<PopupNames, bool>& PopupShownOrClosed() {
        static Platform::Signal<PopupNames, bool> signal;
        return signal;
    }

    // Open, or taken from the queue and not closed yet (also while its template still loads).
    bool IsPopupOpened(PopupNames popupName) const;
    bool IsPopupInQueue(PopupNames popupName) const;
    bool IsPopupLoading(PopupNames popupName) const { return _loadingPopups.contains(popupName); }
    // The registered instance, or null.
    PopupUI* OpenedPopup(PopupNames popupName) const;

    // Starts the show and returns; `onEnded` receives whether the popup is open when the show has ended.
    void ShowPopupAsync(PopupNames popupName, PopupArgs args, std::function<void(bool)> onEnded = {});
    // Open when it returns, unless its template failed (logged). A name without a template throws
    // NullReferenceError to the caller.
    void ShowPopupInstantly(PopupNames popupName, PopupArgs args);
    void SetPopupInQueue(PopupNames popupName, PopupArgs args);
    void ClosePopup(PopupNames popupName);

    Platform::Ref<PopupManager> _popupManager;
    Platform::Ref<Platform::Transform> _popupsParent;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // A name whose template is loading: later requests replace the arguments and count one show each.
    struct Loading {
        std::uint64_t generation = 0;
        PopupArgs args;
        std::vector<Platform::AssetShare> holds;  // the loaded assets in `args`, held while the template loads
        int requests = 1;
        Platform::Ref<Platform::SceneObject> instance;
        Platform::AssetHandle<Platform::SceneObject> handle;
        std::vector<std::function<void(bool)>> onEnded;
    };

    void ShowPopupByEnum(PopupNames popupName, const PopupArgs& args) { ShowPopupAsync(popupName, args); }
    void ShowPopupByVariable(VariablePopupNames* variable);
    void ShowPopupByEnumInstantly(PopupNames popupName, const PopupArgs& args) { ShowPopupInstantly(popupName, args); }
    void ShowPopupByVariableInstantly(VariablePopupNames* variable);
    void SetPopupInQueueByEnum(PopupNames popupName, const PopupArgs& args) { SetPopupInQueue(popupName, args); }
    void SetPopupInQueueByVariable(VariablePopupNames* variable);
    void ClosePopupByEnum(PopupNames popupName) { ClosePopup(popupName); }
    void ClosePopupByVariable(VariablePopupNames* variable);

    void FinishLoading(PopupNames popupName, std::uint64_t generation, bool loaded);
    void Register(PopupNames popupName, PopupUI& popup, const PopupArgs& args, int shows);
    PopupUI* PopupOf(PopupNames popupName, Platform::SceneObject& instance) const;
    void ReleaseQueueSlot(PopupNames popupName);
    static void SendPopupOpened(PopupNames popupName);
    static Platform::Routine PopupQueueRoutine(Platform::Ref<PopupUIManager> manager);

    static inline Platform::Ref<PopupUIManager> s_instance;

    std::map<PopupNames, Platform::Ref<PopupUI>> _openedPopups;
    std::map<PopupNames, Loading> _loadingPopups;
    std::uint64_t _nextGeneration = 1;
    std::deque<PopupNames> _popupsQueue;
    std::deque<PopupArgs> _popupArgsQueue;
    // Holds on the loaded assets (icons) each queued popup was given, kept until it has shown them.
    std::deque<std::vector<Platform::AssetShare>> _popupArgHoldsQueue;
    std::vector<PopupNames> _openedQueuePopups;
};

}  // namespace Korvane::Scripts::UI
