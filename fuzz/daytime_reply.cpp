// A fuzzed Daytime reply: a time or nothing, and a time always reads back inside 2000-2099.
#include "platform/net/daytime_reply.h"
#include "fuzz/fuzz_support.h"

using namespace Korvane;

KORVANE_FUZZ_HARNESS(daytime_reply) {
    const auto seconds = Platform::ParseDaytimeReply(Fuzz::Text(data, size));
    constexpr std::int64_t kFirst = 946684800;  // 2000-01-01
    constexpr std::int64_t kEnd = 4102444800;   // 2100-01-01
    if (seconds && (*seconds < kFirst || *seconds >= kEnd)) Fuzz::Broken("a Daytime time outside 2000-2099");
    return 0;
}
