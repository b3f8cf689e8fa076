/*
 * Works out where the experience bar stood before the reward, then plays the rewards in one
 * coroutine: soft currency, hard currency, experience, claim button, continue button.
 * InitializePopup has to run before OnPopupStartAnimationEnd, because the coroutine reads the
 * amounts and bar state it stores. Tweens write into members, and their step handlers turn these
 * into text, sound and bar. A level-up pauses the experience tween, and with it the waiting
 * coroutine, until the new-level popup lets it go on. Callbacks and coroutines hold a Ref and
 * check it, since the popup can go away in between.
 */
#include "ui/popups/level_completed_popup.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/helpers.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "toolkit/utils/sound_manager.h"
#include "ui/popups/popup_args.h"
#include "ui/popups/popup_ui_manager.h"
#include "ui/popups/result_tweens.h"

namespace Korvane::Scripts::UI {

namespace {

using Platform::SaveStore;
using Utils::GameValues;
using Keys = Utils::GameValuesKeys;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::Utils::SoundManager;

// Stands where the currency counts pass seconds; with SetSpeedBased it is points per second, so a
// larger reward takes longer to count.
constexpr float kExpCountSpeed = 40;
constexpr float kExpTickVolume = 0.15f;
constexpr float kLevelPunch = 0.25f;
constexpr float kLevelPunchSeconds = 0.2f;

int SavedInt(GameValues member, int defaultValue) {
    return SaveStore::LoadInt(Keys::Key(member), defaultValue);
}

void SetText(Platform::Text* text, const std::string& value) {
    if (text != nullptr) text->text = value;
}

std::string Plus(int value) {
    return fmt::format("+ {0}", value);
}

}  // namespace

void LevelCompletedPopup::Reflect(Platform::TypeBuilder<LevelCompletedPopup>& type) {
    type.Field("_softCurrencySceneObject", &LevelCompletedPopup::_softCurrencySceneObject)
        .Field("_hardCurrencySceneObject", &LevelCompletedPopup::_hardCurrencySceneObject)
        .Field("_expPointsSceneObject", &LevelCompletedPopup::_expPointsSceneObject)
        .Field("_softCurrencyCanvas", &LevelCompletedPopup::_softCurrencyCanvas)
        .Field("_hardCurrencyCanvas", &LevelCompletedPopup::_hardCurrencyCanvas)
        .Field("_expPointsCanvas", &LevelCompletedPopup::_expPointsCanvas)
        .Field("_softCurrencyText", &LevelCompletedPopup::_softCurrencyText)
        .Field("_hardCurrencyText", &LevelCompletedPopup::_hardCurrencyText)
        .Field("_expPointsText", &LevelCompletedPopup::_expPointsText)
        .Field("_expSlider", &LevelCompletedPopup::_expSlider)
        .Field("_playerLevelText", &LevelCompletedPopup::_playerLevelText)
        .Field("_sliderExpText", &LevelCompletedPopup::_sliderExpText)
        .Field("_continueButton", &LevelCompletedPopup::_continueButton)
        .Field("_claimX2ButtonSceneObject", &LevelCompletedPopup::_claimX2ButtonSceneObject)
        .Field("_softCurrencySound", &LevelCompletedPopup::_softCurrencySound)
        .Field("_hardCurrencySound", &LevelCompletedPopup::_hardCurrencySound)
        .Field("_expSound", &LevelCompletedPopup::_expSound)
        .Field("_buttonPopupSound", &LevelCompletedPopup::_buttonPopupSound)
        .Field("_onMainAnimationsEnd", &LevelCompletedPopup::_onMainAnimationsEnd)
        .Method("OnPopupStartAnimationEnd", &LevelCompletedPopup::OnPopupStartAnimationEnd)
        .Method("OnClaimX2Reward", &LevelCompletedPopup::OnClaimX2Reward)
        .Method("OnContinueButton", &LevelCompletedPopup::OnContinueButton);
}
KORVANE_REGISTER_COMPONENT(LevelCompletedPopup, PopupUI);

// Rows count from 0 and levels from 1, so level n has its threshold at index n - 1. For an index
// outside the table, out is left untouched and the caller has to look at the result.
bool LevelCompletedPopup::TryThreshold(const Rows& rows, int index, int& out) {
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return false;
    out = rows[static_cast<std::size_t>(index)].ExpToNextLevel;
    return true;
}

void LevelCompletedPopup::SetBar(int value, int maximum) {
    _barValue = value;
    _barMax = maximum;
    if (Platform::Slider* slider = _expSlider.Get()) {
        // The maximum goes first, so that the value is set against the new range and not the
        // previous level's.
        slider->SetMaxValue(static_cast<float>(maximum));
        slider->SetValue(static_cast<float>(value));
    }
    SetText(_sliderExpText.Get(), fmt::format("{0}/{1}", value, maximum));
}

void LevelCompletedPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    if (SoundManager* sound = SoundManager::Instance()) sound->SetMusicVolume(0.25f, 0.5f);

