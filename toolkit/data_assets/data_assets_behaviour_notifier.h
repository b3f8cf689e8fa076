// Hands the process's awake, start and quit moments to the data assets that want them. One per process,
// before every other component of the game (order -200).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/single_instance.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/not_unloadable_data_asset.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

class DataAssetsBehaviourNotifier final : public Platform::Behaviour {
public:
    static constexpr int kExecutionOrder = -200;
    static DataAssetsBehaviourNotifier* Instance() { return Platform::SingleInstance<DataAssetsBehaviourNotifier>::Instance(); }

    static void Reflect(Platform::TypeBuilder<DataAssetsBehaviourNotifier>& type) {
        type.Field("_dataAssets", &DataAssetsBehaviourNotifier::_dataAssets)
            .Field("_resetValuesOnAwake", &DataAssetsBehaviourNotifier::_resetValuesOnAwake);
    }

    std::vector<Platform::Ref<DataAssetNotifiable>> _dataAssets;
    bool _resetValuesOnAwake = false;

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    bool _isInstance = false;
};

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
