/*
 * Registers the data and media asset types, each with Object as its base, so content files can
 * name them.
 */
#include "platform/assets/data_asset.h"
#include "platform/assets/sprite.h"
#include "platform/assets/text_asset.h"
#include "platform/assets/video_clip.h"

namespace Korvane::Platform {

KORVANE_REGISTER_DATA_ASSET(DataAsset, Object);
KORVANE_REGISTER_ASSET(TextAsset, Object);
KORVANE_REGISTER_ASSET(Sprite, Object);
KORVANE_REGISTER_ASSET(VideoClip, Object);

}  // namespace Korvane::Platform
