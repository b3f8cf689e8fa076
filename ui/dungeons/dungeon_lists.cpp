/*
 * Shows the dungeons or one dungeon's levels in a popup and starts the level the player has
 * reached. DungeonModePopup instantiates one list template at a time, builds the row models and
 * hands them to the adapter found in it, which passes them through views holders to the row views.
 * A tap on a dungeon row raises a popup message with that dungeon as its argument, and
 * InitializePopup shows the levels when it receives one. The start button reads the progress
 * again, gives the level to the catalogue and then asks for the scene.
 */
#include "ui/dungeons/dungeon_lists.h"

#include <fmt/format.h>

#include "game_data/asset_container.h"
#include "game_data/helpers.h"
#include "platform/loc/string_tables.h"
#include "platform/log/debug.h"
#include "platform/save/save_store.h"
#include "toolkit/events/event_controller.h"
#include "toolkit/events/message_traits.h"
#include "ui/popups/popup_args.h"

namespace Korvane::Scripts::UI {

using DataAssets::DungeonInfo;
using DataAssets::DungeonLevel;
using DataAssets::RewardType;
using HelpfulScripts::DataAssets::PopupNames;
using HelpfulScripts::EventSystem::EventController;
using HelpfulScripts::EventSystem::EventMessage;
using Utils::Helpers;

namespace {
void SetActive(const Platform::Ref<Platform::SceneObject>& object, bool active) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(active);
}
void SetText(const Platform::Ref<Platform::Text>& field, std::string text) {
    if (Platform::Text* t = field.Get()) t->text = std::move(text);
}
// Null when there is no container or it holds no dungeons. Callers must check: the list then stays
// empty, and the start button does nothing.
DataAssets::DungeonInfos* Catalogue() {
    Game::AssetContainer* container = Game::AssetContainer::Instance();
    return container != nullptr ? container->DungeonInfos() : nullptr;
}
// The view has to sit on the item's root object. A missing root gives an empty Ref without a word,
// a missing view is logged, and UpdateViewsHolder skips the row in both cases.
template <class View>
Platform::Ref<View> ViewOnRoot(const Platform::ViewsHolder& holder, const char* viewName) {
    Platform::RectTransform* root = holder.root.Get();
    if (root == nullptr) return {};
    View* view = root->sceneObject().GetComponent<View>();
    if (view == nullptr)
        Platform::Debug::LogError(fmt::format("[ListAdapter]: item {0} has no {1} on its root; the row stays empty",
                                              root->sceneObject().name(), viewName));
    return Platform::Ref<View>(view);
}
}  // namespace

// ---- DungeonInfoView ----

void DungeonInfoView::SetData(const DungeonInfoItemModel& model) {
    _cachedDungeonInfo = model.DungeonInfo;
    DungeonInfo* dungeon = _cachedDungeonInfo.Get();
    if (dungeon == nullptr) return;
    if (Platform::Image* image = _dungeonImage.Get()) image->sprite = Platform::Ref(dungeon->DungeonSprite());
    SetText(_dungeonName, Platform::Localization::GetString(dungeon->DungeonName()));
    // The lock rule is kept as designed: the lock shows once the player has reached the dungeon's mission.
    SetActive(_lockSceneObject, Helpers::GetLastOpenedLevelID(0) >= dungeon->LevelToOpen());
    Platform::Button* button = _button.Get();
    if (button == nullptr) return;
    // SetData may run again on the same row, so the old handler goes first; otherwise one tap
    // would also open the dungeon shown there before.
    button->onClick.RemoveAllListeners();
    const Platform::SceneObject* lock = _lockSceneObject.Get();
    // Read after the lock was set above. A row whose lock is showing stays without a handler, and
    // a row with no lock object counts as open.
    if (lock != nullptr && lock->activeInHierarchy()) return;
    // Captures the dungeon and not the view, so the handler does not depend on the row; if the
    // asset has gone, the tap raises nothing.
    button->onClick.AddListener([info = _cachedDungeonInfo] {
        if (DungeonInfo* chosen = info.Get())
            EventController::Raise<EventMessage::ShowPopupByEnum>(PopupNames::DungeonModePopup,
                                                                  PopupArgs{Platform::Ref<Platform::Object>(chosen)});
    });
}

