// Drives the Text on its object from a string-table entry: at once, when the entry or table changes, and again
// when the language changes. An empty entry leaves the text as it is.
#pragma once

#include <string_view>

#include "platform/core/component.h"
#include "platform/core/signal.h"
#include "platform/loc/localized_string.h"
#include "platform/reflect/type_builder.h"

namespace Korvane::Platform {

class LocalizedText final : public Behaviour {
public:
    LocalizedString reference;

    void SetEntry(std::string_view entry);
    void SetTable(std::string_view table);
    // Writes the entry's text of the current language into the Text on this object.
    void RefreshString();

    static void Reflect(TypeBuilder<LocalizedText>& type) {
        type.Field("reference", &LocalizedText::reference).Method("RefreshString", &LocalizedText::RefreshString);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ScopedConnection _languageChanged;
};

}  // namespace Korvane::Platform
