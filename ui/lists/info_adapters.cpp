/*
 * Connects the hero and weapon lists to their data: each row's holder looks up the entry view on
 * the row's root object, and on each update the adapter passes that view the model stored at the
 * holder's index. A row whose view was not found stays in the list, and updates skip it.
 */
#include "ui/lists/info_adapters.h"

#include <string>

#include "platform/log/debug.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::UI {

KORVANE_REGISTER_COMPONENT(HeroInfoAdapter, Platform::ListAdapterBase);
KORVANE_REGISTER_COMPONENT(WeaponInfoAdapter, Platform::ListAdapterBase);

namespace {
// Returns an empty Ref both when the holder has no root and when the root lacks the view, but only
// the second case is logged. Callers must test the Ref before use.
template <class View>
Platform::Ref<View> ViewOnRoot(const Platform::ViewsHolder& holder, const char* viewName) {
    Platform::RectTransform* root = holder.root.Get();
    if (root == nullptr) return {};
    View* view = root->sceneObject().GetComponent<View>();
    if (view == nullptr)
        Platform::Debug::LogError(std::string("[ListAdapter]: item ") + root->sceneObject().name() + " has no " +
                                  viewName + " on its root; the row stays empty");
    return Platform::Ref<View>(view);
}
}  // namespace

void HeroInfoItemViewsHolder::CollectViews() {
    HeroInfoView = ViewOnRoot<HeroInfoViewBase>(*this, "HeroInfoView");
}

void WeaponInfoItemViewsHolder::CollectViews() {
    WeaponInfoView = ViewOnRoot<WeaponInfoViewBase>(*this, "WeaponInfoView");
}

std::unique_ptr<HeroInfoItemViewsHolder> HeroInfoAdapter::CreateViewsHolder(int itemIndex) {
    auto holder = std::make_unique<HeroInfoItemViewsHolder>();
    holder->Init(itemTemplate, content, itemIndex);
    return holder;
}

// The index is read from the holder on each update, because a reused holder can stand for another
// entry than the one it was created for.
void HeroInfoAdapter::UpdateViewsHolder(HeroInfoItemViewsHolder& holder) {
    if (HeroInfoViewBase* view = holder.HeroInfoView.Get()) view->SetData(Data[holder.itemIndex]);
}

std::unique_ptr<WeaponInfoItemViewsHolder> WeaponInfoAdapter::CreateViewsHolder(int itemIndex) {
    auto holder = std::make_unique<WeaponInfoItemViewsHolder>();
    holder->Init(itemTemplate, content, itemIndex);
    return holder;
}

void WeaponInfoAdapter::UpdateViewsHolder(WeaponInfoItemViewsHolder& holder) {
    if (WeaponInfoViewBase* view = holder.WeaponInfoView.Get()) view->SetData(Data[holder.itemIndex]);
}

}  // namespace Korvane::Scripts::UI
