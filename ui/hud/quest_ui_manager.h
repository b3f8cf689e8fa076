// The quest list of the level HUD: one line per quest in progress, newest on top.
#pragma once

#include <vector>

#include "game_data/quest.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_builder.h"
#include "ui/hud/quest_ui_item.h"

namespace Korvane::Scripts::UI {

class QuestUIManager final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<QuestUIManager>& type);

    // A quest no longer in progress sends its first line away; a quest in progress gets a new line on top
    // (a second one when it already has one).
    void OnQuestChange(DataAssets::Quest* quest);

    const std::vector<Platform::Ref<QuestUIItem>>& QuestItems() const { return _questItems; }

    Platform::Ref<DataAssets::QuestManager> _questManager;
    Platform::Ref<Platform::SceneObject> _questTemplate;
    Platform::Ref<Platform::Transform> _questsContainer;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    std::vector<Platform::Ref<QuestUIItem>> _questItems;
};

}  // namespace Korvane::Scripts::UI