    const PopupArgsReader reader(popupName, args);
    _softCurrencyEarned = reader.Int(0).value_or(0);
    _hardCurrencyEarned = reader.Int(1).value_or(0);
    _expPointsEarned = reader.Int(2).value_or(0);
    if (Platform::SceneObject* row = _softCurrencySceneObject.Get()) row->SetActive(_softCurrencyEarned > 0);
    if (Platform::SceneObject* row = _hardCurrencySceneObject.Get()) row->SetActive(_hardCurrencyEarned > 0);
    if (Platform::SceneObject* row = _expPointsSceneObject.Get()) row->SetActive(_expPointsEarned > 0);

    if (_expPointsEarned > 0) {
        const Rows& rows = Game::TablesContainer::PlayerLevels();
        // The save already includes this reward, so taking it off gives the total the bar must
        // start from: 180 saved with 50 earned starts at 130.
        _expPoints = SavedInt(GameValues::ExpPoints, 0) - _expPointsEarned;
        _currentLevel = Utils::Helpers::GetCurrentPlayerLevel(_expPoints);
        int top = 0;
        int below = 0;
        // Thresholds are cumulative, while the bar shows points within the level. With rows 100
        // and 250, a total of 80 at level 1 gives 80/100, and 130 at level 2 gives 130 - 100 = 30
        // out of 250 - 100 = 150. Level 1 has no row below it, hence its own branch.
        if (_currentLevel <= 1 && TryThreshold(rows, 0, top)) {
            _currentLevelExpPoints = _expPoints;
            SetBar(_currentLevelExpPoints, top);
        } else if (TryThreshold(rows, _currentLevel - 1, top) &&
                   TryThreshold(rows, _currentLevel - 2, below)) {
            _currentLevelExpPoints = _expPoints - below;
            SetBar(_currentLevelExpPoints, top - below);
        }
        SetText(_playerLevelText.Get(), std::to_string(_currentLevel));
    }

    if (Platform::SceneObject* claim = _claimX2ButtonSceneObject.Get()) Hide(claim);
    if (Platform::Button* button = _continueButton.Get()) {
        Hide(&button->sceneObject());
        // A second show re-runs this: one listener, not one per show.
        if (_continueListener != 0) button->onClick.RemoveListener(_continueListener);
        Platform::Ref<LevelCompletedPopup> self(this);
        _continueListener = button->onClick.AddListener(
            [self] {
                if (LevelCompletedPopup* popup = self.Get()) popup->OnContinueButton();
            },
            Platform::Ref<Platform::Object>(this));
    }
}

void LevelCompletedPopup::OnPopupStartAnimationEnd() {
    // The animator calls its listeners at every completion of the show tween; the counts run once.
    if (_rewardsStarted) return;
    _rewardsStarted = true;
    StartCoroutine(ShowRewards(Platform::Ref<LevelCompletedPopup>(this)));
}

