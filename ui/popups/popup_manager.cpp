/*
 * Finds a popup's template by name and makes an instance of it under a given parent, either
 * blocking or through callbacks. Both forms of InstantiatePopupByName go through FindPopup, and
 * they differ in how they fail: the blocking one throws for an unknown name, the asynchronous one
 * logs it and ends with false. A template that does not load is logged by either. The list they
 * search is filled by PopupList::ReadField, which drops unusable entries instead of rejecting the
 * whole list.
 */
#include "ui/popups/popup_manager.h"

#include <fmt/format.h>

#include "platform/core/errors.h"
#include "platform/log/debug.h"
#include "platform/reflect/field_io.h"

namespace Korvane::Scripts::UI {

namespace {

std::string NoSuchPopup(PopupNames popupName) {
    return fmt::format("[PopupManager]: There is no popup with such name | name = {0}", Platform::ToString(popupName));
}

void LogLoadFailure(PopupNames popupName) {
    Platform::Debug::LogError(fmt::format("[PopupManager]: Failed to load popup | name = {0}", Platform::ToString(popupName)));
}

}  // namespace

// Replaces the current content, and a null value counts as an empty list. For an array the result
// is true even when entries were dropped: a valid entry, a null and a broken one leave a list of
// one.
bool PopupList::ReadField(const Platform::Json& value, Platform::LoadContext& context) {
    clear();
    if (value.is_null()) return true;
    if (!value.is_array()) {
        context.Error("expected an array, got " + Platform::DescribeJson(value));
        return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        Platform::PointerScope at(context, i);
        Platform::Ref<Popup> entry;
        if (Platform::ReadValue(value[i], entry, context) && entry) push_back(entry);
    }
    return true;
}

const Popup* PopupManager::FindPopup(PopupNames popupName) const {
    const std::string name = Platform::ToString(popupName);
    // The match is on the asset's own name against the text of the enum value, so renaming either
    // one breaks the lookup.
    for (const auto& popup : _popups)
        if (const Popup* p = popup.Get(); p != nullptr && p->name() == name) return p;
    return nullptr;
}

Platform::Ref<Platform::SceneObject> PopupManager::InstantiatePopupByName(
    PopupNames popupName, Platform::Ref<Platform::Transform> parent) const {
    const Popup* popup = FindPopup(popupName);
    // Throwing here leaves a null result with one meaning for the caller: the template was found
    // but did not load.
    if (popup == nullptr) throw Platform::NullReferenceError(NoSuchPopup(popupName));
    Platform::Ref<Platform::SceneObject> instance = Platform::Assets::Instantiate(popup->PopupAsset(), parent);
    if (!instance) LogLoadFailure(popupName);
    return instance;
}

Platform::AssetHandle<Platform::SceneObject> PopupManager::InstantiatePopupByName(
    PopupNames popupName, Platform::Ref<Platform::Transform> parent,
    std::function<void(Platform::SceneObject&)> onLoaded, std::function<void(bool)> onEnded) const {
    const Popup* popup = FindPopup(popupName);
    if (popup == nullptr) {
        // A configuration error; the asynchronous form reports it too rather than dropping the request.
        Platform::Debug::LogError(NoSuchPopup(popupName));
        // This runs before the function returns, so a caller must be ready for its callback inside
        // the call itself.
        if (onEnded) onEnded(false);
        return {};
    }
    auto handle = Platform::Assets::InstantiateAsync(popup->PopupAsset(), parent);
    handle.Completed([popupName, onLoaded = std::move(onLoaded),
                      onEnded = std::move(onEnded)](Platform::AssetHandle<Platform::SceneObject>& done) {
        Platform::Ref<Platform::SceneObject> instance = done.Result();
        if (instance) {
            // onLoaded comes before onEnded, and PopupUIManager depends on that order: it stores
            // the instance in the first and registers it in the second.
            if (onLoaded) onLoaded(*instance);
        } else {
            LogLoadFailure(popupName);
        }
        if (onEnded) onEnded(static_cast<bool>(instance));
    });
    return handle;
}

void PopupManager::ReleasePopup(Platform::Ref<Platform::SceneObject> popup) {
    if (!popup) return;
    Platform::Assets::ReleaseInstance(popup);
}

KORVANE_REGISTER_DATA_ASSET(Popup, Platform::DataAsset);
KORVANE_REGISTER_DATA_ASSET(PopupManager, Platform::DataAsset);

}  // namespace Korvane::Scripts::UI
