// The bundled test arena with the bundled project settings (axes, layers, the fixed step), its navigation
// built, and its hero and enemy found.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "characters/main_character_controller.h"
#include "platform/content/content.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/nav/nav_mesh_surface.h"
#include "tests/support/engine_test.h"

namespace Korvane::Scripts::Characters {

// Without the environment variable, paths are taken from the current directory, so the tests must
// then be run from the source root.
inline std::filesystem::path SourceDir() {
    const char* source = std::getenv("KORVANE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".");
}

class ArenaTest : public Testing::EngineTest {
protected:
    void Configure(Platform::EngineConfig& config) override {
        config.contentDir = SourceDir() / "content";
        // The settings go into the engine's configuration, apart from the mount in SetUp that
        // makes the arena's assets loadable.
        ASSERT_TRUE(Platform::Content::LoadProjectSettings(config.contentDir, config.settings));
    }
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(Platform::Content::Mount(SourceDir() / "content"));
        ASSERT_NE(Platform::SceneManager::LoadSceneNow("TestArena"), nullptr);
        ASSERT_EQ(Platform::Content::ErrorCount(), 0);
        // The surface is an object of the arena, so it can be built only after the scene has
        // loaded, and the enemy has no paths to follow before that.
        auto* surface = Platform::SceneObject::Find("Navigation")->GetComponent<Platform::NavMeshSurface>();
        ASSERT_TRUE(surface->BuildNavMesh());
        hero = Platform::SceneObject::Find("Hero")->GetComponent<MainCharacterController>();
        enemy = Platform::SceneObject::Find("Enemy")->GetComponent<MainCharacterController>();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(enemy, nullptr);
    }
    void TearDown() override {
        // Scripted and held input belongs to the process and not to the test, so an axis left
        // pushed would steer the next test's hero.
        Platform::InputScript::Clear();
        Platform::InputFeed::ReleaseAll();
        EngineTest::TearDown();
    }
    // At 60 frames a second, Frames(120) is two seconds.
    void Frames(int count) { Step(count, 1.f / 60); }

    MainCharacterController* hero = nullptr;
    MainCharacterController* enemy = nullptr;
};

}  // namespace Korvane::Scripts::Characters
