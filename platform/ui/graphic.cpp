#include "platform/ui/graphic.h"

#include <algorithm>
#include <vector>

#include "platform/assets/assets.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"

namespace Korvane::Platform {

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

Canvas* Graphic::canvas() const {
    for (Transform* t = &transform(); t != nullptr; t = t->parent())
        if (Canvas* c = t->sceneObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

void Graphic::Awake() {
    // Only the access matters here; the returned reference is dropped.
    UiSystem::Get();
}

namespace {
// Every image in memory, template prototypes and inactive ones included: the loader asks whether one of them
// shows a sprite before it frees it. Main thread only, like every object.
std::vector<Image*>& LiveImages() {
    // Never destroyed: an image still in memory when the process ends may leave after the statics have gone.
    static auto* images = new std::vector<Image*>();
    return *images;
}

bool AnImageShows(InstanceId sprite) {
    return std::any_of(LiveImages().begin(), LiveImages().end(), [sprite](const Image* image) {
        return image->IsAlive() && image->sprite.Id() == sprite;
    });
}
}  // namespace

Image::Image() {
    static const bool registered = [] {
        Assets::AddShownCheck(&AnImageShows);
        return true;
    }();
    (void)registered;
    _liveIndex = LiveImages().size();
    LiveImages().push_back(this);
}

Image::~Image() {
    // The last one takes this one's place: a scene of many images unloads in linear time.
    auto& images = LiveImages();
    Image* last = images.back();
    images[_liveIndex] = last;
    last->_liveIndex = _liveIndex;
    images.pop_back();
}

}  // namespace Korvane::Platform