// ---- DungeonLevelView ----

void DungeonLevelView::Reflect(Platform::TypeBuilder<DungeonLevelView>& type) {
    type.Field("_levelLocalizedString", &DungeonLevelView::_levelLocalizedString)
        .Field("_levelIDText", &DungeonLevelView::_levelIDText)
        .Field("_separateLine", &DungeonLevelView::_separateLine)
        .Field("_arrowImage", &DungeonLevelView::_arrowImage)
        .Field("_arrowCurrentColor", &DungeonLevelView::_arrowCurrentColor)
        .Field("_arrowCompletedColor", &DungeonLevelView::_arrowCompletedColor)
        .Field("_arrowNotCompletedColor", &DungeonLevelView::_arrowNotCompletedColor)
        .Field("_levelPlateImage", &DungeonLevelView::_levelPlateImage)
        .Field("_levelPlateCurrent", &DungeonLevelView::_levelPlateCurrent)
        .Field("_levelPlateCompleted", &DungeonLevelView::_levelPlateCompleted)
        .Field("_levelPlateNotCompleted", &DungeonLevelView::_levelPlateNotCompleted)
        .Field("_rewardsSceneObject", &DungeonLevelView::_rewardsSceneObject)
        .Field("_rewardsReceivedSceneObject", &DungeonLevelView::_rewardsReceivedSceneObject)
        .Field("_softCurrencySceneObject", &DungeonLevelView::_softCurrencySceneObject)
        .Field("_softCurrencyText", &DungeonLevelView::_softCurrencyText)
        .Field("_hardCurrencySceneObject", &DungeonLevelView::_hardCurrencySceneObject)
        .Field("_hardCurrencyText", &DungeonLevelView::_hardCurrencyText)
        .Field("_heroSceneObject", &DungeonLevelView::_heroSceneObject)
        .Field("_heroImage", &DungeonLevelView::_heroImage)
        .Field("_weaponSceneObject", &DungeonLevelView::_weaponSceneObject)
        .Field("_weaponImage", &DungeonLevelView::_weaponImage);
}

// One reward of any kind is enough to make this false: a level with 50 soft currency and nothing
// else still shows its reward block.
bool DungeonLevelView::IsNoReward(const DungeonLevel& level) {
    return level.SoftCurrencyRewardAmount() == 0 && level.HardCurrencyRewardAmount() == 0 &&
           level.HeroInfoReward() == nullptr && level.WeaponInfoReward() == nullptr;
}

