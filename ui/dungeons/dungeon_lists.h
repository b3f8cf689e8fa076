// The dungeon mode's screen: a virtualized list of dungeon cards, and, once a card is chosen, the list of that
// dungeon's levels with a back and a start button. The result popup of a dungeon level is here too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game_data/dungeon_info.h"
#include "platform/assets/assets.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/signal.h"
#include "platform/listview/data_store.h"
#include "platform/listview/list_adapter.h"
#include "platform/reflect/type_builder.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

// One card of the dungeon list. It points to its DungeonInfo through a Ref, while the level model
// below carries its level by value.
struct DungeonInfoItemModel {
    Platform::Ref<DataAssets::DungeonInfo> DungeonInfo;
};

// One row of the level list: its own copy of the level plus four flags about its state. The flags
// start false and nothing in this type ties them together, so whoever builds the list has to keep
// them consistent, for example by marking just the final row as the last.
struct DungeonLevelItemModel {
    DataAssets::DungeonLevel DungeonLevel;
    bool IsLevelCompleted = false;
    bool IsCurrentLevel = false;
    bool IsRewardReceived = false;
    bool IsLastLevel = false;
};

class DungeonInfoView final : public Platform::Behaviour {
public:
    // The four references are registered under their own names as strings, so renaming a member
    // means changing its key as well. _cachedDungeonInfo is not registered, so reflection does not
    // see it.
    static void Reflect(Platform::TypeBuilder<DungeonInfoView>& type) {
        type.Field("_dungeonImage", &DungeonInfoView::_dungeonImage)
            .Field("_dungeonName", &DungeonInfoView::_dungeonName)
            .Field("_button", &DungeonInfoView::_button)
            .Field("_lockSceneObject", &DungeonInfoView::_lockSceneObject);
    }

    void SetData(const DungeonInfoItemModel& model);

    Platform::Ref<Platform::Image> _dungeonImage;
    Platform::Ref<Platform::Text> _dungeonName;
    Platform::Ref<Platform::Button> _button;
    Platform::Ref<Platform::SceneObject> _lockSceneObject;

private:
    Platform::Ref<DataAssets::DungeonInfo> _cachedDungeonInfo;
};

class DungeonLevelView final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DungeonLevelView>& type);

    void SetData(const DungeonLevelItemModel& model);
    // Nothing to show: no amounts and neither a hero nor a weapon (the flags are not read).
    static bool IsNoReward(const DataAssets::DungeonLevel& level);

    Platform::LocalizedString _levelLocalizedString;
    Platform::Ref<Platform::Text> _levelIDText;
    Platform::Ref<Platform::SceneObject> _separateLine;
    Platform::Ref<Platform::Image> _arrowImage;
    // The three arrow colours all start white, so until they are given values the arrow's states
    // cannot be told apart by colour.
    Platform::Color _arrowCurrentColor = Platform::Color::White();
    Platform::Color _arrowCompletedColor = Platform::Color::White();
    Platform::Color _arrowNotCompletedColor = Platform::Color::White();
    Platform::Ref<Platform::Image> _levelPlateImage;
    Platform::Ref<Platform::Sprite> _levelPlateCurrent;
    Platform::Ref<Platform::Sprite> _levelPlateCompleted;
    Platform::Ref<Platform::Sprite> _levelPlateNotCompleted;
    Platform::Ref<Platform::SceneObject> _rewardsSceneObject;
    Platform::Ref<Platform::SceneObject> _rewardsReceivedSceneObject;
    Platform::Ref<Platform::SceneObject> _softCurrencySceneObject;
    Platform::Ref<Platform::Text> _softCurrencyText;
    Platform::Ref<Platform::SceneObject> _hardCurrencySceneObject;
    Platform::Ref<Platform::Text> _hardCurrencyText;
    Platform::Ref<Platform::SceneObject> _heroSceneObject;
    Platform::Ref<Platform::Image> _heroImage;
    Platform::Ref<Platform::SceneObject> _weaponSceneObject;
    Platform::Ref<Platform::Image> _weaponImage;

private:
    Platform::Ref<DataAssets::HeroInfo> _cachedHeroInfo;
    Platform::Ref<DataAssets::WeaponInfo> _cachedWeaponInfo;
};

struct DungeonInfoItemViewsHolder final : Platform::ViewsHolder {
    // The UI:: prefix is needed because the member has the same name as its type; unqualified,
    // that name would change its meaning inside the struct, which C++ does not allow.
    Platform::Ref<UI::DungeonInfoView> DungeonInfoView;
    void CollectViews() override;
};

struct DungeonLevelsItemViewsHolder final : Platform::ViewsHolder {
    Platform::Ref<UI::DungeonLevelView> DungeonLevelView;
    void CollectViews() override;
};

