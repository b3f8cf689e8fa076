/*
 * Runs the shop as one list at a time under a shared parent. Opening freezes game time, fetches
 * the weapon and hero data and selects a tab; a switch releases the old list and loads the new
 * template asynchronously. The completion passes a generation check, then fills the hero or weapon
 * list from the data. Closing releases the list and the assets, then restores the time scale and
 * the minimap before the base closes.
 */
#include "ui/popups/shop_popup.h"

#include <fmt/format.h>

#include <utility>

#include "game_data/asset_container.h"
#include "platform/log/debug.h"
#include "platform/time/time.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/lists/fill_when_ready.h"
#include "ui/lists/info_adapters.h"
#include "ui/popups/popup_args.h"
#include "ui/popups/popup_ui_manager.h"

namespace Korvane::Scripts::UI {

namespace {

using Game::AssetContainer;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;

}  // namespace

void ShopPopup::Reflect(Platform::TypeBuilder<ShopPopup>& type) {
    type.Field("_tabsFocusImages", &ShopPopup::_tabsFocusImages)
        .Field("_scrollViewsParent", &ShopPopup::_scrollViewsParent)
        .Field("_preloader", &ShopPopup::_preloader)
        .Field("_weaponsScrollView", &ShopPopup::_weaponsScrollView)
        .Field("_heroesScrollView", &ShopPopup::_heroesScrollView)
        .Field("_softCurrencyScrollView", &ShopPopup::_softCurrencyScrollView)
        .Field("_hardCurrencyScrollView", &ShopPopup::_hardCurrencyScrollView)
        .Method("OnTabClick", &ShopPopup::OnTabClick);
}

void ShopPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    // A negative value means nothing is cached yet. Without this check a second call on the open
    // shop would cache the 0 set just below, and closing would leave the game frozen.
    if (_cachedTimeScale < 0) {
        _cachedTimeScale = Platform::Time::timeScale();
        Platform::Time::SetTimeScale(0);
    }
    AssetContainer* container = AssetContainer::Instance();
    // Without a container both references stay null, and the lists are later filled with no cards
    // instead of failing here.
    _weaponInfos = container != nullptr ? container->WeaponInfos() : nullptr;
    _heroInfos = container != nullptr ? container->HeroInfos() : nullptr;
    const PopupArgsReader reader(popupName, args);
    // With no argument the weapons tab opens. The current index starts at -1, so the first call
    // with a valid tab is never taken for a repeat.
    OnTabClick(reader.Int(0, PopupArgsReader::Need::Optional).value_or(kWeaponsTab));
    EventController::Raise<EventMessage::HideMinimap>();
}

// OnTabClick lets only 0 to 3 through, so the default case stands for the hard currency tab.
const Platform::AssetReference& ShopPopup::TabTemplate(int index) const {
    switch (index) {
        case kWeaponsTab: return _weaponsScrollView;
        case kHeroesTab: return _heroesScrollView;
        case kSoftCurrencyTab: return _softCurrencyScrollView;
        default: return _hardCurrencyScrollView;
    }
}

// Disconnects first, so a fill still waiting for the old list cannot run once that list is
// released. The validity check allows a call before any list was loaded.
void ShopPopup::ReleaseList() {
    _initialized.Disconnect();
    if (_scrollViewOperationHandles.IsValid()) Platform::Assets::ReleaseInstance(_scrollViewOperationHandles);
}

void ShopPopup::OnTabClick(int toggleIndex) {
    if (toggleIndex < 0 || toggleIndex >= kTabCount) {
        Platform::Debug::LogError(fmt::format("[ShopPopup]: There is no such tab | tab = {0} | tabs = {1}", toggleIndex,
                                              kTabCount));
        return;
    }
    if (toggleIndex == _currentToggleIndex) return;
    // Set before the load starts, so a second click on a tab that is still loading does not load
    // it twice.
    _currentToggleIndex = toggleIndex;
    for (const auto& image : _tabsFocusImages)
        if (Platform::Image* focus = image.Get()) focus->SetEnabled(false);
    // The number of focus images comes from the scene and may be smaller than the number of tabs.
    if (static_cast<std::size_t>(toggleIndex) < _tabsFocusImages.size())
        if (Platform::Image* focus = _tabsFocusImages[static_cast<std::size_t>(toggleIndex)].Get()) focus->SetEnabled(true);
    ReleaseList();
    if (Platform::SceneObject* preloader = _preloader.Get()) preloader->SetActive(true);

    // Ties the completion to this switch. If tab 1 starts load 1 and tab 2 then starts load 2, the
    // completion of load 1 finds 1 against 2 and only releases its own handle.
    const std::uint64_t generation = ++_loadGeneration;
    _scrollViewOperationHandles =
        Platform::Assets::InstantiateAsync(TabTemplate(toggleIndex), Platform::Ref<Platform::Transform>(_scrollViewsParent.Get()));
    Platform::Ref<ShopPopup> self(this);
    _scrollViewOperationHandles.Completed([self, generation, toggleIndex](Platform::AssetHandle<Platform::SceneObject>& handle) {
        ShopPopup* shop = self.Get();
        // A shop gone while the tab loaded, or a tab switched away from: the list is nobody's.
        if (shop == nullptr || generation != shop->_loadGeneration) {
            if (handle.IsValid()) Platform::Assets::ReleaseInstance(handle);
            return;
        }
        shop->OnScrollViewInstantiated(handle, toggleIndex);
    });
}

