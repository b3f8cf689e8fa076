/*
 * Indexes a folder of JSON assets by id and builds engine objects from them on demand. Mount
 * parses each listed file into an entry and, when an engine exists, installs BuildScene as the
 * scene source. Building has two passes: CreateObject makes the tree and records ids, then
 * ResolvePending reads component fields and instance overrides, which may name objects from
 * anywhere in the same file. Templates become inactive prototypes under a hidden holder and are
 * cloned for each instance. The entries own the parsed JSON, and deferred work points into it, so
 * entries must outlive a build.
 */
#include "platform/content/content.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/assets/assets.h"
#include "platform/assets/data_asset.h"
#include "platform/core/json_read.h"
#include "platform/core/instantiate.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/log/debug.h"
#include "platform/reflect/builtin_types.h"
#include "platform/reflect/field_io.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/type_info.h"

namespace Korvane::Platform {

namespace {

// Mount accepts these three type names without asking the type registry. Scenes are then built by
// BuildScene and templates by Prototype; the names are matched exactly, including case.
constexpr std::string_view kSceneType = "Scene";
constexpr std::string_view kTemplateType = "Template";
constexpr std::string_view kStringTableType = "StringTable";

// The size test must come first: with a shorter text the subtraction would wrap around and substr
// would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Reads and parses one file; reports malformed JSON with the line and column nlohmann gives.
std::shared_ptr<const Json> ParseFile(const std::filesystem::path& path, const std::string& shown,
                                      const std::function<void(bool, const std::string&)>& report) {
    // Binary mode keeps the bytes as they are on disk, so line endings are not translated before
    // parsing.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report(true, shown + ": /: can't be read");
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        report(true, shown + ": /: can't be read");
        return nullptr;
    }
    std::string error;
    Json doc = JsonRead::Parse(text.str(), &error);
    // The depth reason is reported as it stands, because such a file is refused for its nesting;
    // other parse errors get the "malformed JSON" prefix.
    if (doc.is_discarded()) {
        report(true, shown + ": /: " + (error == JsonRead::DepthReason() ? error : "malformed JSON: " + error));
        return nullptr;
    }
    // Shared and const on purpose: the asset entry keeps this document, while deferred fields and
    // overrides hold raw pointers to values inside it. Changing or freeing it during a build would
    // leave them dangling.
    return std::make_shared<const Json>(std::move(doc));
}

}  // namespace

// Walks the tree with an explicit stack instead of recursion. A folder or entry that can't be read
// goes to `problem` and the walk carries on, so the result may be partial. The returned list is
// sorted by path and doesn't depend on the order in which the system lists a folder.
std::vector<std::filesystem::path> ListContentFiles(
    const std::filesystem::path& root, const std::function<void(const std::filesystem::path&, const std::string&)>& problem,
    const FolderOpener& open) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::vector<fs::path> folders{root};
    while (!folders.empty()) {
        const fs::path folder = std::move(folders.back());
        folders.pop_back();
        std::error_code ec;
        fs::directory_iterator it = open ? open(folder, ec) : fs::directory_iterator(folder, ec);
        if (ec) {
            problem(folder, "the folder can't be read: " + ec.message());
            continue;
        }
        std::vector<fs::path> subfolders;
        // increment(ec) is used because ++ would throw on a read error. On failure the loop ends
        // with ec set, the files found so far are kept, and the check after the loop reports the
        // folder.
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path& path = it->path();
            std::error_code typeError;
            // symlink_status looks at the entry itself, so a link to a folder doesn't count as a
            // folder here and is later dropped as not being a regular file. That keeps a link
            // pointing back up the tree from making the walk endless. A link to a regular file is
            // still followed.
            const fs::file_status own = it->symlink_status(typeError);
            if (!typeError && fs::is_directory(own)) {
                subfolders.push_back(path);
                continue;
            }
            const fs::file_status target = fs::is_symlink(own) ? fs::status(path, typeError) : own;
            if (typeError) {
                problem(path, "can't be read: " + typeError.message());
                continue;
            }
            if (!fs::is_regular_file(target)) continue;
            const std::string name = path.filename().string();
            if (EndsWith(name, ".json") || EndsWith(name, ".table.txt")) files.push_back(path);
        }
        if (ec) problem(folder, "the folder can't be read to its end: " + ec.message());
        // Last pushed is walked first: folders in name order, so problems come in a stable order.
        std::sort(subfolders.rbegin(), subfolders.rend());
        folders.insert(folders.end(), subfolders.begin(), subfolders.end());
    }
    // This order decides who wins in Mount: of two files with the same id or address, the one
    // earlier in path order keeps it and the later one is reported.
    std::sort(files.begin(), files.end());
    return files;
}

// A LoadContext over one file: its local ids, the fields whose references wait for every object to exist.
class ContentBuild final : public LoadContext {
public:
    // The chain is held by reference and lists the templates now being built, outermost first. It
    // is passed on to nested prototype and asset loads, so the caller's vector must outlive this
    // build.
    ContentBuild(ContentDatabase& db, std::string file, std::vector<std::string>& chain) : _db(db), _chain(chain) {
        SetFile(std::move(file));
    }

