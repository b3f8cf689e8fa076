// Subscriptions and their handles. A subscription is a chain of links: the root belongs to the subscriber,
// and operators that end their upstream early (First, TakeWhile) hang a child link below it. Everything the
// frame loop keeps for a subscription checks its link before it runs, so disposing is a flag, never a
// removal in the middle of a pass.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/ref.h"

namespace Korvane::Platform {

namespace detail {
struct StreamLink {
    bool disposed = false;
    std::shared_ptr<StreamLink> parent;
    std::function<void(std::exception_ptr)> onError;  // the subscriber's, on the root only

    static std::shared_ptr<StreamLink> ChildOf(const std::shared_ptr<StreamLink>& parent) {
        auto child = std::make_shared<StreamLink>();
        child->parent = parent;
        return child;
    }
    bool IsDisposed() const {
        for (const StreamLink* l = this; l != nullptr; l = l->parent.get())
            if (l->disposed) return true;
        return false;
    }
    StreamLink& Root() {
        StreamLink* l = this;
        while (l->parent) l = l->parent.get();
        return *l;
    }
};

// Runs one step of a subscription; an exception ends the subscription and goes to its error handler, or to
// the log when it has none.
void RunGuarded(StreamLink& link, const char* context, const std::function<void()>& step);
}  // namespace detail

// The handle of one subscription. Move-only: exactly one holder may end it. Dropping the handle does NOT end
// the subscription: it runs until it completes, is disposed, or the owner it was added to dies. Game code keeps
// handles in registries and disposes them explicitly, and fire-and-forget chains ("the next late update, once")
// are common enough that a destructor which cancels would be a trap.
class Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::shared_ptr<detail::StreamLink> link) : _link(std::move(link)) {}
    Disposable(Disposable&&) noexcept = default;
    Disposable& operator=(Disposable&&) noexcept = default;  // the replaced subscription is left running
    Disposable(const Disposable&) = delete;
    Disposable& operator=(const Disposable&) = delete;
    ~Disposable() = default;

    // Idempotent, and safe from inside the subscription's own callbacks: nothing of it runs afterwards.
    void Dispose();
    // True once disposed or completed, and for an empty handle.
    bool IsDisposed() const { return !_link || _link->IsDisposed(); }
    // Disposes the subscription when owner is destroyed (checked before every stream phase).
    Disposable& AddTo(Ref<Object> owner);

private:
    std::shared_ptr<detail::StreamLink> _link;
};

// Several subscriptions ended together.
class CompositeDisposable {
public:
    void Add(Disposable disposable);
    void Dispose();  // disposes every member; later Adds are disposed at once
    bool IsDisposed() const { return _disposed; }
    std::size_t Count() const { return _items.size(); }

private:
    std::vector<Disposable> _items;
    bool _disposed = false;
};

}  // namespace Korvane::Platform
