/*
 * Setting the entry or table, enabling, and the language signal all end in RefreshString, which
 * looks up the Text each time and does nothing when the object has none.
 */
#include "platform/ui/localized_text.h"

#include <string>

#include "platform/core/scene_object.h"
#include "platform/loc/string_tables.h"
#include "platform/ui/graphic.h"

namespace Korvane::Platform {

void LocalizedText::SetEntry(std::string_view entry) {
    reference.entry = std::string(entry);
    RefreshString();
}

void LocalizedText::SetTable(std::string_view table) {
    reference.table = std::string(table);
    RefreshString();
}

void LocalizedText::RefreshString() {
    if (reference.IsEmpty()) return;
    Text* text = sceneObject().GetComponent<Text>();
    if (text == nullptr) return;
    text->text = Localization::GetString(reference);
}

void LocalizedText::OnEnable() {
    Signal<>& changed = Localization::languageChanged();
    _languageChanged = ScopedConnection(changed, changed.Add(this, &LocalizedText::RefreshString));
    // The signal is connected only while enabled, so a language change that happened while
    // disabled is caught up here.
    RefreshString();
}

void LocalizedText::OnDisable() { _languageChanged.Disconnect(); }

KORVANE_REGISTER_COMPONENT(LocalizedText, Behaviour);

}  // namespace Korvane::Platform