void DungeonLevelView::SetData(const DungeonLevelItemModel& model) {
    const DungeonLevel& level = model.DungeonLevel;
    // LevelID counts from zero, so the level with LevelID 0 is shown as number 1.
    SetText(_levelIDText, fmt::format("{0} {1}", Platform::Localization::GetString(_levelLocalizedString), level.LevelID + 1));

    // The current level is tested first, so a level that is both current and completed gets the
    // current look. The reference extends the life of the temporary pair, which keeps both names
    // valid to the end of the method.
    const auto& [plate, colour] =
        model.IsCurrentLevel     ? std::pair{_levelPlateCurrent, _arrowCurrentColor}
        : model.IsLevelCompleted ? std::pair{_levelPlateCompleted, _arrowCompletedColor}
                                 : std::pair{_levelPlateNotCompleted, _arrowNotCompletedColor};
    if (Platform::Image* image = _levelPlateImage.Get()) image->sprite = plate;
    if (Platform::Image* arrow = _arrowImage.Get()) {
        arrow->color = colour;
        // Set in both directions, so a row that showed the last level gets its arrow back when it
        // is filled with another one.
        arrow->sceneObject().SetActive(!model.IsLastLevel);
    }

    const bool hasReward = !IsNoReward(level);
    SetActive(_separateLine, hasReward);
    SetActive(_rewardsSceneObject, hasReward);
    const Platform::SceneObject* rewards = _rewardsSceneObject.Get();
    // Without a reward the block was hidden just above, so its contents are left as they are.
    if (rewards == nullptr || !rewards->activeInHierarchy()) return;
    SetActive(_rewardsReceivedSceneObject, model.IsRewardReceived);
    // The flags can be combined, for example SoftCurrency with Hero. Each part is switched on or
    // off explicitly, so that a row filled again keeps nothing from its former level.
    const RewardType flags = level.RewardTypes();
    const bool soft = DataAssets::HasFlag(flags, RewardType::SoftCurrency);
    SetActive(_softCurrencySceneObject, soft);
    if (soft) SetText(_softCurrencyText, std::to_string(level.SoftCurrencyRewardAmount()));
    const bool hard = DataAssets::HasFlag(flags, RewardType::HardCurrency);
    SetActive(_hardCurrencySceneObject, hard);
    if (hard) SetText(_hardCurrencyText, std::to_string(level.HardCurrencyRewardAmount()));
    const bool hero = DataAssets::HasFlag(flags, RewardType::Hero);
    SetActive(_heroSceneObject, hero);
    if (hero) {
        _cachedHeroInfo = level._heroInfoReward;
        // A missing hero clears the sprite, so the icon of an earlier level does not stay behind.
        if (Platform::Image* image = _heroImage.Get())
            image->sprite = Platform::Ref(_cachedHeroInfo ? _cachedHeroInfo.Get()->CharacterIcon() : nullptr);
    }
    const bool weapon = DataAssets::HasFlag(flags, RewardType::Weapon);
    SetActive(_weaponSceneObject, weapon);
    if (weapon) {
        _cachedWeaponInfo = level._weaponInfoReward;
        if (Platform::Image* image = _weaponImage.Get())
            image->sprite = Platform::Ref(_cachedWeaponInfo ? _cachedWeaponInfo.Get()->WeaponIcon() : nullptr);
    }
}

// ---- the lists ----

void DungeonInfoItemViewsHolder::CollectViews() { DungeonInfoView = ViewOnRoot<UI::DungeonInfoView>(*this, "DungeonInfoView"); }
void DungeonLevelsItemViewsHolder::CollectViews() {
    DungeonLevelView = ViewOnRoot<UI::DungeonLevelView>(*this, "DungeonLevelView");
}

std::unique_ptr<DungeonInfoItemViewsHolder> DungeonInfosAdapter::CreateViewsHolder(int itemIndex) {
    auto holder = std::make_unique<DungeonInfoItemViewsHolder>();
    holder->Init(itemTemplate, content, itemIndex);
    return holder;
}
// The index is checked against the present data, because a holder may carry one that no longer
// fits: with 3 items only 0 to 2 are filled, and any other holder keeps its contents.
void DungeonInfosAdapter::UpdateViewsHolder(DungeonInfoItemViewsHolder& holder) {
    if (UI::DungeonInfoView* view = holder.DungeonInfoView.Get())
        if (holder.itemIndex >= 0 && holder.itemIndex < Data.Count()) view->SetData(Data[holder.itemIndex]);
}

std::unique_ptr<DungeonLevelsItemViewsHolder> DungeonLevelsAdapter::CreateViewsHolder(int itemIndex) {
    auto holder = std::make_unique<DungeonLevelsItemViewsHolder>();
    holder->Init(itemTemplate, content, itemIndex);
    return holder;
}
void DungeonLevelsAdapter::UpdateViewsHolder(DungeonLevelsItemViewsHolder& holder) {
    if (UI::DungeonLevelView* view = holder.DungeonLevelView.Get())
        if (holder.itemIndex >= 0 && holder.itemIndex < Data.Count()) view->SetData(Data[holder.itemIndex]);
}

// ---- DungeonModePopup ----

