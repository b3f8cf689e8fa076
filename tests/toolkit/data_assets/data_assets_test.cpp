/*
 * Checks shared data assets: variables that notify on a set, a list that finds references by name,
 * an audio element that loads its clip on request, and the component that passes lifecycle hooks
 * on to assets. Most tests create assets in memory and hand them to the engine; the content tests
 * write JSON into a folder, mount it and load by id, so loading and share counts are covered too.
 * Hook order is observed through one recorder asset type that writes to a list shared by the whole
 * file.
 */
#include <string>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/scene_object.h"
#include "platform/reflect/type_info.h"
#include "tests/platform/content/content_fixture.h"
#include "tests/support/engine_test.h"
#include "toolkit/data_assets/data_assets_behaviour_notifier.h"
#include "toolkit/data_assets/list_assets.h"
#include "toolkit/data_assets/variables.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {
namespace {

using Platform::AssetReference;
using Platform::Ref;
using Platform::SceneObject;

// Shared by all recorders, so the order of hooks across several assets can be compared as one
// list. The fixture clears it for each test, as it would otherwise keep entries from the one
// before.
std::vector<std::string> g_hooks;

// Each hook adds the asset's name and its own, such as "A.reset", so the assets in one test need
// different names to be told apart.
class Recorder final : public NotUnloadableDataAsset {
public:
    void OnAwake() override { g_hooks.push_back(name() + ".awake"); }
    void OnStart() override { g_hooks.push_back(name() + ".start"); }
    void OnApplicationQuit() override { g_hooks.push_back(name() + ".quit"); }
    void OnResetValues() override { g_hooks.push_back(name() + ".reset"); }
    void OnOnEnable() override { g_hooks.push_back(name() + ".enable"); }
};

class DataAssetsTest : public Testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_hooks.clear();
    }
    template <class T>
    T* NewAsset(const std::string& name) {
        // The engine takes ownership, so the pointer returned is only borrowed and a test must not
        // delete it.
        auto owned = std::make_unique<T>();
        owned->SetName(name);
        return &engine().Own(std::move(owned));
    }
    // The list and the reset flag are set between BeginBuild and EndBuild, so they are in place
    // when the notifier awakes; reset and awake hooks have already run when this returns. A
    // notifier placed while another exists removes itself, so a caller that steps the engine
    // afterwards should hold the result in a Ref.
    DataAssetsBehaviourNotifier* PlaceNotifier(std::vector<Recorder*> assets, bool reset) {
        engine().BeginBuild(nullptr);
        auto* notifier = SceneObject::Create("Notifier")->AddComponent<DataAssetsBehaviourNotifier>();
        for (Recorder* r : assets) notifier->_dataAssets.emplace_back(r);
        notifier->_resetValuesOnAwake = reset;
        engine().EndBuild();
        return notifier;
    }
};

TEST_F(DataAssetsTest, EverySetNotifiesEvenWithTheSameValue) {
    auto* variable = NewAsset<VariableInt>("Count");
    variable->SetValue(5);  // no handler: only stores
    EXPECT_EQ(variable->Value(), 5);
    std::vector<int> seen;
    variable->OnChange.Add([&](int v) { seen.push_back(v); });
    variable->OnChange.Add([&](int v) { seen.push_back(v * 10); });
    // The value is already 5, so a variable that compared before notifying would stay silent.
    // Handlers run in the order they were added, giving 5 and then 50.
    variable->SetValue(5);
    EXPECT_EQ(seen, (std::vector<int>{5, 50}));
}

TEST_F(DataAssetsTest, ObjectVariablesReadAbsentOnceTheirObjectIsDestroyed) {
    auto* player = NewAsset<VariableSceneObject>("Player");
    SceneObject* object = SceneObject::Create("Hero");
    player->SetValue(Ref<SceneObject>(object));
    EXPECT_TRUE(player->Value());
    Platform::Object::Destroy(object);
    // Destroy is deferred, unlike DestroyImmediate, so a frame has to pass before the reference
    // reads as absent.
    Step();
    EXPECT_FALSE(player->Value());
}

