/*
 * Loads small scenes that hold a list adapter with some of its fields missing or wrong, and
 * compares the content errors with the exact texts expected. ContentRowList is registered as a
 * component so that the scene JSON can name it by type. The test writes one scene file per case,
 * mounts the root once all the files exist, then loads the scenes one after another and reads the
 * issues each load leaves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/listview/list_adapter.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Testing {

// The smallest adapter content can place.
class ContentRowList final : public Platform::ListAdapter<Platform::ViewsHolder> {
protected:
    // Init receives the template to copy, the parent for the copy and the index. The caller takes
    // ownership of the holder.
    std::unique_ptr<Platform::ViewsHolder> CreateViewsHolder(int itemIndex) override {
        auto holder = std::make_unique<Platform::ViewsHolder>();
        holder->Init(itemTemplate, content, itemIndex);
        return holder;
    }
    // Empty because the test reads load errors, not what a row shows.
    void UpdateViewsHolder(Platform::ViewsHolder&) override {}
};
KORVANE_REGISTER_COMPONENT(ContentRowList, Platform::ListAdapterBase);

namespace {

using namespace Platform;

class ListAdapterContentTest : public ContentTest {
protected:
    // A scene with a list whose fields are `fields` (the rows of 100 px unless the fields say otherwise).
    void WriteListScene(const std::string& name, const std::string& fields) {
        // The position of the list in this tree fixes the paths in the expected errors: it is
        // child 0 of object 0, and the adapter is component 1, after the Image. Moving either one
        // changes every expected text. `fields` is pasted in unescaped, so it must be a complete
        // JSON object.
        Write("scenes/" + name + ".scene.json", R"({"$id": "scenes/)" + name + R"(", "$type": "Scene", "name": ")" + name + R"(", "objects": [
            {"id": "canvas", "name": "Canvas", "transform": {"rect": {}}, "components": [{"type": "Canvas"}],
             "children": [
               {"id": "list", "name": "HeroList", "transform": {"rect": {"sizeDelta": [400, 1000]}},
                "components": [{"type": "Image"}, {"type": "ContentRowList", "fields": )" + fields + R"(}],
                "children": [
                  {"id": "content", "name": "Content", "transform": {"rect": {}}, "children": [
                    {"id": "row", "name": "Row", "active": false, "transform": {"rect": {"sizeDelta": [400, 90]}}}]}]}]}]})");
    }
};

TEST_F(ListAdapterContentTest, AnAdapterWithoutItsPartsIsNamedAtTheField) {
    struct Case {
        const char* name;
        const char* fields;
        std::vector<std::string> errors;
    };
    const std::string at = "/objects/0/children/0/components/1/fields/";
    const Case cases[] = {
        {"complete", R"({"itemTemplate": {"$obj": "row"}, "content": {"$obj": "content"}, "viewport": {"$obj": "list"}})",
         {}},
        {"no viewport", R"({"itemTemplate": {"$obj": "row"}, "content": {"$obj": "content"}})",
         {at + "viewport: ContentRowList has no viewport: the list would stay empty and never report initialized"}},
        {"nothing", R"({})",
         {at + "itemTemplate: ContentRowList has no item template: the list would stay empty and never report initialized",
          at + "content: ContentRowList has no content: the list would stay empty and never report initialized",
          at + "viewport: ContentRowList has no viewport: the list would stay empty and never report initialized"}},
        {"a row of no length",
         R"({"itemTemplate": {"$obj": "row"}, "content": {"$obj": "content"}, "viewport": {"$obj": "list"}, "itemSize": 0})",
         {at + "itemSize: ContentRowList itemSize 0 is not positive"}},
    };
    int n = 0;
    for (const Case& c : cases) WriteListScene("Lists" + std::to_string(n++), c.fields);
    ASSERT_TRUE(Content::Mount(root));
    // Counting again from 0 gives each case the name its file was written under, Lists0 to Lists3.
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scene = "Lists" + std::to_string(n++);
        // Without this, errors from the previous case would be counted against this one.
        Content::ClearIssues();
        SceneManager::LoadSceneNow(scene);
        std::vector<std::string> expected;
        for (const std::string& e : c.errors) expected.push_back("scenes/" + scene + ".scene.json: " + e);
        std::vector<std::string> errors;
        for (const ContentIssue& issue : Content::Issues())
            if (issue.error) errors.push_back(issue.text);
        // Comparing whole vectors also fails on an extra error or a different order, so the
        // complete case proves that no error is raised. Issues that are not errors were skipped
        // above.
        EXPECT_EQ(errors, expected);
    }
}

}  // namespace
}  // namespace Korvane::Testing