// Serves the two currency rows and the claim. The pointer to member picks which counter the tween
// drives, so the claim's count from 120 to 240 leaves _softCount alone. The counter is set to the
// start value before the tween is made, because the tween reads it through the getter.
Platform::Tween LevelCompletedPopup::CountCurrency(Platform::Canvas* canvas, Platform::Text* text,
                                                   DataAssets::AudioElement* sound, int from, int to,
                                                   float seconds, int LevelCompletedPopup::*counter) {
    if (canvas != nullptr) {
        canvas->SetEnabled(true);
        ResultTweens::Punch(&canvas->transform(), ResultTweens::kRowPunch, ResultTweens::kRowPunchSeconds);
    }
    this->*counter = from;
    Platform::Ref<LevelCompletedPopup> self(this);
    Platform::Ref<Platform::Text> textRef(text);
    Platform::Ref<DataAssets::AudioElement> soundRef(sound);
    // Several updates can land on the same whole number, so the sound plays only when the number
    // differs from the last one. The value is shared because the handler changes it from inside a
    // const lambda.
    auto lastSeen = std::make_shared<int>(from);
    return Platform::Tw::ToInt([self, counter] { return self ? self.Get()->*counter : 0; },
                               [self, counter](int value) {
                                   if (LevelCompletedPopup* popup = self.Get()) popup->*counter = value;
                               },
                               to, seconds, Platform::Ref<Platform::Object>(this))
        .SetEase(Platform::Ease::OutCubic)
        .SetUpdate(true)
        .OnUpdate([self, counter, textRef, soundRef, lastSeen] {
            const LevelCompletedPopup* popup = self.Get();
            if (popup == nullptr) return;
            const int value = popup->*counter;
            if (value != *lastSeen) ResultTweens::PlaySound(soundRef.Get());
            *lastSeen = value;
            SetText(textRef.Get(), Plus(value));
        })
        .OnComplete([textRef] {
            if (Platform::Text* t = textRef.Get())
                ResultTweens::Punch(&t->transform(), ResultTweens::kRowPunch, ResultTweens::kRowPunchSeconds);
        });
}

// Like CountCurrency, but the tween is also kept in _expCount, so that a step can pause or
// complete it and ResumeExperienceCount can play it on. ShowRewards waits for the returned tween,
// pauses included.
Platform::Tween LevelCompletedPopup::CountExperience() {
    if (Platform::Canvas* canvas = _expPointsCanvas.Get()) {
        canvas->SetEnabled(true);
        ResultTweens::Punch(&canvas->transform(), ResultTweens::kRowPunch, ResultTweens::kRowPunchSeconds);
    }
    // The bar shows _carriedBase plus the points counted so far, so at count 0 it has to equal
    // what the bar already shows.
    _carriedBase = _barValue;
    _expCountValue = 0;
    _lastExpSeen = 0;
    _expCountStopped = false;
    Platform::Ref<LevelCompletedPopup> self(this);
    _expCount = Platform::Tw::ToInt([self] { return self ? self.Get()->_expCountValue : 0; },
                                    [self](int value) {
                                        if (LevelCompletedPopup* popup = self.Get())
                                            popup->_expCountValue = value;
                                    },
                                    _expPointsEarned, kExpCountSpeed, Platform::Ref<Platform::Object>(this))
                    .SetSpeedBased(true)
                    .SetEase(Platform::Ease::OutCubic)
                    .SetUpdate(true)
                    .OnUpdate([self] {
                        if (LevelCompletedPopup* popup = self.Get()) popup->OnExperienceStep();
                    })
                    .OnComplete([self] {
                        const LevelCompletedPopup* popup = self.Get();
                        if (popup == nullptr) return;
                        if (Platform::Text* t = popup->_expPointsText.Get())
                            ResultTweens::Punch(&t->transform(), ResultTweens::kRowPunch,
                                                ResultTweens::kRowPunchSeconds);
                    });
    return _expCount;
}

