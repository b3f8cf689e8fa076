/*
 * Carries a level from its target rules to its result popup. BuildRules makes the rules and routes
 * their reports to OnTargetCompleted, so it must run before StartTracking; when the last open
 * position reports, the owner's callback runs. RunEndSequence then waits and hands over to Freeze,
 * which mutes the level, stops time and calls the final function. The tweens of both steps are
 * kept in _endSequence, where Kill can stop them. The static functions handle the level's start,
 * its messages and the way out of a failed load, without touching the flow's state.
 */
#include "world/level/level_flow.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "characters/main_character_controller.h"
#include "game_data/asset_container.h"
#include "game_data/game_values.h"
#include "game_data/player_info.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/instantiate.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "platform/time/time.h"
#include "services/analytics/analytics.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/utils/sound_manager.h"
#include "world/targets/target_type_rules.h"

namespace Korvane::Scripts::World {

using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using HelpfulScripts::EventSystem::PopupArgs;
using Utils::Analytics;
using Utils::GameValues;
using Utils::GameValuesKeys;
using namespace Platform;

void LevelFlow::BuildRules(Behaviour& owner, std::string_view logName, int levelID,
                           const std::vector<Ref<SceneObject>>& templates,
                           const std::vector<DataAssets::MissionTargetType>& types, const std::vector<int>& counts,
                           std::function<void()> onAllCompleted) {
    _onAllCompleted = std::move(onAllCompleted);
    // Both lists get their full size before a rule exists, so a position means the same entry in
    // each, and an early report cannot find a short list that looks complete.
    _completed.assign(types.size(), false);
    _rules.assign(types.size(), {});
    _isCompleted = false;
    Ref<Behaviour> self(&owner);
    LevelFlow* flow = this;  // a member of `owner`: used only while `self` lives
    for (std::size_t i = 0; i < types.size(); ++i) {
        const int typeValue = static_cast<int>(types[i]);
        // The type value is the index into the templates; the sign is tested first because a
        // negative value cast to size_t would become a huge index.
        const SceneObject* original = typeValue >= 0 && static_cast<std::size_t>(typeValue) < templates.size()
                                          ? templates[static_cast<std::size_t>(typeValue)].Get()
                                          : nullptr;
        SceneObject* made = original != nullptr ? Instantiate(*original, &owner.transform()) : nullptr;
        TargetTypeRules* rule = made != nullptr ? made->GetComponent<TargetTypeRules>() : nullptr;
        if (rule == nullptr) {
            Debug::LogError(fmt::format("[{0}]: No target rule for the target | level = {1} | index = {2} | "
                                        "type = {3} | templates = {4}",
                                        logName, levelID, i, typeValue, templates.size()));
            // The entry keeps its position with an empty rule and an open flag, so the indices of
            // later entries do not shift.
            continue;
        }
        _rules[i] = Ref<TargetTypeRules>(rule);
        // An entry beyond the end of the counts still gets its rule, with a count of 0, and the
        // gap is logged.
        const int count = i < counts.size() ? counts[i] : 0;
        if (i >= counts.size())
            Debug::LogError(fmt::format("[{0}]: The target has no count | level = {1} | index = {2}", logName,
                                        levelID, i));
        rule->InitializeRules(typeValue, count);
        const int index = static_cast<int>(i);  // the position in the level's list, taken by value
        rule->OnTargetCompleted.Add(
            [self, flow, index] {
                // The owner is checked before the flow is touched, because the flow is its member
                // and dies with it.
                if (self.Get() != nullptr) flow->OnTargetCompleted(index);
            },
            Ref<Object>(&owner));
    }
}

void LevelFlow::StartTracking() {
    for (const Ref<TargetTypeRules>& rule : _rules)
        if (TargetTypeRules* r = rule.Get()) r->FindTargetsAndStartMissionTracking();
}

// With two entries, a report for 0 gives {true, false} and returns; a report for 1 completes the
// list and runs the callback. With no entries the range check rejects every index, so the callback
// does not run, although all_of is true for an empty list.
void LevelFlow::OnTargetCompleted(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _completed.size()) return;
    _completed[static_cast<std::size_t>(index)] = true;
    if (!std::all_of(_completed.begin(), _completed.end(), [](bool done) { return done; })) return;
    // A rule reports again on every further target; the level pays and ends once.
    if (_isCompleted) return;
    // Latched before the callback, so a report raised from inside it returns at the check above.
    _isCompleted = true;
    if (_onAllCompleted) _onAllCompleted();
}

void LevelFlow::RunEndSequence(Behaviour& owner, float delay, std::function<void()> show) {
    // The level is saved as complete from here on: a player killed during the delay must not queue the
    // failure popup, which the characters learn only at LevelCompleted, after the delay.
    Characters::MainCharacterController::MarkLevelCompleted();
    Ref<Behaviour> self(&owner);
    LevelFlow* flow = this;
    // This wait is left on game time, unlike the tweens in Freeze, so it stands still while the
    // time scale is 0.
    Sequence wait = Tw::Sequence();
    wait.AppendInterval(delay).AppendCallback([self, flow, show = std::move(show)] {
        if (Behaviour* o = self.Get()) flow->Freeze(*o, show);
    });
    wait.SetLink(Ref<Object>(&owner));
    _endSequence.push_back(wait);
}

