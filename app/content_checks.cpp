/*
 * Looks for content that loads but would break play, and appends what it finds as issues to the
 * caller's list. CheckGameContent makes one Checks object and runs its passes over missions and
 * dungeons, items, popups and state machines in turn. Some rules read an asset's raw JSON, so that
 * the message can point at what the file says; others use the loaded object, whose values may come
 * from elsewhere. The navigation check ties the two together: it takes surface settings from a
 * loaded scene, colliders from a level template, and asks the navigation code whether the
 * resulting grid is acceptable. Surface settings are cached per scene, because getting them
 * replaces the scene that is loaded, so the engine must exist and the content must be mounted
 * first.
 */
#include "app/content_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "characters/shootable.h"
#include "game_data/dungeon_info.h"
#include "game_data/mission_info.h"
#include "game_data/tables_container.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/fsm/fsm_fields.h"
#include "platform/fsm/state_machine_asset.h"
#include "platform/log/debug.h"
#include "platform/motor/character_motor.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/field_io.h"
#include "toolkit/data_assets/variables.h"
#include "ui/popups/popup_manager.h"
#include "ui/popups/popup_ui.h"
#include "world/level/level_manager.h"

namespace Korvane::App {

namespace {

using Platform::AssetEntry;
using Platform::Content;
using Platform::ContentIssue;
using Platform::Json;

// Lives for a single validation. Its passes share the issue list and the surface cache, so a scene
// asked for by several missions and dungeons is loaded once.
class Checks {
public:
    // Keeps a reference to the list, which must outlive this object. Issues are appended, and what
    // the list already holds stays.
    explicit Checks(std::vector<ContentIssue>& out) : _out(out) {}

    // The leading true marks the issue as an error; Warning below sends false. The text is joined
    // as file, JSON pointer, reason.
    void Error(const std::string& file, const std::string& pointer, const std::string& reason) {
        _out.push_back({true, file + ": " + pointer + ": " + reason});
    }
    void Warning(const std::string& file, const std::string& pointer, const std::string& reason) {
        _out.push_back({false, file + ": " + pointer + ": " + reason});
    }

    // Null when the asset doesn't load or is of another class than T, since a dynamic_cast of null
    // is null. Callers skip such an entry instead of reporting it.
    template <class T>
    static T* Load(const AssetEntry& entry) {
        return dynamic_cast<T*>(Content::LoadAsset(entry.id));
    }

    // One count per target type, each 1 or more: a count of 0 or below is done before the first kill, and a
    // list shorter than the other leaves a target without its count.
    template <class Type>
    void TargetLists(const AssetEntry& entry, const std::vector<Type>& types, const char* typesField,
                     const std::vector<int>& counts, const char* countsField) {
        // A length mismatch doesn't end the check: the counts present are still tested one by one.
        // Two types with the counts 3, 0, 5 give two errors, one for the lengths and one at index
        // 1.
        if (types.size() != counts.size())
            Error(entry.file, fmt::format("/fields/{0}", countsField),
                  fmt::format("{0} has {1} entries and {2} has {3}: one count per target type", countsField,
                              counts.size(), typesField, types.size()));
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (counts[i] <= 0)
                Error(entry.file, fmt::format("/fields/{0}/{1}", countsField, i),
                      fmt::format("a target count must be 1 or more, got {0}", counts[i]));
    }

    // Takes 64 bits so that a large number in a file reaches the comparison whole instead of being
    // cut to an int first. The limit itself is allowed.
    void SoftReward(const std::string& file, const std::string& pointer, std::int64_t reward) {
        if (reward > Scripts::World::LevelManager::kMaxSpreadSoftReward)
            Error(file, pointer,
                  fmt::format("a soft reward is spread over the enemies one unit at a time: at most {0}, got {1}",
                              Scripts::World::LevelManager::kMaxSpreadSoftReward, reward));
    }

