// The base of every popup: show tweens at its first frame, close tweens and then a close request by its own
// name. The popup service owns the instance; a popup never destroys itself.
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
            .Method("ClosePopup", &PopupUI::ClosePopup);
    }

    PopupNames PopupName() const { return _popupName; }
    bool IsClosing() const { return _isClosing; }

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
};

}  // namespace Korvane::Scripts::UI
