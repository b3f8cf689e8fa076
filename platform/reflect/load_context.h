// What a field reader needs from the loader: where it is (file and JSON pointer, for errors) and how to turn
// a written reference into an object.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Platform {

class Object;
class SceneObject;
class Component;
struct ProjectSettings;

class LoadContext {
public:
    virtual ~LoadContext() = default;

    // The object with that file-local id, null when the file has none.
    virtual SceneObject* FindObject(std::string_view localId) = 0;
    virtual Component* FindComponent(std::string_view localId) = 0;
    // The asset with that id, loaded on first use; null (and an error) when it does not exist.
    virtual Object* LoadAsset(std::string_view assetId) = 0;
    virtual bool AssetExists(std::string_view assetId) = 0;
    // Called with "file: pointer: reason" already formed.
    virtual void Report(bool error, const std::string& line) = 0;
    virtual const ProjectSettings* Settings() const { return nullptr; }

    const std::string& File() const { return _file; }
    void SetFile(std::string file) { _file = std::move(file); }

    std::string Pointer() const;
    void Push(std::string_view segment);
    void Push(std::size_t index) { Push(std::to_string(index)); }
    void Pop() { _path.pop_back(); }
    // For readers that run later than the walk that found the value (references resolve after creation).
    const std::vector<std::string>& Path() const { return _path; }
    void SetPath(std::vector<std::string> path) { _path = std::move(path); }

    // "file: /json/pointer: reason"
    void Error(std::string_view reason) { Report(true, Format(reason)); }
    void Warning(std::string_view reason) { Report(false, Format(reason)); }
    std::string Format(std::string_view reason) const;

private:
    std::string _file;
    std::vector<std::string> _path;
};

// For readers of settings and plain records: nothing to find or load, only the reports.
class ReportOnlyContext : public LoadContext {
public:
    SceneObject* FindObject(std::string_view) override { return nullptr; }
    Component* FindComponent(std::string_view) override { return nullptr; }
    Object* LoadAsset(std::string_view) override { return nullptr; }
    bool AssetExists(std::string_view) override { return false; }
};

// Keeps the JSON pointer right on every way out of a reader.
class PointerScope {
public:
    template <class S>
    PointerScope(LoadContext& context, S segment) : _context(context) {
        _context.Push(segment);
    }
    ~PointerScope() { _context.Pop(); }
    PointerScope(const PointerScope&) = delete;
    PointerScope& operator=(const PointerScope&) = delete;

private:
    LoadContext& _context;
};

}  // namespace Korvane::Platform