    SceneObject* FindObject(std::string_view id) override {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second.Get();
    }
    Component* FindComponent(std::string_view id) override {
        auto it = components.find(id);
        return it == components.end() ? nullptr : it->second.Get();
    }
    // A file naming an asset keeps it for as long as the file's objects may show it.
    Object* LoadAsset(std::string_view id) override {
        // Passing the chain on lets a template reached through a field reference take part in the
        // same cycle check as one reached through instanceOf.
        Object* asset = _db.LoadAsset(id, _chain);
        if (asset != nullptr) Assets::PinForContent(id);
        return asset;
    }
    // Looks in the index only, so asking doesn't load or build the asset.
    bool AssetExists(std::string_view id) override { return _db.entries.contains(id); }
    void Report(bool error, const std::string& line) override { _db.Report(error, line); }
    const ProjectSettings* Settings() const override {
        return Engine::Exists() ? &Engine::Current().Settings() : nullptr;
    }

    // Strict mode turns an unknown name into an error, which makes the scene being built count as
    // failed; otherwise it is a warning and the build result stays true.
    void UnknownField(const std::string& reason) {
        if (_db.options.strict) {
            Error(reason);
        } else {
            Warning(reason);
        }
    }

    // Sets every member of `fields` on an object of `type`; unknown names warn (or fail in strict mode).
    void ReadFields(Object& target, const TypeInfo& type, const Json& fields) {
        // The path scope inside the loop adds the member's key for one iteration, so a message
        // from the field's reader points at that member. A bad or unknown member doesn't stop the
        // ones after it.
        if (!fields.is_object()) {
            Error("expected an object of fields, got " + DescribeJson(fields));
            return;
        }
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            PointerScope at(*this, it.key());
            const FieldDesc* field = type.FindField(it.key());
            if (field == nullptr) {
                UnknownField("unknown field " + DescribeJson(it.key()) + " of " + type.name);
                continue;
            }
            field->read(static_cast<void*>(&target), it.value(), *this);
        }
    }

    // Stores a pointer to the fields, not a copy, together with the current path, since the scopes
    // that made up the path will be closed when the fields are read. The target is a Ref so that
    // an object destroyed in between can be skipped.
    void Defer(Object& target, const TypeInfo& type, const Json& fields) {
        _pending.push_back({Ref<Object>(&target), &type, &fields, Path()});
    }
    void DeferOverride(std::function<void()> apply) { _overrides.push_back(std::move(apply)); }

    // Must run after the last CreateObject of the file, when every local id is registered.
    // Component fields go first, then overrides in the order they were met. Assets loaded on the
    // way use a ContentBuild of their own, so the pending list doesn't grow while it is being
    // walked.
    void ResolvePending() {
        // The caller may still have a scope open, such as "root" in Prototype. The path is saved
        // and put back so that scope closes on the path it opened.
        const std::vector<std::string> saved = Path();
        for (Pending& p : _pending) {
            Object* target = p.target.Get();
            if (target == nullptr) continue;
            SetPath(p.path);
            ReadFields(*target, *p.type, *p.fields);
        }
        _pending.clear();
        SetPath({});
        for (auto& apply : _overrides) apply();
        _overrides.clear();
        SetPath(saved);
    }

    SceneObject* CreateObject(const Json& object, Transform* parent);

    // Ids are local to one file. Objects and components have separate maps, so an object and a
    // component may share an id.
    std::map<std::string, Ref<SceneObject>, std::less<>> objects;
    std::map<std::string, Ref<Component>, std::less<>> components;
    // Where each local id sits below the file's root object (templates keep these for overrides).
    std::map<std::string, std::vector<int>, std::less<>> objectPaths;
    // The child indexes leading to the owning object, then the component's index on it. {{1, 0},
    // 2} means: the root's second child, that one's first child, its component number 2. Indexes
    // are kept instead of pointers because they hold for any clone of the template.
    std::map<std::string, std::pair<std::vector<int>, int>, std::less<>> componentPaths;
    // Child indexes from the file's root object down to the one being created; empty while a root
    // itself is being created.
    std::vector<int> currentPath;

private:
    struct Pending {
        Ref<Object> target;
        const TypeInfo* type;
        // Points into the document owned by the asset's entry; this struct doesn't keep it alive.
        const Json* fields;
        std::vector<std::string> path;
    };
    void ReadTransform(Transform& transform, const Json& block);
    void ApplyObjectBasics(SceneObject& object, const Json& json);
    SceneObject* CreateInstance(const Json& object, Transform* parent);
    void RegisterId(const Json& json, SceneObject& object);

    ContentDatabase& _db;
    std::vector<std::string>& _chain;
    std::vector<Pending> _pending;
    std::vector<std::function<void()>> _overrides;
};

void ContentBuild::RegisterId(const Json& json, SceneObject& object) {
    if (!json.contains("id")) return;
    PointerScope at(*this, "id");
    if (!json["id"].is_string()) {
        Error("expected a string id, got " + DescribeJson(json["id"]));
        return;
    }
    const std::string id = json["id"].get<std::string>();
    // The first object with an id keeps it. A duplicate is reported and stays in the tree, but
    // references to the id lead to the first one.
    if (!objects.emplace(id, Ref<SceneObject>(&object)).second) {
        Error("duplicate object id " + DescribeJson(id));
        return;
    }
    // Assigned, not emplaced: for a variant the base's ids are already in this map, and the
    // variant's own id has to replace an inherited one.
    objectPaths[id] = currentPath;
}

