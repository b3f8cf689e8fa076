// A loose prop that the player can move. Once it gets far from the player, falls out of the world or the
// application pauses, a tracked prop writes its template and pose into the save file of the world sector it
// stands in; far or fallen, the instance goes away. A sector's restorer brings it back later.
#pragma once

#include <string>

#include "platform/assets/asset_reference.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "game_data/world_state.h"
#include "toolkit/data_assets/variables.h"
#include "world/dynamic_objects_data.h"

namespace Korvane::Scripts::World {

class DynamicObject final : public Platform::Behaviour {
public:
    using VariableSceneObject = HelpfulScripts::DataAssets::VariableSceneObject;

    Platform::Ref<VariableSceneObject> Player;
    bool _trackObject = false;
    Platform::AssetReference _dynamicObjectAssetReference;
    bool _useStateToStopSpawning = false;
    DataAssets::WorldStateCheck _stateToStopSpawning;

    static constexpr float _distanceToDestroy = 50.f;
    static constexpr int _framesToPass = 10;
    // Beyond this the prop is out of range: the single-precision product, a little more than two sectors.
    static constexpr float kReleaseDistance = 2.1f * _distanceToDestroy;
    static constexpr float kFallHeight = -10.f;
    static constexpr float kRaise = 10.f;

    static void Reflect(Platform::TypeBuilder<DynamicObject>& type) {
        type.Field("Player", &DynamicObject::Player)
            .Field("_trackObject", &DynamicObject::_trackObject)
            .Field("_dynamicObjectAssetReference", &DynamicObject::_dynamicObjectAssetReference)
            .Field("_useStateToStopSpawning", &DynamicObject::_useStateToStopSpawning)
            .Field("_stateToStopSpawning", &DynamicObject::_stateToStopSpawning);
    }

    // Writes the prop's entry into its sector file; false when nothing was written (logged, or the stop
    // state is reached: only the state's flag counts there, not the check's expected value).
    bool SaveDynamicObjectState();
    // The record that would be written now.
    DynamicObjectDataToSave Record() const;
    const std::string& Id() const { return _dynamicObjectAssetReference.guid; }
    bool IsReleased() const { return _released; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    void FindPlayer();
    void ReleaseOutOfRange();

    Platform::Ref<Platform::Transform> _playerTransform;
    int _framesPassed = 0;
    bool _released = false;  // the out-of-range release ran; it runs once whatever made the instance
};

}  // namespace Korvane::Scripts::World
