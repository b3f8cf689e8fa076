/*
 * Fills the two selection windows with what the player may pick. InitializePopup takes the
 * catalogue from the asset container, MakeList instantiates the list template and waits for it,
 * and the Set...Data method filters the catalogue into item models, which FillWhenReady receives
 * together with the adapter. Each window keeps the handle of its list, which is released when the
 * list is made again or the window is destroyed.
 */
#include "ui/popups/selection_popups.h"

#include <fmt/format.h>

#include <utility>

#include "game_data/asset_container.h"
#include "game_data/helpers.h"
#include "game_data/player_info.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "ui/lists/fill_when_ready.h"
#include "ui/popups/popup_args.h"

namespace Korvane::Scripts::UI {

namespace {

using Game::AssetContainer;
using Utils::Helpers;

// Makes the list under its parent and waits for it; the previous list of the same window goes first.
template <class Adapter>
Adapter* MakeList(const char* popup, const Platform::AssetReference& reference, Platform::Transform* parent,
                  Platform::AssetHandle<Platform::SceneObject>& handle) {
    // Assigning the new handle would overwrite the window's only means of releasing the earlier
    // list, so this release has to come first.
    if (handle.IsValid()) Platform::Assets::ReleaseInstance(handle);
    handle = Platform::Assets::InstantiateAsync(reference, Platform::Ref<Platform::Transform>(parent));
    // Blocks until the instantiation has ended, so the result can be read in this same call.
    handle.WaitForCompletion();
    Platform::SceneObject* instance = handle.Result().Get();
    if (instance == nullptr) {
        Platform::Debug::LogError(fmt::format("[{0}]: The list template could not be made | template = {1}", popup,
                                              reference.guid));
        // The handle stays stored after a failure; the next MakeList or OnDestroy releases it if
        // it is still valid.
        return nullptr;
    }
    auto* adapter = instance->GetComponent<Adapter>();
    if (adapter == nullptr)
        Platform::Debug::LogError(fmt::format("[{0}]: The list template has no list adapter on its root | template = {1}",
                                              popup, reference.guid));
    return adapter;
}

}  // namespace

void HeroSelectionPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    AssetContainer* container = AssetContainer::Instance();
    // Must be set before SetHeroesData, which reads the catalogue from this member; a null
    // catalogue gives an empty list.
    _heroInfos = container != nullptr ? container->HeroInfos() : nullptr;
    SetHeroesData();
}

void HeroSelectionPopup::SetHeroesData() {
    _heroInfoAdapter = MakeList<HeroInfoAdapter>("HeroSelectionPopup", _scrollViewTemplate, _srcollViewParent.Get(),
                                                 _scrollViewTemplateOperationHandle);
    std::vector<HeroInfoItemModel> models;
    AssetContainer* container = AssetContainer::Instance();
    const DataAssets::PlayerInfo* player = container != nullptr ? container->PlayerInfo() : nullptr;
    // Stays null without a container, a player or a chosen hero; then no hero is left out as the
    // current one.
    const DataAssets::HeroInfo* current = player != nullptr ? player->PlayerHeroInfo() : nullptr;
    if (const DataAssets::HeroInfos* heroes = _heroInfos.Get())
        for (const auto& ref : heroes->HeroesInfos()) {
            DataAssets::HeroInfo* hero = ref.Get();
            if (hero == nullptr || !Helpers::IsHeroOpened(*hero)) continue;
            // Matches by name, not by object. With A, B and C opened and B current, the list shows
            // A and C.
            if (current != nullptr && hero->HeroName == current->HeroName) continue;
            models.push_back(HeroInfoItemModel{Platform::Ref<DataAssets::HeroInfo>(hero)});
        }
    // The adapter is null here when MakeList failed, and the models may be empty; both are passed
    // on as they are.
    FillWhenReady(_heroInfoAdapter.Get(), std::move(models), _initialized);
}

// Disconnects before the list is released, so the signal cannot call into a window that is being
// torn down.
void HeroSelectionPopup::OnDestroy() {
    _initialized.Disconnect();
    if (_scrollViewTemplateOperationHandle.IsValid()) Platform::Assets::ReleaseInstance(_scrollViewTemplateOperationHandle);
    PopupUI::OnDestroy();
}

KORVANE_REGISTER_COMPONENT(HeroSelectionPopup, PopupUI);

void WeaponSelectionPopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    const PopupArgsReader reader(popupName, args);
    // A missing argument becomes slot 0 without a log; a number below 0, or equal to kMinimumSlots
    // or above, is logged and also becomes 0.
    const int slot = reader.Int(0).value_or(0);
    if (slot < 0 || slot >= DataAssets::PlayerInfo::kMinimumSlots) {
        Platform::Debug::LogError(fmt::format(
            "[WeaponSelectionPopup]: Weapon slot outside the slots, slot 0 is filled | slot = {0} | slots = {1}", slot,
            DataAssets::PlayerInfo::kMinimumSlots));
        _slotIndex = 0;
    } else {
        _slotIndex = slot;
    }
    AssetContainer* container = AssetContainer::Instance();
    _weaponInfos = container != nullptr ? container->WeaponInfos() : nullptr;
    // Runs after _slotIndex is settled, because each model copies the slot when it is built.
    SetWeaponsData();
}

void WeaponSelectionPopup::SetWeaponsData() {
    _weaponInfoAdapter = MakeList<WeaponInfoAdapter>("WeaponSelectionPopup", _scrollViewTemplate,
                                                     _srcollViewParent.Get(), _scrollViewTemplateOperationHandle);
    std::vector<WeaponInfoItemModel> models;
    if (const DataAssets::WeaponInfos* weapons = _weaponInfos.Get())
        for (const auto& ref : weapons->WeaponsInfos()) {
            DataAssets::WeaponInfo* weapon = ref.Get();
            // The inventory check takes no slot, so a weapon the player already carries is left
            // out whichever slot this window fills.
            if (weapon == nullptr || !Helpers::IsWeaponOpened(*weapon) || Helpers::IsWeaponInInventory(*weapon))
                continue;
            models.push_back(WeaponInfoItemModel{Platform::Ref<DataAssets::WeaponInfo>(weapon), _slotIndex});
        }
    FillWhenReady(_weaponInfoAdapter.Get(), std::move(models), _initialized);
}

void WeaponSelectionPopup::OnDestroy() {
    _initialized.Disconnect();
    if (_scrollViewTemplateOperationHandle.IsValid()) Platform::Assets::ReleaseInstance(_scrollViewTemplateOperationHandle);
    PopupUI::OnDestroy();
}

KORVANE_REGISTER_COMPONENT(WeaponSelectionPopup, PopupUI);

}  // namespace Korvane::Scripts::UI
