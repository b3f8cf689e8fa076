/*
 * Keeps one saved flag per boss, in two halves that never call each other. The start half waits on
 * a delayed stream and only reads the flag; the defeat half leaves a record object behind, which
 * writes the flag on LevelCompleted. Both take the key from the same method, so what one writes
 * the other finds.
 */
#include "game_data/boss_completion_checker.h"

#include "game_data/game_values.h"
#include "platform/core/scene_object.h"
#include "platform/save/save_store.h"
#include "platform/streams/stream.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Game {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

std::string BossCompletionChecker::Key() const {
    return Utils::GameValuesKeys::Key(Utils::GameValues::IsBossWasCompleted, sceneObject().name());
}

void BossCompletionChecker::Start() {
    Platform::Ref<BossCompletionChecker> self{this};
    // The delayed value outlives a first frame that already ended, so the checker's own liveness decides.
    Platform::Streams::UpdateOf(Platform::Ref<Platform::Object>(this))
        .First()
        .Delay(1.f)
        .Subscribe([self](const Platform::Unit&) {
            if (BossCompletionChecker* checker = self.Get()) checker->CheckCompletion();
        })
        .AddTo(Platform::Ref<Platform::Object>(this));
}

void BossCompletionChecker::CheckCompletion() {
    if (!Platform::SaveStore::LoadBool(Key(), false)) return;
    // An unset thrower is no obstacle: the event below is raised either way.
    if (auto* thrower = _thrower.Get()) thrower->SetMinMaxAmount(0, 0);
    _bossAlreadyCompleted.Invoke();
}

void BossCompletionChecker::OnBossCompleted() {
    // Further defeat calls would each create another record.
    if (_defeated) return;
    _defeated = true;
    Platform::SceneObject* record = Platform::SceneObject::Create("BossDefeatRecord");
    // Setting the key after AddComponent is in time, since OnEnable only subscribes and the key is
    // first read on LevelCompleted.
    record->AddComponent<BossDefeatRecord>()->key = Key();
}

void BossDefeatRecord::OnEnable() {
    EventController::Subscribe<EventMessage::LevelCompleted>(this, &BossDefeatRecord::OnLevelCompleted);
}

void BossDefeatRecord::OnDisable() {
    EventController::Unsubscribe<EventMessage::LevelCompleted>(this, &BossDefeatRecord::OnLevelCompleted);
}

void BossDefeatRecord::OnLevelCompleted() {
    (void)Platform::SaveStore::SaveBool(key, true);  // the store logs a failed write
    Platform::Object::Destroy(&sceneObject());
}

KORVANE_REGISTER_COMPONENT(BossCompletionChecker, Platform::Behaviour);

}  // namespace Korvane::Scripts::Game