void DungeonModePopup::InitializePopup(PopupNames popupName, const PopupArgs& args) {
    PopupUI::InitializePopup(popupName, args);
    // A dungeon as the first argument leads straight to its levels; no arguments, or a null object
    // there, lead on to the dungeon list.
    if (!args.empty()) {
        PopupArgsReader reader(popupName, args);
        DungeonInfo* dungeon = reader.Object<DungeonInfo>(0);
        if (dungeon != nullptr) {
            CreateDungeonLevelsScrollView(*dungeon);
            return;
        }
    }
    // The buttons are wired once, however often the dungeon list is shown again.
    if (!_buttonsWired) {
        const Platform::Ref<DungeonModePopup> self{this};
        if (Platform::Button* back = _backButton.Get())
            back->onClick.AddListener([self] {
                if (DungeonModePopup* popup = self.Get()) popup->OnBackButton();
            });
        if (Platform::Button* start = _startButton.Get())
            start->onClick.AddListener([self] {
                if (DungeonModePopup* popup = self.Get()) popup->OnStartButton();
            });
        _buttonsWired = true;
    }
    CreateDungeonInfosScrollView();
}

// Both buttons belong to the level list: they are hidden while the dungeons are shown.
void DungeonModePopup::SetButtonsShown(bool shown) {
    if (Platform::Button* back = _backButton.Get()) back->sceneObject().SetActive(shown);
    if (Platform::Button* start = _startButton.Get()) start->sceneObject().SetActive(shown);
}

// Fills the list that ReplaceScrollView has just requested, at once or when its adapter reports
// that it is ready. A negative scrollTo means no scrolling, which is what the dungeon list passes.
template <class Adapter, class Model>
void DungeonModePopup::FillWhenInitialized(std::vector<Model> models, int scrollTo) {
    // Blocks until the instance exists, since the result is read on the next line.
    _scrollViewOperationHandle.WaitForCompletion();
    Platform::SceneObject* list = _scrollViewOperationHandle.Result().Get();
    Adapter* adapter = list != nullptr ? list->GetComponentInChildren<Adapter>(true) : nullptr;
    // The two fields have different types, so only the assignment that fits this Adapter is
    // compiled.
    if constexpr (std::is_same_v<Adapter, DungeonInfosAdapter>)
        _dungeonInfosAdapter = Platform::Ref(adapter);
    else
        _dungeonLevelsAdapter = Platform::Ref(adapter);
    if (adapter == nullptr) {
        Platform::Debug::LogError(fmt::format("[DungeonModePopup]: The list template has no adapter | template = {0}",
                                              list != nullptr ? list->name() : std::string("(none)")));
        return;
    }
    // Works only once, because the models are moved out by the first call. The items are set
    // before the scroll, which needs the row to exist.
    auto fill = [models = std::move(models), scrollTo](Adapter& a) mutable {
        a.SetItems(std::move(models));
        if (scrollTo >= 0) a.ScrollTo(scrollTo, 0.f, 0.f);
    };
    // Drops a fill still waiting on an earlier list before this one is handled.
    _adapterInitialized.Disconnect();
    if (adapter->IsInitialized()) {
        fill(*adapter);
        return;
    }
    // The connection is kept in a member, as a scoped one would otherwise end with this method and
    // the fill would never run.
    _adapterInitialized = Platform::ScopedConnection(
        adapter->initialized, adapter->initialized.Add([target = Platform::Ref<Adapter>(adapter), fill]() mutable {
            if (Adapter* a = target.Get()) fill(*a);
        }));
}

void DungeonModePopup::CreateDungeonInfosScrollView() {
    // Has to come before FillWhenInitialized, which waits on the handle set here.
    ReplaceScrollView(_dungeonInfosScrollView);
    SetButtonsShown(false);
    std::vector<DungeonInfoItemModel> models;
    if (DataAssets::DungeonInfos* catalogue = Catalogue())
        for (const auto& dungeon : catalogue->Dungeons()) models.push_back({dungeon});
    FillWhenInitialized<DungeonInfosAdapter>(std::move(models), -1);
}

