// Bases of the game's data assets: the notifiable hooks, and the never-unloaded base whose reset and enable
// hooks run when the asset is enabled (the engine enables a data asset once it is loaded).
#pragma once

#include "platform/assets/data_asset.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

class DataAssetNotifiable : public Platform::DataAsset {
public:
    virtual void OnAwake() = 0;
    virtual void OnStart() = 0;
    virtual void OnApplicationQuit() = 0;
    virtual void OnResetValues() = 0;
};

class NotUnloadableDataAsset : public DataAssetNotifiable {
public:
    void OnAwake() override {}
    void OnStart() override {}
    void OnApplicationQuit() override {}
    void OnResetValues() override {}
    virtual void OnOnEnable() {}

    // The engine never unloads data assets, so the never-unload mark has nothing to do here.
    void OnEnable() override {
        OnResetValues();
        OnOnEnable();
    }
};

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
