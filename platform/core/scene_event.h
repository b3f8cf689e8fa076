// An editor-wired callback list: persistent calls from content, in file order, then run-time listeners in
// add order. Calls whose target died are skipped; firing an empty event does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

using ListenerId = std::uint64_t;

template <class... A>
class SceneEvent {
public:
    using Function = std::function<void(A...)>;

    // One call made from content: the target is checked for life before every call.
    struct PersistentCall {
        Ref<Object> target;
        std::string description;  // "Type.Method", for the exception log
        Function call;
    };

    ListenerId AddListener(Function f, Ref<Object> owner = {}) {
        const ListenerId id = _nextId++;
        _listeners.push_back(Listener{id, std::move(f), owner});
        return id;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(_listeners, [id](const Listener& l) { return l.id == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }

    void AddPersistentCall(PersistentCall call) { _persistent.push_back(std::move(call)); }
    void ClearPersistentCalls() { _persistent.clear(); }
    int PersistentCallCount() const { return static_cast<int>(_persistent.size()); }
    const std::vector<PersistentCall>& PersistentCalls() const { return _persistent; }

    bool HasAny() const { return !_persistent.empty() || !_listeners.empty(); }

    void Invoke(A... a) const {
        // Copies: a call may add or remove listeners, or destroy the object that holds this event.
        const auto persistent = _persistent;
        const auto listeners = _listeners;
        for (const PersistentCall& p : persistent) {
            if (!p.target) continue;
            try {
                p.call(a...);
            } catch (const std::exception& e) {
                Debug::LogException(e, p.description);
            }
        }
        for (const Listener& l : listeners) {
            if (!l.owner.IsEmpty() && !l.owner) continue;
            try {
                l.function(a...);
            } catch (const std::exception& e) {
                Debug::LogException(e, "SceneEvent.Invoke");
            }
        }
    }

private:
    struct Listener {
        ListenerId id;
        Function function;
        Ref<Object> owner;
    };
    std::vector<PersistentCall> _persistent;
    std::vector<Listener> _listeners;
    ListenerId _nextId = 1;
};

}  // namespace Korvane::Platform
