// `korvane types`: every type content can name, with its designer fields and callable methods, as the
// registry knows them. The designer reference in docs/components/ is made from this output.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>

#include "app/verbs.h"
#include "platform/reflect/type_info.h"

namespace Korvane::App {

namespace {

using Platform::ArgKind;
using Platform::TypeInfo;
using Platform::TypeKind;

// The switch has no default, so compilers that warn about unhandled enum values point out a newly
// added kind. The last return covers a value outside the enum.
const char* KindName(TypeKind kind) {
    switch (kind) {
        case TypeKind::Component: return "component";
        case TypeKind::DataAsset: return "data asset";
        case TypeKind::Asset: return "asset";
        case TypeKind::Record: return "record";
        case TypeKind::Action: return "state-machine action";
        case TypeKind::SceneObject: return "scene object";
        case TypeKind::Object: return "object";
    }
    return "object";
}

// None gives an empty string, so a method whose only parameter is None prints with empty brackets,
// just like one with no parameters.
const char* ArgName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
        case ArgKind::Vector2: return "Vector2";
        case ArgKind::Vector3: return "Vector3";
        case ArgKind::Color: return "Color";
        case ArgKind::Dynamic: return "dynamic";
    }
    return "";
}

// Engine types live in the platform namespace; game types everywhere else.
bool IsEngineType(const TypeInfo& type) {
    // Relies on the name mangling of GCC and Clang, which puts its length before each part of a
    // name: Korvane::Platform::Engine contains "7Korvane8Platform6Engine". The 8 keeps a longer
    // name such as MyPlatform from matching. A compiler that mangles in another way would need
    // another test.
    const std::string cpp = type.cppType.name();
    return cpp.find("8Platform") != std::string::npos;
}

// Prints one Markdown section per type to standard output, in name order.
int PrintTypes(const std::string& filter) {
    std::vector<const TypeInfo*> types = Platform::TypeRegistry::All();
    // True drops the type. Unregistered and provisional types go whatever the filter is; "all"
    // matches neither word and keeps the rest.
    std::erase_if(types, [&](const TypeInfo* t) {
        if (!t->IsRegistered() || t->provisional) return true;
        if (filter == "engine") return !IsEngineType(*t);
        if (filter == "game") return IsEngineType(*t);
        return false;
    });
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    for (const TypeInfo* t : types) {
        std::cout << "## " << t->name << "\n\n" << KindName(t->kind);
        // The base is named even when the filter left it out, so a game type listed with --only
        // game can still show an engine base.
        if (t->base != nullptr && t->base->IsRegistered()) std::cout << ", derives from " << t->base->name;
        if (t->executionOrder != 0) std::cout << ", execution order " << t->executionOrder;
        if (!t->create) std::cout << ", not created by content";
        std::cout << "\n\n";
        if (!t->fields.empty()) {
            std::cout << "| field | type |\n|---|---|\n";
            for (const auto& f : t->fields) std::cout << "| `" << f.name << "` | " << f.typeName << " |\n";
            std::cout << "\n";
        }
        if (!t->methods.empty()) {
            std::cout << "Methods scene events may call: ";
            // The separator goes before each item but the first, here and in the parameter loop,
            // so nothing trails: a method taking Float and Bool ends in "(float, bool)".
            for (std::size_t i = 0; i < t->methods.size(); ++i) {
                const auto& m = t->methods[i];
                std::cout << (i ? ", " : "") << "`" << m.name << "(";
                for (std::size_t p = 0; p < m.params.size(); ++p) std::cout << (p ? ", " : "") << ArgName(m.params[p]);
                std::cout << ")`";
            }
            std::cout << "\n\n";
        }
    }
    return 0;
}

}  // namespace

void AddTypesCommand(CLI::App& app, VerbAction& action) {
    // Starts as "all", which stays when --only is not given. IsMember turns away other words while
    // parsing, so PrintTypes need not handle an unknown filter.
    auto filter = std::make_shared<std::string>("all");
    CLI::App* cmd = app.add_subcommand("types", "List every type content can name, with its fields and methods");
    cmd->add_option("--only", *filter, "engine, game or all")->check(CLI::IsMember({"engine", "game", "all"}));
    // filter is captured by value so that the string the option writes to outlives this function.
    cmd->callback([&action, filter] { action = [filter] { return PrintTypes(*filter); }; });
}

}  // namespace Korvane::App
