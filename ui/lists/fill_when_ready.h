// Fills a list adapter with its models once it reports that it is initialized (its first frame), or at once
// when it already has. A later call replaces a fill still waiting; a list gone before its first frame is left.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/signal.h"

namespace Korvane::Scripts::UI {

template <class Adapter, class Model>
void FillWhenReady(Adapter* adapter, std::vector<Model> models, Platform::ScopedConnection& connection) {
    connection.Disconnect();
    if (adapter == nullptr) return;
    if (adapter->IsInitialized()) {
        adapter->SetItems(std::move(models));
        return;
    }
    Platform::Ref<Adapter> list(adapter);
    connection = Platform::ScopedConnection(
        adapter->initialized, adapter->initialized.Add([list, models = std::move(models)] {
            if (Adapter* live = list.Get()) live->SetItems(models);
        }));
}

}  // namespace Korvane::Scripts::UI
