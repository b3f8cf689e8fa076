/*
 * Tests that animation clips, transitions, mixers and masks written as JSON content arrive in a
 * component's fields, and that bad content is reported with its file and JSON pointer. A test
 * writes asset files and, where needed, a scene whose ClipHolder gets the given fields, then
 * mounts the root and loads the scene or asset. ClipHolder stands in for a game component: its
 * reflected names connect the scene's JSON to its members.
 */
#include <cmath>
#include <string>

#include "platform/anim/clip_player.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "tests/platform/content/content_fixture.h"

namespace Korvane::Platform {
namespace {

// A component that holds clip transitions the way game components do.
class ClipHolder final : public Behaviour {
public:
    ClipTransition _kick;
    MixerTransition2D _locomotion;
    Ref<AvatarMask> _mask;
    Ref<ClipPlayer> _player;
    // These strings are the member names the scenes below use under "fields", so a change here has
    // to be made in the JSON too.
    static void Reflect(TypeBuilder<ClipHolder>& type) {
        type.Field("_kick", &ClipHolder::_kick)
            .Field("_locomotion", &ClipHolder::_locomotion)
            .Field("_mask", &ClipHolder::_mask)
            .Field("_player", &ClipHolder::_player);
    }
};
// Registration is what lets a scene create the component from the type name "ClipHolder".
KORVANE_REGISTER_COMPONENT(ClipHolder, Behaviour);

// The events stand out of time order, and one has a name while the other has a function with text,
// so one clip covers both forms and the sorting.
constexpr const char* kKick = R"({ "$id": "anim/hero/Kick", "$type": "AnimationClip", "name": "Kick", "length": 0.8,
  "loop": false, "events": [ { "time": 0.35, "name": "OnKick" }, { "time": 0.1, "function": "Footstep", "stringParameter": "Left" } ] })";
constexpr const char* kIdle = R"({ "$id": "anim/hero/Idle", "$type": "AnimationClip", "length": 2, "loop": true })";
constexpr const char* kMask = R"({ "$id": "data/masks/UpperBody", "$type": "AvatarMask" })";

class ClipContentTest : public Testing::ContentTest {
protected:
    // The argument is pasted in as it is and must be a complete JSON object. ClipHolder is the
    // second component, which is the "components/1" in the error pointers below, and the id
    // "player" is what a "$comp" reference can name.
    void WriteScene(const std::string& fields) {
        Write("scenes/Hero.scene.json", R"({ "$id": "scenes/Hero", "$type": "Scene", "name": "Hero", "objects": [
          { "id": "hero", "name": "Hero", "components": [
            { "type": "ClipPlayer", "id": "player", "fields": { "layerCount": 2 } },
            { "type": "ClipHolder", "fields": )" + fields + R"( } ] } ] })");
    }
};

TEST_F(ClipContentTest, ClipsTransitionsMixersAndMasksLoadFromContent) {
    Write("anim/hero/Kick.clip.json", kKick);
    Write("anim/hero/Idle.clip.json", kIdle);
    Write("data/masks/UpperBody.asset.json", kMask);
    WriteScene(R"({ "_kick": { "clip": { "$asset": "anim/hero/Kick" }, "fade": 0.1, "speed": 2 },
                    "_locomotion": { "mixer2d": [ { "clip": { "$asset": "anim/hero/Idle" }, "pos": [0, 0] },
                                                  { "clip": { "$asset": "anim/hero/Kick" }, "pos": [0, 1] } ], "fade": 0.3 },
                    "_mask": { "$asset": "data/masks/UpperBody" }, "_player": { "$comp": "player" } })");
    ASSERT_TRUE(Content::Mount(root));
    ASSERT_NE(SceneManager::LoadSceneNow("Hero"), nullptr);
    // Loading can succeed and still leave issues behind, so the count is checked apart, with the
    // error text shown on failure.
    ASSERT_EQ(Content::ErrorCount(), 0) << OnlyError();

    const auto* holder = SceneObject::Find("Hero")->GetComponent<ClipHolder>();
    const AnimationClip* kick = holder->_kick.clip.Get();
    ASSERT_NE(kick, nullptr);
    EXPECT_EQ(kick->name(), "Kick");
    EXPECT_FLOAT_EQ(kick->length(), 0.8f);
    EXPECT_FALSE(kick->isLooping);
    ASSERT_EQ(kick->events().size(), 2u);
    // "Footstep" at 0.1 s comes before "OnKick" at 0.35 s, although the file lists them the other
    // way round.
    EXPECT_EQ(kick->events()[0].function, "Footstep");  // in time order
    EXPECT_EQ(kick->events()[1].name, "OnKick");
    EXPECT_FLOAT_EQ(holder->_kick.fadeDuration, 0.1f);
    // The clip's 0.8 s at speed 2 take 0.4 s.
    EXPECT_FLOAT_EQ(holder->_kick.MaximumDuration(), 0.4f);
    // NaN stands for "no start time given". It must not turn into 0, because 0 is a real start
    // time that restarts a running clip.
    EXPECT_TRUE(std::isnan(holder->_kick.normalizedStartTime));
    ASSERT_EQ(holder->_locomotion.children.size(), 2u);
    EXPECT_EQ(holder->_locomotion.children[1].position, Vector2(0, 1));
    EXPECT_TRUE(holder->_locomotion.children[0].clip->isLooping);
    EXPECT_FLOAT_EQ(holder->_locomotion.fadeDuration, 0.3f);
    EXPECT_EQ(holder->_mask->name(), "UpperBody");
    ASSERT_TRUE(holder->_player);
    // The two layers come from the scene's ClipPlayer fields, so this shows that the reference
    // reached that component with its values loaded.
    EXPECT_EQ(holder->_player->layerCount(), 2);
}

