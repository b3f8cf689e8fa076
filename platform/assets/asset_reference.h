// A designer's pointer to an asset that is loaded through the asset loader rather than with the scene.
#pragma once

#include <string>

namespace Korvane::Platform {

struct AssetReference {
    std::string guid;  // the asset id ("AssetGUID" in logs); empty for a reference written as null

    AssetReference() = default;
    explicit AssetReference(std::string id) : guid(std::move(id)) {}

    bool RuntimeKeyIsValid() const { return !guid.empty(); }
    bool IsValid() const { return RuntimeKeyIsValid(); }
    const std::string& RuntimeKey() const { return guid; }
    const std::string& AssetGUID() const { return guid; }
    friend bool operator==(const AssetReference&, const AssetReference&) = default;
};

}  // namespace Korvane::Platform
