// A temporary content folder per test, and the small registered types the content tests write about.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/assets/data_asset.h"
#include "platform/content/content.h"
#include "platform/reflect/type_builder.h"
#include "tests/support/engine_test.h"
#include "tests/support/scratch_folder.h"

namespace Korvane::Testing {

// Stands in for a game component: content can set its fields and call its methods by name, and log
// records those calls in order as text, such as "add0;add1;".
class Probe final : public Platform::Behaviour {
public:
    static void Reflect(Platform::TypeBuilder<Probe>& type) {
        // These texts are what the JSON in the tests refers to, so a renamed one must change there
        // too. log and awoken are left out and cannot be set from content.
        type.Field("_target", &Probe::_target)
            .Field("_peer", &Probe::_peer)
            .Field("_speed", &Probe::_speed)
            .Field("_data", &Probe::_data)
            .Field("_onFire", &Probe::_onFire)
            .Field("_onValue", &Probe::_onValue)
            .Method("Hit", &Probe::Hit)
            .Method("Add", &Probe::Add)
            .ExecutionOrder(-100);
    }
    void Hit() { log += "hit;"; }
    void Add(int amount) { log += "add" + std::to_string(amount) + ";"; }

    Platform::Ref<Platform::SceneObject> _target;
    Platform::Ref<Probe> _peer;
    float _speed = 1;
    Platform::Ref<Platform::DataAsset> _data;
    Platform::SceneEvent<> _onFire;
    Platform::SceneEvent<int> _onValue;
    std::string log;
    bool awoken = false;

protected:
    void Awake() override { awoken = true; }
};

// Counts its resets and enables in plain members that are not registered as fields.
class SampleData final : public Platform::DataAsset {
public:
    static void Reflect(Platform::TypeBuilder<SampleData>& type) {
        type.Field("_value", &SampleData::_value).Field("_next", &SampleData::_next);
    }
    void OnReset() override { ++resets; }
    void OnEnable() override { ++enables; }
    int _value = 0;
    Platform::Ref<SampleData> _next;
    int resets = 0;
    int enables = 0;
};

// Registration is idempotent, so every test binary that includes this header registers them.
KORVANE_REGISTER_COMPONENT(Probe, Platform::Behaviour);
KORVANE_REGISTER_DATA_ASSET(SampleData, Platform::DataAsset);

// Mounting is left to the test, so that it can write its files first.
class ContentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = ScratchPath("korvane_content_");
        // Clears what a run that ended before TearDown may have left.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override {
        // The engine goes down before its content folder is deleted.
        EngineTest::TearDown();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& relative, const std::string& text) {
        const auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. An existing file is overwritten.
        std::ofstream(path) << text;
    }
    // The one error line the content produced, or "" when it produced none or several.
    std::string OnlyError() const {
        std::string found;
        int count = 0;
        for (const auto& issue : Platform::Content::Issues())
            if (issue.error) {
                found = issue.text;
                ++count;
            }
        // With no error this gives "(0 errors) "; with two it gives "(2 errors) " and the later
        // text, so a failed comparison shows the count.
        return count == 1 ? found : "(" + std::to_string(count) + " errors) " + found;
    }

    std::filesystem::path root;
};

}  // namespace Korvane::Testing