// Holds one faulty clip file and the complete error text it must give.
struct BadClipCase {
    const char* clip;
    const char* error;
};

class BadClipTest : public ClipContentTest, public testing::WithParamInterface<BadClipCase> {};

TEST_P(BadClipTest, IsReportedWithFileAndPointer) {
    Write("anim/Bad.clip.json", GetParam().clip);
    Write("media/ui/Icon.sprite.json", R"({ "$id": "media/ui/Icon", "$type": "Sprite", "size": [8, 8] })");
    ASSERT_TRUE(Content::Mount(root));
    Content::LoadAsset("anim/Bad");
    EXPECT_EQ(OnlyError(), GetParam().error);
}

// Each clip breaks one rule. A bad value is reported at the member itself, as in /events/0/time,
// while an event with neither name nor function has no such member and is reported at /events/0.
INSTANTIATE_TEST_SUITE_P(
    Clips, BadClipTest,
    testing::Values(
        BadClipCase{R"({ "$id": "anim/Bad", "$type": "AnimationClip", "length": -1 })",
                    "anim/Bad.clip.json: /length: a clip's length is 0 or more seconds, got -1"},
        BadClipCase{R"({ "$id": "anim/Bad", "$type": "AnimationClip", "length": 1, "events": [ { "time": -0.5, "name": "A" } ] })",
                    "anim/Bad.clip.json: /events/0/time: an event's time is 0 or more seconds, got -0.5"},
        BadClipCase{R"({ "$id": "anim/Bad", "$type": "AnimationClip", "length": 1, "events": [ { "time": 0.5 } ] })",
                    "anim/Bad.clip.json: /events/0: an event needs a \"name\" or a \"function\""}));

// Two faults in one scene: a reference to an asset of the wrong type and a reference to nothing.
// Both must be reported, so the first does not end the reading of the fields.
TEST_F(ClipContentTest, AClipFieldHoldingAnotherAssetOrAMissingOneIsAnError) {
    Write("media/ui/Icon.sprite.json", R"({ "$id": "media/ui/Icon", "$type": "Sprite", "size": [8, 8] })");
    WriteScene(R"({ "_kick": { "clip": { "$asset": "media/ui/Icon" } },
                    "_locomotion": { "mixer2d": [ { "clip": { "$asset": "anim/Nowhere" } } ] } })");
    ASSERT_TRUE(Content::Mount(root));
    SceneManager::LoadSceneNow("Hero");
    std::vector<std::string> errors;
    // The issue list can hold entries that are not errors, and these must not change the count.
    for (const ContentIssue& issue : Content::Issues())
        if (issue.error) errors.push_back(issue.text);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "scenes/Hero.scene.json: /objects/0/components/1/fields/_kick/clip: {\"$asset\":\"media/ui/Icon\"} is not a AnimationClip");
    // Only the pointer and the missing asset's id are compared, which leaves the rest of the
    // wording free.
    EXPECT_NE(errors[1].find("/objects/0/components/1/fields/_locomotion/mixer2d/0/clip"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("anim/Nowhere"), std::string::npos) << errors[1];
}

}  // namespace
}  // namespace Korvane::Platform
