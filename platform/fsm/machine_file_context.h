// Reading a machine's file outside a scene: it has no objects of its own, and assets come from the content
// loader. Shared by the file's check (which reports) and by the machines that make their actions from it (which
// stay quiet: the file's problems were reported once, when it loaded).
#pragma once

#include <string>
#include <string_view>

#include "platform/fsm/fsm_fields.h"

namespace Korvane::Platform {

class MachineFileContext : public FsmLoadContext {
public:
    // With a parent, problems and asset loads go through it (the content loader's own context).
    explicit MachineFileContext(LoadContext* parent, bool quiet = false);

    SceneObject* FindObject(std::string_view localId) override;
    Component* FindComponent(std::string_view localId) override;
    Object* LoadAsset(std::string_view assetId) override;
    bool AssetExists(std::string_view assetId) override;
    void Report(bool error, const std::string& line) override;
    const ProjectSettings* Settings() const override;

    int ErrorCount() const { return _errors; }

private:
    LoadContext* _parent;
    bool _quiet;
    int _errors = 0;
};

}  // namespace Korvane::Platform