void LevelFlow::MuteLevelSounds() {
    // The sound manager's own sources keep playing; everything else of the level falls silent.
    Engine::Current().ForEachSceneObject(
        [](SceneObject& object) {
            std::vector<AudioSource*> sources;
            object.GetComponents<AudioSource>(sources);
            if (sources.empty()) return;
            const Transform* parent = object.transform().parent();
            // Only the direct parent's name is searched for the marker. A source nested deeper
            // below such a parent is muted, and so is one on a root object.
            if (parent != nullptr &&
                parent->sceneObject().name().find(HelpfulScripts::Utils::SoundManager::kOwnSourcesMarker) !=
                    std::string::npos)
                return;
            // The volume is set once, here; a source created later, or given a volume later, is
            // heard again.
            for (AudioSource* source : sources) source->SetVolume(0.f);
        },
        true);
}

void LevelFlow::Freeze(Behaviour& owner, std::function<void()> show) {
    MuteLevelSounds();
    const Ref<Object> link(&owner);
    // Runs in real time: on game time this tween would slow itself down as the scale falls. The
    // clamp keeps a value below 0 from reaching the engine.
    Tween timeScale = Tw::To([] { return Time::timeScale(); },
                             [](float v) { Time::SetTimeScale(std::max(0.f, v)); }, 0.f, kFreezeSeconds);
    // No ease of its own: the tween library's default, as every tween the level does not tune.
    timeScale.SetUpdate(true).SetLink(link);
    Tween fixedStep = Tw::To([] { return Time::fixedDeltaTime(); },
                             [](float v) { Time::SetFixedDeltaTime(std::max(0.f, v)); }, 0.f, kFreezeSeconds);
    fixedStep.SetUpdate(true).SetLink(link);

    Ref<Behaviour> self(&owner);
    Sequence end = Tw::Sequence();
    // Time scale and physics step have been brought down to 0 around the moment show runs, so
    // anything it animates has to use real time.
    end.AppendInterval(kFreezeSeconds).AppendCallback([self, show = std::move(show)] {
        if (self.Get() != nullptr && show) show();
    });
    // On game time the interval would stall as the scale nears 0, and show would not be reached.
    end.SetUpdate(true).SetLink(link);
    // The finished delay stays in the list, so after one end sequence it holds four tweens.
    _endSequence.push_back(timeScale);
    _endSequence.push_back(fixedStep);
    _endSequence.push_back(end);
}

void LevelFlow::Kill() {
    // A retry or a trip to the map during the delay must not freeze, mute or show a popup in the next scene.
    for (Tween& tween : _endSequence) tween.Kill();
    // The destructor calls Kill too; after an explicit call it finds an empty list.
    _endSequence.clear();
}

void LevelFlow::StartLevel(DataAssets::AudioElement* music) {
    Time::SetTargetFrameRate(kTargetFrameRate);
    (void)SaveStore::SaveInt(GameValuesKeys::Key(GameValues::FailedCount), 0);
    if (HelpfulScripts::Utils::SoundManager* sound = HelpfulScripts::Utils::SoundManager::Instance()) {
        sound->ResetMusicVolume();
        // Without music the volume is still reset, but no new track is requested.
        if (music != nullptr) sound->PlayMusic(music, music->DefaultVolume());
    }
}

void LevelFlow::SendProgressionStart(const std::string& levelText) {
    AnalyticsFields fields = AnalyticsFields::object();
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    // A missing link in this chain becomes an empty string further down, so the event carries the
    // hero field and the weapon keys ending in _0, _1 and _2 even without player data.
    DataAssets::PlayerInfo* player = container != nullptr ? container->PlayerInfo() : nullptr;
    const DataAssets::HeroInfo* hero = player != nullptr ? player->PlayerHeroInfo() : nullptr;
    fields[ToString(Analytics::EventParameters::SelectedHeroName)] = hero != nullptr ? hero->HeroName : "";
    for (int slot = 0; slot < 3; ++slot) {
        const DataAssets::WeaponInfo* weapon = player != nullptr ? player->GetWeaponInfo(slot) : nullptr;
        fields[fmt::format("{0}_{1}", ToString(Analytics::EventParameters::SelectedWeaponName), slot)] =
            weapon != nullptr ? weapon->WeaponName : "";
    }
    Analytics::SendProgressionEvent(ProgressionStatus::Start, levelText, fields);
}

void LevelFlow::ShowResult(PopupNames popup, PopupArgs args) {
    // Raised before the popup because the characters learn of the level's end from this message.
    EventController::Raise<EventMessage::LevelCompleted>();
    EventController::Raise<EventMessage::HideMinimap>();
    EventController::Raise<EventMessage::ShowPopupByEnum>(popup, std::move(args));
}

void LevelFlow::LeaveFailedLevel(std::string_view logName, int levelID, const std::string& asset,
                                 const std::string& error, const std::string& sceneName) {
    Debug::LogError(fmt::format("[{0}]: Failed to load the level | level = {1} | asset = {2} | error = {3}", logName,
                                levelID, asset, error));
    // The asset and error text go to the log only; the event carries just the level number and
    // scene name.
    AnalyticsFields fields = AnalyticsFields::object();
    fields[ToString(Analytics::EventParameters::Level)] = levelID;
    fields[ToString(Analytics::EventParameters::SceneName)] = sceneName;
    Analytics::SendErrorEvent(ErrorSeverity::Error, Analytics::EventName::SceneLoaded, fields);
    EventController::Raise<EventMessage::LoadScene>(std::string(kMapScene));
}

}  // namespace Korvane::Scripts::World
