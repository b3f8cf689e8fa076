/*
 * Shows short texts that rise from a start point and fade, reusing instances made once in Awake.
 * An inactive scene object marks a free text: the second Update puts the pool away, StartJumpText
 * activates the first free one, and the end of its rise deactivates it again. Both StartJumpPoints
 * forms end in StartJumpText.
 */
#include "toolkit/ui/jump_text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/instantiate.h"
#include "platform/core/transform.h"
#include "platform/random/random.h"
#include "platform/tween/tween.h"

namespace Korvane::Scripts::HelpfulScripts::UI {

void JumpText::Awake() {
    const int size = std::max(_poolSize, 0);  // a negative size makes an empty pool
    _textsPool.clear();
    _textsPool.reserve(static_cast<std::size_t>(size));  // the pool never grows
    const Platform::SceneObject* prototype = _textTemplate.Get();
    for (int i = 0; i < size && prototype != nullptr; ++i) {
        Platform::SceneObject* instance = Platform::Instantiate(*prototype, &transform());
        // A failed instance, or one without a text, still takes a slot as an empty reference,
        // which the later loops skip.
        Platform::Text3D* text = instance != nullptr ? instance->GetComponentInChildren<Platform::Text3D>(true) : nullptr;
        _textsPool.emplace_back(text);
    }
}

void JumpText::Update() {
    if (++_updates != 2) return;
    for (const auto& text : _textsPool)
        if (Platform::Text3D* t = text.Get()) t->sceneObject().SetActive(false);
}

void JumpText::OnDestroy() {
    // Their tweens die with them, callbacks unrun.
    for (const auto& text : _textsPool)
        if (Platform::Text3D* t = text.Get()) Platform::Object::Destroy(&t->sceneObject());
}

void JumpText::StartJumpText(const std::string& text, Platform::Color color) {
    _endPoint = Platform::Vector3(0.f);
    Platform::Text3D* free = nullptr;
    for (const auto& pooled : _textsPool) {
        Platform::Text3D* t = pooled.Get();
        if (t != nullptr && !t->sceneObject().activeSelf()) {
            free = t;
            break;
        }
    }
    if (free == nullptr) return;
    Platform::Transform& moved = free->transform();
    // Set before the tween is built, because the target height is measured from this position;
    // without a start point the text rises from where it stands.
    if (const Platform::Transform* start = _startPoint.Get()) moved.SetPosition(start->position());
    free->SetText(text);
    free->SetColor(color);
    free->sceneObject().SetActive(true);

    // Random within a third either way: a _jumpHeight of 3 gives a rise between 2 and 4.
    const float height = Platform::Random::Range(_jumpHeight - _jumpHeight / 3, _jumpHeight + _jumpHeight / 3);
    const Platform::Ref<Platform::Text3D> ref(free);
    Platform::Tw::MoveY(Platform::Ref<Platform::Transform>(&moved), moved.position().y + height, _animationTime)
        .SetTarget(Platform::Ref<Platform::Object>(free))
        .OnComplete([ref] {
            if (Platform::Text3D* t = ref.Get()) t->sceneObject().SetActive(false);
        });
    // Fades from the colour's own alpha to 0, slowly at first: halfway through, an alpha of 1 is
    // still 0.875, since only 0.5 cubed of the way is done.
    Platform::Tw::To([ref] { return ref ? ref->color().a : 0.f; },
                     [ref](float a) {
                         if (Platform::Text3D* t = ref.Get()) {
                             Platform::Color c = t->color();
                             c.a = a;
                             t->SetColor(c);
                         }
                     },
                     0.f, _animationTime)
        .SetTarget(Platform::Ref<Platform::Object>(free))
        .SetEase(Platform::Ease::InCubic);
}

void JumpText::StartJumpPoints() { StartJumpText("10", _positiveValueColor); }

void JumpText::StartJumpPoints(float value) {
    // The size is rounded up and the sign is left to the colour: -2.3 shows "3" in the negative
    // colour, and 0 shows "0" in that colour too.
    const auto whole = static_cast<long long>(std::ceil(std::fabs(value)));
    StartJumpText(std::to_string(whole), value <= 0 ? _negativeValueColor : _positiveValueColor);
}

KORVANE_REGISTER_COMPONENT(JumpText, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::UI
