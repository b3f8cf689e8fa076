/*
 * Converts parsed JSON into typed values, from plain numbers up to object references and event
 * bindings. A reader that returns false has already reported the reason to the LoadContext, so
 * callers need not report it again. The context also holds the path of segments being read, which
 * PointerScope extends on the way into nested values, so a message names the exact spot.
 * ReadPersistentCalls sits on top: it resolves a target, narrows it to a component if asked, reads
 * the argument and looks up a registered method that fits.
 */
#include "platform/reflect/field_io.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/json_read.h"
#include "platform/math/mathf.h"

namespace Korvane::Platform {

// Keeps error messages short: text over 60 bytes is cut to 57 plus three dots, which is 60 again.
std::string DescribeJson(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

bool ReadBool(const Json& value, bool& out, LoadContext& context) {
    if (!value.is_boolean()) {
        context.Error("expected true or false, got " + DescribeJson(value));
        return false;
    }
    out = value.get<bool>();
    return true;
}

// Accepts whole-valued floats, so 3.0 reads as 3 while 3.5 is refused. The bounds are inclusive,
// and out is written only on success.
bool ReadInteger(const Json& value, long long& out, long long min, long long max, LoadContext& context) {
    long double number = 0;
    // Must come before the signed test, which is also true for unsigned numbers; reading a value
    // of 2^63 or more as signed would turn it negative and defeat the range check.
    if (value.is_number_unsigned()) {
        number = static_cast<long double>(value.get<unsigned long long>());
    } else if (value.is_number_integer()) {
        number = static_cast<long double>(value.get<long long>());
    } else if (value.is_number_float() && std::floor(value.get<double>()) == value.get<double>()) {
        number = static_cast<long double>(value.get<double>());
    } else {
        context.Error("expected an integer, got " + DescribeJson(value));
        return false;
    }
    if (number < static_cast<long double>(min) || number > static_cast<long double>(max)) {
        context.Error("integer out of range, got " + DescribeJson(value));
        return false;
    }
    out = static_cast<long long>(number);
    return true;
}

bool ReadDouble(const Json& value, double& out, LoadContext& context) {
    if (!value.is_number()) {
        context.Error("expected a number, got " + DescribeJson(value));
        return false;
    }
    out = value.get<double>();
    return true;
}

namespace {
// Shared by the float and double overloads of ReadReal. Unlike ReadDouble, it separates a value of
// the wrong kind from a number that does not fit F, and reports each in its own words.
template <class F>
bool ReadFittingReal(const Json& value, F& out, LoadContext& context) {
    if (!value.is_number()) {
        context.Error("expected a number, got " + DescribeJson(value));
        return false;
    }
    if (!JsonRead::NumberFits(value, out)) {
        context.Error("number out of range, got " + DescribeJson(value));
        return false;
    }
    return true;
}
}  // namespace

bool ReadReal(const Json& value, float& out, LoadContext& context) { return ReadFittingReal(value, out, context); }
bool ReadReal(const Json& value, double& out, LoadContext& context) { return ReadFittingReal(value, out, context); }

bool ReadString(const Json& value, std::string& out, LoadContext& context) {
    if (!value.is_string()) {
        context.Error("expected a string, got " + DescribeJson(value));
        return false;
    }
    out = value.get<std::string>();
    return true;
}

// Accepts between minCount and count numbers, and no more than four, the size of the local buffer.
// Values are collected there first, so a bad element leaves out untouched. A shorter array writes
// only its own elements: with minCount 3 and count 4, [1, 0, 0] leaves out[3] at whatever default
// the caller put there.
bool ReadFloats(const Json& value, float* out, int count, int minCount, LoadContext& context) {
    const auto size = static_cast<int>(value.is_array() ? value.size() : 0);
    bool ok = value.is_array() && size >= minCount && size <= count;
    float fitted[4] = {0, 0, 0, 0};
    for (int i = 0; ok && i < size; ++i) ok = i < 4 && JsonRead::NumberFits(value[static_cast<std::size_t>(i)], fitted[i]);
    if (!ok) {
        const std::string shape = minCount == count ? std::to_string(count) : std::to_string(minCount) + " or " +
                                                                                  std::to_string(count);
        context.Error("expected an array of " + shape + " numbers, got " + DescribeJson(value));
        return false;
    }
    for (int i = 0; i < size; ++i) out[i] = fitted[i];
    return true;
}

// Takes either Euler degrees or an explicit quaternion under "q", which is normalized, so [0, 0,
// 0, 2] becomes the identity.
bool ReadQuaternion(const Json& value, Quaternion& out, LoadContext& context) {
    if (value.is_object() && value.contains("q")) {
        float q[4] = {0, 0, 0, 1};
        PointerScope at(context, "q");
        if (!ReadFloats(value["q"], q, 4, 4, context)) return false;
        const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // Written as a negated comparison so that a NaN length is refused as well; dividing by a
        // zero length would fill the rotation with non-finite values.
        if (!(length > kNormalizeEpsilon)) {
            context.Error("a rotation needs a non-zero quaternion, got " + DescribeJson(value["q"]));
            return false;
        }
        // The JSON order is x, y, z, w, but the constructor takes w first.
        out = Quaternion(q[3] / length, q[0] / length, q[1] / length, q[2] / length);
        return true;
    }
    if (!value.is_array()) {
        context.Error("expected Euler degrees [x, y, z] or {\"q\": [x, y, z, w]}, got " + DescribeJson(value));
        return false;
    }
    float e[3] = {0, 0, 0};
    if (!ReadFloats(value, e, 3, 3, context)) return false;
    out = Euler(e[0], e[1], e[2]);
    return true;
}

bool ReadLayerMask(const Json& value, LayerMask& out, LoadContext& context) {
    if (value.is_number_integer()) {
        // Narrowing keeps the low 32 bits, so -1 and 4294967295 both set every layer.
        out.value = static_cast<std::int32_t>(value.get<long long>());
        return true;
    }
    if (!value.is_array()) {
        context.Error("expected an array of layer names or an integer mask, got " + DescribeJson(value));
        return false;
    }
    // The context's own settings win over the running engine's. With neither, every name is
    // reported as unknown.
    const ProjectSettings* settings = context.Settings();
    if (settings == nullptr && Engine::Exists()) settings = &Engine::Current().Settings();
    LayerMask mask;
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        PointerScope at(context, i);
        const int layer = value[i].is_string() && settings != nullptr ? settings->NameToLayer(value[i].get<std::string>())
                                                                      : -1;
        if (layer < 0) {
            context.Error("no layer named " + DescribeJson(value[i]));
            // Carries on after an unknown name so that one load reports all of them. The layers
            // that were found still reach out, even though the result is false.
            ok = false;
            continue;
        }
        // Shifting an unsigned one keeps layer 31 well defined; layer 3 sets the bit worth 8.
        mask.value |= static_cast<std::int32_t>(1u << layer);
    }
    out = mask;
    return ok;
}

// Null clears the string. The entry is required, while a missing table is read as an empty name; a
// table of another type is an error.
bool ReadLocalizedString(const Json& value, LocalizedString& out, LoadContext& context) {
    if (value.is_null()) {
        out = {};
        return true;
    }
    if (!value.is_object() || !value.contains("entry") || !value["entry"].is_string() ||
        (value.contains("table") && !value["table"].is_string())) {
        context.Error("expected {\"table\": ..., \"entry\": ...}, got " + DescribeJson(value));
        return false;
    }
    out.table = value.value("table", std::string());
    out.entry = value["entry"].get<std::string>();
    return true;
}

// Checks that the asset exists but does not load it; only the id is stored. Null gives an empty
// reference, and a failure leaves out as it was.
bool ReadAssetReference(const Json& value, AssetReference& out, LoadContext& context) {
    if (value.is_null()) {
        out = AssetReference{};
        return true;
    }
    if (!value.is_object() || !value.contains("$ref") || !value["$ref"].is_string()) {
        context.Error("expected {\"$ref\": \"<asset id>\"} or null, got " + DescribeJson(value));
        return false;
    }
    const std::string id = value["$ref"].get<std::string>();
    if (!context.AssetExists(id)) {
        context.Error("no asset with id " + DescribeJson(value["$ref"]));
        return false;
    }
    out = AssetReference(id);
    return true;
}

// Fills either number or name, and isName tells the caller which one. Neither is checked against
// an enum here, because this function does not know which enum is meant.
bool ReadEnumName(const Json& value, std::string& name, long long& number, bool& isName, LoadContext& context) {
    if (value.is_number_integer()) {
        number = value.get<long long>();
        isName = false;
        return true;
    }
    if (value.is_string()) {
        name = value.get<std::string>();
        isName = true;
        return true;
    }
    context.Error("expected an enum number or member name, got " + DescribeJson(value));
    return false;
}

// Null in the JSON is a valid reference and returns true with a null out. A reference that cannot
// be resolved also leaves out null but returns false, so callers must look at the result to tell
// the two apart.
bool ReadReference(const Json& value, Object*& out, LoadContext& context) {
    out = nullptr;
    if (value.is_null()) return true;
    // Returns a pointer into the JSON value, so nothing is copied, and it lasts only as long as
    // that value. A key with a non-string id counts as absent and ends up in the general error
    // below.
    auto text = [&](const char* key) -> const std::string* {
        if (!value.is_object() || !value.contains(key) || !value[key].is_string()) return nullptr;
        return value[key].get_ptr<const std::string*>();
    };
    if (const std::string* id = text("$obj")) {
        out = context.FindObject(*id);
        if (out == nullptr) context.Error("no object with id " + DescribeJson(*id) + " in this file");
    } else if (const std::string* id = text("$comp")) {
        out = context.FindComponent(*id);
        if (out == nullptr) context.Error("no component with id " + DescribeJson(*id) + " in this file");
    } else if (const std::string* id = text("$asset")) {
        out = context.LoadAsset(*id);
        if (out == nullptr)
            context.Error((context.AssetExists(*id) ? "the asset could not be loaded: " : "no asset with id ") +
                          DescribeJson(*id));
    } else if (text("$ref") != nullptr) {
        context.Error("an asset reference ($ref) can't fill an object field; write {\"$asset\": ...}");
        return false;
    } else {
        context.Error("expected a reference ({\"$obj\"|\"$comp\"|\"$asset\": id} or null), got " + DescribeJson(value));
        return false;
    }
    return out != nullptr;
}

// Finds the wanted object starting from the target: the target itself, then the scene object it
// belongs to, then that object's components in order, where the first match wins. A target that is
// neither a scene object nor a component, such as an asset, can only match itself.
Object* NarrowReference(Object* target, const std::function<bool(const Object&)>& isWanted) {
    if (target == nullptr || isWanted(*target)) return target;
    SceneObject* owner = dynamic_cast<SceneObject*>(target);
    if (owner == nullptr)
        if (auto* component = dynamic_cast<Component*>(target)) owner = &component->sceneObject();
    if (owner == nullptr) return nullptr;
    if (isWanted(*owner)) return owner;
    for (Component* c : owner->components())
        if (isWanted(*c)) return c;
    return nullptr;
}

namespace {

// The object a call reaches: the named component on the target's object, the scene object, or the asset.
Object* ResolveCallee(Object* target, const Json& entry, LoadContext& context) {
    // Without a component name the call goes to the target as it stands.
    if (!entry.contains("component")) return target;
    PointerScope at(context, "component");
    if (!entry["component"].is_string()) {
        context.Error("expected a type name, got " + DescribeJson(entry["component"]));
        return nullptr;
    }
    const std::string name = entry["component"].get<std::string>();
    const TypeInfo* wanted = TypeRegistry::Find(name);
    if (wanted == nullptr) {
        context.Error("unknown type " + DescribeJson(name));
        return nullptr;
    }
    Object* callee = NarrowReference(target, [wanted](const Object& o) {
        const TypeInfo* type = TypeRegistry::TypeOf(o);
        // IsA also accepts derived types, so naming a base type finds the first component that
        // inherits from it.
        return type != nullptr && type->IsA(*wanted);
    });
    if (callee == nullptr) context.Error("the target has no " + name);
    return callee;
}

// The argument is an object with exactly one key, and that key names the kind: {"int": 5} gives
// the value 5 and ArgKind::Int. The kind matters later, when the method is looked up by its
// parameter kinds.
bool ReadConstant(const Json& arg, Value& out, ArgKind& kind, LoadContext& context) {
    PointerScope at(context, "arg");
    if (!arg.is_object() || arg.size() != 1) {
        context.Error("expected \"dynamic\" or one of {\"bool\"|\"int\"|\"float\"|\"string\"|\"object\": value}, got " +
                      DescribeJson(arg));
        return false;
    }
    const std::string key = arg.begin().key();
    const Json& v = arg.begin().value();
    PointerScope inner(context, key);
    if (key == "bool") {
        bool b = false;
        if (!ReadBool(v, b, context)) return false;
        out = b;
        kind = ArgKind::Bool;
    } else if (key == "int") {
        long long n = 0;
        if (!ReadInteger(v, n, INT32_MIN, INT32_MAX, context)) return false;
        // Value can also hold a 64-bit integer, so the cast picks the 32-bit alternative; the
        // range check above makes it lossless.
        out = static_cast<std::int32_t>(n);
        kind = ArgKind::Int;
    } else if (key == "float") {
        float f = 0;
        if (!ReadReal(v, f, context)) return false;
        out = f;
        kind = ArgKind::Float;
    } else if (key == "string") {
        std::string s;
        if (!ReadString(v, s, context)) return false;
        out = std::move(s);
        kind = ArgKind::String;
    } else if (key == "object") {
        Object* o = nullptr;
        if (!ReadReference(v, o, context) && !v.is_null()) return false;
        out = Ref<Object>(o);
        kind = ArgKind::Object;
    } else {
        context.Error("unknown argument kind " + DescribeJson(key));
        return false;
    }
    return true;
}

}  // namespace

// Appends to out without clearing it. A faulty entry is reported and skipped, so the other calls
// in the array are still bound.
void ReadPersistentCalls(const Json& value, std::span<const ArgKind> eventArgs, std::vector<PersistentBinding>& out,
                         LoadContext& context) {
    if (value.is_null()) return;
    if (!value.is_array()) {
        context.Error("expected an array of calls, got " + DescribeJson(value));
        return;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        PointerScope at(context, i);
        const Json& entry = value[i];
        if (!entry.is_object() || !entry.contains("target") || !entry.contains("method") || !entry["method"].is_string()) {
            context.Error("a call needs \"target\" and \"method\", got " + DescribeJson(entry));
            continue;
        }
        Object* target = nullptr;
        {
            // The inner block ends this path segment, so later errors in the entry do not point at
            // "target".
            PointerScope t(context, "target");
            if (!ReadReference(entry["target"], target, context)) {
                if (entry["target"].is_null()) context.Error("a call needs a target");
                continue;
            }
        }
        Object* callee = ResolveCallee(target, entry, context);
        if (callee == nullptr) continue;

        PersistentBinding binding;
        // Parameter kinds the method must accept. No "arg" leaves the list empty, "dynamic" copies
        // the kinds the event passes, and a constant adds its single kind.
        std::vector<ArgKind> kinds;
        if (entry.contains("arg")) {
            const Json& arg = entry["arg"];
            if (arg.is_string() && arg.get<std::string>() == "dynamic") {
                binding.dynamic = true;
                kinds.assign(eventArgs.begin(), eventArgs.end());
            } else {
                Value constant;
                ArgKind kind = ArgKind::None;
                if (!ReadConstant(arg, constant, kind, context)) continue;
                binding.constant.push_back(std::move(constant));
                kinds.push_back(kind);
            }
        }
        const std::string method = entry["method"].get<std::string>();
        const TypeInfo* type = TypeRegistry::TypeOf(*callee);
        const MethodDesc* desc = type != nullptr ? type->FindMethod(method, kinds) : nullptr;
        if (desc == nullptr) {
            // Lists the kinds that were searched for, so that a wrong argument type can be told
            // from a misspelt method name.
            std::string signature;
            for (ArgKind k : kinds) signature += std::string(signature.empty() ? "" : ", ") + ArgKindName(k);
            PointerScope m(context, "method");
            context.Error("no method " + method + "(" + signature + ") on " + (type != nullptr ? type->name : "object"));
            continue;
        }
        binding.target = Ref<Object>(callee);
        binding.description = type->name + "." + method;
        binding.call = desc->call;
        out.push_back(std::move(binding));
    }
}

namespace Detail {

// Reads any numeric alternative as a double, with true as 1 and false as 0. Strings and objects
// give 0, and 64-bit integers beyond 2^53 may be rounded.
double NumberOf(const Value& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* l = std::get_if<std::int64_t>(&value)) return static_cast<double>(*l);
    if (const auto* f = std::get_if<float>(&value)) return *f;
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
    return 0;
}

std::string StringOf(const Value& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

// Null both for a value of another kind and for a reference whose Get() returns null.
Object* ObjectOf(const Value& value) {
    if (const auto* r = std::get_if<Ref<Object>>(&value)) return r->Get();
    return nullptr;
}

}  // namespace Detail

// ---- LoadContext ----

std::string LoadContext::Pointer() const {
    std::string pointer;
    for (const std::string& segment : _path) {
        pointer += '/';
        for (char c : segment) {
            // Escapes as JSON Pointer requires, one character at a time so that an inserted tilde
            // is not escaped again. The segments "a/b" and "0" give "/a~1b/0".
            if (c == '~') pointer += "~0";
            else if (c == '/') pointer += "~1";
            else pointer += c;
        }
    }
    return pointer;
}

// Segments are stored unescaped; Pointer() escapes them when a message is built.
void LoadContext::Push(std::string_view segment) { _path.emplace_back(segment); }

std::string LoadContext::Format(std::string_view reason) const {
    // An empty path is shown as "/" so that the middle part of the message is not blank.
    return _file + ": " + (_path.empty() ? std::string("/") : Pointer()) + ": " + std::string(reason);
}

}  // namespace Korvane::Platform
