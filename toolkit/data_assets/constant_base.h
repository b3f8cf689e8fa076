// A shared variable asset: how two objects that never reference each other share a value. Every set
// notifies, even with the value it already holds.
#pragma once

#include "platform/core/signal.h"
#include "platform/reflect/type_builder.h"
#include "toolkit/data_assets/not_unloadable_data_asset.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {

template <class T>
class ConstantBase : public NotUnloadableDataAsset {
public:
    using ValueType = T;

    const T& Value() const { return _value; }
    void SetValue(T value) {
        _value = std::move(value);
        if (OnChange.HasSubscribers()) OnChange.Invoke(_value);
    }

    // Any object may add or remove a handler; handlers run inside the set, in the order they were added.
    Platform::Signal<T> OnChange;

    template <class Self>
    static void ReflectValue(Platform::TypeBuilder<Self>& type) {
        type.Field("_value", &ConstantBase::_value);
    }

protected:
    T _value{};
};

}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