void ShopPopup::OnScrollViewInstantiated(Platform::AssetHandle<Platform::SceneObject>& handle, int scrollViewIndex) {
    // Hidden before the result is checked, so a failed load does not leave the preloader running.
    if (Platform::SceneObject* preloader = _preloader.Get()) preloader->SetActive(false);
    Platform::SceneObject* instance = handle.Result().Get();
    if (instance == nullptr) {
        Platform::Debug::LogError(fmt::format("[ShopPopup]: The tab's list could not be made | tab = {0} | template = {1}",
                                              scrollViewIndex, TabTemplate(scrollViewIndex).guid));
        return;
    }
    if (scrollViewIndex == kHeroesTab) {
        std::vector<HeroInfoItemModel> models;
        // Missing data gives an empty list, and null entries are skipped so that no card is built
        // without a hero.
        if (const DataAssets::HeroInfos* heroes = _heroInfos.Get())
            for (const auto& hero : heroes->HeroesInfos())
                if (hero) models.push_back(HeroInfoItemModel{hero});
        auto* adapter = instance->GetComponent<HeroInfoAdapter>();
        if (adapter == nullptr)
            Platform::Debug::LogError("[ShopPopup]: The heroes tab has no hero list on its root");
        FillWhenReady(adapter, std::move(models), _initialized);
    } else if (scrollViewIndex == kWeaponsTab) {
        std::vector<WeaponInfoItemModel> models;
        if (const DataAssets::WeaponInfos* weapons = _weaponInfos.Get())
            for (const auto& weapon : weapons->WeaponsInfos())
                if (weapon) models.push_back(WeaponInfoItemModel{weapon, 0});
        auto* adapter = instance->GetComponent<WeaponInfoAdapter>();
        if (adapter == nullptr)
            Platform::Debug::LogError("[ShopPopup]: The weapons tab has no weapon list on its root");
        FillWhenReady(adapter, std::move(models), _initialized);
    }
    // The currency tabs' offers are fixed content and initialise themselves.
}

void ShopPopup::ClosePopup() {
    if (_isClosing) return;
    // The list goes before the info assets, so no card outlives the assets it was filled from.
    ReleaseList();
    if (DataAssets::WeaponInfos* weapons = _weaponInfos.Get()) weapons->ReleaseAllAssets();
    if (DataAssets::HeroInfos* heroes = _heroInfos.Get()) heroes->ReleaseAllAssets();
    // A cached 0 is a real value, from a shop opened while time already stood still, and is put
    // back as 0. Only a negative value, meaning nothing was cached, leaves the scale alone.
    if (_cachedTimeScale >= 0) Platform::Time::SetTimeScale(_cachedTimeScale);
    _cachedTimeScale = -1;
    const PopupUIManager* manager = PopupUIManager::Instance();
    // The minimap stays hidden while the level-failed popup is still open.
    if (manager == nullptr || !manager->IsPopupOpened(PopupNames::LevelFailedPopup))
        EventController::Raise<EventMessage::ShowMinimap>();
    PopupUI::ClosePopup();
}

void ShopPopup::OnDestroy() {
    // Covers a shop destroyed without ClosePopup, whose list instance would otherwise stay
    // allocated.
    ReleaseList();
    PopupUI::OnDestroy();
}

KORVANE_REGISTER_COMPONENT(ShopPopup, PopupUI);

}  // namespace Korvane::Scripts::UI
