// Designer field values of every built-in kind read from fuzzed JSON: each read either succeeds or reports
// an error through the context, never throws or overflows.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/core/json_read.h"
#include "platform/math/math_types.h"
#include "platform/reflect/field_io.h"
#include "platform/reflect/load_context.h"

using namespace Korvane;
using namespace Korvane::Platform;

namespace {
// Resolves no object, component or asset and discards reports, so reads depend on the input alone.
// One asset id, "known", exists, which lets an input reach both answers of AssetExists.
class QuietContext final : public LoadContext {
public:
    SceneObject* FindObject(std::string_view) override { return nullptr; }
    Component* FindComponent(std::string_view) override { return nullptr; }
    Object* LoadAsset(std::string_view) override { return nullptr; }
    bool AssetExists(std::string_view id) override { return id == "known"; }
    void Report(bool, const std::string&) override {}
};

// The value read is thrown away; what is exercised is the read itself.
template <class T>
void Read(const Json& value, LoadContext& context) {
    T out{};
    ReadValue(value, out, context);
}
}  // namespace

KORVANE_FUZZ_HARNESS(field_reader) {
    const Json value = JsonRead::Parse(Fuzz::Text(data, size));
    // Text that is not JSON ends the run here, before any field read.
    if (value.is_discarded()) return 0;
    QuietContext context;
    context.SetFile("fuzzed.json");
    // The same value is read as every kind, so most reads meet a mismatch. The number 300, for
    // example, fits an int but not the 0 to 255 of std::uint8_t.
    Read<bool>(value, context);
    Read<int>(value, context);
    Read<std::int64_t>(value, context);
    Read<std::uint8_t>(value, context);
    Read<float>(value, context);
    Read<double>(value, context);
    Read<std::string>(value, context);
    Read<Vector2>(value, context);
    Read<Vector3>(value, context);
    Read<Vector4>(value, context);
    Read<Quaternion>(value, context);
    Read<Color>(value, context);
    Read<std::vector<int>>(value, context);
    Read<std::vector<std::string>>(value, context);
    Read<std::vector<float>>(value, context);
    return 0;
}
