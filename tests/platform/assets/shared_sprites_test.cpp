#include "platform/assets/assets.h"
#include "platform/assets/sprite.h"
#include "platform/assets/text_asset.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/graphic.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {
namespace {

using namespace Korvane::Platform;

// An icon the loader brings (a catalogue's cached reference) that a list row and a popup both show.
class SharedSpritesTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        Write("media/Icon.sprite.json", R"({"$id": "media/Icon", "$type": "Sprite", "size": [8, 4]})");
        Write("tables/Levels.table.txt", R"({"$id": "tables/Levels", "$type": "TextAsset", "text": "[1]"})");
        Write("media/Logo.sprite.json", R"({"$id": "media/Logo", "$type": "Sprite", "size": [2, 2]})");
        Write("scenes/Menu.scene.json", R"({"$id": "scenes/Menu", "$type": "Scene", "name": "Menu", "objects": [
            {"id": "logo", "name": "Logo", "components": [{"type": "Image", "fields": {"sprite": {"$asset": "media/Logo"}}}]}]})");
        ASSERT_TRUE(Content::Mount(root));
    }

    static AssetHandle<Sprite> Load(const char* id) {
        AssetHandle<Sprite> handle = Assets::LoadAssetAsync<Sprite>(AssetReference(id));
        handle.WaitForCompletion();
        return handle;
    }
    static Image& Show(const char* name, Ref<Sprite> sprite) {
        Image& image = *SceneObject::Create(name)->AddComponent<Image>();
        image.sprite = sprite;
        return image;
    }

    AssetShare outlivesTheEngine;
};

TEST_F(SharedSpritesTest, ASharedIconOutlivesOneOfItsTwoUsers) {
    AssetHandle<Sprite> catalogue = Load("media/Icon");
    const Ref<Sprite> icon = catalogue.Result();
    ASSERT_TRUE(icon);
    Image& row = Show("Row", icon);
    Show("NewItemPopup", icon);

    // The list closes first: its popup releases the catalogue's icons and its rows go.
    Assets::Release(catalogue);
    Object::Destroy(&row.sceneObject());
    Step(3);
    ASSERT_TRUE(icon) << "the popup still shows it";
    EXPECT_EQ(icon->size(), Vector2(8, 4));

    // Then the popup closes: nothing shows the icon any more, and it goes at the end of that frame.
    Object::Destroy(SceneObject::Find("NewItemPopup"));
    Step();
    EXPECT_FALSE(icon);
    AssetHandle<Sprite> again = Load("media/Icon");  // the next read loads it again from its file
    ASSERT_TRUE(again.Result());
    EXPECT_NE(again.Result().Id(), icon.Id());
    EXPECT_EQ(again.Result()->size(), Vector2(8, 4));
}

TEST_F(SharedSpritesTest, AnIconGoesWithItsLastShareAtTheEndOfTheFrameAndNotBefore) {
    AssetHandle<Sprite> list = Load("media/Icon");
    AssetHandle<Sprite> popup = Load("media/Icon");
    const Ref<Sprite> icon = list.Result();
    Assets::Release(list);
    Step();
    EXPECT_TRUE(icon);
    Assets::Release(popup);
    EXPECT_TRUE(icon) << "a release never pulls it away inside the caller's frame";
    Step();
    EXPECT_FALSE(icon);
}

TEST_F(SharedSpritesTest, AnIconLoadedAgainInTheFrameOfItsReleaseStays) {
    AssetHandle<Sprite> first = Load("media/Icon");
    const Ref<Sprite> icon = first.Result();
    Assets::Release(first);
    AssetHandle<Sprite> second = Load("media/Icon");  // a tab switch: the old list goes, the new one reads
    Step(2);
    ASSERT_TRUE(icon);
    EXPECT_EQ(second.Result().Get(), icon.Get());
}

TEST_F(SharedSpritesTest, AHoldKeepsAnIconForAQueuedPopupUntilItsLastCopyGoes) {
    AssetHandle<Sprite> catalogue = Load("media/Icon");
    const Ref<Sprite> icon = catalogue.Result();
    std::vector<AssetShare> queue{Assets::Share(Ref<Object>(icon.Get()))};
    queue.push_back(queue.front());  // copies share the one hold
    EXPECT_TRUE(queue.front().IsHeld());
    EXPECT_EQ(Assets::ShareCount("media/Icon"), 2);
    Assets::Release(catalogue);
    Step(2);
    ASSERT_TRUE(icon) << "the queued popup will show it";
    EXPECT_EQ(queue.front().asset().Get(), icon.Get());
    queue.pop_back();
    Step();
    EXPECT_TRUE(icon);
    queue.clear();
    Step();
    EXPECT_FALSE(icon);
    EXPECT_EQ(Assets::ShareCount("media/Icon"), 0);

    // A hold that outlives its engine gives nothing back to a dead loader.
    AssetHandle<Sprite> last = Load("media/Icon");
    outlivesTheEngine = Assets::Share(Ref<Object>(last.Result().Get()));
}

TEST_F(SharedSpritesTest, WhatContentNamesAndWhatIsNotAnImageStays) {
    ASSERT_NE(SceneManager::LoadSceneNow("Menu"), nullptr);
    AssetHandle<Sprite> logo = Load("media/Logo");
    const Ref<Sprite> named = logo.Result();
    Assets::Release(logo);
    Object::Destroy(SceneObject::Find("Logo"));
    Step(2);
    EXPECT_TRUE(named) << "a scene that names it keeps it for good";

    AssetHandle<TextAsset> table = Assets::LoadAssetAsync<TextAsset>(AssetReference("tables/Levels"));
    table.WaitForCompletion();
    const Ref<TextAsset> text = table.Result();
    Assets::Release(table);
    Step(2);
    EXPECT_TRUE(text) << "only sprites are freed";

    // A hold on something the loader never loaded holds nothing.
    EXPECT_FALSE(Assets::Share(Ref<Object>(SceneObject::Create("Plain"))).IsHeld());
    EXPECT_FALSE(Assets::Share(Ref<Object>()).IsHeld());
}

TEST_F(SharedSpritesTest, AnInactiveImageShowsItsIconToo) {
    AssetHandle<Sprite> catalogue = Load("media/Icon");
    const Ref<Sprite> icon = catalogue.Result();
    SceneObject* hidden = SceneObject::Create("HiddenPart");
    hidden->SetActive(false);
    Image& image = *hidden->AddComponent<Image>();  // never awoken
    image.sprite = icon;
    Assets::Release(catalogue);
    Step(2);
    EXPECT_TRUE(icon);
    image.sprite = Ref<Sprite>();
    Step();
    EXPECT_FALSE(icon);
}

}  // namespace
}  // namespace Korvane::Testing
