/*
 * Implements the popups that stop game time or show a short text. Pause and countdown set the time
 * scale to 0 and share one helper to resume; the message popup only fills its fields from the
 * arguments. The countdown runs as a coroutine that looks its popup up again after each wait.
 */
#include "ui/popups/small_popups.h"

#include <string>
#include <utility>

#include "platform/time/time.h"
#include "ui/popups/popup_args.h"

namespace Korvane::Scripts::UI {

namespace {

// The physics step the game runs at; a stop may have changed it.
constexpr float kFixedStep = 0.02f;

// Sets fixed values instead of restoring earlier ones, so a slowed or stopped scale from before
// the popup is not brought back.
void ResumeGameTime() {
    Platform::Time::SetTimeScale(1);
    Platform::Time::SetFixedDeltaTime(kFixedStep);
}

}  // namespace

void PausePopup::OnPopupOpen() {
    PopupUI::OnPopupOpen();
    Platform::Time::SetTimeScale(0);
}

void PausePopup::ClosePopup() {
    PopupUI::ClosePopup();
    ResumeGameTime();
}

KORVANE_REGISTER_COMPONENT(PausePopup, PopupUI);

void MessagePopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    const PopupArgsReader reader(popupName, args);
    // Without an entry name the message keeps the text it already has.
    if (const auto entry = reader.String(0)) {
        if (Platform::LocalizedText* message = _localizationTable.Get()) message->SetEntry(*entry);
    }
    // The count is checked first because the detail is optional; a detail of "5" is shown as ":
    // 5".
    if (reader.Count() > 1) {
        const auto detail = reader.String(1);
        if (Platform::Text* field = _textField.Get(); field != nullptr && detail) field->text = ": " + *detail;
    }
}

KORVANE_REGISTER_COMPONENT(MessagePopup, PopupUI);

void CounterPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    Platform::Time::SetTimeScale(0);
    const PopupArgsReader reader(popupName, args);
    const std::optional<int> seconds = reader.Int(0, PopupArgsReader::Need::Optional);
    _count = seconds.value_or(_defaultTime);
    _onEnd = reader.Count() > 1 ? reader.Callback(1) : nullptr;
    ShowCount();
    // A show request on the open popup starts the count again with its own arguments.
    StopCoroutine(_countRoutine);
    _countRoutine = StartCoroutine(CountDown(Platform::Ref<CounterPopup>(this)));
}

void CounterPopup::ShowCount() {
    if (Platform::Text* text = _counterText.Get()) text->text = std::to_string(_count);
}

// Static with a Ref, since the routine may resume after the popup is gone.
Platform::Routine CounterPopup::CountDown(Platform::Ref<CounterPopup> self) {
    for (;;) {
        // Real time is needed here: with the time scale at 0, a wait in game time would never end.
        co_await Platform::WaitForSecondsRealtime(1);
        CounterPopup* popup = self.Get();
        if (popup == nullptr) co_return;
        // From 3 the text shows 3, 2 and 1 for a second each, and the third wait ends the count. A
        // start of 0 or less also ends after one wait.
        if (popup->_count > 1) {
            --popup->_count;
            popup->ShowCount();
            continue;
        }
        ResumeGameTime();
        // Taken out of the popup before the call, so it runs once even if it starts a new count.
        Platform::Callback onEnd = std::exchange(popup->_onEnd, nullptr);
        if (onEnd) onEnd();
        // The callback may have destroyed the popup, so the Ref is asked again.
        if (CounterPopup* still = self.Get()) still->ClosePopup();
        co_return;
    }
}

KORVANE_REGISTER_COMPONENT(CounterPopup, PopupUI);

KORVANE_REGISTER_COMPONENT(ComingSoonPopup, PopupUI);

}  // namespace Korvane::Scripts::UI
