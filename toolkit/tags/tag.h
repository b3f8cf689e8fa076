// Tags: data assets rather than strings, so an object may carry several and designers pick them as assets.
// A tag's identity is the asset; its asset name is its key for the lookups by name.
#pragma once

#include <string>
#include <vector>

#include "platform/assets/data_asset.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Scripts::HelpfulScripts::Tags {

class Tag final : public Platform::DataAsset {};

// Registers its object under its tags from its creation step (before default-order components look for
// it) to its destruction step.
class Tags final : public Platform::Behaviour {
public:
    static constexpr int kExecutionOrder = -100;

    // The live list: predicates see changes at once. The registry keeps the tags of the creation step.
    const std::vector<Platform::Ref<Tag>>& GetTags() const { return tags; }
    void SetTags(const std::vector<Platform::Ref<Tag>>& newTags) { tags = newTags; }

    static void Reflect(Platform::TypeBuilder<Tags>& type) { type.Field("tags", &Tags::tags); }

    std::vector<Platform::Ref<Tag>> tags;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // What was registered at creation, so destruction takes exactly that out again even after SetTags.
    std::vector<Platform::Ref<Tag>> _registeredTags;
};

}  // namespace Korvane::Scripts::HelpfulScripts::Tags
