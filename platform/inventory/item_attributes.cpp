/*
 * Turns a content object of attributes into typed values, using the single member name of each
 * entry to choose the type. Errors are reported against the entry being read, and one bad entry
 * does not stop the rest.
 */
#include "platform/inventory/item_attributes.h"

#include "platform/reflect/field_io.h"
#include "platform/reflect/load_context.h"

namespace Korvane::Platform::AttributeAccess {

bool Read(const Json& value, AttributeMap& out, LoadContext& context) {
    out.clear();
    // Null counts as no attributes: the map ends up empty and the read succeeds.
    if (value.is_null()) return true;
    if (!value.is_object()) {
        context.Error("expected an object of attributes, got " + DescribeJson(value));
        return false;
    }
    bool ok = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        PointerScope at(context, it.key());
        const Json& entry = it.value();
        // Exactly one member is required because its name decides the type; {"int": 1, "float": 2}
        // would be ambiguous.
        if (!entry.is_object() || entry.size() != 1) {
            context.Error("expected one of {\"int\"|\"float\"|\"bool\"|\"string\"|\"object\": value}, got " +
                          DescribeJson(entry));
            ok = false;
            continue;
        }
        const std::string& kind = entry.begin().key();
        const Json& inner = entry.begin().value();
        PointerScope kindAt(context, kind);
        bool read = false;
        if (kind == "int") {
            int v = 0;
            // The value is stored only after a successful read, so a failed one leaves no default
            // 0 behind.
            if ((read = ReadValue(inner, v, context))) out[it.key()] = v;
        } else if (kind == "float") {
            float v = 0;
            if ((read = ReadValue(inner, v, context))) out[it.key()] = v;
        } else if (kind == "bool") {
            bool v = false;
            if ((read = ReadValue(inner, v, context))) out[it.key()] = v;
        } else if (kind == "string") {
            std::string v;
            if ((read = ReadValue(inner, v, context))) out[it.key()] = std::move(v);
        } else if (kind == "object") {
            Ref<Object> v;
            if ((read = ReadValue(inner, v, context))) out[it.key()] = v;
        } else {
            context.Error("unknown attribute kind " + DescribeJson(kind));
        }
        // One failure makes the whole result false, yet `out` keeps the good entries: with two
        // valid and one bad, it holds two.
        ok = ok && read;
    }
    return ok;
}

}  // namespace Korvane::Platform::AttributeAccess
