// Scene-bound refresh of the currency counters from the save file (buttons and popups call it).
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::UI {

class CurrenciesValuesUpdater final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<CurrenciesValuesUpdater>& type);

    void UpdateSoftCurrency();  // SetSoftCurrencyUI(saved "SoftCurrency", animated)
    void UpdateHardCurrency();  // SetHardCurrencyUI(saved "HardCurrency", animated)
};

}  // namespace Korvane::Scripts::UI
