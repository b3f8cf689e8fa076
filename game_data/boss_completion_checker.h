// A boss that pays once per save: a second after its first frame, a boss already beaten empties its reward
// thrower and raises `_bossAlreadyCompleted`. The key is "IsBossWasCompleted" + the carrier's object name.
//
// The defeat only marks the boss; the key is written when the level is completed, as the chests do, so a
// player who beats the boss and then loses the level still gets the drop on the retry. A beaten boss's body
// is removed long before the level ends, so the mark lives on an object of the level's scene of its own
// (`BossDefeatRecord`), which the scene's unload removes with an unfinished level.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/scene_event.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/gameplay/gameplay_helpers.h"

namespace Korvane::Scripts::Game {

class BossCompletionChecker final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<BossCompletionChecker>& type) {
        type.Field("_thrower", &BossCompletionChecker::_thrower)
            .Field("_bossAlreadyCompleted", &BossCompletionChecker::_bossAlreadyCompleted)
            .Method("OnBossCompleted", &BossCompletionChecker::OnBossCompleted);
    }

    // Bound to the boss's defeat in the scene.
    void OnBossCompleted();
    std::string Key() const;

    Platform::Ref<HelpfulScripts::Utils::RandomAmountObjectThrower> _thrower;
    Platform::SceneEvent<> _bossAlreadyCompleted;

protected:
    void Start() override;

private:
    void CheckCompletion();

    bool _defeated = false;
};

// A beaten boss waiting for its level's end: writes the boss's key on LevelCompleted, once.
class BossDefeatRecord final : public Platform::Behaviour {
public:
    std::string key;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnLevelCompleted();
};

}  // namespace Korvane::Scripts::Game
