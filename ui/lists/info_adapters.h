// The hero and weapon lists: adapters over the engine's virtualized list whose rows carry an entry view
// (HeroInfoViewBase, WeaponInfoViewBase) on their root objects. The popups fill them once the list reports
// it is initialized.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/ref.h"
#include "platform/listview/data_store.h"
#include "platform/listview/list_adapter.h"
#include "ui/lists/info_item_models.h"

namespace Korvane::Scripts::UI {

struct HeroInfoItemViewsHolder final : Platform::ViewsHolder {
    Platform::Ref<HeroInfoViewBase> HeroInfoView;
    void CollectViews() override;
};

struct WeaponInfoItemViewsHolder final : Platform::ViewsHolder {
    Platform::Ref<WeaponInfoViewBase> WeaponInfoView;
    void CollectViews() override;
};

class HeroInfoAdapter final : public Platform::ListAdapter<HeroInfoItemViewsHolder> {
public:
    // Keeps a glide going when the count changes.
    Platform::DataStore<HeroInfoItemModel> Data{this};

    void SetItems(std::vector<HeroInfoItemModel> items) { Data.ResetItems(std::move(items)); }
    void AddItemsAt(int index, std::vector<HeroInfoItemModel> items) { Data.InsertItems(index, std::move(items)); }
    void RemoveItemsFrom(int index, int count) { Data.RemoveItems(index, count); }

protected:
    std::unique_ptr<HeroInfoItemViewsHolder> CreateViewsHolder(int itemIndex) override;
    void UpdateViewsHolder(HeroInfoItemViewsHolder& holder) override;
};

class WeaponInfoAdapter final : public Platform::ListAdapter<WeaponInfoItemViewsHolder> {
public:
    Platform::DataStore<WeaponInfoItemModel> Data{this};

    void SetItems(std::vector<WeaponInfoItemModel> items) { Data.ResetItems(std::move(items)); }
    void AddItemsAt(int index, std::vector<WeaponInfoItemModel> items) { Data.InsertItems(index, std::move(items)); }
    void RemoveItemsFrom(int index, int count) { Data.RemoveItems(index, count); }

protected:
    std::unique_ptr<WeaponInfoItemViewsHolder> CreateViewsHolder(int itemIndex) override;
    void UpdateViewsHolder(WeaponInfoItemViewsHolder& holder) override;
};

}  // namespace Korvane::Scripts::UI
