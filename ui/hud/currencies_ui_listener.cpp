/*
 * Keeps the soft and hard currency counters on screen in step with the event bus. Add messages
 * change the shown amount at once, while set messages either jump to a figure or, when animated,
 * count towards it with a pulse and a tint. Both currencies go through the same Set and Redraw,
 * told apart by a member pointer and a tween name. The amounts live in this component and are
 * never written to the save, which is read just once, in Start, and only if the flag asks for it.
 */
#include "ui/hud/currencies_ui_listener.h"

#include "game_data/game_values.h"
#include "platform/core/transform.h"
#include "platform/math/mathf.h"
#include "platform/save/save_store.h"
#include "platform/tween/tween.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Utils::GameValues;
using Utils::GameValuesKeys;

void CurrenciesUIListener::Reflect(Platform::TypeBuilder<CurrenciesUIListener>& type) {
    type.Field("_loadCurrencyDataOnStart", &CurrenciesUIListener::_loadCurrencyDataOnStart)
        .Field("_softCurrencyText", &CurrenciesUIListener::_softCurrencyText)
        .Field("_hardCurrencyText", &CurrenciesUIListener::_hardCurrencyText);
}
KORVANE_REGISTER_COMPONENT(CurrenciesUIListener, Platform::Behaviour);

// Both currencies have an add and a set message, and OnDisable must release the same four pairs of
// message and method.
void CurrenciesUIListener::OnEnable() {
    EventController::Subscribe<EventMessage::AddSoftCurrencyUI>(this, &CurrenciesUIListener::OnAddSoftCurrency);
    EventController::Subscribe<EventMessage::SetSoftCurrencyUI>(this, &CurrenciesUIListener::OnSetSoftCurrency);
    EventController::Subscribe<EventMessage::AddHardCurrencyUI>(this, &CurrenciesUIListener::OnAddHardCurrency);
    EventController::Subscribe<EventMessage::SetHardCurrencyUI>(this, &CurrenciesUIListener::OnSetHardCurrency);
}

void CurrenciesUIListener::OnDisable() {
    EventController::Unsubscribe<EventMessage::AddSoftCurrencyUI>(this, &CurrenciesUIListener::OnAddSoftCurrency);
    EventController::Unsubscribe<EventMessage::SetSoftCurrencyUI>(this, &CurrenciesUIListener::OnSetSoftCurrency);
    EventController::Unsubscribe<EventMessage::AddHardCurrencyUI>(this, &CurrenciesUIListener::OnAddHardCurrency);
    EventController::Unsubscribe<EventMessage::SetHardCurrencyUI>(this, &CurrenciesUIListener::OnSetHardCurrency);
}

// Calls the handlers directly instead of raising messages, so other listeners are not affected,
// and passes false so the first figure appears without a count. A currency that was never saved
// shows 0.
void CurrenciesUIListener::Start() {
    if (!_loadCurrencyDataOnStart) return;
    OnSetSoftCurrency(Platform::SaveStore::LoadInt(GameValuesKeys::Key(GameValues::SoftCurrency), 0), false);
    OnSetHardCurrency(Platform::SaveStore::LoadInt(GameValuesKeys::Key(GameValues::HardCurrency), 0), false);
}

// The amount grows even when there is no soft text, because Redraw does the null test. The hard
// counter differs: it returns before adding.
void CurrenciesUIListener::OnAddSoftCurrency(int amount) {
    _softCurrencyAmount += amount;
    Redraw(_softCurrencyText.Get(), _softCurrencyAmount);
}

void CurrenciesUIListener::OnSetSoftCurrency(int amount, bool animate) {
    Set(_softCurrencyText.Get(), &CurrenciesUIListener::_softCurrencyAmount, _softCurrencyTweenName, amount, animate);
}

void CurrenciesUIListener::OnAddHardCurrency(int amount) {
    Platform::Text* text = _hardCurrencyText.Get();
    if (text == nullptr) return;
    _hardCurrencyAmount += amount;
    Redraw(text, _hardCurrencyAmount);
}

// Set could cope with a null text, so this test is what keeps the hard amount unchanged when the
// text is absent.
void CurrenciesUIListener::OnSetHardCurrency(int amount, bool animate) {
    Platform::Text* text = _hardCurrencyText.Get();
    if (text == nullptr) return;
    Set(text, &CurrenciesUIListener::_hardCurrencyAmount, _hardCurrencyTweenName, amount, animate);
}

// The member pointer tells the shared code which amount to change, and the tween name groups that
// currency's animations so that one Kill reaches the scale, the colour and the count together.
void CurrenciesUIListener::Set(Platform::Text* text, int CurrenciesUIListener::*amountField, const char* tweenName,
                               int amount, bool animate) {
    int& shown = this->*amountField;
    if (!animate) {
        shown = amount;
        Redraw(text, shown);
        return;
    }
    // The colour compares with what is shown now, before a running count jumps to its target.
    const Platform::Color tint = amount < shown ? Platform::Color{1, 0, 0, 1} : Platform::Color{0, 1, 0, 1};
    // Passing true finishes the old animations instead of dropping them where they are. Otherwise
    // the relative scale below would build on a half-grown text, and the colour tween would take a
    // half-tinted colour as its resting one.
    Platform::Tw::Kill(Platform::TweenId{std::string(tweenName)}, true);

    const Platform::Ref<Platform::Object> link(this);
    if (text != nullptr) {
        // The scale is relative and runs out and back: a text at scale 1 grows to 1.2 and returns
        // to 1.
        Platform::Tw::Scale(Platform::Ref<Platform::Transform>(&text->transform()), Platform::Vector3{_addScaleTween},
                            _addAnimationDuration)
            .SetRelative(true)
            .SetLoops(2, Platform::LoopType::Yoyo)
            .SetUpdate(true)
            .SetId(tweenName)
            .SetLink(link);
        // The callbacks outlive this call, so they hold a Ref and test it on each use rather than
        // keep the raw text pointer, which could dangle.
        const Platform::Ref<Platform::Text> ref(text);
        Platform::Tw::To([ref] { return ref ? ref.Get()->color : Platform::Color::White(); },
                         [ref](Platform::Color c) {
                             if (ref) ref.Get()->color = c;
                         },
                         tint, _addAnimationDuration, Platform::Ref<Platform::Object>(text))
            .SetLoops(2, Platform::LoopType::Yoyo)
            .SetUpdate(true)
            .SetId(tweenName)
            .SetLink(link);
    }
    // The count writes the shown amount through the component, so a dead listener's count does nothing.
    const Platform::Ref<CurrenciesUIListener> self(this);
    const Platform::Ref<Platform::Text> textRef(text);
    // Starts from the shown amount and stores each step, so going from 100 to 80 passes through
    // the values between and SoftCurrencyAmount() or HardCurrencyAmount() returns them during the
    // half second. The text has its own Ref, so without one the amount still reaches its target.
    Platform::Tw::ToInt([self, amountField] { return self ? self.Get()->*amountField : 0; },
                        [self, amountField, textRef](int value) {
                            if (!self) return;
                            self.Get()->*amountField = value;
                            Redraw(textRef.Get(), value);
                        },
                        amount, _addAnimationDuration, link)
        .SetEase(Platform::Ease::Linear)
        .SetUpdate(true)
        .SetId(tweenName);
}

void CurrenciesUIListener::Redraw(Platform::Text* text, int shown) {
    if (text != nullptr) text->text = Platform::FormatGrouped(shown);
}

}  // namespace Korvane::Scripts::UI
