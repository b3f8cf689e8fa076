/*
 * Reads the saved soft or hard currency and raises it on the event bus as an animated set message,
 * so that listening counters run to the saved figure.
 */
#include "ui/hud/currencies_values_updater.h"

#include "game_data/game_values.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Utils::GameValues;
using Utils::GameValuesKeys;

void CurrenciesValuesUpdater::Reflect(Platform::TypeBuilder<CurrenciesValuesUpdater>& type) {
    type.Method("UpdateSoftCurrency", &CurrenciesValuesUpdater::UpdateSoftCurrency)
        .Method("UpdateHardCurrency", &CurrenciesValuesUpdater::UpdateHardCurrency);
}
KORVANE_REGISTER_COMPONENT(CurrenciesValuesUpdater, Platform::Behaviour);

// Takes no amount, so a new balance must be saved before the call or the old one is announced. A
// missing save entry is announced as 0.
void CurrenciesValuesUpdater::UpdateSoftCurrency() {
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(
        Platform::SaveStore::LoadInt(GameValuesKeys::Key(GameValues::SoftCurrency), 0), true);
}

void CurrenciesValuesUpdater::UpdateHardCurrency() {
    EventController::Raise<EventMessage::SetHardCurrencyUI>(
        Platform::SaveStore::LoadInt(GameValuesKeys::Key(GameValues::HardCurrency), 0), true);
}

}  // namespace Korvane::Scripts::UI