// Applies only the members present, so an instance keeps its template's values for the rest. A
// value that fails to read leaves that part of the transform unchanged. Position, rotation and
// scale are local to the parent.
void ContentBuild::ReadTransform(Transform& transform, const Json& block) {
    PointerScope at(*this, "transform");
    if (!block.is_object()) {
        Error("expected an object, got " + DescribeJson(block));
        return;
    }
    for (auto it = block.begin(); it != block.end(); ++it) {
        PointerScope key(*this, it.key());
        if (it.key() == "position") {
            Vector3 v{0.f};
            if (ReadValue(it.value(), v, *this)) transform.SetLocalPosition(v);
        } else if (it.key() == "rotation") {
            Quaternion q = QuaternionIdentity();
            if (ReadValue(it.value(), q, *this)) transform.SetLocalRotation(q);
        } else if (it.key() == "scale") {
            Vector3 v{1.f};
            if (ReadValue(it.value(), v, *this)) transform.SetLocalScale(v);
        } else if (it.key() == "rect") {
            // The check is on the transform's actual type, since an instance brings the transform
            // its template was built with. The rect's fields are read at once, not deferred like
            // component fields.
            const TypeInfo* type = TypeRegistry::TypeOf(transform);
            if (type == nullptr || !type->IsA("RectTransform")) {
                Error("a rect block needs RectTransform, which is not registered");
                continue;
            }
            ReadFields(transform, *type, it.value());
        } else {
            UnknownField("unknown transform member " + DescribeJson(it.key()));
        }
    }
}

// Serves new objects, instances and overrides alike. Absent keys change nothing, which is how an
// instance keeps its template's name, tag, layer and active flag unless its own JSON gives them.
void ContentBuild::ApplyObjectBasics(SceneObject& object, const Json& json) {
    if (json.contains("name")) {
        PointerScope at(*this, "name");
        std::string name;
        if (ReadString(json["name"], name, *this)) object.SetName(name);
    }
    if (json.contains("tag")) {
        PointerScope at(*this, "tag");
        std::string tag;
        if (ReadString(json["tag"], tag, *this)) object.SetTag(tag);
    }
    if (json.contains("layer")) {
        PointerScope at(*this, "layer");
        const Json& layer = json["layer"];
        // A layer is a number from 0 to 31 or a name from the project settings: 31 is accepted, 32
        // is an error. Without an engine there are no settings, so a name can't be resolved and is
        // reported.
        if (layer.is_number_integer() && layer.get<int>() >= 0 && layer.get<int>() < 32) {
            object.SetLayer(layer.get<int>());
        } else if (const ProjectSettings* s = Settings(); layer.is_string() && s != nullptr &&
                                                          s->NameToLayer(layer.get<std::string>()) >= 0) {
            object.SetLayer(s->NameToLayer(layer.get<std::string>()));
        } else {
            Error("no layer named " + DescribeJson(layer));
        }
    }
    if (json.contains("active")) {
        PointerScope at(*this, "active");
        bool active = true;
        if (ReadBool(json["active"], active, *this)) object.SetActive(active);
    }
}

// Clones the template's prototype under `parent`, building the prototype first if needed, and
// queues the overrides. Returns null if the template can't be had. A malformed overrides block is
// reported, but the clone is still returned.
SceneObject* ContentBuild::CreateInstance(const Json& json, Transform* parent) {
    PointerScope at(*this, "instanceOf");
    if (!json["instanceOf"].is_string()) {
        Error("expected a template id, got " + DescribeJson(json["instanceOf"]));
        return nullptr;
    }
    const std::string templateId = json["instanceOf"].get<std::string>();
    SceneObject* prototype = _db.Prototype(templateId, _chain);
    // Deferred overrides keep this pointer until ResolvePending, and more prototypes may be added
    // before then. The prototype map therefore has to leave its elements in place when it grows.
    const ContentDatabase::PrototypeInfo* info = _db.FindPrototype(templateId);
    if (prototype == nullptr || info == nullptr) {
        if (!_db.entries.contains(templateId)) Error("no template with id " + DescribeJson(templateId));
        return nullptr;
    }
    SceneObject* clone = Instantiate(*prototype, parent);
    if (clone == nullptr) return nullptr;
    // The prototype's own flag is off because Prototype switches it off, so the flag written in
    // the template file is taken from the info instead.
    clone->SetActive(info->active);
    // A template whose root is an instance of another (a variant) passes its base's ids on to its own instances'
    // overrides, so a scene can tune a component the variant inherited; the variant's own ids win.
    if (!_chain.empty() && currentPath.empty()) {
        // A non-empty chain means a template is being built, and an empty path means this is its
        // root. The clone's root is then the variant's root, so the base's paths hold unchanged.
        // Further down they would lack the indexes leading to the instance.
        for (const auto& [id, path] : info->objectPaths) objectPaths.emplace(id, path);
        for (const auto& [id, path] : info->componentPaths) componentPaths.emplace(id, path);
    }
    if (!json.contains("overrides")) return clone;

    const Json& overrides = json["overrides"];
    PointerScope o(*this, "overrides");
    if (!overrides.is_object()) {
        Error("expected an object of overrides, got " + DescribeJson(overrides));
        return clone;
    }
    // Overrides read after every object of this file exists, so they may reference any of them.
    Ref<SceneObject> root(clone);
    // Copied because the scopes that form the path are closed by the time the override runs; the
    // copy lets its errors still name the right place in the file.
    std::vector<std::string> path = Path();
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        const std::string key = it.key();
        const Json* value = &it.value();
        // Runs from ResolvePending of this same build, which makes capturing `this` and the
        // pointer to the JSON value valid. The clone is held as a Ref, since it may be gone by
        // then.
        DeferOverride([this, root, path, key, value, info] {
            std::vector<std::string> at = path;
            at.push_back(key);
            SetPath(at);
            SceneObject* instance = root.Get();
            // The last dot splits off the field, so ids may contain dots but a field name may not.
            // "door/hinge.speed" gives the target "door/hinge" and the field "speed", then the
            // object "door" and the component "hinge". "door.active" has no slash and addresses
            // the object itself.
            const std::size_t dot = key.rfind('.');
            if (instance == nullptr || dot == std::string::npos) {
                Error("an override key is \"objectId/componentId.field\" or \"objectId.field\"");
                return;
            }
            const std::string target = key.substr(0, dot);
            const std::string field = key.substr(dot + 1);
            const std::size_t slash = target.find('/');
            const std::string objectId = target.substr(0, slash);
            // Follows the template's child indexes down the clone: {1, 0} goes to the second
            // child, then to its first. An empty path gives the instance root, and a missing child
            // gives null. It relies on the clone having its children in the prototype's order.
            auto walk = [instance](const std::vector<int>& indices) -> SceneObject* {
                SceneObject* o = instance;
                for (int i : indices) {
                    Transform* child = o != nullptr ? o->transform().GetChild(i) : nullptr;
                    o = child != nullptr ? &child->sceneObject() : nullptr;
                }
                return o;
            };
            Object* owner = nullptr;
            if (slash == std::string::npos) {
                auto p = info->objectPaths.find(objectId);
                if (p == info->objectPaths.end()) {
                    Error("the template has no object " + DescribeJson(objectId));
                    return;
                }
                SceneObject* object = walk(p->second);
                if (object == nullptr) return;
                // These four are set through the object's own setters, not through reflected
                // fields, so the value is wrapped in a one-member object and sent down the same
                // path as the keys of an ordinary object.
                if (field == "name" || field == "active" || field == "tag" || field == "layer") {
                    ApplyObjectBasics(*object, Json{{field, *value}});
                    return;
                }
                owner = object;
            } else {
                // Component ids are unique across a template file, so the part after the slash is
                // enough to find the component and its owner.
                auto p = info->componentPaths.find(target.substr(slash + 1));
                if (p == info->componentPaths.end()) {
                    Error("the template has no component " + DescribeJson(target.substr(slash + 1)));
                    return;
                }
                SceneObject* object = walk(p->second.first);
                const auto index = static_cast<std::size_t>(p->second.second);
                if (object == nullptr || index >= object->components().size()) return;
                owner = object->components()[index];
            }
            const TypeInfo* type = TypeRegistry::TypeOf(*owner);
            const FieldDesc* desc = type != nullptr ? type->FindField(field) : nullptr;
            if (desc == nullptr) {
                UnknownField("unknown field " + DescribeJson(field) + " of " + (type ? type->name : "object"));
                return;
            }
            desc->read(static_cast<void*>(owner), *value, *this);
        });
    }
    return clone;
}

