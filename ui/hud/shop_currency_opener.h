// Scene-bound: a tap on a currency plate opens the shop at that currency's tab.
#pragma once

#include "platform/core/component.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::UI {

class ShopCurrencyOpener final : public Platform::Behaviour {
public:
    static constexpr int kSoftCurrencyTab = 2;
    static constexpr int kHardCurrencyTab = 3;

    static void Reflect(Platform::TypeBuilder<ShopCurrencyOpener>& type);

    void OpenSoftCurrencyShop();
    void OpenHardCurrencyShop();
};

}  // namespace Korvane::Scripts::UI
