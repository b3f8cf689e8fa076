/*
 * Draws the player's level and the progress within that level from two saved numbers and the
 * PlayerLevels table. One method does the whole redraw, and it runs at start, on the update
 * message and when called by name through reflection. It reads the save, picks the table row,
 * turns the total experience into a share of the current level, and then fills the bar before the
 * texts.
 */
#include "ui/hud/experience_ui_listener.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "game_data/game_values.h"
#include "game_data/tables_container.h"
#include "platform/log/debug.h"
#include "platform/math/mathf.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/hud/hud_format.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Utils::GameValues;
using Utils::GameValuesKeys;

void ExperienceUIListener::Reflect(Platform::TypeBuilder<ExperienceUIListener>& type) {
    type.Field("_levelText", &ExperienceUIListener::_levelText)
        .Field("_pointsText", &ExperienceUIListener::_pointsText)
        .Field("_slider", &ExperienceUIListener::_slider)
        .Method("UpdateExperiencePoints", &ExperienceUIListener::UpdateExperiencePoints);
}
KORVANE_REGISTER_COMPONENT(ExperienceUIListener, Platform::Behaviour);

void ExperienceUIListener::OnEnable() {
    EventController::Subscribe<EventMessage::UpdateExperiencePoints>(this,
                                                                     &ExperienceUIListener::UpdateExperiencePoints);
    EventController::Subscribe<EventMessage::AddExperiencePoints>(this, &ExperienceUIListener::AddExperiencePoints);
}

void ExperienceUIListener::OnDisable() {
    EventController::Unsubscribe<EventMessage::UpdateExperiencePoints>(this,
                                                                       &ExperienceUIListener::UpdateExperiencePoints);
    EventController::Unsubscribe<EventMessage::AddExperiencePoints>(this, &ExperienceUIListener::AddExperiencePoints);
}

void ExperienceUIListener::Start() { UpdateExperiencePoints(); }

void ExperienceUIListener::AddExperiencePoints(int) {}

void ExperienceUIListener::UpdateExperiencePoints() {
    // The fallbacks describe a new player: level 1 with 0 points.
    _currentLevel = Platform::SaveStore::LoadInt(GameValuesKeys::Key(GameValues::PlayerLevel), 1);
    _expPoints = Platform::SaveStore::LoadInt(GameValuesKeys::Key(GameValues::ExpPoints), 0);

    const std::vector<Game::PlayerLevelsTableModel>& rows = Game::TablesContainer::PlayerLevels();
    Platform::Slider* slider = _slider.Get();
    // Must come before the clamp and rows[0], which both need at least one row. The texts and
    // _currentLevelExpPoints keep their earlier values on this path, though the level and total
    // have already been read.
    if (rows.empty()) {
        Platform::Debug::LogError("[ExperienceUIListener]: The PlayerLevels table has no rows | object = " +
                                  sceneObject().name());
        if (slider != nullptr) slider->sceneObject().SetActive(false);
        return;
    }
    // Undoes the hiding above in case an earlier call found the table empty.
    if (slider != nullptr) slider->sceneObject().SetActive(true);

    // Rows (level - 1) and (level - 2) are read: a level the table does not reach is drawn as its last one.
    const int rowCount = static_cast<int>(std::min<std::size_t>(rows.size(), 1u << 30));
    const int level = std::clamp(_currentLevel, 1, rowCount);
    if (level != _currentLevel) {
        Platform::Debug::LogWarning(fmt::format(
            "[ExperienceUIListener]: The saved level is outside the PlayerLevels table | level = {0}, rows = {1}",
            _currentLevel, rowCount));
    }
    // ExpToNextLevel is treated as a running total, so the previous row is subtracted from both
    // numbers. With rows of 100, 250 and 450, level 2 and 180 points give 80 of 150; level 1 has
    // no previous row and uses 100 as it stands.
    int points = _expPoints;
    int maximum = rows[0].ExpToNextLevel;
    if (level > 1) {
        const int previous = rows[static_cast<std::size_t>(level - 2)].ExpToNextLevel;
        points = _expPoints - previous;
        maximum = rows[static_cast<std::size_t>(level - 1)].ExpToNextLevel - previous;
    }
    // Kept as computed, before the slider is involved, so it can be negative: level 2 with 60
    // points in the same table gives -40.
    _currentLevelExpPoints = points;
    HudFormat::SetBar(slider, static_cast<float>(points), static_cast<float>(maximum));
    // Shows the saved level, not the clamped one: a saved 12 with ten rows reads 12 while the bar
    // uses row ten.
    if (Platform::Text* text = _levelText.Get()) text->text = std::to_string(_currentLevel);
    // Reads the value back from the slider, so it has to follow SetBar and shows what the bar
    // really holds. Without a slider the computed points are used.
    if (Platform::Text* text = _pointsText.Get())
        text->text = fmt::format("{0}/{1}", slider != nullptr ? Platform::FormatShortest(slider->value())
                                                              : std::to_string(points),
                                 maximum);
}

}  // namespace Korvane::Scripts::UI
