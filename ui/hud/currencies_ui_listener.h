// The soft and hard currency counters of a screen. They keep their own shown amounts, which follow the bus
// and may differ from the save file until the next set message.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"

namespace Korvane::Scripts::UI {

class CurrenciesUIListener final : public Platform::Behaviour {
public:
    static constexpr float _addAnimationDuration = 0.5f;
    static constexpr float _addScaleTween = 0.2f;
    static constexpr const char* _softCurrencyTweenName = "SoftCurrencyTween";
    static constexpr const char* _hardCurrencyTweenName = "HardCurrencyTween";

    static void Reflect(Platform::TypeBuilder<CurrenciesUIListener>& type);

    void OnAddSoftCurrency(int amount);
    void OnSetSoftCurrency(int amount, bool animate);
    // Without a hard-currency text the hard messages change nothing at all.
    void OnAddHardCurrency(int amount);
    void OnSetHardCurrency(int amount, bool animate);

    int SoftCurrencyAmount() const { return _softCurrencyAmount; }
    int HardCurrencyAmount() const { return _hardCurrencyAmount; }

    bool _loadCurrencyDataOnStart = false;
    Platform::Ref<Platform::Text> _softCurrencyText;
    Platform::Ref<Platform::Text> _hardCurrencyText;  // may be absent

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Set(Platform::Text* text, int CurrenciesUIListener::*amountField, const char* tweenName, int amount,
             bool animate);
    static void Redraw(Platform::Text* text, int shown);

    int _softCurrencyAmount = 0;
    int _hardCurrencyAmount = 0;
};

}  // namespace Korvane::Scripts::UI
