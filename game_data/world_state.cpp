/*
 * Carries a flag's change from a state to the manager's listeners. OnAwake subscribes to the
 * listed states, and SetCompleted then reaches OnWorldStateChanged through that subscription.
 * Resetting writes the flags directly and so notifies nobody.
 */
#include "game_data/world_state.h"

namespace Korvane::Scripts::DataAssets {

void WorldState::SetCompleted() {
    if (_completed) return;
    // Set before the signal, so listeners read the new value and a nested SetCompleted returns at
    // once.
    _completed = true;
    OnStateChanged.Invoke(this);
}

void WorldStatesManager::OnAwake() {
    if (!_states) return;
    for (const auto& ref : *_states) {
        WorldState* state = ref.Get();
        if (state == nullptr) continue;
        state->OnStateChanged.Add([this](WorldState* changed) { OnWorldStateChanged.Invoke(changed); },
                                  Platform::Ref<Platform::Object>(static_cast<Platform::Object*>(this)));
    }
}

void WorldStatesManager::OnApplicationQuit() {
    if (!_states) return;
    // Clear empties the whole signal, not just the manager's own subscription.
    for (const auto& ref : *_states)
        if (WorldState* state = ref.Get()) state->OnStateChanged.Clear();
}

void WorldStatesManager::OnResetValues() {
    if (!_states) return;
    for (const auto& ref : *_states)
        if (WorldState* state = ref.Get()) state->_completed = false;
}

KORVANE_REGISTER_DATA_ASSET(WorldState, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(WorldStatesManager, HelpfulScripts::DataAssets::DataAssetNotifiable);
KORVANE_REGISTER_RECORD(WorldStateCheck);

}  // namespace Korvane::Scripts::DataAssets
