/*
 * Keeps a list of quest lines in step with the state of each quest. Changes arrive through the
 * quest manager's event while the component is enabled, and Start sends the quests already there
 * through the same handler. A quest in progress gets a clone of the template; one that leaves
 * progress loses its list entry at once, while the line object lives on until its exit animation
 * ends.
 */
#include "ui/hud/quest_ui_manager.h"

#include <algorithm>

#include "platform/core/instantiate.h"
#include "platform/log/debug.h"

namespace Korvane::Scripts::UI {

using QuestState = DataAssets::Quest::QuestState;

void QuestUIManager::Reflect(Platform::TypeBuilder<QuestUIManager>& type) {
    type.Field("_questManager", &QuestUIManager::_questManager)
        .Field("_questTemplate", &QuestUIManager::_questTemplate)
        .Field("_questsContainer", &QuestUIManager::_questsContainer);
}
KORVANE_REGISTER_COMPONENT(QuestUIManager, Platform::Behaviour);

void QuestUIManager::OnEnable() {
    if (DataAssets::QuestManager* manager = _questManager.Get())
        manager->OnQuestChange.Add(this, &QuestUIManager::OnQuestChange);
}

void QuestUIManager::OnDisable() {
    if (DataAssets::QuestManager* manager = _questManager.Get())
        manager->OnQuestChange.Remove(this, &QuestUIManager::OnQuestChange);
}

// Picks up quests that were in progress before this component began to listen. Each new line goes
// on top, so the last such quest in the manager's list ends up highest.
void QuestUIManager::Start() {
    DataAssets::QuestManager* manager = _questManager.Get();
    if (manager == nullptr) return;
    // A copy: a line's creation never changes the manager's list, but the walk does not lean on that.
    const std::vector<Platform::Ref<DataAssets::Quest>> quests = manager->Quests();
    for (const Platform::Ref<DataAssets::Quest>& quest : quests)
        if (quest) OnQuestChange(quest.Get());
}

void QuestUIManager::OnQuestChange(DataAssets::Quest* quest) {
    if (quest == nullptr) return;
    const QuestState state = quest->CurrentQuestState();
    // Lines destroyed from outside are dropped from the list first.
    std::erase_if(_questItems, [](const Platform::Ref<QuestUIItem>& item) { return !item; });
    if (state == QuestState::NotStarted || state == QuestState::Completed) {
        for (auto it = _questItems.begin(); it != _questItems.end(); ++it) {
            // Dereferenced without a null test, which relies on the empty references having been
            // erased above.
            if (it->Get()->BindedQuest() != quest) continue;
            // The pointer is taken first because erase invalidates the iterator. With the entry
            // gone before the exit starts, a repeated message cannot send the same line away
            // twice.
            QuestUIItem* item = it->Get();
            _questItems.erase(it);
            item->DisappearAndDestroy();
            return;
        }
    }
    // A NotStarted or Completed quest that has no line ends here.
    if (state != QuestState::InProgress) return;
    const Platform::SceneObject* original = _questTemplate.Get();
    if (original == nullptr) {
        Platform::Debug::LogError("[QuestUIManager]: No quest line template | object = " + sceneObject().name());
        return;
    }
    Platform::SceneObject* line = Platform::Instantiate(*original, _questsContainer.Get());
    if (line == nullptr) return;
    line->SetActive(true);
    auto* item = line->GetComponent<QuestUIItem>();
    if (item == nullptr) {
        Platform::Debug::LogError("[QuestUIManager]: The quest line template has no QuestUIItem | object = " +
                                  sceneObject().name());
        // A clone without the component could show no quest, so it is not left in the container.
        Platform::Object::Destroy(line);
        return;
    }
    _questItems.emplace_back(item);
    item->SetQuestInfo(quest);
    line->transform().SetAsFirstSibling();
}

}  // namespace Korvane::Scripts::UI
