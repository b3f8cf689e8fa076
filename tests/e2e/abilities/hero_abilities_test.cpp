#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <fmt/format.h>

#include "characters/abilities/character_ability.h"
#include "characters/main_character_controller.h"
#include "game_data/hero_info.h"
#include "game_data/player_info.h"
#include "platform/assets/assets.h"
#include "platform/content/content.h"
#include "platform/core/instantiate.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/time/time.h"
#include "tests/e2e/arena/arena_fixture.h"
#include "tests/support/engine_test.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Characters::Abilities {
namespace {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::AssetReference;
using Platform::SceneObject;
using Platform::Vector3;

// The slots whose use was accepted (each accepted use starts a reload).
class ReloadRecorder final : public Platform::Behaviour {
public:
    std::set<int> slots;
    void OnReload(int slot, float /*seconds*/) { slots.insert(slot); }

protected:
    void OnEnable() override {
        EventController::Subscribe<EventMessage::ReloadAbility>(this, &ReloadRecorder::OnReload);
    }
    void OnDisable() override {
        EventController::Unsubscribe<EventMessage::ReloadAbility>(this, &ReloadRecorder::OnReload);
    }
};

// Each case replaces the arena's hero by the hero it spawns.
class HeroAbilitiesTest : public ArenaTest, public testing::WithParamInterface<std::string> {
protected:

    // What the player spawner does: the hero, then the loadout's shared abilities in slots 0, 1, … and the
    // hero's own ability in slot 2, each a child of the hero.
    MainCharacterController* Spawn(const std::string& heroName) {
        auto* info = Platform::Assets::LoadAssetBlocking<DataAssets::HeroInfo>(AssetReference("data/heroes/" + heroName)).Get();
        auto* player = Platform::Assets::LoadAssetBlocking<DataAssets::PlayerInfo>(AssetReference("data/catalogues/PlayerInfo")).Get();
        if (info == nullptr || player == nullptr) return nullptr;
        SceneObject* hero = Platform::Assets::Instantiate(info->AssetReferenceTemplate(), Vector3(0.f, 0.01f, -12.f),
                                                          Platform::QuaternionIdentity()).Get();
        if (hero == nullptr) return nullptr;
        auto* controller = hero->GetComponent<MainCharacterController>();
        int slot = 0;
        for (const auto& ability : player->GetMainAbilities()) {
            SceneObject* made = Platform::Instantiate(*ability, &hero->transform(), false);
            made->SetActive(true);  // content prototypes are kept inactive
            made->GetComponent<CharacterAbility>()->InitializeAbility(controller, slot++);
        }
        SceneObject* own = Platform::Assets::Instantiate(info->AssetReferenceAbilityTemplate(), &hero->transform()).Get();
        if (own == nullptr) return nullptr;
        own->GetComponent<CharacterAbility>()->InitializeAbility(controller, 2);
        return controller;
    }
    // Presses key 1, 2 and 3 in turn, each a second after the last one, from the next frame on.
    static void PressAbilityKeys() {
        const std::int64_t at = Platform::Time::frameCount() + 2;
        std::string lines;
        for (int k = 0; k < 3; ++k) {
            const std::int64_t down = at + 90 * k;
            lines += fmt::format("{{\"frame\": {0}, \"keys\": {{\"Alpha{1}\": true}}}}\n", down, k + 1);
            lines += fmt::format("{{\"frame\": {0}, \"keys\": {{\"Alpha{1}\": false}}}}\n", down + 2, k + 1);
        }
        std::string error;
        ASSERT_TRUE(Platform::InputScript::LoadLines(lines, error)) << error;
    }
};

TEST_P(HeroAbilitiesTest, EachHeroSpawnsWithItsThreeAbilitiesAndUsesEachOnceFromTheKeysWithoutAnError) {
    Platform::Object::Destroy(SceneObject::Find("Hero"));
    // An enemy ahead of the hero, in its aim zone and in reach of the casts.
    SceneObject::Find("Enemy")->GetComponent<MainCharacterController>()->SetPosition(Vector3(0.f, 0.01f, -8.f));
    auto* recorder = SceneObject::Create("Recorder")->AddComponent<ReloadRecorder>();
    Frames(2);
    MainCharacterController* hero = Spawn(GetParam());
    ASSERT_NE(hero, nullptr);
    Frames(10);
    PressAbilityKeys();
    Frames(360);
    EXPECT_EQ(recorder->slots, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(log->CountErrors(), 0) << testing::PrintToString(log->Lines(Platform::LogType::Error));
}

INSTANTIATE_TEST_SUITE_P(Heroes, HeroAbilitiesTest,
                         testing::Values("Dazure", "Duduv", "Engineer", "Kick", "Reze", "VavodAravor", "Zirozo"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace Korvane::Scripts::Characters::Abilities
