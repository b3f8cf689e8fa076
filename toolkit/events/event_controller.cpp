/*
 * Owns the table of handler chains behind the message bus and makes every change to it. Add and
 * the Remove functions never edit a chain in place: they build a new one and pass it to Replace,
 * which prepares its call entries, updates the raw-pointer mirror that raises read, and retires
 * the old chain if a raise is running. The first subscriber fixes a message's signature until its
 * last handler leaves. The rest checks argument types for raises that are not an exact match and
 * words the log lines.
 */
#include "toolkit/events/event_controller.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/core/engine.h"
#include "platform/log/debug.h"

namespace Korvane::Scripts::HelpfulScripts::EventSystem {

namespace {

using ChainPtr = std::shared_ptr<const EventController::Chain>;

// Every message of the vocabulary lives in the flat part; numbers outside it (stored content may hold any)
// go to the overflow map.
constexpr int kFlatMessages = 128;

struct Table {
    std::array<ChainPtr, kFlatMessages> flat;
    std::map<std::int32_t, ChainPtr> overflow;

    // Message 127 is the last flat one; 128 and negative numbers use the map. A flat slot is
    // returned even when it holds no chain, so callers must test both the pointer and the chain
    // behind it. With create false, a lookup adds nothing to the map.
    ChainPtr* Slot(EventMessage message, bool create) {
        const auto n = static_cast<std::int32_t>(message);
        if (n >= 0 && n < kFlatMessages) return &flat[static_cast<std::size_t>(n)];
        auto it = overflow.find(n);
        if (it != overflow.end()) return &it->second;
        return create ? &overflow[n] : nullptr;
    }
    void Erase(EventMessage message) {
        const auto n = static_cast<std::int32_t>(message);
        if (n >= 0 && n < kFlatMessages) flat[static_cast<std::size_t>(n)].reset();
        else overflow.erase(n);
    }
    void Clear() {
        for (ChainPtr& c : flat) c.reset();
        overflow.clear();
    }
};

Table& Events() {
    static Table table;
    return table;
}

// Registers the hook during static initialisation, so subscriptions are dropped whenever the
// engine runs its reset hooks.
[[maybe_unused]] const bool kResetRegistered = [] {
    Platform::Engine::AddResetHook([] { EventController::RemoveAll(); });
    return true;
}();

std::string TypeList(std::span<const BusType* const> types, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0) text += separator;
        text += types[i]->Name();
    }
    return text;
}

std::string SignatureText(const EventController::Handler& handler, std::span<const BusType* const> types) {
    return fmt::format("{}({})", handler.methodName, TypeList(types, ", "));
}

std::string TargetText(const EventController::Handler& handler) {
    const Platform::Object* target = handler.owner.Get();
    // An owner that was set but no longer resolves prints as "null"; one that was never set marks
    // a closure.
    if (target == nullptr) return handler.owner.IsEmpty() ? "closure" : "null";
    const Platform::TypeInfo* type = Platform::TypeRegistry::TypeOf(*target);
    // The registered name is used only if it belongs to the object's dynamic type; otherwise the
    // C++ class name is printed, not that of some other registered type.
    const bool exact = type != nullptr && type->IsRegistered() && type->cppType == std::type_index(typeid(*target));
    const std::string typeName = exact ? type->name : DemangledShortName(typeid(*target));
    return fmt::format("{} ({})", target->name(), typeName);
}

}  // namespace