    void Missions() {
        using Scripts::DataAssets::MissionInfo;
        Content::ForEachAssetOfType("MissionInfo", [&](const AssetEntry& entry) {
            const MissionInfo* mission = Load<MissionInfo>(entry);
            if (mission == nullptr) return;
            TargetLists(entry, mission->TargetTypes(), "_targetTypes", mission->TargetCounts, "TargetCounts");
            // As the file writes it: the loaded value may be the balance table's, checked on its own below.
            const Json& fields = entry.json->value("fields", Json::object());
            // A reward that is absent or not written as an integer is passed over here.
            if (fields.is_object() && fields.contains("SoftCurrencyReward") && fields["SoftCurrencyReward"].is_number_integer())
                SoftReward(entry.file, "/fields/SoftCurrencyReward", fields["SoftCurrencyReward"].get<std::int64_t>());
            NavigationOf(entry, mission->LevelTemplate().guid, mission->LocationScene());
        });
        // Found once, before the loop, because the answer is the same for every dungeon and needs
        // a walk through all scene files.
        const std::vector<std::string> dungeonScenes = ScenesHolding("DungeonManager");
        Content::ForEachAssetOfType("DungeonInfo", [&](const AssetEntry& entry) {
            using Scripts::DataAssets::DungeonInfo;
            const DungeonInfo* dungeon = Load<DungeonInfo>(entry);
            if (dungeon == nullptr) return;
            TargetLists(entry, dungeon->TargetTypes(), "_targetTypes", dungeon->TargetCounts(), "_targetCounts");
            // The level after a completed one is found by its LevelID + 1 as a position in the list.
            const auto& levels = dungeon->DungeonLevels();
            // Positions count from 0. A list with the LevelIDs 0, 2 is refused at
            // /fields/_dungeonLevels/1/LevelID, because after level 0 the game would look at
            // position 1 and find the level that calls itself 2.
            for (std::size_t i = 0; i < levels.size(); ++i)
                if (levels[i].LevelID != static_cast<int>(i))
                    Error(entry.file, fmt::format("/fields/_dungeonLevels/{0}/LevelID", i),
                          fmt::format("a dungeon level's LevelID must be its position {0}, got {1}", i,
                                      levels[i].LevelID));
            // Each content template its levels play, in each scene that plays dungeons.
            std::set<std::string> templates;
            // A set, so a template shared by several levels of the dungeon is checked once per
            // scene and not once per level.
            for (const auto& level : levels) templates.insert(dungeon->ContentTemplateFor(level).guid);
            for (const std::string& scene : dungeonScenes)
                for (const std::string& guid : templates) NavigationOf(entry, guid, scene);
        });
        // The entry supplies the file name for the messages, while the rewards come from the
        // loaded table. The row's index doubles as its place in the JSON array, so the fourth row
        // is reported at /3/SoftReward.
        const AssetEntry* table = Content::FindByAddress(Platform::ToString(Scripts::Game::FileNames::GameLevels));
        if (table == nullptr) return;
        const auto& rows = Scripts::Game::TablesContainer::GameLevels();
        for (std::size_t i = 0; i < rows.size(); ++i)
            SoftReward(table->file, fmt::format("/{0}/SoftReward", i), rows[i].SoftReward);
    }

    // A weapon item's shot timing as the weapon will read it (an attribute written as {"float": x}).
    void Items() {
        Content::ForEachAssetOfType("ItemDefinition", [&](const AssetEntry& entry) {
            const Json& json = *entry.json;
            const auto attributes = json.find("attributes");
            if (attributes == json.end() || !attributes->is_object()) return;
            struct Time {
                bool present = false;
                double value = 0;
                std::string pointer;
            };
            // Takes the first member of the wrapper object whatever its key, and adds that key to
            // the pointer: ShotGap written as {"float": 0.5} gives 0.5 at
            // /attributes/ShotGap/float. Anything missing or not a number comes back with present
            // false and value 0.
            auto read = [&](const char* name) {
                Time time;
                time.pointer = fmt::format("/attributes/{0}", name);
                const auto at = attributes->find(name);
                if (at == attributes->end() || !at->is_object() || at->empty()) return time;
                const Json& value = at->begin().value();
                if (!value.is_number()) return time;
                time.present = true;
                time.value = value.get<double>();
                time.pointer += "/" + at->begin().key();
                return time;
            };
            const Time shotGap = read("ShotGap");
            const Time cooldown = read("Cooldown");
            for (const Time* time : {&shotGap, &cooldown})
                if (time->present && time->value < 0)
                    Error(entry.file, time->pointer,
                          fmt::format("a time between shots can't be negative, got {0}", time->value));
            // Only a shooting weapon reads ShotGap; with neither time above 0 it could never fire again.
            if (shotGap.present && shotGap.value == 0 && !(cooldown.value > 0))
                Error(entry.file, shotGap.pointer,
                      "a shooting weapon needs a ShotGap or a Cooldown above 0, and both are 0");
        });
    }