// Supplies the card list: SetItems fills Data, CreateViewsHolder makes a holder and
// UpdateViewsHolder fills one in. As the list is virtualized, a holder can serve one item and
// later another, so an update has to overwrite everything the previous item left behind, including
// parts that were switched on or off.
class DungeonInfosAdapter final : public Platform::ListAdapter<DungeonInfoItemViewsHolder> {
public:
    // The store is built with a pointer to this adapter, so it belongs to this one instance and
    // must not be carried over to another.
    Platform::DataStore<DungeonInfoItemModel> Data{this};
    // Taken by value and moved on, so a caller that hands over a temporary or a moved vector pays
    // for no copy of the models.
    void SetItems(std::vector<DungeonInfoItemModel> items) { Data.ResetItems(std::move(items)); }

protected:
    // The new holder is handed over as a unique_ptr, so the caller owns it and the adapter should
    // keep no owning pointer of its own.
    std::unique_ptr<DungeonInfoItemViewsHolder> CreateViewsHolder(int itemIndex) override;
    void UpdateViewsHolder(DungeonInfoItemViewsHolder& holder) override;
};

// Works like DungeonInfosAdapter but for level rows. Model and holder both differ, which is why
// DungeonModePopup keeps a separate reference for each adapter.
class DungeonLevelsAdapter final : public Platform::ListAdapter<DungeonLevelsItemViewsHolder> {
public:
    Platform::DataStore<DungeonLevelItemModel> Data{this};
    void SetItems(std::vector<DungeonLevelItemModel> items) { Data.ResetItems(std::move(items)); }

protected:
    std::unique_ptr<DungeonLevelsItemViewsHolder> CreateViewsHolder(int itemIndex) override;
    void UpdateViewsHolder(DungeonLevelsItemViewsHolder& holder) override;
};

// Moves between two states, the dungeon list and the level list of _selectedDungeonInfo. Both
// lists share one parent and one asset handle, so the popup has a single scroll view slot rather
// than two views to show and hide.
class DungeonModePopup final : public PopupUI {
public:
    // Besides the fields, the two button handlers are registered by name, so they can be reached
    // through reflection as well as from code.
    static void Reflect(Platform::TypeBuilder<DungeonModePopup>& type) {
        type.Field("_scrollViewParent", &DungeonModePopup::_scrollViewParent)
            .Field("_dungeonInfosScrollView", &DungeonModePopup::_dungeonInfosScrollView)
            .Field("_dungeonLevelsScrollView", &DungeonModePopup::_dungeonLevelsScrollView)
            .Field("_backButton", &DungeonModePopup::_backButton)
            .Field("_startButton", &DungeonModePopup::_startButton)
            .Field("_dungeonSceneName", &DungeonModePopup::_dungeonSceneName)
            .Method("OnBackButton", &DungeonModePopup::OnBackButton)
            .Method("OnStartButton", &DungeonModePopup::OnStartButton);
    }

    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    void CreateDungeonInfosScrollView();
    // Takes a reference, so the caller must already have a dungeon; a null selection has to be
    // ruled out before the call.
    void CreateDungeonLevelsScrollView(DataAssets::DungeonInfo& dungeon);
    void ReplaceScrollView(const Platform::AssetReference& scrollViewTemplate);
    void OnBackButton();
    // Starts the selected dungeon at its last opened level and loads the scene that plays it.
    void OnStartButton();
    void ClosePopup() override;

    // The accessors return raw pointers without ownership, so callers should test them for null
    // and not store them.
    DataAssets::DungeonInfo* SelectedDungeonInfo() const { return _selectedDungeonInfo.Get(); }
    Platform::SceneObject* ScrollViewInstance() const { return _scrollViewOperationHandle.Result().Get(); }

    Platform::Ref<Platform::Transform> _scrollViewParent;
    Platform::AssetReference _dungeonInfosScrollView;
    Platform::AssetReference _dungeonLevelsScrollView;
    Platform::Ref<Platform::Button> _backButton;
    Platform::Ref<Platform::Button> _startButton;
    std::string _dungeonSceneName = "DungeonScene";

protected:
    void OnDestroy() override;

private:
    // Adapter appears in no parameter, so a call has to name it, while Model is deduced from the
    // vector: FillWhenInitialized<DungeonLevelsAdapter>(std::move(models), 3) is enough. The
    // models are taken by value, so they can outlive the caller's own list.
    template <class Adapter, class Model>
    void FillWhenInitialized(std::vector<Model> models, int scrollTo);
    void SetButtonsShown(bool shown);

    // The one handle behind ScrollViewInstance(), used for whichever list is loaded. Replacing it
    // changes what that accessor returns.
    Platform::AssetHandle<Platform::SceneObject> _scrollViewOperationHandle;
    Platform::Ref<DungeonInfosAdapter> _dungeonInfosAdapter;
    Platform::Ref<DungeonLevelsAdapter> _dungeonLevelsAdapter;
    Platform::Ref<DataAssets::DungeonInfo> _selectedDungeonInfo;
    // Room for one connection, so a single adapter can be waited for at a time.
    Platform::ScopedConnection _adapterInitialized;
    bool _buttonsWired = false;
    bool _starting = false;
};

// Adds no state and no overrides to PopupUI, so its behaviour is entirely inherited; Reflect is
// empty because there is nothing of its own to register.
class DungeonLevelCompletedPopup final : public PopupUI {
public:
    static void Reflect(Platform::TypeBuilder<DungeonLevelCompletedPopup>&) {}
};

}  // namespace Korvane::Scripts::UI
