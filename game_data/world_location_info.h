// A radar marker of a world location: sprite, text and an explored flag. No component reads it.
#pragma once

#include <string>

#include "platform/assets/data_asset.h"
#include "platform/assets/sprite.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::DataAssets {

class WorldLocationInfo final : public Platform::DataAsset {
public:
    Platform::Sprite* RadarSprite() const { return _radarSprite.Get(); }
    const std::string& RadarText() const { return _radarText; }
    bool IsExplored() const { return _isExplored; }

    static void Reflect(Platform::TypeBuilder<WorldLocationInfo>& type) {
        type.Field("_radarSprite", &WorldLocationInfo::_radarSprite)
            .Field("_radarText", &WorldLocationInfo::_radarText)
            .Field("_isExplored", &WorldLocationInfo::_isExplored);
    }

private:
    Platform::Ref<Platform::Sprite> _radarSprite;
    std::string _radarText;
    bool _isExplored = false;
};

}  // namespace Korvane::Scripts::DataAssets
