/*
 * Writes the designer's values into the save file when the single instance awakes, then tells the
 * currency displays to refresh. Currencies are set to the given amounts, while level progress,
 * player level and experience are only ever raised. Nothing is written or raised with the debug
 * switch off.
 */
#include "services/notifications/debug_manager.h"

#include <algorithm>
#include <string>

#include "platform/core/single_instance.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::Utils {

using Instances = Platform::SingleInstance<DebugManager>;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Platform::SaveStore;

void DebugManager::Reflect(Platform::TypeBuilder<DebugManager>& type) {
    type.Field("_debugMode", &DebugManager::_debugMode)
        .Field("_lastOpenedLevel", &DebugManager::_lastOpenedLevel)
        .Field("_softCurrency", &DebugManager::_softCurrency)
        .Field("_hardCurrency", &DebugManager::_hardCurrency)
        .Field("_playerLevel", &DebugManager::_playerLevel)
        .Field("_playerExp", &DebugManager::_playerExp);
}

DebugManager* DebugManager::Instance() {
    return Instances::Instance();
}

void DebugManager::Awake() {
    // A duplicate that fails the claim returns before touching the save file, so its field values
    // never count.
    if (!Instances::Claim(*this, true)) return;
    SetDebugValues();
}

void DebugManager::OnDestroy() {
    Instances::ReleaseIfSelf(*this);
}

void DebugManager::SetDebugValues() const {
    if (!_debugMode) return;
    {
        // Debug values only: a failed write is logged by the store and the tester sees the old value.
        auto batch = SaveStore::BeginBatch();  // one write of the save file for every key below
        // Currencies are overwritten in both directions: a saved 500 becomes 0 if the field is
        // left at 0.
        static_cast<void>(SaveStore::Save("SoftCurrency", _softCurrency));
        static_cast<void>(SaveStore::Save("HardCurrency", _hardCurrency));
        // The field is a count and the saved id is zero-based. With 3, an id below 2 is raised to
        // 2 and levels 0, 1 and 2 are marked completed; a saved id of 7 stays. With 0, nothing is
        // written here.
        if (_lastOpenedLevel >= 0) {
            if (SaveStore::Load<int>("LastOpenedLevelID", -1) < _lastOpenedLevel - 1)
                static_cast<void>(SaveStore::Save("LastOpenedLevelID", _lastOpenedLevel - 1));
            for (int i = 0; i < _lastOpenedLevel; ++i)
                static_cast<void>(SaveStore::Save("IsLevelCompleted" + std::to_string(i), true));
        }
    }
    // Raised after the batch's scope has closed, with amounts read back from the store, so the
    // displays show what was really saved.
    EventController::Raise<EventMessage::SetSoftCurrencyUI>(SaveStore::Load<int>("SoftCurrency", 0), false);
    EventController::Raise<EventMessage::SetHardCurrencyUI>(SaveStore::Load<int>("HardCurrency", 0), false);
    // A missing level counts as 1, so the field's default of 1 writes nothing. A saved 5 stays
    // with the field at 3 and becomes 8 with the field at 8.
    if (SaveStore::Load<int>("PlayerLevel", 1) < _playerLevel)
        static_cast<void>(SaveStore::Save("PlayerLevel", std::max(1, _playerLevel)));
    if (SaveStore::Load<int>("ExpPoints", 0) < _playerExp)
        static_cast<void>(SaveStore::Save("ExpPoints", _playerExp));
}

KORVANE_REGISTER_COMPONENT(DebugManager, Platform::Behaviour);

}  // namespace Korvane::Scripts::Utils
