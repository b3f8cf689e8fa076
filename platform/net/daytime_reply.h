// The trusted clock's reading of a Daytime reply: the 17 characters from index 7 hold the server's UTC time
// as "yy-MM-dd HH:mm:ss".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Korvane::Platform {

// Unix seconds of the UTC time in the reply; nullopt when the reply is shorter than 24 characters or the
// field is not exactly that format with valid ranges (digits only, real calendar day, 00-23, 00-59, 00-59).
// Two-digit years read as 2000-2099: a Daytime server reports the present.
std::optional<std::int64_t> ParseDaytimeReply(std::string_view reply);

}  // namespace Korvane::Platform