    // The popup service opens a popup through the PopupUI on its template's root.
    void Popups() {
        Content::ForEachAssetOfType("Popup", [&](const AssetEntry& entry) {
            const auto* popup = Load<Scripts::UI::Popup>(entry);
            if (popup == nullptr || !popup->PopupAsset().RuntimeKeyIsValid()) return;
            const std::string& id = popup->PopupAsset().guid;
            const AssetEntry* target = Content::Find(id);
            if (target == nullptr || target->type != "Template") return;  // a missing asset is reported already
            Platform::SceneObject* root = Content::Prototype(id);
            if (root == nullptr) return;
            if (root->GetComponent<Scripts::UI::PopupUI>() == nullptr)
                Error(entry.file, "/fields/_popupAsset",
                      fmt::format("the popup template \"{0}\" has no PopupUI on its root", id));
        });
    }

    // The grid a level's navigation build would make, over the level template's geometry with the settings of
    // each surface its location scene holds.
    void NavigationOf(const AssetEntry& entry, const std::string& levelId, const std::string& sceneName) {
        // Returns without an issue when the level or scene is not named, or when the id leads to
        // something other than a template. There is no grid to judge then.
        const AssetEntry* level = levelId.empty() ? nullptr : Content::Find(levelId);
        if (level == nullptr || level->type != "Template" || sceneName.empty()) return;
        // The reference points into the surface map. A std::map doesn't move its elements when
        // others are added, so it stays valid while further scenes are cached.
        const std::vector<Surface>& surfaces = SurfacesOf(sceneName);
        if (surfaces.empty()) return;
        Platform::SceneObject* root = Content::Prototype(levelId);
        if (root == nullptr) return;
        // Geometry is gathered anew for each surface, since the layer mask decides which colliders
        // count and may differ between surfaces.
        for (const Surface& surface : surfaces) {
            Platform::NavGeometry geometry;
            std::vector<Platform::Collider*> colliders;
            root->GetComponentsInChildren<Platform::Collider>(colliders, true);
            for (Platform::Collider* c : colliders)
                if (IsLevelGeometry(*c, surface.mask)) geometry.Add(*c);
            // Without triangles the bounds below would stay infinite, and the grid check would
            // judge numbers that mean nothing.
            if (geometry.TriangleCount() == 0) continue;
            // The bounds start inside out, min at plus and max at minus infinity, so the first
            // vertex sets both whatever its sign.
            Platform::Vector3 min(std::numeric_limits<float>::infinity());
            Platform::Vector3 max(-std::numeric_limits<float>::infinity());
            // The vertices are a flat run of x, y, z. Six floats are two vertices, read at i = 0
            // and i = 3, and the i + 2 test keeps an incomplete triple from being read past the
            // end.
            for (std::size_t i = 0; i + 2 < geometry.vertices.size(); i += 3)
                for (int axis = 0; axis < 3; ++axis) {
                    min[axis] = std::min(min[axis], geometry.vertices[i + static_cast<std::size_t>(axis)]);
                    max[axis] = std::max(max[axis], geometry.vertices[i + static_cast<std::size_t>(axis)]);
                }
            const Platform::NavGrid grid =
                Platform::NavMeshSurface::CheckGrid(min, max, surface.cellSize, surface.cellHeight);
            // An empty problem means the grid is accepted. The error is filed under the level
            // template, and the text names the surface and the mission or dungeon that brought
            // them together, so a level used by two missions can be reported twice.
            if (!grid.problem.empty())
                Error(level->file, "/root",
                      fmt::format("the navigation grid over this level with cellSize {0} ({1}: {2}, for {3}) is "
                                  "refused: {4}",
                                  surface.cellSize, surface.file, surface.pointer, entry.file, grid.problem));
        }
    }

    // The scenes whose objects (at any depth) carry a component of the type, by the scene files.
    static std::vector<std::string> ScenesHolding(const std::string& componentType) {
        std::vector<std::string> names;
        // A std::function rather than auto, because the lambda has to call itself for the
        // children. An object without children passes on an empty array, which ends the descent.
        const std::function<bool(const Json&)> holds = [&](const Json& objects) {
            if (!objects.is_array()) return false;
            for (const Json& object : objects) {
                if (!object.is_object()) continue;
                const Json components = object.value("components", Json::array());
                for (const Json& component : components)
                    if (component.is_object() && component.value("type", std::string()) == componentType) return true;
                if (holds(object.value("children", Json::array()))) return true;
            }
            return false;
        };
        Content::ForEachAssetOfType("Scene", [&](const AssetEntry& entry) {
            if (holds(entry.json->value("objects", Json::array()))) names.push_back(entry.name);
        });
        return names;
    }