// Runs at each update of the experience tween and raises at most one level per step. With rows 100
// and 250, a start at 80 and 50 earned, the bar is full when the count reaches 20: level 2 begins,
// _carriedBase becomes 80 - 100 = -20 and the bar restarts at 0/150. When the count reaches 50,
// the bar shows 50 - 20 = 30 out of 150.
void LevelCompletedPopup::OnExperienceStep() {
    const int value = _expCountValue;
    SetText(_expPointsText.Get(), Plus(value));
    // The amount is written before this check, so a step that runs after the stop still updates
    // the text, while sound, bar and level stay as they are.
    if (_expCountStopped) return;
    if (value != _lastExpSeen) ResultTweens::PlaySound(_expSound.Get(), kExpTickVolume);
    _lastExpSeen = value;

    // A step can jump past the end of the level, so the bar is cut at its maximum. The surplus
    // stays in the count and shows in a later step, once _carriedBase has dropped by the old
    // maximum.
    SetBar(std::min(_carriedBase + value, _barMax), _barMax);
    if (_barValue < _barMax) return;

    const Rows& rows = Game::TablesContainer::PlayerLevels();
    const int oldMax = _barMax;
    ++_currentLevel;
    int top = 0;
    int below = 0;
    // After the increment, the first index is the new level's row and the second the row just
    // filled; their difference is the length of the new bar.
    if (!TryThreshold(rows, _currentLevel - 1, top) || !TryThreshold(rows, _currentLevel - 2, below)) {
        // Past the table's last level: the bar stays full and the level shown stays the top one.
        _expCountStopped = true;
        --_currentLevel;
        _expCount.Complete();
        return;
    }
    Platform::Text* levelText = _playerLevelText.Get();
    SetText(levelText, std::to_string(_currentLevel));
    if (levelText != nullptr) {
        const Platform::TweenId id{levelText->GetInstanceID()};
        // A punch still running is finished first, so the next one starts from the label's resting
        // scale and not an enlarged one.
        if (Platform::Tw::IsTweening(id)) Platform::Tw::Complete(id);
        // Real time, like every tween here: game time stands still behind this popup.
        ResultTweens::Punch(&levelText->transform(), kLevelPunch, kLevelPunchSeconds)
            .SetId(Platform::Ref<Platform::Object>(levelText));
    }
    _carriedBase -= oldMax;
    SetBar(0, top - below);
    // The pause comes before the announcement: if the resume came first, the pause after it would
    // hold the count for good.
    _expCount.Pause();
    AnnounceLevel(rows[static_cast<std::size_t>(_currentLevel - 1)]);
}

void LevelCompletedPopup::AnnounceLevel(const Game::PlayerLevelsTableModel& row) {
    StartCoroutine(AnnounceLevelRoutine(Platform::Ref<LevelCompletedPopup>(this), row));
}

// Takes the row by value, because the coroutine goes on after its caller has returned and a
// reference might not last. It is static and reaches the popup through self for the same reason.
Platform::Routine LevelCompletedPopup::AnnounceLevelRoutine(Platform::Ref<LevelCompletedPopup> self,
                                                            Game::PlayerLevelsTableModel row) {
    // A new-level popup that is still closing would take these arguments and go with them.
    co_await Platform::WaitUntil{[] {
        const PopupUIManager* manager = PopupUIManager::Instance();
        return manager == nullptr || !manager->IsPopupOpened(PopupNames::NewLevelPopup);
    }};
    if (!self) co_return;
    // Resumed once per level-up: by the new-level popup as it starts closing, or here when it never opened.
    auto resumed = std::make_shared<bool>(false);
    // The new-level popup and the check at the end of this routine share the flag through copies
    // of the callback, so whichever calls first resumes the count and a later call does nothing.
    const Platform::Callback resume = [self, resumed] {
        if (*resumed) return;
        *resumed = true;
        if (LevelCompletedPopup* popup = self.Get()) popup->ResumeExperienceCount();
    };
    // On the bus, so the run trace and any listener see the level-up as they see every other show.
    EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::NewLevelPopup,
                                                          PopupArgs{Platform::Boxed::Of(row), resume});
    // A popup that cannot be shown (logged by the service) must not hold the count for good.
    co_await Platform::WaitUntil{[] {
        const PopupUIManager* manager = PopupUIManager::Instance();
        return manager == nullptr || !manager->IsPopupLoading(PopupNames::NewLevelPopup);
    }};
    const PopupUIManager* manager = PopupUIManager::Instance();
    // When the popup did open, the resume is left to it; resuming here as well would run the bar
    // on behind it.
    if (manager == nullptr || !manager->IsPopupOpened(PopupNames::NewLevelPopup)) resume();
}

