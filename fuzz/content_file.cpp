// A content folder holding one fuzzed asset or scene file beside a small good one: indexing, loading every
// asset and building every scene must report errors, never crash; the good file still mounts.
#include "fuzz/fuzz_support.h"
#include "platform/content/content.h"

using namespace Korvane;

KORVANE_FUZZ_HARNESS(content_file) {
    const auto root = Fuzz::FreshFolder("content");
    const auto save = Fuzz::FreshFolder("save");
    Fuzz::WriteFile(root / "data" / "Good.asset.json",
                    R"({"$id": "data/Good", "$type": "TextAsset", "text": "ok"})");
    Fuzz::WriteFile(root / "scenes" / "Fuzzed.scene.json", Fuzz::Text(data, size));
    Platform::ProjectSettings settings;
    Platform::Content::LoadProjectSettings(root, settings);
    Fuzz::EngineScope scope(save, settings);
    Platform::Content::Mount(root);
    if (Platform::Content::Find("data/Good") == nullptr)
        Fuzz::Broken("a good file beside a bad one did not mount");
    Platform::Content::LoadEverything();
    return 0;
}