// Creates one object and, recursively, its children; null means nothing was created for this
// entry. The order matters: the id and path are registered before the children are built, and
// component fields are only queued here, so they can refer to objects that come later in the file.
SceneObject* ContentBuild::CreateObject(const Json& json, Transform* parent) {
    if (!json.is_object()) {
        Error("expected an object, got " + DescribeJson(json));
        return nullptr;
    }
    // Bounds the recursion through both children and nested templates. A grandchild (path length
    // 2) in a template being built inside another (chain length 2) counts as 4.
    if (currentPath.size() + _chain.size() >= static_cast<std::size_t>(kMaxObjectDepth)) {
        Error("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels (children and templates)");
        return nullptr;
    }
    if (json.contains("instanceOf")) {
        // The instance's own name, tag, layer, active flag and transform are applied over the
        // template's. Overrides are deferred, so they come last and win over both. Components and
        // children are taken from the template, not from this JSON.
        SceneObject* instance = CreateInstance(json, parent);
        if (instance != nullptr) {
            RegisterId(json, *instance);
            ApplyObjectBasics(*instance, json);
            if (json.contains("transform")) ReadTransform(instance->transform(), json["transform"]);
        }
        return instance;
    }

    // The kind of transform has to be settled before the object exists, because CreateWith takes
    // it over. A "rect" block asks for a RectTransform, found by name; if that type isn't
    // registered, a plain Transform is used and ReadTransform reports the block.
    std::unique_ptr<Transform> transform;
    const bool rect = json.contains("transform") && json["transform"].is_object() && json["transform"].contains("rect");
    if (const TypeInfo* rectType = rect ? TypeRegistry::Find("RectTransform") : nullptr) {
        std::unique_ptr<Object> made = rectType->Create();
        // Ownership is released only once the cast has shown the object to be a Transform;
        // otherwise `made` still owns it and frees it.
        if (dynamic_cast<Transform*>(made.get()) != nullptr) transform.reset(static_cast<Transform*>(made.release()));
    }
    if (!transform) {
        transform = std::make_unique<Transform>();
        transform->SetType(TypeRegistry::Find(typeid(Transform)));
    }
    // A name of the wrong kind is reported by ApplyObjectBasics; the object keeps the default meanwhile.
    const auto name = json.find("name");
    SceneObject* object = SceneObject::CreateWith(
        std::move(transform), name != json.end() && name->is_string() ? name->get<std::string>() : "SceneObject", parent);
    object->SetType(TypeRegistry::Find(typeid(SceneObject)));
    RegisterId(json, *object);
    ApplyObjectBasics(*object, json);
    if (json.contains("transform")) ReadTransform(object->transform(), json["transform"]);

    if (json.contains("components")) {
        PointerScope at(*this, "components");
        const Json& list = json["components"];
        if (!list.is_array()) Error("expected an array of components, got " + DescribeJson(list));
        for (std::size_t i = 0; list.is_array() && i < list.size(); ++i) {
            PointerScope entry(*this, i);
            const Json& c = list[i];
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                Error("a component needs a \"type\", got " + DescribeJson(c));
                continue;
            }
            const std::string typeName = c["type"].get<std::string>();
            const TypeInfo* type = TypeRegistry::Find(typeName);
            // Ruled out are types that aren't components, types with no create function, and
            // transforms, since the object already has one. The kind check is also what the
            // static_cast below relies on.
            if (type == nullptr || type->kind != TypeKind::Component || !type->create || type->IsA("Transform")) {
                PointerScope t(*this, "type");
                Error((type == nullptr ? "unknown type " : "not a component content can add: ") + DescribeJson(typeName));
                continue;
            }
            std::unique_ptr<Object> made = type->Create();
            std::unique_ptr<Component> component(static_cast<Component*>(made.release()));
            Component* added = object->AddComponent(std::move(component));
            if (c.contains("enabled")) {
                PointerScope e(*this, "enabled");
                bool enabled = true;
                // The flag is set while the fields are still waiting to be read. It takes effect
                // on Behaviours; for other components the value is checked and then has no effect.
                if (ReadBool(c["enabled"], enabled, *this)) {
                    if (auto* b = dynamic_cast<Behaviour*>(added)) {
                        b->SetEnabled(enabled);
                    }
                }
            }
            if (c.contains("id")) {
                const std::string id = c["id"].is_string() ? c["id"].get<std::string>() : std::string();
                PointerScope idAt(*this, "id");
                // Component ids must be unique in the whole file, not just on one object. An id
                // that isn't a string was turned into an empty one above, so it is reported here
                // too. The component itself stays on the object.
                if (id.empty() || !components.emplace(id, Ref<Component>(added)).second) {
                    Error("duplicate or empty component id " + DescribeJson(c["id"]));
                } else {
                    // The new component was just appended, so its index is the count minus one;
                    // overrides use that index on the clones.
                    componentPaths[id] = {currentPath, static_cast<int>(object->components().size() - 1)};
                }
            }
            if (c.contains("fields")) {
                PointerScope f(*this, "fields");
                Defer(*added, *type, c["fields"]);
            }
        }
    }
    if (json.contains("children")) {
        PointerScope at(*this, "children");
        const Json& children = json["children"];
        if (!children.is_array()) Error("expected an array of objects, got " + DescribeJson(children));
        for (std::size_t i = 0; children.is_array() && i < children.size(); ++i) {
            PointerScope child(*this, i);
            // The child's index is the number of children already there, not i, because a rejected
            // entry creates no object. If children[0] is not an object, children[1] becomes child
            // 0, and its recorded path must say 0.
            currentPath.push_back(object->transform().childCount());
            CreateObject(children[i], &object->transform());
            currentPath.pop_back();
        }
    }
    return object;
}