// Grows the button from the scale 0 that Hide left to 1 in a quarter of a second. A missing button
// gives an empty tween.
Platform::Tween LevelCompletedPopup::ShowButton(Platform::SceneObject* button) {
    if (button == nullptr) return {};
    button->SetActive(true);
    ResultTweens::PlaySound(_buttonPopupSound.Get());
    return Platform::Tw::Scale(Platform::Ref<Platform::Transform>(&button->transform()), 1.f, 0.25f)
        .SetEase(Platform::Ease::OutBack)
        .SetUpdate(true);
}

// The argument must not be null; the callers see to that. The zero scale is what ShowButton grows
// from.
void LevelCompletedPopup::Hide(Platform::SceneObject* button) {
    button->SetActive(false);
    button->transform().SetLocalScale(Platform::Vector3{0.f});
}

// Plays the parts in turn and skips a reward of which nothing was earned. After a wait the popup
// is looked up again through self, because it may have been destroyed meanwhile and a pointer
// taken earlier would dangle.
Platform::Routine LevelCompletedPopup::ShowRewards(Platform::Ref<LevelCompletedPopup> self) {
    if (LevelCompletedPopup* popup = self.Get(); popup != nullptr && popup->_softCurrencyEarned > 0) {
        const Platform::Tween count = popup->CountCurrency(
            popup->_softCurrencyCanvas.Get(), popup->_softCurrencyText.Get(), popup->_softCurrencySound.Get(),
            0, popup->_softCurrencyEarned, 1.f, &LevelCompletedPopup::_softCount);
        co_await Platform::WaitForTween{count};
        if (!self) co_return;
        // Raised after the row has finished, with the balance from the save and not the amount
        // earned, so this update of the currency display follows the count.
        EventController::Raise<EventMessage::SetSoftCurrencyUI>(SavedInt(GameValues::SoftCurrency, 0), true);
    }
    if (LevelCompletedPopup* popup = self.Get(); popup != nullptr && popup->_hardCurrencyEarned > 0) {
        const Platform::Tween count = popup->CountCurrency(
            popup->_hardCurrencyCanvas.Get(), popup->_hardCurrencyText.Get(), popup->_hardCurrencySound.Get(),
            0, popup->_hardCurrencyEarned, 0.5f, &LevelCompletedPopup::_hardCount);
        co_await Platform::WaitForTween{count};
        if (!self) co_return;
        EventController::Raise<EventMessage::SetHardCurrencyUI>(SavedInt(GameValues::HardCurrency, 0), true);
    }
    if (LevelCompletedPopup* popup = self.Get(); popup != nullptr && popup->_expPointsEarned > 0) {
        const Rows& rows = Game::TablesContainer::PlayerLevels();
        // _expPoints is the total before the reward. At or above the last threshold there is no
        // further level to fill, so the count is left out: with a last row of 250, a start at 260
        // skips it.
        if (!rows.empty() && popup->_expPoints < rows.back().ExpToNextLevel) {
            const Platform::Tween count = popup->CountExperience();
            co_await Platform::WaitForTween{count};
        }
    }
    if (!self) co_return;
    self.Get()->_onMainAnimationsEnd.Invoke();

    if (LevelCompletedPopup* popup = self.Get(); popup != nullptr && !popup->_isClaimed) {
        const Platform::Tween shown = popup->ShowButton(popup->_claimX2ButtonSceneObject.Get());
        co_await Platform::WaitForTween{shown};
    }
    // Holds the continue button back for 1.5 seconds of real time, whether or not the claim button
    // was shown.
    co_await Platform::WaitForSecondsRealtime{1.5f};
    if (LevelCompletedPopup* popup = self.Get(); popup != nullptr) {
        Platform::Button* button = popup->_continueButton.Get();
        const Platform::Tween shown = popup->ShowButton(button != nullptr ? &button->sceneObject() : nullptr);
        co_await Platform::WaitForTween{shown};
    }
    if (!self) co_return;
    if (SoundManager* sound = SoundManager::Instance()) sound->ResetMusicVolume();
}