    // A transition on an event that no action of any machine sends, nor a noise notifier or a scene event,
    // is never taken (a typo, usually). A FINISHED transition back to its own state with nothing that waits
    // re-enters the state at once, until the per-frame cap stops the machine.
    void Machines() {
        // Works in two passes. Events are first collected from outside and from all loaded
        // machines, and only then are transitions compared with them, because one machine may wait
        // for an event that another sends. Checking during the first pass would warn about senders
        // not yet read.
        std::set<std::string, std::less<>> sent = ExternalEvents();
        std::vector<const AssetEntry*> files;
        Content::ForEachAssetOfType("StateMachineAsset", [&](const AssetEntry& entry) {
            if (const auto* machine = Load<Platform::StateMachineAsset>(entry)) {
                sent.insert(machine->SentEvents().begin(), machine->SentEvents().end());
                // The pointers are used after this loop has ended, so the entries must stay in
                // place beyond the callback. Machines that didn't load are not in the list, and
                // their transitions are not checked.
                files.push_back(&entry);
            }
        });
        for (const AssetEntry* entry : files) {
            const Json& json = *entry->json;
            // The state is the one that owns the transitions, or null for global ones. Those
            // belong to no single state, so the test for a state that re-enters itself doesn't
            // apply to them.
            auto transitions = [&](const Json& list, const std::string& at, const Json* state) {
                if (!list.is_array()) return;
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const Json& t = list[i];
                    if (!t.is_object() || !t.contains("event") || !t["event"].is_string()) continue;
                    const std::string event = t["event"].get<std::string>();
                    const std::string pointer = fmt::format("{0}/{1}/event", at, i);
                    // FINISHED is exempt because it needs no sender among the collected names.
                    if (event != Platform::kFsmFinishedEvent && !sent.contains(event))
                        Warning(entry->file, pointer,
                                fmt::format("no action, noise notifier or scene event sends the event \"{0}\"", event));
                    if (event == Platform::kFsmFinishedEvent && state != nullptr && t.contains("to") &&
                        state->contains("name") && t["to"] == (*state)["name"] && !Waits(*state))
                        Warning(entry->file, pointer,
                                "a FINISHED transition back to its own state, and no action of the state waits: "
                                "the state re-enters at once, every frame, until the machine is stopped");
                }
            };
            if (json.contains("globalTransitions")) transitions(json["globalTransitions"], "/globalTransitions", nullptr);
            if (!json.contains("states") || !json["states"].is_array()) continue;
            const Json& states = json["states"];
            for (std::size_t s = 0; s < states.size(); ++s)
                if (states[s].is_object() && states[s].contains("transitions"))
                    transitions(states[s]["transitions"], fmt::format("/states/{0}/transitions", s), &states[s]);
        }
    }

private:
    // What the grid check needs from one navigation surface, with the scene file and JSON pointer
    // to name in the message.
    struct Surface {
        float cellSize = 0;
        float cellHeight = 0;
        std::uint32_t mask = 0;
        std::string file;
        std::string pointer;
    };

    // Decides whether a collider is part of the fixed level: enabled, solid, on a layer in the
    // mask, and not belonging to a character or to a body that physics moves.
    static bool IsLevelGeometry(const Platform::Collider& c, std::uint32_t mask) {
        if (!c.enabled() || c.isTrigger()) return false;
        // The mask has one bit per layer: layer 8 is tested against 1 << 8 = 256. The & 31 keeps
        // the shift within the 32 bits, as a larger shift would be undefined.
        if ((mask & (1u << (c.sceneObject().layer() & 31))) == 0) return false;
        if (c.GetComponent<Platform::CharacterMotor>() != nullptr) return false;
        const Platform::Rigidbody* body = c.GetComponentInParent<Platform::Rigidbody>(true);
        // No rigidbody means static geometry. A kinematic body still counts as level, unless it
        // also carries a character motor; that covers colliders placed on the children of a
        // character.
        return body == nullptr || (body->isKinematic() && body->GetComponent<Platform::CharacterMotor>() == nullptr);
    }

    // An action that waits: one that runs every frame, or has a delay or a duration above 0.
    static bool Waits(const Json& state) {
        // A state without actions waits for nothing, so its FINISHED transition to itself does
        // draw the warning.
        if (!state.contains("actions") || !state["actions"].is_array()) return false;
        for (const Json& action : state["actions"]) {
            if (!action.is_object() || !action.contains("fields") || !action["fields"].is_object()) continue;
            for (auto it = action["fields"].begin(); it != action["fields"].end(); ++it) {
                if (it.key() == "everyFrame" && it.value() == true) return true;
                // Only a plain number above 0 counts: "delay": 0.5 waits, "delay": 0 doesn't.
                if ((it.key() == "delay" || it.key() == "time" || it.key() == "duration") && it.value().is_number() &&
                    it.value().get<double>() > 0)
                    return true;
            }
        }
        return false;
    }

