#include <string>
#include <vector>

#include "platform/core/scene_object.h"
#include "platform/reflect/type_info.h"
#include "tests/support/engine_test.h"
#include "toolkit/data_assets/data_assets_behaviour_notifier.h"
#include "toolkit/data_assets/list_assets.h"
#include "toolkit/data_assets/variables.h"

namespace Korvane::Scripts::HelpfulScripts::DataAssets {
namespace {

using Platform::AssetReference;
using Platform::Ref;
using Platform::SceneObject;

std::vector<std::string> g_hooks;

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
        auto owned = std::make_unique<T>();
        owned->SetName(name);
        return &engine().Own(std::move(owned));
    }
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
    variable->SetValue(5);
    EXPECT_EQ(seen, (std::vector<int>{5, 50}));
}

TEST_F(DataAssetsTest, ObjectVariablesReadAbsentOnceTheirObjectIsDestroyed) {
    auto* player = NewAsset<VariableSceneObject>("Player");
    SceneObject* object = SceneObject::Create("Hero");
    player->SetValue(Ref<SceneObject>(object));
    EXPECT_TRUE(player->Value());
    Platform::Object::Destroy(object);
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
    list->_assetReferenceNames = {"Reze", "Duduv", "Reze", "Orphan"};
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case& c : {Case{"Duduv", "second"}, Case{"Reze", "first"}, Case{"Missing", "first"},
                          Case{"Orphan", ""}}) {
        EXPECT_EQ(list->GetAssetReferenceByName(c.name).guid, c.expected) << c.name;
    }
    list->_assetReferences.clear();
    list->_assetReferenceNames.clear();
    EXPECT_FALSE(list->GetAssetReferenceByName("Reze").RuntimeKeyIsValid());
}

TEST_F(DataAssetsTest, NotifierCallsHooksPerAssetInOrderAndASecondNotifierCallsNone) {
    auto* a = NewAsset<Recorder>("A");
    auto* b = NewAsset<Recorder>("B");
    PlaceNotifier({a, b}, true);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"A.reset", "A.awake", "B.reset", "B.awake"}));
    g_hooks.clear();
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
    EXPECT_FALSE(Platform::IsDefined(static_cast<PopupNames>(1)));
    EXPECT_EQ(Platform::EnumMembers<PopupNames>().size(), 22u);
    EXPECT_EQ(Platform::ToString(PopupNames::TutorialWeaponChangePopup), "TutorialWeaponChangePopup");
}

}  // namespace
}  // namespace Korvane::Scripts::HelpfulScripts::DataAssets
