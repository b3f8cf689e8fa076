// The screen that closes a won mission while game time is stopped: it counts the earned soft currency, hard
// currency and experience up, fills the experience bar level by level with a new-level popup at each
// level-up, and then offers the doubled soft reward and the way on to the next mission.
#pragma once

#include <vector>

#include "game_data/tables_container.h"
#include "platform/core/ref.h"
#include "platform/core/scene_event.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "platform/routines/routine.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "toolkit/data_assets/audio_element.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

class LevelCompletedPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<LevelCompletedPopup>& type);

    // args: [soft currency earned, hard currency earned, experience earned]; the save already holds the new
    // experience total.
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    // Bound in the template to the end of the show tween; the reward counts start once.
    void OnPopupStartAnimationEnd();
    // Bound in the template to the claim offer's success. Pays once: a later success does nothing.
    void OnClaimX2Reward();
    // Leaves for the mission after the furthest one opened, or the map after the last; acts once.
    void OnContinueButton();

    // For checks: the level the bar shows, whether the count has reached the table's end.
    int CurrentLevel() const { return _currentLevel; }
    bool IsClaimed() const { return _isClaimed; }

    Platform::Ref<Platform::SceneObject> _softCurrencySceneObject;
    Platform::Ref<Platform::SceneObject> _hardCurrencySceneObject;
    Platform::Ref<Platform::SceneObject> _expPointsSceneObject;
    Platform::Ref<Platform::Canvas> _softCurrencyCanvas;
    Platform::Ref<Platform::Canvas> _hardCurrencyCanvas;
    Platform::Ref<Platform::Canvas> _expPointsCanvas;
    Platform::Ref<Platform::Text> _softCurrencyText;
    Platform::Ref<Platform::Text> _hardCurrencyText;
    Platform::Ref<Platform::Text> _expPointsText;
    Platform::Ref<Platform::Slider> _expSlider;
    Platform::Ref<Platform::Text> _playerLevelText;
    Platform::Ref<Platform::Text> _sliderExpText;
    Platform::Ref<Platform::Button> _continueButton;
    Platform::Ref<Platform::SceneObject> _claimX2ButtonSceneObject;
    Platform::Ref<DataAssets::AudioElement> _softCurrencySound;
    Platform::Ref<DataAssets::AudioElement> _hardCurrencySound;
    Platform::Ref<DataAssets::AudioElement> _expSound;
    Platform::Ref<DataAssets::AudioElement> _buttonPopupSound;
    Platform::SceneEvent<> _onMainAnimationsEnd;

private:
    using Rows = std::vector<Game::PlayerLevelsTableModel>;

    static Platform::Routine ShowRewards(Platform::Ref<LevelCompletedPopup> self);
    // Counts one currency row from 0 to its amount; the returned tween ends with the count.
    // `counter` is the member the tween writes its value to.
    Platform::Tween CountCurrency(Platform::Canvas* canvas, Platform::Text* text,
                                  DataAssets::AudioElement* sound, int from, int to, float seconds,
                                  int LevelCompletedPopup::*counter);
    Platform::Tween CountExperience();
    void OnExperienceStep();
    // Shows the level reached and resumes the paused count once that popup starts closing (or fails to show).
    void AnnounceLevel(const Game::PlayerLevelsTableModel& row);
    static Platform::Routine AnnounceLevelRoutine(Platform::Ref<LevelCompletedPopup> self,
                                                  Game::PlayerLevelsTableModel row);
    void ResumeExperienceCount() { _expCount.Play(); }
    // The cumulative threshold of a row, or none when the table has no such row.
    static bool TryThreshold(const Rows& rows, int index, int& out);
    void SetBar(int value, int maximum);
    Platform::Tween ShowButton(Platform::SceneObject* button);
    static void Hide(Platform::SceneObject* button);

    int _softCurrencyEarned = 0;
    int _hardCurrencyEarned = 0;
    int _expPointsEarned = 0;
    int _currentLevel = 1;
    int _expPoints = 0;
    int _currentLevelExpPoints = 0;

    // The count tweens write their value here; the step handlers read it.
    int _softCount = 0;
    int _hardCount = 0;
    int _claimCount = 0;
    int _expCountValue = 0;
    int _lastExpSeen = 0;
    int _carriedBase = 0;
    int _barValue = 0;
    int _barMax = 0;
    Platform::ListenerId _continueListener = 0;
    Platform::Tween _expCount;
    // Why: at the table's end the count is completed from inside its own step; the finishing step must not
    // level up again.
    bool _expCountStopped = false;
    bool _rewardsStarted = false;
    // Why: the claim offer may succeed again with every further advertisement; the reward is paid once.
    bool _isClaimed = false;
    // Why: a second tap would start a second mission load.
    bool _isContinued = false;
};

}  // namespace Korvane::Scripts::UI