TEST_F(DataAssetsTest, EnablingANeverUnloadedAssetResetsThenEnables) {
    auto* asset = NewAsset<Recorder>("A");
    asset->OnEnable();
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A.reset", "A.enable"}));
}

TEST_F(DataAssetsTest, AssetReferenceByName) {
    auto* list = NewAsset<AssetReferenceList>("Heads");
    list->_assetReferences = {AssetReference("first"), AssetReference("second"), AssetReference("third")};
    // Names are matched to references by index, and this list is one longer. "Reze" stands at 0
    // and 2 and the first match wins; "Missing" is not found and falls back to the first
    // reference; "Orphan" is found at index 3, past the three references, and does not get that
    // fallback.
    list->_assetReferenceNames = {"Reze", "Duduv", "Reze", "Orphan"};
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case& c : {Case{"Duduv", "second"}, Case{"Reze", "first"}, Case{"Missing", "first"},
                          Case{"Orphan", ""}}) {
        EXPECT_EQ(list->GetAssetReferenceByName(c.name).guid, c.expected) << c.name;
    }
    // With both lists empty there is no first reference to fall back to, so the result is an
    // invalid key rather than a read outside the list.
    list->_assetReferences.clear();
    list->_assetReferenceNames.clear();
    EXPECT_FALSE(list->GetAssetReferenceByName("Reze").RuntimeKeyIsValid());
}

class DataAssetsContentTest : public Testing::ContentTest {};

TEST_F(DataAssetsContentTest, NamesAndReferencesOfUnequalLengthAreReportedOnceWhenTheListLoads) {
    struct Case {
        const char* id;
        const char* fields;
        int reports;
    };
    const Case cases[] = {
        {"data/Parallel", R"({"_assetReferences": [{"$ref": "a"}, {"$ref": "b"}], "_assetReferenceNames": ["A", "B"]})", 0},
        {"data/FewerNames", R"({"_assetReferences": [{"$ref": "a"}, {"$ref": "b"}], "_assetReferenceNames": ["A"]})", 1},
        {"data/FewerReferences", R"({"_assetReferences": [{"$ref": "a"}], "_assetReferenceNames": ["A", "B"]})", 1},
    };
    // The two targets of the references above. All files are written before Mount, which is when
    // the content is taken in.
    Write("media/a.table.txt", R"({"$id": "a", "$type": "TextAsset", "text": "a"})");
    Write("media/b.table.txt", R"({"$id": "b", "$type": "TextAsset", "text": "b"})");
    for (const Case& c : cases)
        Write(std::string(c.id) + ".asset.json", std::string(R"({"$id": ")") + c.id +
                                                     R"(", "$type": "AssetReferenceList", "fields": )" + c.fields + "}");
    ASSERT_TRUE(Platform::Content::Mount(root));
    for (const Case& c : cases) {
        // Loads the same asset twice, since a mismatch must be reported once and not once a load.
        for (int load = 0; load < 2; ++load)
            ASSERT_NE(Platform::Assets::LoadAssetBlocking<AssetReferenceList>(AssetReference(c.id)).Get(), nullptr);
        // Drops the five characters of "data/", because the report names the asset without its
        // folder: "data/FewerNames" is logged as "FewerNames".
        const std::string name = std::string(c.id).substr(5);
        EXPECT_EQ(log->CountOf("[AssetReferenceList]: Names and references differ in length | asset = " + name),
                  c.reports)
            << c.id;
    }
}

