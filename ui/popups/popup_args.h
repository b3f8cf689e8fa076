// Checked reading of a popup's argument array. Each popup defines its own layout; a position the layout
// requires that is missing, or any position of the wrong kind, is logged with the popup, the index and the
// kinds, and reads as absent, so a caller's mistake never becomes a bad cast.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/value.h"
#include "toolkit/data_assets/shared_enums.h"
#include "toolkit/events/message_traits.h"

namespace Korvane::Scripts::UI {

using HelpfulScripts::EventSystem::PopupArgs;

class PopupArgsReader final {
public:
    enum class Need { Required, Optional };

    PopupArgsReader(HelpfulScripts::DataAssets::PopupNames popupName, const PopupArgs& args)
        : _popupName(popupName), _args(args) {}
    // Reads the caller's array in place, so it never takes a temporary one.
    PopupArgsReader(HelpfulScripts::DataAssets::PopupNames popupName, PopupArgs&& args) = delete;

    std::size_t Count() const { return _args.size(); }
    // Whole numbers of either width, when they fit an int.
    std::optional<int> Int(std::size_t index, Need need = Need::Required) const;
    // Either floating width, or a whole number.
    std::optional<float> Float(std::size_t index, Need need = Need::Required) const;
    std::optional<std::string> String(std::size_t index, Need need = Need::Required) const;
    // Null when absent; an empty callback reads as absent.
    Platform::Callback Callback(std::size_t index, Need need = Need::Required) const;

    // A live object of class T (or derived); a destroyed object reads as absent.
    template <class T>
    T* Object(std::size_t index, Need need = Need::Required) const {
        const Platform::Value* value = At(index, need, "object");
        if (value == nullptr) return nullptr;
        const auto* ref = std::get_if<Platform::Ref<Platform::Object>>(value);
        if (ref == nullptr) return Wrong(index, "object", *value), nullptr;
        Platform::Object* object = ref->Get();
        if (object == nullptr) return Missing(index, need, "object"), nullptr;
        T* typed = dynamic_cast<T*>(object);
        if (typed == nullptr) WrongObject(index, object->name());
        return typed;
    }
    // A record passed by value (a table row).
    template <class R>
    const R* Record(std::size_t index, Need need = Need::Required) const {
        const Platform::Value* value = At(index, need, "record");
        if (value == nullptr) return nullptr;
        const auto* boxed = std::get_if<Platform::Boxed>(value);
        const R* record = boxed != nullptr ? boxed->As<R>() : nullptr;
        if (record == nullptr) Wrong(index, "record", *value);
        return record;
    }

private:
    // The value at the index, or null (logged when the layout requires it).
    const Platform::Value* At(std::size_t index, Need need, const char* expected) const;
    void Missing(std::size_t index, Need need, const char* expected) const;
    void Wrong(std::size_t index, const char* expected, const Platform::Value& got) const;
    void WrongObject(std::size_t index, const std::string& objectName) const;

    HelpfulScripts::DataAssets::PopupNames _popupName;
    const PopupArgs& _args;
};

}  // namespace Korvane::Scripts::UI