    // Event names sent from outside the machines: noise notifiers' event-name variables and scene events that
    // call a machine's SendEvent with a name.
    static std::set<std::string, std::less<>> ExternalEvents() {
        std::set<std::string, std::less<>> names;
        // Visits every value in the file at any depth, so a SendEvent call or a notifier is found
        // wherever it is nested.
        const std::function<void(const Json&)> walk = [&](const Json& value) {
            if (value.is_array()) {
                for (const Json& v : value) walk(v);
                return;
            }
            if (!value.is_object()) return;
            if (value.contains("method") && value["method"] == "SendEvent" && value.contains("arg") &&
                value["arg"].is_string())
                names.insert(value["arg"].get<std::string>());
            if (value.contains("type") && value["type"] == "NoiseAINotifier" && value.contains("fields") &&
                value["fields"].is_object() && value["fields"].contains("_eventName")) {
                const Json& ref = value["fields"]["_eventName"];
                // The field refers to a string variable asset. The event name is the text that
                // variable holds and not the asset's id, so the asset has to be loaded.
                if (ref.is_object() && ref.contains("$asset") && ref["$asset"].is_string())
                    if (const auto* variable = dynamic_cast<const Scripts::HelpfulScripts::DataAssets::VariableString*>(
                            Content::LoadAsset(ref["$asset"].get<std::string>())))
                        names.insert(variable->Value());
            }
            // Goes on into the members even after a match, since an object that matched may hold
            // further senders.
            for (auto it = value.begin(); it != value.end(); ++it) walk(it.value());
        };
        for (const char* type : {"Scene", "Template"})
            Content::ForEachAssetOfType(type, [&](const AssetEntry& entry) { walk(*entry.json); });
        return names;
    }

    // The surfaces of a scene as it loads (their settings with every default applied), once per scene.
    const std::vector<Surface>& SurfacesOf(const std::string& sceneName) {
        if (auto it = _surfaces.find(sceneName); it != _surfaces.end()) return it->second;
        // The entry is made before the work starts, so a scene that is missing or fails to load is
        // remembered as having no surfaces and isn't tried again.
        std::vector<Surface>& found = _surfaces[sceneName];
        const AssetEntry* file = nullptr;
        Content::ForEachAssetOfType("Scene", [&](const AssetEntry& entry) {
            if (entry.name == sceneName) file = &entry;
        });
        if (file == nullptr) return found;
        // Where the first surface sits among the scene's own objects, for the message.
        std::string pointer = "/objects";
        const Json& objects = file->json->contains("objects") ? (*file->json)["objects"] : Json();
        // The pointer doubles as the stop signal: the break below leaves only the inner loop, and
        // the changed pointer ends this one. A surface found only on a child object leaves it at
        // /objects.
        for (std::size_t i = 0; objects.is_array() && i < objects.size() && pointer == "/objects"; ++i) {
            const Json& components = objects[i].is_object() && objects[i].contains("components")
                                         ? objects[i]["components"]
                                         : Json();
            for (std::size_t j = 0; components.is_array() && j < components.size(); ++j)
                if (components[j].is_object() && components[j].value("type", std::string()) == "NavMeshSurface") {
                    pointer = fmt::format("/objects/{0}/components/{1}", i, j);
                    break;
                }
        }
        // Really loads the scene, in place of the one loaded before, because only live components
        // carry the defaults that the file leaves out.
        if (Platform::SceneManager::LoadSceneNow(sceneName, Platform::LoadSceneMode::Single) == nullptr) return found;
        Platform::Engine::Current().ForEachSceneObject(
            [&](Platform::SceneObject& object) {
                // Every surface of the scene gets the same pointer, the one found above. The mask
                // is made unsigned for the bit tests in IsLevelGeometry.
                if (const auto* s = object.GetComponent<Platform::NavMeshSurface>())
                    found.push_back({s->cellSize, s->cellHeight, static_cast<std::uint32_t>(s->layerMask.value),
                                     file->file, pointer});
            },
            true);
        return found;
    }

    std::vector<ContentIssue>& _out;
    // Keyed by scene name. An empty list is a valid answer and is kept like any other.
    std::map<std::string, std::vector<Surface>> _surfaces;
};

}  // namespace

// The passes share no results apart from the issue list, and a problem found in one doesn't stop
// the next, so a single run reports them together.
void CheckGameContent(std::vector<ContentIssue>& out) {
    Checks checks(out);
    checks.Missions();
    checks.Items();
    checks.Popups();
    checks.Machines();
}

}  // namespace Korvane::App
