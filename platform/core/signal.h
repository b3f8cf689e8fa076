// Multicast delegate with the semantics game code expects of one: duplicates allowed, Remove takes out the
// last equal entry, invocation runs over a snapshot (changes apply from the next call), and an exception stops
// the rest and reaches the invoker. Bindings may name an owner; a dead owner's entries are skipped and dropped.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/handler_key.h"
#include "platform/core/ref.h"

namespace Korvane::Platform {

class Connection {
public:
    Connection() = default;
    bool IsEmpty() const { return _id == 0; }
    std::uint64_t Id() const { return _id; }

private:
    template <class...>
    friend class Signal;
    explicit Connection(std::uint64_t id, std::weak_ptr<void> signal) : _id(id), _signal(std::move(signal)) {}
    std::uint64_t _id = 0;
    std::weak_ptr<void> _signal;  // the signal's lifetime token: a connection outliving its signal is inert

public:
    bool SignalAlive() const { return !_signal.expired(); }
};

template <class... A>
class Signal {
public:
    using Function = std::function<void(A...)>;

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Connection Add(Function f, Ref<Object> owner = {}) {
        return Insert(HandlerKey::Closure(), std::move(f), owner);
    }

    template <class T, class R, class... P>
    Connection Add(T* owner, R (T::*method)(P...)) {
        Ref<Object> ref{static_cast<Object*>(owner)};
        return Insert(HandlerKey::Member(*owner, method),
                      [ref, method](A... a) {
                          if (auto* self = static_cast<T*>(ref.Get())) (self->*method)(a...);
                      },
                      ref);
    }

    template <class T, class R, class... P>
    void Remove(T* owner, R (T::*method)(P...)) {
        RemoveKey(HandlerKey::Member(*owner, method));
    }

    void Remove(const Connection& c) {
        if (c.IsEmpty()) return;
        Mutate([&](std::vector<Entry>& v) {
            auto it = std::find_if(v.rbegin(), v.rend(), [&](const Entry& e) { return e.connection == c.Id(); });
            if (it != v.rend()) v.erase(std::next(it).base());
        });
    }

    void Clear() { _entries = std::make_shared<const std::vector<Entry>>(); }

    bool HasSubscribers() const { return !_entries->empty(); }
    std::size_t Count() const { return _entries->size(); }

    void Invoke(A... a) const {
        const auto snapshot = _entries;  // holds the list alive through re-entrant changes
        bool sawDead = false;
        for (const Entry& e : *snapshot) {
            if (!e.owner.IsEmpty() && !e.owner) {
                sawDead = true;
                continue;
            }
            e.function(a...);
        }
        if (sawDead) PruneDead();
    }

    void operator()(A... a) const { Invoke(a...); }

    // The token a Connection checks, so ScopedConnection tolerates a signal destroyed first.
    std::weak_ptr<void> LifetimeToken() const { return _token; }

private:
    struct Entry {
        std::uint64_t connection;
        HandlerKey key;
        Function function;
        Ref<Object> owner;
    };

    Connection Insert(HandlerKey key, Function f, Ref<Object> owner) {
        const std::uint64_t id = NextConnectionId();
        Mutate([&](std::vector<Entry>& v) { v.push_back(Entry{id, key, std::move(f), owner}); });
        return Connection(id, _token);
    }

    void RemoveKey(const HandlerKey& key) {
        Mutate([&](std::vector<Entry>& v) {
            auto it = std::find_if(v.rbegin(), v.rend(), [&](const Entry& e) { return e.key == key; });
            if (it != v.rend()) v.erase(std::next(it).base());
        });
    }

    void PruneDead() const {
        Mutate([](std::vector<Entry>& v) {
            std::erase_if(v, [](const Entry& e) { return !e.owner.IsEmpty() && !e.owner; });
        });
    }

    template <class F>
    void Mutate(F&& change) const {
        auto copy = std::make_shared<std::vector<Entry>>(*_entries);
        change(*copy);
        _entries = std::move(copy);
    }

    static std::uint64_t NextConnectionId() {
        static std::uint64_t next = 1;
        return next++;
    }

    mutable std::shared_ptr<const std::vector<Entry>> _entries = std::make_shared<const std::vector<Entry>>();
    std::shared_ptr<int> _token = std::make_shared<int>(0);
};

// Removes its connection when it goes; harmless when the signal went first.
class ScopedConnection {
public:
    ScopedConnection() = default;
    template <class... A>
    ScopedConnection(Signal<A...>& signal, Connection c)
        : _connection(c), _remove([&signal, c] { signal.Remove(c); }) {}
    ScopedConnection(ScopedConnection&& other) noexcept { *this = std::move(other); }
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            _connection = other._connection;
            _remove = std::move(other._remove);
            other._remove = nullptr;
        }
        return *this;
    }
    ~ScopedConnection() { Disconnect(); }

    void Disconnect() {
        if (_remove && _connection.SignalAlive()) _remove();
        _remove = nullptr;
    }

private:
    Connection _connection;
    std::function<void()> _remove;
};

}  // namespace Korvane::Platform
