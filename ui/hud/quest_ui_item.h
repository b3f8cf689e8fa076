// One line of the quest list: it slides and fades in when its quest starts and out when it ends, and its
// object is destroyed once it has left, so a long session keeps no faded lines in the list.
#pragma once

#include "game_data/quest.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/math/math_types.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Scripts::UI {

class QuestUIItem final : public Platform::Behaviour {
public:
    static constexpr float kTweenSeconds = 1;

    static void Reflect(Platform::TypeBuilder<QuestUIItem>& type);

    DataAssets::Quest* BindedQuest() const { return _bindedQuest.Get(); }

    void SetQuestInfo(DataAssets::Quest* quest);
    void DisappearAndDestroy();

    Platform::Ref<Platform::Text> _questName;
    Platform::Ref<Platform::RectTransform> _containerToAnimate;
    Platform::Vector2 _appearDisappearPosition{0.f, 0.f};
    Platform::Ref<Platform::CanvasGroup> _canvasGroup;

private:
    void Slide(Platform::Vector2 to, float alpha, bool destroyAtEnd);

    Platform::Ref<DataAssets::Quest> _bindedQuest;
};

}  // namespace Korvane::Scripts::UI
