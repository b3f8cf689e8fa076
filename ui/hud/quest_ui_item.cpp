/*
 * Animates one quest line in and out with two one-second tweens, one for the group's alpha and one
 * for the container's position. Both directions go through Slide and differ only in the end
 * position, the end alpha and whether the object is destroyed afterwards. The tweens are linked to
 * this component.
 */
#include "ui/hud/quest_ui_item.h"

#include "platform/core/scene_object.h"
#include "platform/loc/string_tables.h"
#include "platform/tween/tween.h"

namespace Korvane::Scripts::UI {

void QuestUIItem::Reflect(Platform::TypeBuilder<QuestUIItem>& type) {
    type.Field("_questName", &QuestUIItem::_questName)
        .Field("_containerToAnimate", &QuestUIItem::_containerToAnimate)
        .Field("_appearDisappearPosition", &QuestUIItem::_appearDisappearPosition)
        .Field("_canvasGroup", &QuestUIItem::_canvasGroup)
        .Method("DisappearAndDestroy", &QuestUIItem::DisappearAndDestroy);
}
KORVANE_REGISTER_COMPONENT(QuestUIItem, Platform::Behaviour);

// The line is made invisible and put at its off position before Slide, because the tweens run from
// the current values; (0, 0) is the resting position. A null quest leaves the name text as it was
// but still plays the entry.
void QuestUIItem::SetQuestInfo(DataAssets::Quest* quest) {
    _bindedQuest = Platform::Ref<DataAssets::Quest>(quest);
    if (Platform::Text* name = _questName.Get(); name != nullptr && quest != nullptr)
        name->text = Platform::Localization::GetString(quest->QuestName());
    if (Platform::CanvasGroup* group = _canvasGroup.Get()) group->alpha = 0;
    if (Platform::RectTransform* container = _containerToAnimate.Get())
        container->anchoredPosition = _appearDisappearPosition;
    Slide({0.f, 0.f}, 1.f, false);
}

void QuestUIItem::DisappearAndDestroy() { Slide(_appearDisappearPosition, 0.f, true); }

void QuestUIItem::Slide(Platform::Vector2 to, float alpha, bool destroyAtEnd) {
    const Platform::Ref<Platform::Object> link(this);
    if (Platform::CanvasGroup* group = _canvasGroup.Get()) {
        const Platform::Ref<Platform::CanvasGroup> ref(group);
        Platform::Tw::Fade([ref] { return ref ? ref.Get()->alpha : 0.f; },
                           [ref](float a) {
                               if (ref) ref.Get()->alpha = a;
                           },
                           alpha, kTweenSeconds, Platform::Ref<Platform::Object>(group))
            .SetLink(link);
    }
    // A reference and not a bare pointer, since the callback runs a second later and the component
    // may be gone by then.
    const Platform::Ref<QuestUIItem> self(this);
    // The line goes when its move ends: a line that merely faded out would stay in the list's layout.
    auto finish = [self, destroyAtEnd] {
        if (destroyAtEnd && self) Platform::Object::Destroy(&self.Get()->sceneObject());
    };
    Platform::RectTransform* container = _containerToAnimate.Get();
    // Without a container there is no move to wait for, so an empty tween of the same length
    // carries the callback: the fade still gets its full second and a leaving line is still
    // destroyed.
    if (container == nullptr) {
        Platform::Tw::Float(0.f, 1.f, kTweenSeconds, [](float) {}).SetLink(link).OnComplete(finish);
        return;
    }
    const Platform::Ref<Platform::RectTransform> ref(container);
    Platform::Tw::To([ref] { return ref ? ref.Get()->anchoredPosition : Platform::Vector2{0.f, 0.f}; },
                     [ref](Platform::Vector2 p) {
                         if (ref) ref.Get()->anchoredPosition = p;
                     },
                     to, kTweenSeconds, Platform::Ref<Platform::Object>(container))
        .SetLink(link)
        .OnComplete(finish);
}

}  // namespace Korvane::Scripts::UI
