#include "ui/popups/popup_ui.h"

#include <fmt/format.h>

#include "platform/log/debug.h"
#include "platform/ui/canvas.h"
#include "toolkit/events/event_controller.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

void PopupUI::InitializePopup(PopupNames popupName, const PopupArgs& /*args*/) { _popupName = popupName; }

void PopupUI::OnPopupOpen() {
    auto* animator = _tweenAnimator.Get();
    if (animator == nullptr) return;
    for (int index : _tweenIndexesOnShow) animator->StartTween(index);
}

bool PopupUI::IsTweenIndex(int index) const {
    const auto* animator = _tweenAnimator.Get();
    return animator != nullptr && index >= 0 && static_cast<std::size_t>(index) < animator->_tweenInfos.size();
}

void PopupUI::RequestClose() const {
    EventController::Raise<EventMessage::ClosePopupByEnum>(_popupName);
}

void PopupUI::LockControls() {
    if (_controlsLocked) return;
    _controlsLocked = true;
    // A group on the root answers for every control under it; taps still land on the popup (nothing
    // behind it takes them) but no button, toggle or slider acts.
    auto* group = sceneObject().GetComponent<Platform::CanvasGroup>();
    if (group == nullptr) group = sceneObject().AddComponent<Platform::CanvasGroup>();
    group->interactable = false;
    group->SetEnabled(true);
}

void PopupUI::UnlockControls() {
    if (!_controlsLocked || _isClosing) return;
    _controlsLocked = false;
    if (auto* group = sceneObject().GetComponent<Platform::CanvasGroup>()) group->interactable = true;
}

void PopupUI::ClosePopup() {
    if (_isClosing) return;
    _isClosing = true;
    LockControls();
    if (_tweenIndexesOnClose.empty()) {
        RequestClose();
        return;
    }
    // The close hangs on the first tween's end: without a valid first tween the popup would stay for good.
    if (!IsTweenIndex(_tweenIndexesOnClose.front())) {
        Platform::Debug::LogError(fmt::format("[PopupUI]: Invalid close tween index | name = {0} | index = {1}",
                                              Platform::ToString(_popupName), _tweenIndexesOnClose.front()));
        RequestClose();
        return;
    }
    auto* animator = _tweenAnimator.Get();
    Platform::Ref<PopupUI> self(this);
    bool first = true;
    for (int index : _tweenIndexesOnClose) {
        if (!first) {
            animator->StartTween(index);
            continue;
        }
        first = false;
        // The animator keeps the listener for every later completion, and the instance may already have been
        // closed from outside: only the live, registered instance asks for its own close.
        animator->StartTween(index, [self] {
            PopupUI* popup = self.Get();
            if (popup == nullptr) return;
            PopupUIManager* manager = PopupUIManager::Instance();
            if (manager != nullptr && manager->OpenedPopup(popup->_popupName) != popup) return;
            popup->RequestClose();
        });
    }
}

KORVANE_REGISTER_COMPONENT(PopupUI, Platform::Behaviour);

}  // namespace Korvane::Scripts::UI
