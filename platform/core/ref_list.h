// An ordered set of weak handles, as subsystems keep the components they step: added once, in order, and
// walked over a copy so a step may add or remove members; dead entries are dropped after the walk.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/core/ref.h"

namespace Korvane::Platform {

template <class T>
class RefList {
public:
    void Add(T& item) {
        const Ref<T> ref{item};
        if (std::find(_items.begin(), _items.end(), ref) == _items.end()) _items.push_back(ref);
    }
    void Remove(T& item) { std::erase(_items, Ref<T>{item}); }
    const std::vector<Ref<T>>& Items() const { return _items; }
    std::size_t Size() const { return _items.size(); }

    // Calls `visit` for each live member present when the walk began.
    template <class F>
    void ForEachAlive(F&& visit) {
        const std::vector<Ref<T>> snapshot = _items;
        for (const Ref<T>& ref : snapshot)
            if (T* item = ref.Get()) visit(*item);
        std::erase_if(_items, [](const Ref<T>& r) { return !r; });
    }

private:
    std::vector<Ref<T>> _items;
};

}  // namespace Korvane::Platform
