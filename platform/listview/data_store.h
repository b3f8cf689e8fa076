// The models of a list, bound to its adapter: every change here tells the adapter the new count, so the rows
// it shows are rebound. A reset or change does not keep the end edge fixed: the position stays where it was,
// clamped to the new length.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/listview/list_adapter.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

template <class M>
class DataStore {
public:
    DataStore() = default;
    explicit DataStore(ListAdapterBase* adapter) : _adapter(adapter) {}

    // A glide after a flick goes on through a change of count.
    bool keepVelocityOnCountChange = true;

    void ResetItems(std::vector<M> items) {
        _items = std::move(items);
        if (ListAdapterBase* a = _adapter.Get()) a->ResetItems(Count(), keepVelocityOnCountChange);
    }
    // An index past either end is clamped to it and logged.
    void InsertItems(int at, std::vector<M> items) {
        const int where = Clamp(at, Count(), "InsertItems");
        const int n = static_cast<int>(items.size());
        _items.insert(_items.begin() + where, std::make_move_iterator(items.begin()),
                      std::make_move_iterator(items.end()));
        if (ListAdapterBase* a = _adapter.Get()) a->InsertItems(where, n, keepVelocityOnCountChange);
    }
    // The part of at .. at + count inside the list is removed; anything outside it is logged.
    void RemoveItems(int at, int count) {
        const int from = Clamp(at, Count(), "RemoveItems");
        const int n = std::clamp(count, 0, Count() - from);
        if (n != count) LogClamp("RemoveItems count", count, n);
        _items.erase(_items.begin() + from, _items.begin() + from + n);
        if (ListAdapterBase* a = _adapter.Get()) a->RemoveItems(from, n, keepVelocityOnCountChange);
    }

    int Count() const { return static_cast<int>(_items.size()); }
    // Throws std::out_of_range outside 0 .. Count() - 1.
    const M& operator[](int index) const {
        if (index < 0 || index >= Count())
            throw std::out_of_range("DataStore index " + std::to_string(index) + " outside 0.." +
                                    std::to_string(Count() - 1));
        return _items[static_cast<std::size_t>(index)];
    }
    const std::vector<M>& Items() const { return _items; }

private:
    static int Clamp(int index, int upper, const char* what) {
        const int clamped = std::clamp(index, 0, upper);
        if (clamped != index) LogClamp(what, index, clamped);
        return clamped;
    }
    static void LogClamp(const char* what, int value, int clamped) {
        Debug::LogWarning(std::string("[DataStore]: ") + what + " " + std::to_string(value) +
                          " is outside the list | clamped to " + std::to_string(clamped));
    }

    std::vector<M> _items;
    Ref<ListAdapterBase> _adapter;
};

}  // namespace Korvane::Platform