std::string DemangledShortName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
    std::free(demangled);
    // Namespaces say nothing to a designer reading the log; template arguments keep theirs.
    const std::size_t angle = name.find('<');
    // Searching backwards from the first angle bracket leaves template arguments alone:
    // "A::B<C::D>" becomes "B<C::D>". Without a bracket, the last "::" of the whole name counts.
    const std::size_t colon = name.rfind("::", angle);
    if (colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

bool Accepts(const BusType& declared, const BusType& raised) {
    if (&declared == &raised) return true;
    if (!declared.reference || !raised.reference) return false;
    // Text is no engine object: an object handler would only ever receive null for it.
    if (declared.text || raised.text) return false;
    // Decided before the registry lookup, so a Platform::Object parameter also takes objects whose
    // class is not registered. Any other base parameter needs both classes registered.
    if (declared.root) return true;
    const Platform::TypeInfo* raisedInfo = Platform::TypeRegistry::Find(raised.cpp);
    const Platform::TypeInfo* declaredInfo = Platform::TypeRegistry::Find(declared.cpp);
    return raisedInfo != nullptr && declaredInfo != nullptr && raisedInfo->IsRegistered() &&
           declaredInfo->IsRegistered() && Platform::TypeRegistry::IsDerived(raisedInfo->name, declaredInfo->name);
}

bool Accepts(std::span<const BusType* const> declared, std::span<const BusType* const> raised) {
    if (declared.size() != raised.size()) return false;
    for (std::size_t i = 0; i < declared.size(); ++i)
        if (!Accepts(*declared[i], *raised[i])) return false;
    return true;
}

// Gives the address of the table's own slot, without sharing ownership. It is good only until the
// table changes.
const std::shared_ptr<const EventController::Chain>* EventController::Find(EventMessage message) {
    const ChainPtr* slot = Events().Slot(message, false);
    return slot != nullptr && *slot ? slot : nullptr;
}

// Serves raises of numbers outside the flat mirror. The plain pointer stays usable during a raise
// because Replace and RemoveAll retire chains rather than free them.
const EventController::Chain* EventController::OverflowChain(EventMessage message) {
    const ChainPtr* slot = Find(message);
    return slot != nullptr ? slot->get() : nullptr;
}

// Returns a shared copy, so the caller's snapshot survives later changes to the message.
std::shared_ptr<const EventController::Chain> EventController::ChainOf(EventMessage message) {
    const ChainPtr* slot = Find(message);
    return slot != nullptr ? *slot : nullptr;
}

void EventController::Add(EventMessage message, Made made) {
    Handler& handler = made.handler;
    ChainPtr* slot = Events().Slot(message, true);
    if (!*slot) {
        auto chain = std::make_shared<Chain>();
        chain->signature = std::move(made.signature.types);
        chain->exact = made.signature.exact;
        chain->handlers.push_back(std::move(handler));
        Replace(message, *slot, std::move(chain));
        return;
    }
    const Chain& current = **slot;
    for (const Handler& existing : current.handlers) {
        // The key is compared before the signature, so subscribing the same object and method
        // twice is logged and leaves the chain as it was.
        if (existing.key == handler.key) {
            Platform::Debug::LogError(fmt::format("{0} - {1}", TargetText(handler), handler.methodName));
            return;
        }
    }
    // Subscribing needs identical lists, unlike raising: a handler taking a base class cannot join
    // a chain declared with a derived one.
    if (current.signature != made.signature.types) {
        Platform::Debug::LogError(fmt::format("Subscribe! Signatures do not match: new - {0} <> old - {1}",
                                              SignatureText(handler, made.signature.types),
                                              SignatureText(current.handlers.front(), current.signature)));
        return;
    }
    auto next = std::make_shared<Chain>();
    next->signature = current.signature;
    next->exact = current.exact;
    next->handlers.reserve(current.handlers.size() + 1);
    next->handlers = current.handlers;
    next->handlers.push_back(std::move(handler));
    Replace(message, *slot, std::move(next));
}

void EventController::Remove(EventMessage message, const Made& made) {
    ChainPtr* slot = Events().Slot(message, false);
    if (slot == nullptr || !*slot) return;
    const Chain& current = **slot;
    if (current.signature != made.signature.types) {
        Platform::Debug::LogError(fmt::format("Remove! Signatures do not match: new - {0} <> old - {1}",
                                              SignatureText(made.handler, made.signature.types),
                                              SignatureText(current.handlers.front(), current.signature)));
        return;
    }
    // The key was built afresh from the same object and method, and equals the one stored when
    // subscribing.
    RemoveListener(message, made.handler.key);
}

void EventController::RemoveListener(EventMessage message, const Platform::HandlerKey& key) {
    ChainPtr* slot = Events().Slot(message, false);
    if (slot == nullptr || !*slot) return;
    const Chain& current = **slot;
    const auto it = std::find_if(current.handlers.begin(), current.handlers.end(),
                                 [&](const Handler& h) { return h.key == key; });
    if (it == current.handlers.end()) return;
    if (current.handlers.size() == 1) {
        Replace(message, *slot, nullptr);
        // Replace has already emptied the slot; this also drops the map node of an overflow
        // number. No chain without handlers stays in the table, which lets the log code use
        // handlers.front().
        Events().Erase(message);
        return;
    }
    auto next = std::make_shared<Chain>();
    next->signature = current.signature;
    next->exact = current.exact;
    next->handlers.reserve(current.handlers.size() - 1);
    for (auto h = current.handlers.begin(); h != current.handlers.end(); ++h)
        if (h != it) next->handlers.push_back(*h);
    Replace(message, *slot, std::move(next));
}

void EventController::Replace(EventMessage message, std::shared_ptr<const Chain>& slot, std::shared_ptr<Chain> next) {
    static_assert(kFlatSize == kFlatMessages, "the raise's mirror and the owning table cover the same numbers");
    if (next) {
        // The entries point into this chain's own handlers, so they are made once the handlers are final.
        std::vector<Entry>& entries = next->entries;
        entries.clear();
        entries.reserve(next->handlers.size());
        for (const Handler& handler : next->handlers) entries.push_back(EntryOf(handler));
        // Walks from the back so each count includes the run behind it: handlers A, A, B get
        // counts 2, 1, 1. A raise calls the first entry's run, then skips ahead by its count.
        for (std::size_t i = entries.size(); i-- > 1;)
            if (entries[i - 1].run == entries[i].run && entries[i - 1].method == entries[i].method)
                entries[i - 1].count = entries[i].count + 1;
    }
    const auto n = static_cast<std::uint32_t>(message);
    // A negative number becomes a huge unsigned one and misses the mirror. The mirror must change
    // together with the slot, or raises would follow a stale pointer.
    if (n < kFlatSize) s_flat[n] = next.get();
    // A running raise holds only a plain pointer to its chain, so ownership moves to the retired
    // list until the outermost raise ends.
    if (s_raiseDepth > 0 && slot) s_retired.push_back(std::move(slot));
    slot = std::move(next);
}

void EventController::RemoveAll() {
    Table& table = Events();
    // A raise in progress still finishes its own chain after the table is emptied; raises begun
    // later find none.
    if (s_raiseDepth > 0) {
        for (ChainPtr& c : table.flat)
            if (c) s_retired.push_back(std::move(c));
        for (auto& [n, c] : table.overflow) s_retired.push_back(std::move(c));
    }
    table.Clear();
    s_flat.fill(nullptr);
}

void EventController::LogInvokeMismatch(EventMessage message, const Chain& chain,
                                        std::span<const BusType* const> raised) {
    const std::string old = SignatureText(chain.handlers.front(), chain.signature);
    std::string line;
    // With no arguments the "new" part is left out; otherwise the raised types are listed, parted
    // by spaces.
    switch (raised.size()) {
        case 0: line = fmt::format("Invoke! Signatures do not match: {0}", old); break;
        case 1: line = fmt::format("Invoke! Signatures do not match: new - {0} <> old - {1}", raised[0]->Name(), old); break;
        case 2:
            line = fmt::format("Invoke! Signatures do not match: new - {0} {1} <> old - {2}", raised[0]->Name(),
                               raised[1]->Name(), old);
            break;
        case 3:
            line = fmt::format("Invoke! Signatures do not match: new - {0} {1} {2} <> old - {3}", raised[0]->Name(),
                               raised[1]->Name(), raised[2]->Name(), old);
            break;
        case 4:
            line = fmt::format("Invoke! Signatures do not match: new - {0} {1} {2} {3} <> old - {4}",
                               raised[0]->Name(), raised[1]->Name(), raised[2]->Name(), raised[3]->Name(), old);
            break;
        default:
            line = fmt::format("Invoke! Signatures do not match: new - {0} <> old - {1}", TypeList(raised, " "), old);
            break;
    }
    Platform::Debug::LogError(line);
    Platform::Debug::LogError(fmt::format(
        "[EventController]: The handler chain of {0} takes ({1}) and cannot be called with ({2})",
        Platform::ToString(message), TypeList(chain.signature, ", "), TypeList(raised, ", ")));
}

}  // namespace Korvane::Scripts::HelpfulScripts::EventSystem
