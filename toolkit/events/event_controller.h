// The process-wide message bus. One handler chain per message; a chain is an immutable list swapped on
// every change, so a raise works on the chain it read at its start and may be re-entered freely.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/handler_key.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "toolkit/events/bus_types.h"
#include "toolkit/events/event_message.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

// The fixed argument list of a message, for code raisers and subscribers (EventController::Raise and
// Subscribe). Left undefined where this layer cannot name the types or the list is left to configuration;
// a higher layer specialises it for its own messages.
template <EventMessage M>
struct MessageTraits;

template <class... A>
struct ArgList {
    static constexpr std::size_t size = sizeof...(A);
};

class EventController final {
public:
    EventController() = delete;

    struct Handler {
        Platform::HandlerKey key;
        Platform::Ref<Platform::Object> owner;  // empty for closures, which are always called
        std::string methodName;
        // A member binding calls through a plain thunk that reads its method back out of the key; closures
        // keep their function here.
        void (*invoke)(const Handler&, const BusArg*) = nullptr;
        std::function<void(const BusArg*)> closure;

        void Call(const BusArg* args) const { invoke(*this, args); }
    };
    struct Chain {
        std::vector<const BusType*> signature;
        std::vector<Handler> handlers;
    };

    // ---- subscribe: a method of an engine object (equal to any other binding of that object and method) ----
    template <class T, class B, class R, class... P>
    static void AddListener(EventMessage message, T* owner, R (B::*method)(P...), std::string_view methodName = {}) {
        Add(message, MakeMember(owner, method, methodName));
    }
    template <class T, class B, class R, class... P>
    static void AddListener(EventMessage message, T* owner, R (B::*method)(P...) const,
                            std::string_view methodName = {}) {
        Add(message, MakeMember(owner, method, methodName));
    }
    template <class T, class B, class R, class... P>
    static void RemoveListener(EventMessage message, T* owner, R (B::*method)(P...),
                               std::string_view methodName = {}) {
        Remove(message, MakeMember(owner, method, methodName));
    }
    template <class T, class B, class R, class... P>
    static void RemoveListener(EventMessage message, T* owner, R (B::*method)(P...) const,
                               std::string_view methodName = {}) {
        Remove(message, MakeMember(owner, method, methodName));
    }

    // ---- subscribe a closure: equal to nothing else; the key it returns removes it ----
    template <class... P>
    static Platform::HandlerKey AddListener(EventMessage message, std::function<void(P...)> function,
                                            Platform::Ref<Platform::Object> owner = {}) {
        Handler handler = MakeClosure(std::move(function), owner);
        const Platform::HandlerKey key = handler.key;
        Add(message, std::move(handler), Signature<P...>());
        return key;
    }
    template <class F, class = std::enable_if_t<!std::is_pointer_v<std::decay_t<F>>>>
    static Platform::HandlerKey AddListener(EventMessage message, F&& function,
                                            Platform::Ref<Platform::Object> owner = {}) {
        return AddListener(message, std::function{std::forward<F>(function)}, owner);
    }
    // Removes the closure subscribed under this key, if it is still there.
    static void RemoveListener(EventMessage message, const Platform::HandlerKey& key);

    // ---- raise ----
    template <class... A>
    static void Invoke(EventMessage message, const A&... args) {
        InvokeCanonical<CanonicalT<A>...>(message, Canonicalise(args)...);
    }

    // ---- typed forms for code: the argument list is the message's own, converted at compile time ----
    template <EventMessage M, class... A>
    static void Raise(A&&... args) {
        RaiseAs(M, typename MessageTraits<M>::Args{}, std::forward<A>(args)...);
    }
    template <EventMessage M, class T, class B, class R, class... P>
    static void Subscribe(T* owner, R (B::*method)(P...), std::string_view methodName = {}) {
        CheckHandler<M, P...>(typename MessageTraits<M>::Args{});
        AddListener(M, owner, method, methodName);
    }
    template <EventMessage M, class T, class B, class R, class... P>
    static void Unsubscribe(T* owner, R (B::*method)(P...), std::string_view methodName = {}) {
        CheckHandler<M, P...>(typename MessageTraits<M>::Args{});
        RemoveListener(M, owner, method, methodName);
    }

    // Empties the whole table.
    static void RemoveAll();

    // For diagnostics and tests: the chain a message has now (null without an entry).
    static std::shared_ptr<const Chain> ChainOf(EventMessage message);

    // Sees every raise, subscribed or not (the run trace). Off unless set; the arguments are described only then.
    using RaiseObserver = void (*)(EventMessage message, const nlohmann::json& arguments);
    static void SetRaiseObserver(RaiseObserver observer) { s_raiseObserver = observer; }

private:
    template <class... P>
    static std::vector<const BusType*> Signature() {
        return std::vector<const BusType*>{BusTypeOf<CanonicalT<P>>()...};
    }

