// The process-wide message bus. One handler chain per message; a chain is an immutable list swapped on
// every change, so a raise works on the chain it read at its start and may be re-entered freely.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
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

    // What a raise reads of one handler, stored contiguously in chain order. Consecutive entries of one
    // class and method (many objects of a kind subscribing alike), or consecutive closures, form a run that
    // one function calls in a loop of its own: the raise pays one indirect call per run, not per handler.
    struct Entry {
        // Calls the `count` entries from `first` on in order; each one whose target is gone is skipped.
        void (*run)(const Entry* first, const BusArg* args) = nullptr;
        const std::function<void(const BusArg*)>* closure = nullptr;  // closures: the chain's own function
        std::array<unsigned char, 16> method{};                        // members: the member pointer's bytes
        std::uint32_t count = 1;                                       // entries from this one sharing `run`
        std::uint32_t slot = 0;                                        // the target's handle, checked per call
        Platform::InstanceId id = 0;                                   // 0: a closure without owner, always called
    };

    struct Handler {
        Platform::HandlerKey key;
        Platform::Ref<Platform::Object> owner;  // empty for closures, which are always called
        std::string methodName;
        void (*run)(const Entry* first, const BusArg* args) = nullptr;
        std::function<void(const BusArg*)> closure;  // closures only

        // One call, checked for liveness as a raise checks it.
        void Call(const BusArg* args) const {
            const Entry entry = EntryOf(*this);
            entry.run(&entry, args);
        }
    };
    struct Chain {
        std::vector<const BusType*> signature;
        std::vector<Handler> handlers;
        std::vector<Entry> entries;      // one per handler, same order; made again for every new chain
        const void* exact = nullptr;     // names the canonical list of `signature`: the raise's one compare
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
        Made made = MakeClosure(std::move(function), owner);
        const Platform::HandlerKey key = made.handler.key;
        Add(message, std::move(made));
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
    // A chain's parameter list: the descriptors, and a name for the whole list that one compare can match.
    struct Signature {
        std::vector<const BusType*> types;
        const void* exact = nullptr;
    };
    template <class... C>
    static constexpr char kListName = 0;  // only its address counts: one per canonical list
    template <class... P>
    static Signature SignatureOf() {
        return Signature{{BusTypeOf<CanonicalT<P>>()...}, &kListName<CanonicalT<P>...>};
    }
    struct Made {
        Handler handler;
        Signature signature;
    };

    template <class T, class M, class R, class... P>
    static Made MakeMemberImpl(T* owner, M method, std::string_view methodName) {
        static_assert(std::is_base_of_v<Platform::Object, T>, "bus handlers of objects belong to engine objects");
        Made made{Handler{}, SignatureOf<P...>()};
        Handler& handler = made.handler;
        handler.key = Platform::HandlerKey::Member(*owner, method);
        handler.owner = Platform::Ref<Platform::Object>{static_cast<Platform::Object*>(owner)};
        handler.methodName = methodName.empty() ? Platform::TypeNameOf<T>() + ".handler" : std::string(methodName);
        handler.run = &RunMembers<T, M, P...>;
        return made;
    }
    template <class T, class B, class R, class... P>
    static Made MakeMember(T* owner, R (B::*method)(P...), std::string_view name) {
        return MakeMemberImpl<T, R (B::*)(P...), R, P...>(owner, method, name);
    }
    template <class T, class B, class R, class... P>
    static Made MakeMember(T* owner, R (B::*method)(P...) const, std::string_view name) {
        return MakeMemberImpl<T, R (B::*)(P...) const, R, P...>(owner, method, name);
    }

    // The target of an entry if it still lives. Ids are never reused, so a matching id in the current
    // registry is that very object; the object is read from the registry, never kept by the chain.
    static Platform::Object* LiveTarget(const Entry& entry) {
        const Platform::ObjectRegistry* registry = Platform::ObjectRegistry::Current();
        return registry != nullptr ? registry->Lookup(entry.slot, entry.id) : nullptr;
    }
    // A run of one (neighbours of other classes: the usual chain) calls its method as a tail call; longer
    // runs loop in a function of their own, so the single call pays for no loop's set-up.
    template <class T, class M, class... P>
    static void RunMembers(const Entry* first, const BusArg* args) {
        if (first->count != 1) return RunMemberLoop<T, M, P...>(first, args);
        Platform::Object* target = LiveTarget(*first);
        if (target == nullptr) return;
        M method;
        std::memcpy(&method, first->method.data(), sizeof(M));
        CallMember<T, M, P...>(*static_cast<T*>(target), method, args, std::index_sequence_for<P...>{});
    }
    template <class T, class M, class... P>
    [[gnu::noinline]] static void RunMemberLoop(const Entry* first, const BusArg* args) {
        M method;  // one method for the whole run
        std::memcpy(&method, first->method.data(), sizeof(M));
        const Entry* const last = first + first->count;
        for (const Entry* entry = first; entry != last; ++entry) {
            // Read per call: an earlier handler of this raise may have destroyed this target.
            Platform::Object* target = LiveTarget(*entry);
            if (target != nullptr) [[likely]]
                CallMember<T, M, P...>(*static_cast<T*>(target), method, args, std::index_sequence_for<P...>{});
        }
    }
    static void RunClosures(const Entry* first, const BusArg* args) {
        const Entry* const last = first + first->count;
        for (const Entry* entry = first; entry != last; ++entry) {
            if (entry->id != 0 && LiveTarget(*entry) == nullptr) continue;  // its owner is gone
            (*entry->closure)(args);
        }
    }
    static Entry EntryOf(const Handler& handler) {
        Entry entry;
        entry.run = handler.run;
        entry.closure = handler.closure ? &handler.closure : nullptr;
        entry.method = handler.key.method;
        entry.slot = handler.owner.Slot();
        entry.id = handler.owner.Id();
        return entry;
    }
    template <class T, class M, class... P, std::size_t... I>
    static void CallMember(T& self, M method, const BusArg* args, std::index_sequence<I...>) {
        (void)args;
        (self.*method)(FromBusArg<P>(args[I])...);
    }

    template <class... P>
    static Made MakeClosure(std::function<void(P...)> function, Platform::Ref<Platform::Object> owner) {
        Made made{Handler{}, SignatureOf<P...>()};
        Handler& handler = made.handler;
        handler.key = Platform::HandlerKey::Closure();
        handler.owner = owner;
        handler.methodName = "closure";
        handler.closure = [function = std::move(function)](const BusArg* args) {
            CallClosure<P...>(function, args, std::index_sequence_for<P...>{});
        };
        handler.run = &RunClosures;
        return made;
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

    static void Add(EventMessage message, Made made);
    static void Remove(EventMessage message, const Made& made);

    // The entry, read without copying the chain: a raise keeps it alive through its handlers' changes.
    static const std::shared_ptr<const Chain>* Find(EventMessage message);
    static void LogInvokeMismatch(EventMessage message, const Chain& chain, std::span<const BusType* const> raised);

    // Every message of the vocabulary has a number below this; a raise of one reads its chain in one load.
    static constexpr std::uint32_t kFlatSize = 128;
    static const Chain* ChainFor(EventMessage message) {
        const auto n = static_cast<std::uint32_t>(message);
        return n < kFlatSize ? s_flat[n] : OverflowChain(message);
    }
    static const Chain* OverflowChain(EventMessage message);

    template <class... C>
    static void InvokeCanonical(EventMessage message, const C&... args) {
        if (s_raiseObserver != nullptr) [[unlikely]]
            s_raiseObserver(message, nlohmann::json::array({DescribeBusArg(args)...}));
        // The chain this raise calls, whatever its handlers change: a chain replaced while any raise runs
        // is retired, not freed, until the outermost raise ends.
        const Chain* chain = ChainFor(message);
        if (chain == nullptr) return;
        if (chain->exact != &kListName<C...>) [[unlikely]] {
            if (!AcceptsRaise<C...>(message, *chain)) return;
        }
        const std::array<BusArg, sizeof...(C)> argv{MakeBusArg<C>(args)...};
        RaiseScope scope;
        const Entry* entry = chain->entries.data();
        const Entry* const end = entry + chain->entries.size();
        while (entry != end) {
            entry->run(entry, argv.data());
            entry += entry->count;
        }
    }

    // A raise whose list is not the chain's own: a derived object for a base parameter passes, the rest is
    // logged and calls no handler.
    template <class... C>
    static bool AcceptsRaise(EventMessage message, const Chain& chain) {
        static const std::array<const BusType*, sizeof...(C)> kRaised{BusTypeOf<C>()...};
        if (SameTypes(chain.signature, kRaised) || Accepts(chain.signature, kRaised)) return true;
        LogInvokeMismatch(message, chain, kRaised);
        return false;
    }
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
    // Installs `next` for the message (null removes it) and makes its raise entries.
    static void Replace(EventMessage message, std::shared_ptr<const Chain>& slot, std::shared_ptr<Chain> next);
    static inline int s_raiseDepth = 0;
    static inline RaiseObserver s_raiseObserver = nullptr;
    static inline std::vector<std::shared_ptr<const Chain>> s_retired;
    // Mirrors the owning table's chains of the flat range; trivially destructible, so no exit-order hazard.
    static inline std::array<const Chain*, kFlatSize> s_flat{};
};

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