// ---------------------------------------------------------------------------------------------------------

ContentDatabase::ContentDatabase() = default;
ContentDatabase::~ContentDatabase() = default;

void ContentDatabase::OnShutdown() {
    // The holder leaves its hidden scene while that scene still exists.
    Object::DestroyImmediate(_holder.Get());
}

// Keeps the issue as well as logging it: the results of Mount and BuildScene and the error count
// are worked out from this list.
void ContentDatabase::Report(bool error, const std::string& line) {
    issues.push_back({error, line});
    if (error) {
        Debug::LogError(line);
    } else {
        Debug::LogWarning(line);
    }
}

// Returns true if this call added no errors; warnings don't matter. A bad file is reported and
// skipped, so the remaining assets stay usable even when the result is false. Built-in types are
// registered first because asset types are checked against the registry below.
bool ContentDatabase::Mount(const std::filesystem::path& contentRoot, MountOptions mountOptions) {
    RegisterBuiltinTypes();
    root = contentRoot;
    options = mountOptions;
    mounted = true;
    // Errors already in the list are not held against this mount: with 3 before and 3 after, the
    // result is true.
    const std::size_t before = static_cast<std::size_t>(std::count_if(
        issues.begin(), issues.end(), [](const ContentIssue& i) { return i.error; }));
    auto report = [this](bool error, const std::string& line) { Report(error, line); };

    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        Report(true, root.string() + ": /: the content folder does not exist");
        return false;
    }
    const std::vector<std::filesystem::path> files =
        ListContentFiles(root, [this](const std::filesystem::path& path, const std::string& reason) {
            // Lexically: resolving the path would fail again on the very link loop being reported.
            Report(true, path.lexically_relative(root).generic_string() + ": " + reason);
        });

    for (const auto& path : files) {
        const std::string shown = std::filesystem::relative(path, root, ec).generic_string();
        // The settings file has no $id and is read by LoadProjectSettings. Only the one at the
        // content root is passed over; a project.json in a subfolder is treated as an asset.
        if (shown == "project.json") continue;
        auto json = ParseFile(path, shown, report);
        if (!json) continue;
        auto need = [&](const char* key) -> std::string {
            if (json->is_object() && json->contains(key) && (*json)[key].is_string()) return (*json)[key].get<std::string>();
            Report(true, shown + ": " + (json->is_object() ? std::string("/") + key : std::string("/")) +
                             ": an asset file needs a string \"" + key + "\"");
            return {};
        };
        AssetEntry entry;
        // A document that isn't an object fails here, so the code below can look members up on it
        // freely.
        entry.id = need("$id");
        if (entry.id.empty()) continue;
        entry.type = need("$type");
        if (entry.type.empty()) continue;
        entry.file = shown;
        // The default name is the part of the id after its last slash: "enemies/slime" becomes
        // "slime". Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole id is
        // the name.
        entry.name = entry.id.substr(entry.id.rfind('/') + 1);
        if (const auto name = json->find("name"); name != json->end()) {
            if (!name->is_string()) {
                Report(true, shown + ": /name: expected a string, got " + DescribeJson(*name));
                continue;
            }
            entry.name = name->get<std::string>();
        }
        entry.address = json->contains("address") && (*json)["address"].is_string() ? (*json)["address"].get<std::string>()
                                                                                 : std::string();
        entry.json = json;
        if (auto existing = entries.find(entry.id); existing != entries.end()) {
            Report(true, shown + ": /$id: duplicate asset id \"" + entry.id + "\" (also in " + existing->second.file + ")");
            continue;
        }
        // Apart from the three built-in names, a type must be registered and must not be a
        // component, record or action, since those don't stand as asset files on their own.
        const TypeInfo* type = TypeRegistry::Find(entry.type);
        const bool known = entry.type == kSceneType || entry.type == kTemplateType || entry.type == kStringTableType ||
                           (type != nullptr && type->kind != TypeKind::Component && type->kind != TypeKind::Record &&
                            type->kind != TypeKind::Action);
        if (!known) {
            Report(true, shown + ": /$type: unknown asset type \"" + entry.type + "\"");
            continue;
        }
        if (entry.type == kStringTableType && (!json->contains("entries") || !(*json)["entries"].is_object())) {
            Report(true, shown + ": /entries: a string table needs an object of entries");
        }
        if (!entry.address.empty()) {
            // The first file keeps the address. The later asset is still entered below and can be
            // found by its id.
            if (!addresses.emplace(entry.address, entry.id).second) {
                Report(true, shown + ": /address: duplicate address \"" + entry.address + "\"");
            }
        }
        // Has to come before the next line, which moves the entry away. Scenes are looked up by
        // name, and assignment means that of two scene files with the same name the later one is
        // used.
        if (entry.type == kSceneType) sceneFiles[entry.name] = entry.id;
        entries.emplace(entry.id, std::move(entry));
    }

    // Scenes are known by the project's list; a scene file the list lacks still loads, after the listed ones.
    if (Engine::Exists()) {
        Engine& engine = Engine::Current();
        for (const auto& [name, id] : sceneFiles)
            if (!engine.SceneExists(name)) engine.Settings().scenes.push_back(name);
        for (const std::string& name : engine.Settings().scenes)
            if (!sceneFiles.contains(name))
                Report(false, "project.json: /scenes: no scene file for \"" + name + "\" (scenes/" + name +
                                  ".scene.json)");
        // The callback captures this database, so it must not be called after the database is
        // gone.
        SceneManager::SetSource([this](std::string_view name, Scene& scene) { return BuildScene(name, scene); });

        // The prototype holder lives in a scene of its own that no search visits.
        _hidden = std::make_unique<Scene>();
        // Objects created between BeginBuild and EndBuild go into the given scene. The holder is
        // switched off because prototypes are parented to it and must not become active.
        engine.BeginBuild(_hidden.get());
        SceneObject* holder = SceneObject::Create("[Prototypes]");
        holder->SetActive(false);
        engine.EndBuild();
        _holder = holder;
    }
    const std::size_t after = static_cast<std::size_t>(std::count_if(
        issues.begin(), issues.end(), [](const ContentIssue& i) { return i.error; }));
    return after == before;
}

