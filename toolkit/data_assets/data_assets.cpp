/*
 * Looks up asset references by name and passes awake, start and quit on to the listed data assets.
 * The notifier's Awake claims the single instance first; only the winner sets _isInstance, and
 * Start and OnApplicationQuit forward nothing without that flag. Each pass walks the assets in
 * list order and skips empty entries.
 */
#include "platform/log/debug.h"
#include "toolkit/data_assets/data_assets_behaviour_notifier.h"
#include "toolkit/data_assets/list_assets.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

Platform::AssetReference AssetReferenceList::GetAssetReferenceByName(std::string_view assetName) const {
    for (std::size_t i = 0; i < _assetReferenceNames.size(); ++i) {
        if (_assetReferenceNames[i] != assetName) continue;
        // The first match ends the search even when it has no reference. With names a, b, c and
        // references r0, r1, looking up c gives an empty reference, while an unknown z falls
        // through to r0.
        return i < _assetReferences.size() ? _assetReferences[i] : Platform::AssetReference{};
    }
    return _assetReferences.empty() ? Platform::AssetReference{} : _assetReferences.front();
}

void AssetReferenceList::OnEnable() {
    if (_assetReferenceNames.size() != _assetReferences.size())
        Platform::Debug::LogWarning("[AssetReferenceList]: Names and references differ in length | asset = " + name());
}

void DataAssetsBehaviourNotifier::Awake() {
    if (!Platform::SingleInstance<DataAssetsBehaviourNotifier>::Claim(*this, true)) return;
    _isInstance = true;
    for (const auto& asset : _dataAssets) {
        DataAssetNotifiable* a = asset.Get();
        if (a == nullptr) continue;
        // The optional reset precedes this asset's OnAwake, so the hook sees reset values; assets
        // later in the list are not reset yet.
        if (_resetValuesOnAwake) a->OnResetValues();
        a->OnAwake();
    }
}

void DataAssetsBehaviourNotifier::Start() {
    if (!_isInstance) return;
    for (const auto& asset : _dataAssets)
        if (DataAssetNotifiable* a = asset.Get()) a->OnStart();
}

void DataAssetsBehaviourNotifier::OnApplicationQuit() {
    if (!_isInstance) return;
    for (const auto& asset : _dataAssets)
        if (DataAssetNotifiable* a = asset.Get()) a->OnApplicationQuit();
}

void DataAssetsBehaviourNotifier::OnDestroy() {
    Platform::SingleInstance<DataAssetsBehaviourNotifier>::ReleaseIfSelf(*this);
}

KORVANE_REGISTER_DATA_ASSET(AssetReferenceList, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(SceneObjectList, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(TaggedAudioElement, Scripts::DataAssets::AudioElement);
KORVANE_REGISTER_DATA_ASSET(SoundsManager, Platform::DataAsset);
KORVANE_REGISTER_COMPONENT(DataAssetsBehaviourNotifier, Platform::Behaviour);

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
