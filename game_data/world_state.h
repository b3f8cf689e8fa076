// Named boolean flags that scenes and designer state machines raise as the player advances, and the manager
// that resets them and forwards their changes. Nothing here is saved: every process starts from the reset or
// authored values.
#pragma once

#include <optional>
#include <vector>

#include "platform/assets/data_asset.h"
#include "platform/core/ref.h"
#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/not_unloadable_data_asset.h"

namespace Korvane::Scripts::DataAssets {

class WorldState final : public Platform::DataAsset {
public:
    bool Completed() const { return _completed; }

    // Notifies only on a change, so a trigger that fires twice moves its quests once.
    void SetCompleted();
    // Silent on purpose: the quests see the cleared flag at the next notification of any of their states.
    void ClearFlag() { _completed = false; }

    Platform::Signal<WorldState*> OnStateChanged;

    static void Reflect(Platform::TypeBuilder<WorldState>& type) {
        type.Field("_completed", &WorldState::_completed)
            .Method("SetCompleted", &WorldState::SetCompleted)
            .Method("ClearFlag", &WorldState::ClearFlag);
    }

private:
    friend class WorldStatesManager;
    bool _completed = false;
};

// A condition on one flag: it holds when the flag's value equals IsCompleted. A missing flag never holds.
struct WorldStateCheck {
    Platform::Ref<DataAssets::WorldState> WorldState;
    bool IsCompleted = false;

    bool Holds() const {
        const DataAssets::WorldState* state = WorldState.Get();
        return state != nullptr && state->Completed() == IsCompleted;
    }

    static void Reflect(Platform::TypeBuilder<WorldStateCheck>& type) {
        type.Field("WorldState", &WorldStateCheck::WorldState)
            .Field("IsCompleted", &WorldStateCheck::IsCompleted);
    }
};

class WorldStatesManager final : public HelpfulScripts::DataAssets::DataAssetNotifiable {
public:
    // Absent (not listed in content) is kept apart from an empty list: the reset skips an absent one.
    const std::optional<std::vector<Platform::Ref<WorldState>>>& States() const { return _states; }

    Platform::Signal<WorldState*> OnWorldStateChanged;

    void OnAwake() override;
    void OnStart() override {}
    void OnApplicationQuit() override;
    void OnResetValues() override;

    static void Reflect(Platform::TypeBuilder<WorldStatesManager>& type) {
        type.Field("_states", &WorldStatesManager::_states);
    }

private:
    std::optional<std::vector<Platform::Ref<WorldState>>> _states;
};

}  // namespace Korvane::Scripts::DataAssets
