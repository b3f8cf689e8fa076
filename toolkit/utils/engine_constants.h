// The names the project's scenes, layers, input axes and tags carry, as the engine knows them. Code writes
// the same names as literals; these lists are what project settings and content must agree with.
#pragma once

#include <array>
#include <string_view>

namespace Korvane::Scripts::HelpfulScripts::Utils {

// Gathers engine-side names as compile-time strings, grouped by the kind of thing they name, with
// the asset name lists in separate structs below. A group may offer single constants for direct
// use, an array for walking through the whole set, or both. The constants are implicitly inline,
// so the header can be included widely without a source file. All matching is by exact text, so
// spelling, spaces and case are part of each value.
struct EngineConstants final {
    // Layer names, each with a constant of its own and a place in the list.
    struct Layers final {
        // An identifier cannot contain a space, so Ignore_Raycast stands for "Ignore Raycast";
        // pass the constant's value, not its spelling.
        static constexpr std::string_view Default = "Default", TransparentFX = "TransparentFX",
                                          Ignore_Raycast = "Ignore Raycast", Sensor = "Sensor", Water = "Water",
                                          UI = "UI", Dynamic = "Dynamic", Static = "Static",
                                          CharacterController = "CharacterController", Projectile = "Projectile",
                                          InvisibleWalls = "InvisibleWalls", Interaction = "Interaction",
                                          NoDynamicCollision = "NoDynamicCollision",
                                          TriggerCharactersContainer = "TriggerCharactersContainer",
                                          NoCharacterCollision = "NoCharacterCollision",
                                          FallingCharacter = "FallingCharacter";
        // Built from the constants above, so a changed value follows here by itself, but a new
        // layer must be added in both places. The size is written by hand: too many entries fail
        // to compile, while too few leave empty names at the end. The constants must stay declared
        // before this list.
        static constexpr std::array<std::string_view, 16> All{
            Default,     TransparentFX,  Ignore_Raycast,     Sensor,
            Water,       UI,             Dynamic,            Static,
            CharacterController, Projectile, InvisibleWalls, Interaction,
            NoDynamicCollision, TriggerCharactersContainer, NoCharacterCollision, FallingCharacter};
    };
    struct SortingLayers final {
        static constexpr std::string_view Default = "Default";
    };
    // Scene names: three fixed scenes, and the tiles, whose names encode their place, so
    // "SceneLevelSize_2_x-3_z15" has size 2, X -3 and Z 15. The tiles form no full grid: at size
    // 2, X 2 exists only with Z 5 and 6, and size 5 has a single tile. A name built from
    // coordinates should therefore be looked up in the list before use. The list is not sorted,
    // which rules out a binary search.
    struct Scenes final {
        static constexpr std::string_view StartScene = "StartScene", MapScene = "MapScene", Game = "Game";
        // The streamed world tiles: "SceneLevelSize_<size>_x<X>_z<Z>", a negative X written with its sign.
        static constexpr std::array<std::string_view, 49> Tiles{
            "SceneLevelSize_2_x0_z5",   "SceneLevelSize_2_x0_z8",   "SceneLevelSize_2_x-1_z1",
            "SceneLevelSize_2_x1_z3",   "SceneLevelSize_2_x-1_z3",  "SceneLevelSize_2_x-1_z6",
            "SceneLevelSize_2_x2_z5",   "SceneLevelSize_2_x2_z6",   "SceneLevelSize_2_x-3_z3",
            "SceneLevelSize_2_x-3_z5",  "SceneLevelSize_2_x-3_z7",  "SceneLevelSize_2_x0_z6",
            "SceneLevelSize_2_x-2_z17", "SceneLevelSize_2_x-1_z13", "SceneLevelSize_2_x-3_z15",
            "SceneLevelSize_2_x0_z10",  "SceneLevelSize_2_x0_z3",   "SceneLevelSize_2_x-1_z9",
            "SceneLevelSize_2_x-2_z4",  "SceneLevelSize_2_x-2_z7",  "SceneLevelSize_2_x-2_z12",
            "SceneLevelSize_2_x1_z19",  "SceneLevelSize_2_x-2_z16", "SceneLevelSize_2_x-1_z21",
            "SceneLevelSize_2_x0_z30",  "SceneLevelSize_2_x0_z25",  "SceneLevelSize_2_x-1_z24",
            "SceneLevelSize_2_x0_z28",  "SceneLevelSize_2_x-3_z18", "SceneLevelSize_2_x-3_z26",
            "SceneLevelSize_2_x0_z20",  "SceneLevelSize_2_x-2_z32", "SceneLevelSize_2_x1_z10",
            "SceneLevelSize_2_x1_z20",  "SceneLevelSize_2_x1_z30",  "SceneLevelSize_2_x1_z6",
            "SceneLevelSize_2_x-1_z16", "SceneLevelSize_2_x-2_z15", "SceneLevelSize_2_x0_z13",
            "SceneLevelSize_2_x0_z24",  "SceneLevelSize_2_x-2_z26", "SceneLevelSize_2_x0_z1",
            "SceneLevelSize_2_x-1_z32", "SceneLevelSize_2_x0_z9",   "SceneLevelSize_2_x-1_z4",
            "SceneLevelSize_2_x-1_z7",  "SceneLevelSize_2_x-2_z18", "SceneLevelSize_2_x1_z25",
            "SceneLevelSize_5_x0_z7"};
    };
    // The engine's own object tags; the last three belong to the tile-streaming service.
    struct Tags final {
        // Written as literals, unlike the layer list, so changing one of the tags named below
        // means changing it here as well. "Static" is also a layer name; the two are separate
        // settings that happen to share a word.
        static constexpr std::array<std::string_view, 13> All{
            "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController",
            "Static",   "Ally",    "Enemy",  "StreamerTile", "StreamerLoader", "StreamerCollider"};
        // Only these three tags have constants; the others can be reached through the list alone.
        static constexpr std::string_view Static = "Static", MainCamera = "MainCamera", Player = "Player";
    };
    // Input axis and button names. Several differ only by a prefix, such as "Next", "Debug Next"
    // and "Equip Next Item", so a partial match would pick the wrong one.
    struct Axes final {
        // These five are repeated as literals in the list below, and both copies must stay the
        // same.
        static constexpr std::string_view Horizontal = "Horizontal", Horizontal2 = "Horizontal2",
                                          Vertical = "Vertical", Vertical2 = "Vertical2", Jump = "Jump";
        // Most names are separate words with spaces, but "SecondaryUse" has none and has to be
        // written that way. The ten item slots are spelled out from "Equip First Item" to "Equip
        // Tenth Item", so a slot number has to be mapped to its word.
        static constexpr std::array<std::string_view, 50> All{
            "Horizontal", "Horizontal2", "Vertical", "Vertical2", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X",
            "Mouse Y", "Mouse ScrollWheel", "Submit", "Cancel", "Enable Debug Button 1", "Enable Debug Button 2",
            "Debug Reset", "Debug Next", "Debug Previous", "Debug Validate", "Debug Persistent",
            "Debug Multiplier", "Debug Horizontal", "Debug Vertical", "Open Panel", "Close Panel", "Next",
            "Previous", "Equip First Item", "Equip Second Item", "Equip Third Item", "Equip Fourth Item",
            "Equip Fifth Item", "Equip Sixth Item", "Equip Seventh Item", "Equip Eighth Item", "Equip Ninth Item",
            "Equip Tenth Item", "Action", "Alt Horizontal", "Change Speeds", "Crouch", "Toggle Perspective",
            "Toggle Item Equip", "Equip Next Item", "Equip Previous Item", "Reload", "Drop", "Grenade", "Lean",
            "SecondaryUse"};
    };
};

// Names of Tag assets; all but the four material tags and "Editor Only" are looked up by name in code.
struct DataTags final {
    // These are not the object tags above, though some look alike: here it is "Main Camera" and
    // "Editor Only" with a space, there "MainCamera" and "EditorOnly" without. "DamagableTag" is
    // spelled this way as a lookup key, so a respelling has to be made in the asset and here
    // together.
    static constexpr std::array<std::string_view, 19> All{
        "AICharacterTag", "AlliesTag",        "CharacterTag",      "ConcreteMaterialTag", "DamagableTag",
        "DestroyTargetTag", "EnemiesTag",     "GrassMaterialTag",  "GroundTag",           "KickableTag",
        "PlayerLeftHand", "PlayerRightHand",  "HardCurrencyPlate", "SoftCurrencyPlate",   "WaterMaterialTag",
        "WoodMaterialTag", "Editor Only",     "Main Camera",       "Player"};
};

// Names of designer data assets; nothing in code uses them.
struct DataGameEvents final {
    // The fixed size has to grow with the list; a smaller list under the same size would end in
    // empty names.
    static constexpr std::array<std::string_view, 14> All{
        "IsEquipmentExist", "SetEquipmentSprite", "SetShootableAmmoCount", "SetWeaponReloadTime01",
        "ShootableReload", "ShootableReloadTimeFillAmount", "HideInteractionName", "ShowAddedItemNotify",
        "ShowInteractionName", "ShowNotifyText", "PistolAnimationType", "HealthAttribute", "NoiseEvent",
        "PlayerSceneObject"};
};

}  // namespace Korvane::Scripts::HelpfulScripts::Utils