const ContentDatabase::PrototypeInfo* ContentDatabase::FindPrototype(std::string_view templateId) const {
    auto it = _prototypes.find(templateId);
    return it == _prototypes.end() ? nullptr : &it->second;
}

// Returns the template's cached prototype or builds it on first use. The chain holds the templates
// under construction, so meeting an id that is already in it means a cycle: with A and B in
// progress, an instance of A inside B is reported as "A -> B -> A".
SceneObject* ContentDatabase::Prototype(std::string_view templateId, std::vector<std::string>& chain) {
    if (auto it = _prototypes.find(templateId); it != _prototypes.end()) return it->second.root.Get();
    auto entry = entries.find(templateId);
    if (entry == entries.end() || entry->second.type != kTemplateType) return nullptr;
    const AssetEntry& e = entry->second;
    if (std::find(chain.begin(), chain.end(), e.id) != chain.end()) {
        std::string cycle;
        for (const std::string& id : chain) cycle += id + " -> ";
        Report(true, e.file + ": /root: instanceOf cycle: " + cycle + e.id);
        return nullptr;
    }
    if (!e.json->contains("root")) {
        Report(true, e.file + ": /root: a template needs a root object");
        return nullptr;
    }
    // The push here and the pop below must stay paired, as must BeginBuild and EndBuild; that is
    // why a failed root returns only after both have been undone.
    chain.push_back(e.id);
    Engine& engine = Engine::Current();
    engine.BeginBuild(nullptr);
    ContentBuild build(*this, e.file, chain);
    PointerScope at(build, "root");
    SceneObject* root = build.CreateObject((*e.json)["root"], _holder ? &_holder->transform() : nullptr);
    PrototypeInfo info;
    if (root != nullptr) {
        info.root = root;
        // Read before the next line switches the root off; the other way round, every instance
        // would start inactive.
        info.active = root->activeSelf();
        root->SetActive(false);  // prototypes never run: instances take the file's flag
        // Done while this id is still in the chain, so that a field leading back to this template
        // is caught as a cycle.
        build.ResolvePending();
        info.objectPaths = build.objectPaths;
        info.componentPaths = build.componentPaths;
    }
    engine.EndBuild();
    chain.pop_back();
    if (root == nullptr) return nullptr;
    // Entered in the cache only when finished, so a half-built prototype is never handed out. A
    // failed one isn't cached and is tried again on the next request.
    return _prototypes.emplace(e.id, std::move(info)).first->second.root.Get();
}

