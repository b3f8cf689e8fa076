/*
 * Gives file reading what it needs when no scene is around: lookups of scene objects yield null,
 * while assets, settings and problem reports go to the parent context when there is one, and
 * otherwise to the mounted content, the running engine and the log.
 */
#include "platform/fsm/machine_file_context.h"

#include "platform/content/content.h"
#include "platform/core/engine.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

MachineFileContext::MachineFileContext(LoadContext* parent, bool quiet) : _parent(parent), _quiet(quiet) {
    if (_parent != nullptr) {
        // Places reported through this context then continue from where the parent stands.
        SetFile(_parent->File());
        SetPath(_parent->Path());
    }
}

SceneObject* MachineFileContext::FindObject(std::string_view /*localId*/) { return nullptr; }
Component* MachineFileContext::FindComponent(std::string_view /*localId*/) { return nullptr; }

Object* MachineFileContext::LoadAsset(std::string_view assetId) {
    if (_parent != nullptr) return _parent->LoadAsset(assetId);
    return Content::IsMounted() ? Content::LoadAsset(assetId) : nullptr;
}

bool MachineFileContext::AssetExists(std::string_view assetId) {
    if (_parent != nullptr) return _parent->AssetExists(assetId);
    return Content::IsMounted() && Content::Find(assetId) != nullptr;
}

void MachineFileContext::Report(bool error, const std::string& line) {
    // Counted before the quiet check, so ErrorCount() also covers errors that were not written
    // out. Warnings are not counted.
    if (error) ++_errors;
    if (_quiet) return;
    if (_parent != nullptr) {
        _parent->Report(error, line);
    } else if (error) {
        Debug::LogError(line);
    } else {
        Debug::LogWarning(line);
    }
}

const ProjectSettings* MachineFileContext::Settings() const {
    if (_parent != nullptr) return _parent->Settings();
    return Engine::Exists() ? &Engine::Current().Settings() : nullptr;
}

}  // namespace Korvane::Platform