void DungeonModePopup::CreateDungeonLevelsScrollView(DungeonInfo& dungeon) {
    ReplaceScrollView(_dungeonLevelsScrollView);
    SetButtonsShown(true);
    _selectedDungeonInfo = &dungeon;
    // Used both as a LevelID, to mark the current row, and as a row index, to scroll. LevelIDs
    // therefore have to match the positions in DungeonLevels: with 5 levels and a value of 2, the
    // third row is marked and scrolled to, and the row at index 4 is the last.
    const int current = Helpers::GetLastOpenedDungeonLevelID(dungeon);
    std::vector<DungeonLevelItemModel> models;
    const auto& levels = dungeon.DungeonLevels();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const DungeonLevel& level = levels[i];
        models.push_back({level, Helpers::IsDungeonLevelCompleted(dungeon, level), current == level.LevelID,
                          Helpers::IsDungeonLevelRewardReceived(dungeon, level), i + 1 == levels.size()});
    }
    FillWhenInitialized<DungeonLevelsAdapter>(std::move(models), current);
}

void DungeonModePopup::ReplaceScrollView(const Platform::AssetReference& scrollViewTemplate) {
    // The handle is not valid before the first list. Later the old instance is released before the
    // new one is requested, so that two lists do not share the parent.
    if (_scrollViewOperationHandle.IsValid()) Platform::Assets::ReleaseInstance(_scrollViewOperationHandle);
    // Both adapters are forgotten, since the one in use belonged to the instance just released.
    _dungeonInfosAdapter = {};
    _dungeonLevelsAdapter = {};
    _scrollViewOperationHandle = Platform::Assets::InstantiateAsync(scrollViewTemplate, _scrollViewParent);
}

void DungeonModePopup::OnBackButton() { CreateDungeonInfosScrollView(); }

void DungeonModePopup::OnStartButton() {
    DungeonInfo* dungeon = _selectedDungeonInfo.Get();
    DataAssets::DungeonInfos* catalogue = Catalogue();
    if (_starting || dungeon == nullptr || catalogue == nullptr) return;
    const int levelId = Helpers::GetLastOpenedDungeonLevelID(*dungeon);
    const auto& levels = dungeon->DungeonLevels();
    // Checked before the cast below, which would turn a negative value into a huge index. With 10
    // levels, 0 to 9 pass and 10 is logged. _starting is still false here, so a refused tap does
    // not block a later one.
    if (levelId < 0 || levelId >= static_cast<int>(levels.size())) {
        Platform::Debug::LogError(fmt::format(
            "[DungeonModePopup]: The dungeon has no level to start | dungeon = {0} | LastOpenedDungeonLevelID = {1} | "
            "levels = {2}",
            dungeon->name(), levelId, levels.size()));
        return;
    }
    // Leaving acts once per opening, however fast the button is tapped.
    _starting = true;
    // The level is handed over before the scene is requested, so that it is already set when the
    // message is handled.
    catalogue->StartDungeon(*dungeon, levels[static_cast<std::size_t>(levelId)]);
    EventController::Raise<EventMessage::LoadScene>(_dungeonSceneName);
}

void DungeonModePopup::ClosePopup() {
    // The catalogue's assets are released on closing, whichever list is showing; the list instance
    // itself is released in OnDestroy.
    if (DataAssets::DungeonInfos* catalogue = Catalogue()) catalogue->ReleaseAllAssets();
    PopupUI::ClosePopup();
}

void DungeonModePopup::OnDestroy() {
    // The handle is valid only if a list was ever requested, so a popup destroyed before that
    // releases nothing.
    if (_scrollViewOperationHandle.IsValid()) Platform::Assets::ReleaseInstance(_scrollViewOperationHandle);
}

KORVANE_REGISTER_COMPONENT(DungeonInfoView, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(DungeonLevelView, Platform::Behaviour);
KORVANE_REGISTER_COMPONENT(DungeonInfosAdapter, Platform::ListAdapterBase);
KORVANE_REGISTER_COMPONENT(DungeonLevelsAdapter, Platform::ListAdapterBase);
KORVANE_REGISTER_COMPONENT(DungeonModePopup, PopupUI);
KORVANE_REGISTER_COMPONENT(DungeonLevelCompletedPopup, PopupUI);

}  // namespace Korvane::Scripts::UI