// Adds the earned amount once more to the saved balance: with 500 saved and 120 earned the save
// goes to 620, and the row counts from 120 to 240.
void LevelCompletedPopup::OnClaimX2Reward() {
    if (_isClaimed) return;
    const std::string softKey = Keys::Key(GameValues::SoftCurrency);
    // Summed in 64 bits, as two large ints could overflow; the write then caps the sum at
    // INT32_MAX.
    const std::int64_t doubled =
        static_cast<std::int64_t>(SaveStore::LoadInt(softKey, 0)) + _softCurrencyEarned;
    // A failed write keeps the doubled amount in the store (logged there) for the next write to carry: the
    // claim stands, and a second tap can't pay it again.
    static_cast<void>(SaveStore::SaveInt(softKey, static_cast<int>(std::min<std::int64_t>(doubled, INT32_MAX))));
    _isClaimed = true;
    if (Platform::SceneObject* claim = _claimX2ButtonSceneObject.Get()) Hide(claim);
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(SaveStore::LoadInt(softKey, 0), true);

    Platform::Text* text = _softCurrencyText.Get();
    if (text != nullptr) {
        Platform::Ref<Platform::Text> ref(text);
        Platform::Tw::To([ref] { return ref ? ref.Get()->color : Platform::Color::White(); },
                         [ref](Platform::Color c) {
                             if (ref) ref.Get()->color = c;
                         },
                         Platform::Color{1, 0.92f, 0.016f, 1}, 0.2f, Platform::Ref<Platform::Object>(text))
            .SetLoops(2, Platform::LoopType::Incremental)
            .SetUpdate(true);
    }
    // Nothing waits for this count.
    CountCurrency(_softCurrencyCanvas.Get(), text, _softCurrencySound.Get(), _softCurrencyEarned,
                  _softCurrencyEarned * 2, 1.f, &LevelCompletedPopup::_claimCount);
}

void LevelCompletedPopup::OnContinueButton() {
    if (_isContinued) return;
    _isContinued = true;
    if (Platform::Button* button = _continueButton.Get()) button->interactable = false;

    // With nothing saved, the default of -1 makes next 0, the first mission. In 64 bits the sum
    // can't overflow, even for the largest int.
    const std::int64_t next = static_cast<std::int64_t>(SavedInt(GameValues::LastOpenedLevelID, -1)) + 1;
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    DataAssets::MissionInfos* missions = container != nullptr ? container->MissionInfos() : nullptr;
    const std::int64_t count =
        missions != nullptr ? static_cast<std::int64_t>(missions->Missions().size()) : 0;
    // IDs run from 0, so with 10 missions a last opened ID of 9 gives next = 10 and leads to the
    // map. A missing catalogue counts as 0 missions, which sends a next of 0 or more there too,
    // before missions is used.
    if (next >= count) {
        EventController::Raise<EventMessage::LoadScene>(std::string("MapScene"));
        return;
    }
    missions->StartMission(static_cast<int>(next));
}

}  // namespace Korvane::Scripts::UI
