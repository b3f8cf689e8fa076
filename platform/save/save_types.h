// How each value type is written into a save entry {"type": <name>, "value": <json>}. A load succeeds only
// when the stored type name equals the asked one, so an int saved under a key never reads back as a float.
// Other types (game records) use their nlohmann to_json/from_json under the type name "json", or specialise
// SaveType with a name of their own.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json_read.h"
#include "platform/math/math_types.h"

namespace Korvane::Platform {

namespace SaveJson {

// JSON has no NaN or infinity; they are written as these texts so a value never silently becomes null.
template <class F>
nlohmann::json FromReal(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return static_cast<double>(value);
}

// A stored number that does not fit the asked type (1e39 for a float, 2^40 for an int) does not load.
template <class F>
bool ToReal(const nlohmann::json& j, F& out) {
    if (j.is_number()) return JsonRead::NumberFits(j, out);
    if (!j.is_string()) return false;
    const auto& text = j.get_ref<const std::string&>();
    if (text == "NaN") out = std::numeric_limits<F>::quiet_NaN();
    else if (text == "Infinity") out = std::numeric_limits<F>::infinity();
    else if (text == "-Infinity") out = -std::numeric_limits<F>::infinity();
    else return false;
    return true;
}

template <class I>
bool ToInteger(const nlohmann::json& j, I& out) {
    return j.is_number_integer() && JsonRead::NumberFits(j, out);
}

// Fixed-size float tuples (vectors, quaternions, colours) as JSON arrays.
template <std::size_t N>
nlohmann::json FromReals(const float (&values)[N]) {
    nlohmann::json array = nlohmann::json::array();
    for (float v : values) array.push_back(FromReal(v));
    return array;
}

template <std::size_t N>
bool ToReals(const nlohmann::json& j, float (&out)[N]) {
    if (!j.is_array() || j.size() != N) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (!ToReal(j[i], out[i])) return false;
    return true;
}

}  // namespace SaveJson

// The fallback: any type nlohmann can convert, under the type name "json".
template <class T>
struct SaveType {
    static constexpr std::string_view kName = "json";
    static nlohmann::json ToJson(const T& value) { return nlohmann::json(value); }
    static bool FromJson(const nlohmann::json& j, T& out) {
        try {
            out = j.get<T>();
            return true;
        } catch (const nlohmann::json::exception&) {
            return false;
        }
    }
};

template <>
struct SaveType<std::int32_t> {
    static constexpr std::string_view kName = "int";
    static nlohmann::json ToJson(std::int32_t v) { return v; }
    static bool FromJson(const nlohmann::json& j, std::int32_t& out) { return SaveJson::ToInteger(j, out); }
};

template <>
struct SaveType<std::int64_t> {
    static constexpr std::string_view kName = "long";
    static nlohmann::json ToJson(std::int64_t v) { return v; }
    static bool FromJson(const nlohmann::json& j, std::int64_t& out) { return SaveJson::ToInteger(j, out); }
};

template <>
struct SaveType<float> {
    static constexpr std::string_view kName = "float";
    static nlohmann::json ToJson(float v) { return SaveJson::FromReal(v); }
    static bool FromJson(const nlohmann::json& j, float& out) { return SaveJson::ToReal(j, out); }
};

template <>
struct SaveType<double> {
    static constexpr std::string_view kName = "double";
    static nlohmann::json ToJson(double v) { return SaveJson::FromReal(v); }
    static bool FromJson(const nlohmann::json& j, double& out) { return SaveJson::ToReal(j, out); }
};

template <>
struct SaveType<bool> {
    static constexpr std::string_view kName = "bool";
    static nlohmann::json ToJson(bool v) { return v; }
    static bool FromJson(const nlohmann::json& j, bool& out) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
        return true;
    }
};

template <>
struct SaveType<std::string> {
    static constexpr std::string_view kName = "string";
    static nlohmann::json ToJson(const std::string& v) { return v; }
    static bool FromJson(const nlohmann::json& j, std::string& out) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    }
};

template <>
struct SaveType<Vector2> {
    static constexpr std::string_view kName = "vector2";
    static nlohmann::json ToJson(const Vector2& v) { return SaveJson::FromReals({v.x, v.y}); }
    static bool FromJson(const nlohmann::json& j, Vector2& out) {
        float c[2];
        if (!SaveJson::ToReals(j, c)) return false;
        out = Vector2(c[0], c[1]);
        return true;
    }
};

template <>
struct SaveType<Vector3> {
    static constexpr std::string_view kName = "vector3";
    static nlohmann::json ToJson(const Vector3& v) { return SaveJson::FromReals({v.x, v.y, v.z}); }
    static bool FromJson(const nlohmann::json& j, Vector3& out) {
        float c[3];
        if (!SaveJson::ToReals(j, c)) return false;
        out = Vector3(c[0], c[1], c[2]);
        return true;
    }
};

// Written [x, y, z, w], the order people read; glm's constructor takes w first.
template <>
struct SaveType<Quaternion> {
    static constexpr std::string_view kName = "quaternion";
    static nlohmann::json ToJson(const Quaternion& q) { return SaveJson::FromReals({q.x, q.y, q.z, q.w}); }
    static bool FromJson(const nlohmann::json& j, Quaternion& out) {
        float c[4];
        if (!SaveJson::ToReals(j, c)) return false;
        out = Quaternion(c[3], c[0], c[1], c[2]);
        return true;
    }
};

template <>
struct SaveType<Color> {
    static constexpr std::string_view kName = "color";
    static nlohmann::json ToJson(const Color& c) { return SaveJson::FromReals({c.r, c.g, c.b, c.a}); }
    static bool FromJson(const nlohmann::json& j, Color& out) {
        float c[4];
        if (!SaveJson::ToReals(j, c)) return false;
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
};

// Arrays of a scalar type: "<name>[]", each element checked as the scalar would be.
template <class E>
struct SaveArrayType {
    static nlohmann::json ToJson(const std::vector<E>& values) {
        nlohmann::json array = nlohmann::json::array();
        for (const E& v : values) array.push_back(SaveType<E>::ToJson(v));
        return array;
    }
    static bool FromJson(const nlohmann::json& j, std::vector<E>& out) {
        if (!j.is_array()) return false;
        std::vector<E> values(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!SaveType<E>::FromJson(j[i], values[i])) return false;
        out = std::move(values);
        return true;
    }
};

template <>
struct SaveType<std::vector<std::int32_t>> : SaveArrayType<std::int32_t> {
    static constexpr std::string_view kName = "int[]";
};
template <>
struct SaveType<std::vector<float>> : SaveArrayType<float> {
    static constexpr std::string_view kName = "float[]";
};
template <>
struct SaveType<std::vector<std::string>> : SaveArrayType<std::string> {
    static constexpr std::string_view kName = "string[]";
};

}  // namespace Korvane::Platform
