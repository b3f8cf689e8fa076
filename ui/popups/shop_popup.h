// The shop: four tabs, each a list template loaded when its tab is chosen (weapon cards, hero cards, soft- and
// hard-currency offers). Game time stands still while it is open; its close restores the scale found at the
// first opening.
#pragma once

#include <cstdint>
#include <vector>

#include "game_data/hero_info.h"
#include "game_data/weapon_info.h"
#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/signal.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

class ShopPopup final : public PopupUI {
public:
    static constexpr int kWeaponsTab = 0;
    static constexpr int kHeroesTab = 1;
    static constexpr int kSoftCurrencyTab = 2;
    static constexpr int kHardCurrencyTab = 3;
    static constexpr int kTabCount = 4;

    static void Reflect(Platform::TypeBuilder<ShopPopup>& type);

    // args: [optional tab]. Again on the open shop, it keeps the first cached time scale and switches tab.
    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    // Also the tab buttons' handler. The tab shown, or one outside the four, changes nothing.
    void OnTabClick(int toggleIndex);
    void OnScrollViewInstantiated(Platform::AssetHandle<Platform::SceneObject>& handle, int scrollViewIndex);
    // Once: a second close while closing returns at once.
    void ClosePopup() override;

    int CurrentTab() const { return _currentToggleIndex; }
    float CachedTimeScale() const { return _cachedTimeScale; }
    Platform::SceneObject* CurrentList() const { return _scrollViewOperationHandles.Result().Get(); }

    std::vector<Platform::Ref<Platform::Image>> _tabsFocusImages;
    Platform::Ref<Platform::Transform> _scrollViewsParent;
    Platform::Ref<Platform::SceneObject> _preloader;
    Platform::AssetReference _weaponsScrollView;
    Platform::AssetReference _heroesScrollView;
    Platform::AssetReference _softCurrencyScrollView;
    Platform::AssetReference _hardCurrencyScrollView;

protected:
    void OnDestroy() override;

private:
    const Platform::AssetReference& TabTemplate(int index) const;
    void ReleaseList();

    Platform::Ref<DataAssets::WeaponInfos> _weaponInfos;
    Platform::Ref<DataAssets::HeroInfos> _heroInfos;
    Platform::AssetHandle<Platform::SceneObject> _scrollViewOperationHandles;
    float _cachedTimeScale = -1;
    int _currentToggleIndex = -1;
    // Which tab switch a load belongs to: a completion of a replaced list is not this one.
    std::uint64_t _loadGeneration = 0;
    Platform::ScopedConnection _initialized;
};

}  // namespace Korvane::Scripts::UI