TEST_F(DataAssetsContentTest, AReloadAfterTheCachedClipWasDestroyedKeepsOneShare) {
    Write("media/Beep.audio.json", R"({"$id": "media/Beep", "$type": "AudioClip", "length": 1})");
    Write("data/Beep.asset.json", R"({"$id": "data/Beep", "$type": "AudioElement",
        "fields": {"_audioClipAsset": {"$ref": "media/Beep"}}})");
    ASSERT_TRUE(Platform::Content::Mount(root));
    auto* element =
        Platform::Assets::LoadAssetBlocking<Scripts::DataAssets::AudioElement>(AssetReference("data/Beep")).Get();
    ASSERT_NE(element, nullptr);
    Platform::AudioClip* clip = element->GetAudioClip();
    ASSERT_NE(clip, nullptr);
    // Asking again returns the cached clip and takes no second share, which is why the count below
    // is 1 after two calls.
    EXPECT_EQ(element->GetAudioClip(), clip);
    EXPECT_EQ(Platform::Assets::ShareCount("media/Beep", typeid(Platform::AudioClip)), 1);
    // Destroys the clip behind the element's back, leaving it with a dead cached object and a
    // share still counted. The next call must load again without adding a share; otherwise the
    // single ReleaseAsset at the end would leave the count at 1.
    Platform::Object::DestroyImmediate(clip);
    EXPECT_NE(element->GetAudioClip(), nullptr);
    EXPECT_EQ(Platform::Assets::ShareCount("media/Beep", typeid(Platform::AudioClip)), 1);
    element->ReleaseAsset();
    EXPECT_EQ(Platform::Assets::ShareCount("media/Beep", typeid(Platform::AudioClip)), 0);
}

TEST_F(DataAssetsTest, NotifierCallsHooksPerAssetInOrderAndASecondNotifierCallsNone) {
    auto* a = NewAsset<Recorder>("A");
    auto* b = NewAsset<Recorder>("B");
    PlaceNotifier({a, b}, true);
    // Reset comes directly before awake for one asset, then the next asset follows; the resets are
    // not all done first.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A.reset", "A.awake", "B.reset", "B.awake"}));
    g_hooks.clear();
    // Held in a Ref because this notifier destroys itself during the step below, where a plain
    // pointer would dangle. Its asset A gets no second reset or awake, and the starts that follow
    // come from the first notifier.
    const Platform::Ref<DataAssetsBehaviourNotifier> second{PlaceNotifier({a}, true)};
    Step();
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A.start", "B.start"}));
    EXPECT_FALSE(second);  // the later notifier removed itself
    EXPECT_NE(DataAssetsBehaviourNotifier::Instance(), second.Get());
}

TEST_F(DataAssetsTest, NotifierWithoutResetStillAwakes) {
    auto* a = NewAsset<Recorder>("A");
    PlaceNotifier({a}, false);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A.awake"}));
}

// Content refers to types by name, so each of these must be found by its string, count as a
// never-unloaded asset, carry a _value field and be creatable from its type information alone.
TEST_F(DataAssetsTest, ClosuresAreRegisteredUnderTheirContentNames) {
    for (const char* name : {"VariableAssetReference", "VariableAudioClip", "VariableCamera", "VariableFloat",
                             "VariableSceneObject", "VariableInt", "VariableObject", "VariablePopupNames",
                             "VariableString", "NameConstantsAttributeNames", "NameConstantsCurrencyTypes",
                             "NameConstantsHeroNames", "NameConstantsLocalizationNames", "NameConstantsNotificationIDs",
                             "NameConstantsLayoutFieldVariableName", "NameConstantsPopupNames",
                             "NameConstantsRoomPropertyNames"}) {
        const Platform::TypeInfo* info = Platform::TypeRegistry::Find(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_TRUE(info->IsA("NotUnloadableDataAsset")) << name;
        EXPECT_NE(info->FindField("_value"), nullptr) << name;
        EXPECT_NE(info->Create(), nullptr) << name;
    }
    // The enum's numbers have gaps: 1 names no member, so a number read from data cannot be
    // assumed valid just because it is small.
    EXPECT_FALSE(Platform::IsDefined(static_cast<PopupNames>(1)));
    EXPECT_EQ(Platform::EnumMembers<PopupNames>().size(), 22u);
    EXPECT_EQ(Platform::ToString(PopupNames::TutorialWeaponChangePopup), "TutorialWeaponChangePopup");
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
