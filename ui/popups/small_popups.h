// Popups with little logic of their own: pause, message, countdown and coming-soon. Pause and countdown own
// the game's time scale while they are open.
#pragma once

#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/localized_text.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

// Game time stands still from its first frame until it closes; its close always resumes at scale 1.
class PausePopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<PausePopup>& /*type*/) {}

    void OnPopupOpen() override;
    void ClosePopup() override;
};

// A string-table message with an optional detail after it.
class MessagePopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<MessagePopup>& type) {
        type.Field("_localizationTable", &MessagePopup::_localizationTable)
            .Field("_textField", &MessagePopup::_textField);
    }

    // args: [string-table entry name, optional detail]
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;

    Platform::Ref<Platform::LocalizedText> _localizationTable;
    Platform::Ref<Platform::Text> _textField;
};

// Counts whole seconds of real time down with game time stopped, then resumes the game and closes. The count
// lives with the popup: a popup destroyed before the end (a scene change) resumes nothing and calls nothing.
class CounterPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<CounterPopup>& type) {
        type.Field("_counterText", &CounterPopup::_counterText).Field("_defaultTime", &CounterPopup::_defaultTime);
    }

    // args: [optional whole seconds, optional callback run when the count ends]
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;

    int Count() const { return _count; }

    Platform::Ref<Platform::Text> _counterText;
    int _defaultTime = 3;

private:
    static Platform::Routine CountDown(Platform::Ref<CounterPopup> self);
    void ShowCount();

    int _count = 0;
    Platform::Callback _onEnd;
    Platform::RoutineHandle _countRoutine;
};

// Shown once the last mission is completed; nothing beyond the base.
class ComingSoonPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<ComingSoonPopup>& /*type*/) {}
};

}  // namespace Korvane::Scripts::UI