// Returns the live object if there is one, otherwise builds it from its entry. For a template this
// is the root of its prototype. An unknown id gives null without a message, leaving the report to
// the caller.
Object* ContentDatabase::LoadAsset(std::string_view id, std::vector<std::string>& chain) {
    if (auto it = _loaded.find(id); it != _loaded.end()) {
        if (Object* loaded = it->second.Get()) return loaded;
        _loaded.erase(it);  // destroyed since: built again from its file
    }
    auto entry = entries.find(id);
    if (entry == entries.end()) return nullptr;
    const AssetEntry& e = entry->second;
    if (e.type == kTemplateType) return Prototype(id, chain);
    const TypeInfo* type = TypeRegistry::Find(e.type);
    if (type == nullptr || !type->create) {
        Report(true, e.file + ": /$type: \"" + e.type + "\" can't be loaded as an object");
        return nullptr;
    }
    std::unique_ptr<Object> made = type->Create();
    made->SetName(e.name);
    Object& object = Engine::Current().Own(std::move(made));
    // With A naming B and B naming A, B gets a reference to A while A's fields are still being
    // read. Registered later, A would be built again without end.
    _loaded.emplace(e.id, Ref<Object>(&object));  // before the fields: assets may reference each other

    ContentBuild build(*this, e.file, chain);
    const Json& json = *e.json;
    // A type with a readFile function takes the whole document itself; the "fields" block and the
    // top-level loop below are then both skipped.
    if (type->readFile) {
        type->readFile(object, json, build);
    } else if (json.contains("fields")) {
        PointerScope at(build, "fields");
        build.ReadFields(object, *type, json["fields"]);
    }
    // Media metadata keeps its members at the top level ({"$type": "AudioClip", "length": 2.5}).
    for (auto it = json.begin(); !type->readFile && it != json.end(); ++it) {
        const std::string& key = it.key();
        // These five are dealt with elsewhere; any other top-level key must be a field of the
        // type, or it is reported as unknown.
        if (key == "fields" || key == "$id" || key == "$type" || key == "name" || key == "address") continue;
        PointerScope at(build, key);
        if (const FieldDesc* field = type->FindField(key)) {
            field->read(static_cast<void*>(&object), it.value(), build);
        } else {
            build.UnknownField("unknown member " + DescribeJson(key) + " of " + type->name);
        }
    }
    // The hooks run after the fields have been set, so they see the file's values. An asset in a
    // reference cycle may still find its partner without some of its fields.
    if (auto* data = dynamic_cast<DataAsset*>(&object)) {
        Engine::Guard("DataAsset.Awake", [&] { data->Awake(); });
        Engine::Guard("DataAsset.OnReset", [&] { data->OnReset(); });
        Engine::Guard("DataAsset.OnEnable", [&] { data->OnEnable(); });
    }
    return &object;
}

// Builds the scene file's root objects and then resolves their references. Errors don't stop the
// build: what could be made stays, and the result is false.
bool ContentDatabase::BuildScene(std::string_view name, Scene& /*scene*/) {
    auto file = sceneFiles.find(name);
    if (file == sceneFiles.end()) {
        Report(true, "scenes/" + std::string(name) + ".scene.json: /: no scene file for \"" + std::string(name) + "\"");
        return false;
    }
    const AssetEntry& e = entries.at(file->second);
    // The number of issues of both kinds so far, used to look only at those added by this build.
    // With 4 before and a fifth that is a warning, the result is still true. The list must not be
    // cleared during the build, or this start would lie past its end.
    const std::size_t errorsBefore = issues.size();
    // Left empty for a scene, which is how CreateInstance tells a scene's root instance from the
    // root of a variant template.
    std::vector<std::string> chain;
    ContentBuild build(*this, e.file, chain);
    const Json& json = *e.json;
    if (json.contains("objects")) {
        PointerScope at(build, "objects");
        const Json& objects = json["objects"];
        if (!objects.is_array()) build.Error("expected an array of objects, got " + DescribeJson(objects));
        for (std::size_t i = 0; objects.is_array() && i < objects.size(); ++i) {
            PointerScope o(build, i);
            build.CreateObject(objects[i], nullptr);
        }
    }
    build.ResolvePending();
    return std::none_of(issues.begin() + static_cast<std::ptrdiff_t>(errorsBefore), issues.end(),
                        [](const ContentIssue& i) { return i.error; });
}

// ---------------------------------------------------------------------------------------------------------
// The facade

namespace {
ContentDatabase& Db() { return Engine::Current().Subsystem<ContentDatabase>(); }

template <class T>
bool ReadSetting(const Json& json, const char* key, T& out, LoadContext& context) {
    // A missing key is no error and leaves `out` with the value it came in with, which is how
    // defaults survive.
    if (!json.is_object() || !json.contains(key)) return true;
    PointerScope at(context, key);
    return ReadValue(json[key], out, context);
}

// Collects messages while project settings are read, without using the content database. `failed`
// stays true after the first error, warnings don't set it, and `issues` is an optional list owned
// by the caller.
class SettingsContext final : public ReportOnlyContext {
public:
    std::vector<ContentIssue>* issues = nullptr;
    bool failed = false;
    void Report(bool error, const std::string& line) override {
        failed = failed || error;
        if (issues != nullptr) issues->push_back({error, line});
        if (error) {
            Debug::LogError(line);
        } else {
            Debug::LogWarning(line);
        }
    }
};
}  // namespace

