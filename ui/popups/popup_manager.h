// The popup templates by name: a list of `Popup` assets, each named after the popup it serves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/assets/asset_reference.h"
#include "platform/assets/assets.h"
#include "platform/assets/data_asset.h"
#include "platform/core/ref.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/shared_enums.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::DataAssets::PopupNames;

class Popup final : public Platform::DataAsset {
public:
    static void Reflect(Platform::TypeBuilder<Popup>& type) { type.Field("_popupAsset", &Popup::_popupAsset); }

    const Platform::AssetReference& PopupAsset() const { return _popupAsset; }

    Platform::AssetReference _popupAsset;
};

// The popup list as content writes it. An entry that names no usable popup asset (its error names the file,
// the entry and the id) is skipped alone: the other popups still open, and a null entry is no entry.
struct PopupList : std::vector<Platform::Ref<Popup>> {
    using std::vector<Platform::Ref<Popup>>::vector;
    bool ReadField(const Platform::Json& value, Platform::LoadContext& context);
    static std::string FieldTypeName() { return "array"; }
};

class PopupManager final : public Platform::DataAsset {
public:
    static void Reflect(Platform::TypeBuilder<PopupManager>& type) { type.Field("_popups", &PopupManager::_popups); }

    const std::vector<Platform::Ref<Popup>>& Popups() const { return _popups; }

    // The first asset named after the popup, or null.
    const Popup* FindPopup(PopupNames popupName) const;

    // Blocking. A name without an asset throws NullReferenceError ("There is no popup with such name"); a
    // template that fails to load is logged and gives null.
    Platform::Ref<Platform::SceneObject> InstantiatePopupByName(PopupNames popupName,
                                                                Platform::Ref<Platform::Transform> parent) const;
    // Asynchronous. `onLoaded` receives the instance when loading succeeds; `onEnded` runs once the operation
    // has ended, successfully or not, with the outcome. Every failure is logged. The handle is returned so a
    // caller may complete it at once (invalid when the name has no asset).
    Platform::AssetHandle<Platform::SceneObject> InstantiatePopupByName(
        PopupNames popupName, Platform::Ref<Platform::Transform> parent,
        std::function<void(Platform::SceneObject&)> onLoaded, std::function<void(bool)> onEnded = {}) const;

    // Destroys a loader-made instance at the end of the frame; a destroyed one is ignored.
    static void ReleasePopup(Platform::Ref<Platform::SceneObject> popup);

    PopupList _popups;
};

}  // namespace Korvane::Scripts::UI
