// The daily-reward calendar: one row per line of the "DailyRewards" table in a virtualized list. The day to
// claim next is "CurrentDailyRewardDayID"; it becomes claimable 24 hours after the last claim, and the streak
// starts over after 48 hours without one (the helpers decide both from the saved claim time).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game_data/tables_container.h"
#include "platform/assets/sprite.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/listview/data_store.h"
#include "platform/listview/list_adapter.h"
#include "platform/reflect/type_builder.h"
#include "platform/render/particle_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "toolkit/data_assets/audio_element.h"
#include "ui/popups/popup_ui.h"

namespace Korvane::Scripts::UI {

// Holds a full copy of the table row, so a row's view can be filled from the item alone without
// going back to the table.
struct DailyRewardsItemModel {
    Game::DailyRewardsTableModel DailyReward;
};

// Keeps a row's widgets and the logic of its claim together. The claim comes in through the public
// OnRewardClaim, while paying, announcing and showing the reward are private steps that each take
// the table row as a parameter. Of these only Grant returns a result, as only it can find the row
// unusable.
class DailyRewardView final : public Platform::Behaviour {
public:
    static constexpr int kNotificationId = 0;
    static constexpr const char* kNotificationLargeIcon = "dailyreward";

    // The values are separate powers of two, so no two of them share a bit. A further kind keeps
    // this up with 16, not with 9.
    enum RewardTypeId { kSoft = 1, kHard = 2, kHero = 4, kWeapon = 8 };

    static void Reflect(Platform::TypeBuilder<DailyRewardView>& type);

    void SetData(const DailyRewardsItemModel& model);
    void UpdateDailyRewardView();
    // The claim button's click. A day already claimed (a second tap in the same frame) pays nothing.
    void OnRewardClaim();
    // A view without a stored row answers -1, so code that compares the result with a day must
    // allow for that value.
    int DayID() const { return _cachedDailyReward ? _cachedDailyReward->DayID : -1; }

    // The references below can be null, either because nothing was assigned or because the object
    // is gone. Resolve each one with Get() at the time of use and test the result.
    Platform::Ref<Platform::SceneObject> _currentDayEffect;
    Platform::Ref<Platform::SceneObject> _tomorrowEffect;
    Platform::Ref<Platform::SceneObject> _claimedEffect;
    Platform::Ref<Platform::Text> _tomorrowTimeText;
    Platform::Ref<Platform::Sprite> _normalDayPlate;
    Platform::Ref<Platform::Sprite> _weekDayPlate;
    Platform::Ref<Platform::Text> _dayText;
    Platform::Ref<Platform::Text> _rewardText;
    Platform::Ref<Platform::Image> _plateImage;
    Platform::Ref<Platform::Image> _rewardImage;
    Platform::Ref<Platform::Button> _claimButton;
    Platform::Ref<Platform::Sprite> _softCurrencySprite;
    Platform::Ref<Platform::Sprite> _hardCurrencySprite;
    Platform::Ref<Platform::ParticleSystem> _softCurrencyFX;
    Platform::Ref<Platform::ParticleSystem> _hardCurrencyFX;
    Platform::LocalizedString _dayLocalizedString;
    Platform::LocalizedString _notificationTitleLocalizedString;
    Platform::LocalizedString _notificationTextLocalizedString;
    Platform::Ref<DataAssets::AudioElement> _rewardClaimSound;
    // Every view starts with this same text, so unless it is changed per view the tag does not
    // tell two rows apart.
    std::string _dailyRewardTimerTag = "DailyRewardTimer";

protected:
    void OnDestroy() override;

private:
    // False (logged) when the row's hero or weapon index has no catalogue entry.
    bool Grant(const Game::DailyRewardsTableModel& row);
    void AnnounceGrant(const Game::DailyRewardsTableModel& row);
    void ShowReward(const Game::DailyRewardsTableModel& row);

    // Empty until a row is stored. The row is held by value and so does not depend on the lifetime
    // of the model passed to SetData by reference.
    std::optional<Game::DailyRewardsTableModel> _cachedDailyReward;
};

// The member below has the same name as its type, which is why the type is written with the UI::
// prefix. Inside this struct the bare name means the member.
struct DailyRewardsItemViewsHolder final : Platform::ViewsHolder {
    Platform::Ref<UI::DailyRewardView> DailyRewardView;
    void CollectViews() override;
};

// Creating and filling a row are separate steps because a virtualized list has fewer holders than
// items and moves them from one item to another.
class DailyRewardsAdapter final : public Platform::ListAdapter<DailyRewardsItemViewsHolder> {
public:
    // Built with this adapter's address, so the store belongs to this one adapter. As a member it
    // is destroyed before the ListAdapter base.
    Platform::DataStore<DailyRewardsItemModel> Data{this};

    // Takes the vector by value and moves it on, so a caller that passes a temporary or moves its
    // own vector pays for no copy.
    void SetItems(std::vector<DailyRewardsItemModel> items) { Data.ResetItems(std::move(items)); }

protected:
    std::unique_ptr<DailyRewardsItemViewsHolder> CreateViewsHolder(int itemIndex) override;
    // The holder may have shown a different day before. Whatever depends on the row has to be set
    // again here, including parts that must be switched off.
    void UpdateViewsHolder(DailyRewardsItemViewsHolder& holder) override;
};

class DailyRewardsPopup final : public PopupUI {
public:
    static constexpr float kViewportOffset = 0.4f;
    static constexpr float kSmoothScrollSeconds = 0.5f;

    static void Reflect(Platform::TypeBuilder<DailyRewardsPopup>& type) {
        type.Field("_dailyRewardsAdapter", &DailyRewardsPopup::_dailyRewardsAdapter);
    }

    void InitializePopup(PopupNames popupName, const PopupArgs& args) override;
    void InitializeDailyRewardsList();
    void OnUpdateDailyRewardsViews();
    void ClosePopup() override;

    Platform::Ref<DailyRewardsAdapter> _dailyRewardsAdapter;

protected:
    void OnDestroy() override;

private:
    void SetItems();

    // A member, so that the connection lives no longer than the popup it would call.
    Platform::ScopedConnection _adapterInitialized;
};

class DailyRewardsChecker final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<DailyRewardsChecker>& type) {
        type.Field("_activateObjects", &DailyRewardsChecker::_activateObjects);
    }

    void OnUpdateDailyRewards();

    // References, not owned objects: an entry can be null and needs a test before use.
    std::vector<Platform::Ref<Platform::SceneObject>> _activateObjects;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Korvane::Scripts::UI