// A missing project.json is a success and leaves the defaults in `out`. Malformed JSON or a
// document that isn't an object ends the read at once. A single bad setting doesn't: the others
// are still read, and the result is false.
bool Content::LoadProjectSettings(const std::filesystem::path& dir, ProjectSettings& out,
                                  std::vector<ContentIssue>* issues) {
    const std::filesystem::path path = dir / "project.json";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    SettingsContext context;
    context.issues = issues;
    context.SetFile("project.json");
    auto json = ParseFile(path, "project.json", [&](bool error, const std::string& line) { context.Report(error, line); });
    if (!json) return false;
    if (!json->is_object()) {
        context.Error("expected an object, got " + DescribeJson(*json));
        return false;
    }
    ReadSetting(*json, "version", out.version, context);
    ReadSetting(*json, "startScene", out.startScene, context);
    ReadSetting(*json, "scenes", out.scenes, context);
    ReadSetting(*json, "layers", out.layers, context);
    ReadSetting(*json, "tags", out.tags, context);
    ReadSetting(*json, "logCaptureSize", out.logCaptureSize, context);
    if (json->contains("time")) {
        PointerScope at(context, "time");
        ReadSetting((*json)["time"], "fixedDeltaTime", out.fixedDeltaTime, context);
        ReadSetting((*json)["time"], "maximumDeltaTime", out.maximumDeltaTime, context);
    }
    if (json->contains("physics")) {
        PointerScope at(context, "physics");
        ReadSetting((*json)["physics"], "maxStepsPerFrame", out.maxPhysicsStepsPerFrame, context);
    }
    // Objects accept layers 0 to 31, so a 33rd name could not be assigned to anything.
    if (out.layers.size() > 32) {
        PointerScope at(context, "layers");
        context.Error("at most 32 layers, got " + std::to_string(out.layers.size()));
    }
    // Stored before ReadSections is called, so the document is in place when the sections are
    // read.
    out.raw = *json;
    out.ReadSections(context);
    out.sectionsReported = true;
    return !context.failed;
}

bool Content::Mount(const std::filesystem::path& root, MountOptions options) { return Db().Mount(root, options); }
// The engine is checked first because Db() goes through the current engine.
bool Content::IsMounted() { return Engine::Exists() && Db().mounted; }
const std::filesystem::path& Content::Root() { return Db().root; }
const std::vector<ContentIssue>& Content::Issues() { return Db().issues; }
void Content::ClearIssues() { Db().issues.clear(); }

int Content::ErrorCount() {
    const auto& issues = Db().issues;
    return static_cast<int>(std::count_if(issues.begin(), issues.end(), [](const ContentIssue& i) { return i.error; }));
}

// Counts by walking the holder's tree with an explicit stack. The holder itself is included: two
// prototypes of three objects each give 7. Without an engine or a holder the counts are returned
// as constructed.
Content::PrototypeCounts Content::CountPrototypeObjects() {
    PrototypeCounts counts;
    const SceneObject* holder = Engine::Exists() ? Db()._holder.Get() : nullptr;
    if (holder == nullptr) return counts;
    std::vector<const Transform*> pending{&holder->transform()};
    while (!pending.empty()) {
        const Transform* at = pending.back();
        pending.pop_back();
        ++counts.sceneObjects;
        counts.components += at->sceneObject().components().size();
        for (int i = 0; i < at->childCount(); ++i) pending.push_back(at->GetChild(i));
    }
    return counts;
}

const AssetEntry* Content::Find(std::string_view id) {
    auto& entries = Db().entries;
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : &it->second;
}

// Addresses take precedence; a text that is no address is then tried as an id. If one asset's
// address equals another's id, the asset with the address is found.
const AssetEntry* Content::FindByAddress(std::string_view address) {
    auto& db = Db();
    if (auto it = db.addresses.find(address); it != db.addresses.end()) return Find(it->second);
    return Find(address);
}

// Visits in file path order, not in the order of the index. Types are compared by their exact
// name, so assets of a derived type are not included.
void Content::ForEachAssetOfType(std::string_view type, const std::function<void(const AssetEntry&)>& visit) {
    std::vector<const AssetEntry*> matching;
    for (const auto& [id, entry] : Db().entries)
        if (entry.type == type) matching.push_back(&entry);
    std::sort(matching.begin(), matching.end(), [](const AssetEntry* a, const AssetEntry* b) { return a->file < b->file; });
    for (const AssetEntry* e : matching) visit(*e);
}

// A call from outside starts with an empty chain, since no template is under construction on its
// behalf; nested loads inside the database pass their own chain on.
Object* Content::LoadAsset(std::string_view id) {
    std::vector<std::string> chain;
    return Db().LoadAsset(id, chain);
}

SceneObject* Content::Prototype(std::string_view templateId) {
    std::vector<std::string> chain;
    return Db().Prototype(templateId, chain);
}

// Goes through all the content so that its problems end up in the issue list. Scenes and string
// tables are left out of the first pass, as they aren't loaded as objects. Scenes follow by name,
// one after another in Single mode, when the templates and assets they use have already been
// tried.
void Content::LoadEverything() {
    ContentDatabase& db = Db();
    std::vector<std::string> ids;
    for (const auto& [id, entry] : db.entries)
        if (entry.type != kSceneType && entry.type != kStringTableType) ids.push_back(id);
    for (const std::string& id : ids) LoadAsset(id);
    std::vector<std::string> scenes;
    for (const auto& [name, id] : db.sceneFiles) scenes.push_back(name);
    for (const std::string& name : scenes) SceneManager::LoadSceneNow(name, LoadSceneMode::Single);
}

}  // namespace Korvane::Platform
