/*
 * Shows the level reached and its rewards, then tells the opener when it closes. InitializePopup
 * copies the level's row and keeps the callback, the end of the show tween starts ShowRewards,
 * which grows the soft row and then the hard one, and ClosePopup fires the callback. For the
 * level-completed popup that callback restarts the paused experience count.
 */
#include "ui/popups/new_level_popup.h"

#include <string>
#include <utility>

#include "platform/tween/tween.h"
#include "services/analytics/analytics.h"
#include "ui/popups/popup_args.h"

namespace Korvane::Scripts::UI {

namespace {

using Utils::Analytics;

// A zero amount hides the row and leaves its text untouched.
void ShowRow(Platform::SceneObject* row, Platform::Text* text, int amount) {
    if (row != nullptr) row->SetActive(amount > 0);
    if (text != nullptr && amount > 0) text->text = std::to_string(amount);
}

// Grows the row's canvas in two steps of real time.
Platform::Tween GrowRow(Platform::Canvas* canvas) {
    if (canvas == nullptr) return {};
    return Platform::Tw::Scale(Platform::Ref<Platform::Transform>(&canvas->transform()), 0.25f, 0.25f)
        .SetLoops(2, Platform::LoopType::Incremental)
        .SetUpdate(true);
}

}  // namespace

void NewLevelPopup::Reflect(Platform::TypeBuilder<NewLevelPopup>& type) {
    type.Field("_levelText", &NewLevelPopup::_levelText)
        .Field("_softCurrencySceneObject", &NewLevelPopup::_softCurrencySceneObject)
        .Field("_softCurrencyCanvas", &NewLevelPopup::_softCurrencyCanvas)
        .Field("_softCurrencyText", &NewLevelPopup::_softCurrencyText)
        .Field("_hardCurrencySceneObject", &NewLevelPopup::_hardCurrencySceneObject)
        .Field("_hardCurrencyCanvas", &NewLevelPopup::_hardCurrencyCanvas)
        .Field("_hardCurrencyText", &NewLevelPopup::_hardCurrencyText)
        .Method("OnPopupStartAnimationEnd", &NewLevelPopup::OnPopupStartAnimationEnd);
}
KORVANE_REGISTER_COMPONENT(NewLevelPopup, PopupUI);

void NewLevelPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    const PopupArgsReader reader(popupName, args);
    // Copied, because ShowRewards reads the row long after this call has returned. Without a
    // record the model already held is kept.
    if (const auto* row = reader.Record<Game::PlayerLevelsTableModel>(0)) _playerLevelModel = *row;
    // The callback is optional; with one argument or none, closing calls back only if one is still
    // held from before.
    if (reader.Count() > 1) _onPopupClose = reader.Callback(1);

    Analytics::SendDesignEvent(
        Analytics::EventName::NewLevel,
        Platform::AnalyticsFields{
            {Utils::ParameterKey(Analytics::EventParameters::Level), _playerLevelModel.LevelNum}});
    if (Platform::Text* level = _levelText.Get()) level->text = std::to_string(_playerLevelModel.LevelNum);
    ShowRow(_softCurrencySceneObject.Get(), _softCurrencyText.Get(), _playerLevelModel.RewardSoft);
    ShowRow(_hardCurrencySceneObject.Get(), _hardCurrencyText.Get(), _playerLevelModel.RewardHard);
}

void NewLevelPopup::OnPopupStartAnimationEnd() {
    if (_rewardsStarted) return;
    // The animation end can be reported more than once, and a second coroutine would grow the rows
    // again.
    _rewardsStarted = true;
    StartCoroutine(ShowRewards(Platform::Ref<NewLevelPopup>(this)));
}

// The popup can close during the first wait, so the Ref is read again before the hard row. A row
// without a reward is skipped and costs no time.
Platform::Routine NewLevelPopup::ShowRewards(Platform::Ref<NewLevelPopup> self) {
    if (NewLevelPopup* popup = self.Get(); popup != nullptr && popup->_playerLevelModel.RewardSoft > 0) {
        const Platform::Tween grow = GrowRow(popup->_softCurrencyCanvas.Get());
        co_await Platform::WaitForTween{grow};
    }
    if (NewLevelPopup* popup = self.Get(); popup != nullptr && popup->_playerLevelModel.RewardHard > 0) {
        const Platform::Tween grow = GrowRow(popup->_hardCurrencyCanvas.Get());
        co_await Platform::WaitForTween{grow};
    }
}

void NewLevelPopup::ClosePopup() {
    PopupUI::ClosePopup();
    // Once: a second close must not resume the count a second time.
    Platform::Callback onClose = std::exchange(_onPopupClose, nullptr);
    if (onClose) onClose();
}

}  // namespace Korvane::Scripts::UI
