// The melee strike: a box ahead of the holder that hits tagged bodies, never the holder's own.
#include "characters/melee.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/characters/weapons/weapons_fixture.h"
#include "toolkit/tags/tag.h"

namespace Korvane::Scripts::Characters::Testing {
namespace {

using MeleeTest = WeaponsTest;

Platform::Rigidbody& Body(const std::string& name, Vector3 at, bool tagged,
                          Platform::Transform* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->SetActive(false);
    o->transform().SetPosition(at);
    o->AddComponent<Platform::BoxCollider>();
    auto* body = o->AddComponent<Platform::Rigidbody>();
    body->useGravity = false;
    if (tagged)
        o->AddComponent<HelpfulScripts::Tags::Tags>()->tags = {
            Platform::Assets::LoadAssetBlocking<HelpfulScripts::Tags::Tag>(
                Platform::AssetReference("data/tags/DamagableTag"))};
    o->SetActive(true);
    return *body;
}

TEST_F(MeleeTest, AStrikeHitsTaggedBodiesAheadAndNeverTheHoldersOwn) {
    Holder h = MakeHolder({"Axe"});
    // The holder's own body, tagged like a target, inside the box.
    SceneObject* own = h.object;
    own->SetActive(false);
    own->AddComponent<Platform::BoxCollider>();
    own->AddComponent<Platform::Rigidbody>()->useGravity = false;
    own->AddComponent<HelpfulScripts::Tags::Tags>()->tags = {
        Platform::Assets::LoadAssetBlocking<HelpfulScripts::Tags::Tag>(
            Platform::AssetReference("data/tags/DamagableTag"))};
    own->SetActive(true);
    Platform::Rigidbody& untagged = Body("Untagged", Vector3(0.f, 1.f, 1.f), false);
    Step(1);
    auto* axe = static_cast<Melee*>(h.slot->CurrentEquippable());
    ASSERT_TRUE(axe->Use(true));
    Step(1);  // the strike runs at the weapon's late frame
    EXPECT_EQ(Platform::Magnitude(h.object->GetComponent<Platform::Rigidbody>()->velocity()), 0.f);
    EXPECT_EQ(Platform::Magnitude(untagged.velocity()), 0.f);

    Platform::Rigidbody& target = Body("Target", Vector3(0.f, 1.f, 2.f), true);
    Step(40);  // past the 0.5 s cooldown, which only falls inside use calls
    EXPECT_FALSE(axe->Use(true));
    for (int i = 0; i < 40 && !axe->Use(true); ++i) Step(1);
    Step(1);
    EXPECT_GT(Platform::Magnitude(target.velocity()), 0.f);
}

}  // namespace
}  // namespace Korvane::Scripts::Characters::Testing
