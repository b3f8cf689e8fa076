// The base of every popup: show tweens at its first frame, close tweens and then a close request by its own
// name. The popup service owns the instance; a popup never destroys itself.
//
// One tap, one act: from its close on, and once the player leaves the scene from it, a popup takes no more
// taps, so a button that pays, spends or leaves cannot act again on an instance that is going away.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/tween_animator.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::PopupArgs;

class PopupUI : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<PopupUI>& type) {
        type.Field("_tweenAnimator", &PopupUI::_tweenAnimator)
            .Field("_tweenIndexesOnShow", &PopupUI::_tweenIndexesOnShow)
            .Field("_tweenIndexesOnClose", &PopupUI::_tweenIndexesOnClose)
            .Field("_popupName", &PopupUI::_popupName)
            .Method("ClosePopup", &PopupUI::ClosePopup)
            .Method("LockControls", &PopupUI::LockControls);
    }

    PopupNames PopupName() const { return _popupName; }
    bool IsClosing() const { return _isClosing; }
    // No control of the popup takes a tap from here on (the instance is closing or its scene is being left).
    void LockControls();
    // Lifts a lock that is not a close's (a leave that never happened); a closing popup stays locked.
    void UnlockControls();
    bool AreControlsLocked() const { return _controlsLocked; }

    // An override stores the name (calls this) before it reads its arguments; it may run again on an open
    // popup with new arguments.
    virtual void InitializePopup(PopupNames popupName, const PopupArgs& args);
    // Once, at the first frame; the arguments may not have arrived yet.
    virtual void OnPopupOpen();
    // At most once per instance; an override calls this base.
    virtual void ClosePopup();

    Platform::Ref<HelpfulScripts::Utils::TweenAnimator> _tweenAnimator;
    std::vector<int> _tweenIndexesOnShow;
    std::vector<int> _tweenIndexesOnClose;
    PopupNames _popupName = PopupNames::LevelFailedPopup;
    bool _isClosing = false;

protected:
    void Start() override { OnPopupOpen(); }

private:
    bool IsTweenIndex(int index) const;
    void RequestClose() const;

    bool _controlsLocked = false;
};

}  // namespace Korvane::Scripts::UI
