/*
 * Reads popup arguments by position and turns a bad one into a log line and an empty result. The
 * typed readers share one path: At settles whether a value is present, the reader then tries the
 * kinds it accepts, and whatever is left goes to Wrong. Need silences absent values alone, so an
 * optional argument of the wrong kind is still logged.
 */
#include "ui/popups/popup_args.h"

#include <fmt/format.h>

#include <limits>

#include "platform/log/debug.h"

namespace Korvane::Scripts::UI {

const Platform::Value* PopupArgsReader::At(std::size_t index, Need need, const char* expected) const {
    // An empty value in the middle counts as absent just like an index past the end, so a caller
    // can skip a position: with {monostate, 5}, index 0 is absent and index 1 reads 5. The
    // returned pointer leads into the caller's array and is valid no longer than that array.
    if (index >= _args.size() || std::holds_alternative<std::monostate>(_args[index])) {
        Missing(index, need, expected);
        return nullptr;
    }
    return &_args[index];
}

void PopupArgsReader::Missing(std::size_t index, Need need, const char* expected) const {
    if (need == Need::Optional) return;
    Platform::Debug::LogError(fmt::format("[PopupUI]: Missing argument | name = {0} | index = {1} | expected = {2}",
                                          Platform::ToString(_popupName), index, expected));
}

void PopupArgsReader::Wrong(std::size_t index, const char* expected, const Platform::Value& got) const {
    Platform::Debug::LogError(
        fmt::format("[PopupUI]: Wrong argument kind | name = {0} | index = {1} | expected = {2} | got = {3}",
                    Platform::ToString(_popupName), index, expected, Platform::ValueKindName(got)));
}

void PopupArgsReader::WrongObject(std::size_t index, const std::string& objectName) const {
    Platform::Debug::LogError(
        fmt::format("[PopupUI]: Wrong argument object | name = {0} | index = {1} | object = {2}",
                    Platform::ToString(_popupName), index, objectName));
}

std::optional<int> PopupArgsReader::Int(std::size_t index, Need need) const {
    const Platform::Value* value = At(index, need, "int");
    if (value == nullptr) return std::nullopt;
    if (const auto* i = std::get_if<std::int32_t>(value)) return *i;
    if (const auto* l = std::get_if<std::int64_t>(value)) {
        // The range is tested before the cast so a large value is never cut down: 3000000000 does
        // not fit a 32-bit int and falls through to Wrong.
        if (*l >= std::numeric_limits<int>::min() && *l <= std::numeric_limits<int>::max())
            return static_cast<int>(*l);
    }
    Wrong(index, "int", *value);
    return std::nullopt;
}

std::optional<float> PopupArgsReader::Float(std::size_t index, Need need) const {
    const Platform::Value* value = At(index, need, "float");
    if (value == nullptr) return std::nullopt;
    if (const auto* f = std::get_if<float>(value)) return *f;
    if (const auto* d = std::get_if<double>(value)) return static_cast<float>(*d);
    // Large whole numbers lose precision here, since a float holds 24 significant bits: 16777217
    // becomes 16777216.
    if (const auto* i = std::get_if<std::int32_t>(value)) return static_cast<float>(*i);
    if (const auto* l = std::get_if<std::int64_t>(value)) return static_cast<float>(*l);
    Wrong(index, "float", *value);
    return std::nullopt;
}

std::optional<std::string> PopupArgsReader::String(std::size_t index, Need need) const {
    const Platform::Value* value = At(index, need, "string");
    if (value == nullptr) return std::nullopt;
    if (const auto* s = std::get_if<std::string>(value)) return *s;
    Wrong(index, "string", *value);
    return std::nullopt;
}

Platform::Callback PopupArgsReader::Callback(std::size_t index, Need need) const {
    const Platform::Value* value = At(index, need, "callback");
    if (value == nullptr) return {};
    if (const auto* c = std::get_if<Platform::Callback>(value)) {
        // The kind is right but there is nothing to call, so it is logged as missing, and the
        // empty callback returned looks the same to the caller as an absent one.
        if (!*c) Missing(index, need, "callback");
        return *c;
    }
    Wrong(index, "callback", *value);
    return {};
}

}  // namespace Korvane::Scripts::UI
