// The part of a level scene's flow that missions and dungeons share: one target rule per target entry, the
// completion of every entry, latched so the level pays and ends once however often a rule reports again,
// and the end sequence (a delay of game time, the level's own sounds muted, time scale and physics step
// falling to 0 over a second of real time, then the final messages and the result popup). Each manager owns
// one flow; the flow's tweens die with it, so nothing of a level reaches the next scene.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game_data/mission_info.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/tween/tween.h"
#include "toolkit/data_assets/audio_element.h"
#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::World {

class TargetTypeRules;

class LevelFlow {
public:
    static constexpr int kTargetFrameRate = 60;
    static constexpr float kFreezeSeconds = 1.f;

    LevelFlow() = default;
    LevelFlow(const LevelFlow&) = delete;
    LevelFlow& operator=(const LevelFlow&) = delete;
    ~LevelFlow() { Kill(); }

    // One rule per entry of `types`, made from the template the type value selects, as a child of `owner`.
    // A rule reports for its entry's position; once every position has reported, `onAllCompleted` runs, once.
    // `logName` and `levelID` name the level in the log lines of an entry without a rule or a count.
    void BuildRules(Platform::Behaviour& owner, std::string_view logName, int levelID,
                    const std::vector<Platform::Ref<Platform::SceneObject>>& templates,
                    const std::vector<DataAssets::MissionTargetType>& types, const std::vector<int>& counts,
                    std::function<void()> onAllCompleted);
    // The level content exists: every rule looks for its targets, in list order.
    void StartTracking();
    void OnTargetCompleted(int index);

    // The end after the results were saved: the hero can no longer fail the level, then `delay` seconds of
    // game time, the freeze, a second of real time, and `show`. Runs while `owner` lives.
    void RunEndSequence(Platform::Behaviour& owner, float delay, std::function<void()> show);
    void Kill();

    bool IsCompleted() const { return _isCompleted; }
    const std::vector<Platform::Ref<TargetTypeRules>>& Rules() const { return _rules; }

    // The frame rate, "FailedCount" = 0 and the level's music, as every level starts.
    static void StartLevel(DataAssets::AudioElement* music);
    // Progression start with the selected hero and the three loadout slots' weapons.
    static void SendProgressionStart(const std::string& levelText);
    // The final messages: LevelCompleted, HideMinimap, then the result popup with its arguments.
    static void ShowResult(HelpfulScripts::DataAssets::PopupNames popup,
                           HelpfulScripts::EventSystem::PopupArgs args);
    static void MuteLevelSounds();
    // A level content that cannot be made: logged, reported, and the player goes back to the map.
    static void LeaveFailedLevel(std::string_view logName, int levelID, const std::string& asset,
                                 const std::string& error, const std::string& sceneName);
    static constexpr const char* kMapScene = "MapScene";

private:
    void Freeze(Platform::Behaviour& owner, std::function<void()> show);

    std::vector<Platform::Ref<TargetTypeRules>> _rules;
    std::vector<bool> _completed;
    std::function<void()> _onAllCompleted;
    bool _isCompleted = false;  // why: completion pays, saves, freezes and shows its popup once per level
    std::vector<Platform::Tween> _endSequence;
};

}  // namespace Korvane::Scripts::World
