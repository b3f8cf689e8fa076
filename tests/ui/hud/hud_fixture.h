// A HUD built in code over a small content folder (a three-level PlayerLevels table), fed by bus raises only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "tests/game_data/game_data_fixture.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Testing {

// Base for the HUD tests: it supplies the canvas, widget builders and level table.
class HudTest : public GameDataTest {
protected:
    using EventController = Scripts::HelpfulScripts::EventSystem::EventController;
    using EventMessage = Scripts::HelpfulScripts::EventSystem::EventMessage;

    // The experience values are running totals, not amounts per level: 100, 250 and 450 make
    // levels of 100, 150 and 200 points.
    static nlohmann::json LevelRows() {
        return nlohmann::json::array(
            {{{"LevelNum", 1}, {"ExpToNextLevel", 100}, {"RewardSoft", 0}, {"RewardHard", 0}},
             {{"LevelNum", 2}, {"ExpToNextLevel", 250}, {"RewardSoft", 0}, {"RewardHard", 0}},
             {{"LevelNum", 3}, {"ExpToNextLevel", 450}, {"RewardSoft", 0}, {"RewardHard", 0}}});
    }

    // A derived SetUp must call this first, because Widget and Add fall back on the canvas made
    // here.
    void SetUp() override {
        GameDataTest::SetUp();
        canvas = Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), "Canvas");
        canvas->AddComponent<Platform::Canvas>();
    }
    // The time scale is global, so a test that stopped time would otherwise leave the next one
    // frozen.
    void TearDown() override {
        Platform::Time::SetTimeScale(1);
        GameDataTest::TearDown();
    }

    // The table has to be written before the mount, and mounted before a listener draws from it.
    void MountLevels(const nlohmann::json& rows) {
        WriteTable("PlayerLevels", rows);
        Mount();
    }

    // A null parent means the canvas.
    Platform::SceneObject* Widget(const std::string& name, Platform::SceneObject* parent = nullptr) {
        return Platform::SceneObject::CreateWith(std::make_unique<Platform::RectTransform>(), name,
                                                 &(parent != nullptr ? parent : canvas)->transform());
    }
    template <class T>
    T* Add(const std::string& name, Platform::SceneObject* parent = nullptr) {
        return Widget(name, parent)->AddComponent<T>();
    }

    Platform::SceneObject* canvas = nullptr;
};

}  // namespace Korvane::Testing