    template <class T, class M, class R, class... P>
    static Handler MakeMemberImpl(T* owner, M method, std::string_view methodName) {
        static_assert(std::is_base_of_v<Platform::Object, T>, "bus handlers of objects belong to engine objects");
        Platform::Ref<Platform::Object> ref{static_cast<Platform::Object*>(owner)};
        Handler handler;
        handler.key = Platform::HandlerKey::Member(*owner, method);
        handler.owner = ref;
        handler.methodName = methodName.empty() ? Platform::TypeNameOf<T>() + ".handler" : std::string(methodName);
        handler.invoke = &MemberThunk<T, M, P...>;
        return handler;
    }
    template <class T, class M, class... P>
    static void MemberThunk(const Handler& handler, const BusArg* args) {
        auto* self = static_cast<T*>(handler.owner.Get());
        if (self == nullptr) return;  // destroyed: skipped
        M method;
        std::memcpy(&method, handler.key.method.data(), sizeof(M));
        CallMember<T, M, P...>(*self, method, args, std::index_sequence_for<P...>{});
    }
    template <class T, class B, class R, class... P>
    static std::pair<Handler, std::vector<const BusType*>> MakeMember(T* owner, R (B::*method)(P...),
                                                                      std::string_view name) {
        return {MakeMemberImpl<T, R (B::*)(P...), R, P...>(owner, method, name), Signature<P...>()};
    }
    template <class T, class B, class R, class... P>
    static std::pair<Handler, std::vector<const BusType*>> MakeMember(T* owner, R (B::*method)(P...) const,
                                                                      std::string_view name) {
        return {MakeMemberImpl<T, R (B::*)(P...) const, R, P...>(owner, method, name), Signature<P...>()};
    }
    template <class T, class M, class... P, std::size_t... I>
    static void CallMember(T& self, M method, const BusArg* args, std::index_sequence<I...>) {
        (void)args;
        (self.*method)(FromBusArg<P>(args[I])...);
    }

    template <class... P>
    static Handler MakeClosure(std::function<void(P...)> function, Platform::Ref<Platform::Object> owner) {
        Handler handler;
        handler.key = Platform::HandlerKey::Closure();
        handler.owner = owner;
        handler.methodName = "closure";
        handler.closure = [function = std::move(function)](const BusArg* args) {
            CallClosure<P...>(function, args, std::index_sequence_for<P...>{});
        };
        handler.invoke = [](const Handler& self, const BusArg* args) {
            if (!self.owner.IsEmpty() && !self.owner) return;
            self.closure(args);
        };
        return handler;
    }
    template <class... P, std::size_t... I>
    static void CallClosure(const std::function<void(P...)>& function, const BusArg* args,
                            std::index_sequence<I...>) {
        (void)args;
        function(FromBusArg<P>(args[I])...);
    }

    template <class... D, class... A>
    static void RaiseAs(EventMessage message, ArgList<D...>, A&&... args) {
        static_assert(sizeof...(D) == sizeof...(A), "wrong number of arguments for this message");
        InvokeCanonical<CanonicalT<D>...>(message, Canonicalise(ToDeclared<D>(std::forward<A>(args)))...);
    }
    template <class D, class A>
    static D ToDeclared(A&& a) {
        if constexpr (kIsObjectArg<CanonicalT<D>> && !std::is_pointer_v<std::decay_t<A>> &&
                      !std::is_null_pointer_v<std::decay_t<A>>) {
            return D(a.Get());
        } else {
            return static_cast<D>(std::forward<A>(a));
        }
    }
    template <EventMessage M, class... P, class... D>
    static void CheckHandler(ArgList<D...>) {
        static_assert(sizeof...(P) == sizeof...(D), "the handler's arity differs from the message's list");
        static_assert((std::is_same_v<CanonicalT<P>, CanonicalT<D>> && ...),
                      "the handler's parameter types differ from the message's list");
    }

    static void Add(EventMessage message, std::pair<Handler, std::vector<const BusType*>> made) {
        Add(message, std::move(made.first), std::move(made.second));
    }
    static void Remove(EventMessage message, std::pair<Handler, std::vector<const BusType*>> made) {
        Remove(message, made.first, made.second);
    }
    static void Add(EventMessage message, Handler handler, std::vector<const BusType*> signature);
    static void Remove(EventMessage message, const Handler& handler, const std::vector<const BusType*>& signature);

    // The entry, read without copying the chain: a raise keeps it alive through its handlers' changes.
    static const std::shared_ptr<const Chain>* Find(EventMessage message);
    static void LogInvokeMismatch(EventMessage message, const Chain& chain, std::span<const BusType* const> raised);

    template <class... C>
    static void InvokeCanonical(EventMessage message, const C&... args) {
        if (s_raiseObserver != nullptr) [[unlikely]]
            s_raiseObserver(message, nlohmann::json::array({DescribeBusArg(args)...}));
        const std::shared_ptr<const Chain>* entry = Find(message);
        if (entry == nullptr) return;
        // The chain this raise calls, whatever its handlers change: a chain replaced while any raise runs
        // is retired, not freed, until the outermost raise ends.
        const Chain* chain = entry->get();
        static const std::array<const BusType*, sizeof...(C)> kRaised{BusTypeOf<C>()...};
        if (!SameTypes(chain->signature, kRaised) && !Accepts(chain->signature, kRaised)) {
            LogInvokeMismatch(message, *chain, kRaised);
            return;
        }
        const std::array<BusArg, sizeof...(C)> argv{MakeBusArg<C>(args)...};
        RaiseScope scope;
        // A handler whose target was destroyed meanwhile (removed during this raise, or dead) does nothing.
        for (const Handler& handler : chain->handlers) handler.Call(argv.data());
    }

    // The common case, checked inline: the raise declares exactly the chain's types.
    template <std::size_t N>
    static bool SameTypes(const std::vector<const BusType*>& declared, const std::array<const BusType*, N>& raised) {
        if (declared.size() != N) return false;
        for (std::size_t i = 0; i < N; ++i)
            if (declared[i] != raised[i]) return false;
        return true;
    }

    // Counts nested raises; the outermost one frees the chains retired while it ran.
    struct RaiseScope {
        RaiseScope() { ++s_raiseDepth; }
        ~RaiseScope() {
            if (--s_raiseDepth == 0 && !s_retired.empty()) s_retired.clear();
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
    };
    static void Replace(std::shared_ptr<const Chain>& slot, std::shared_ptr<const Chain> next);
    static inline int s_raiseDepth = 0;
    static inline RaiseObserver s_raiseObserver = nullptr;
    static inline std::vector<std::shared_ptr<const Chain>> s_retired;
};

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
