// String tables per language: content files loc/<language>/<Table>.strings.json, looked up by entry name.
// A missing entry shows its own name (so a gap is visible on screen, not blank) and is warned about once.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/core/engine.h"
#include "platform/core/signal.h"
#include "platform/loc/localized_string.h"

namespace Korvane::Platform {

class StringTables final : public EngineSubsystem {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    // Takes the language and default table from "localization" in the project settings ("en", "UI") and,
    // when the engine has a content folder, loads its tables right away: look-ups never wait.
    StringTables();

    // Adds or replaces one table of one language.
    void AddTable(std::string_view language, std::string_view table, Entries entries);
    // Reads every <content>/loc/<language>/<Table>.strings.json; returns how many tables loaded. Each bad file
    // is logged with its path, JSON pointer and reason, and skipped.
    int LoadFromDirectory(const std::filesystem::path& contentDir);

    // `table` empty = the default table. A missing table or entry gives the entry name.
    std::string Get(std::string_view table, std::string_view entry);
    std::string GetLocalizedString(const LocalizedString& text) { return Get(text.table, text.entry); }
    bool HasEntry(std::string_view table, std::string_view entry) const;

    const std::string& CurrentLanguage() const { return _language; }
    void SetLanguage(std::string_view language);  // raises LanguageChanged when it changes
    const std::string& DefaultTable() const { return _defaultTable; }
    Signal<>& LanguageChanged() { return _languageChanged; }

private:
    const Entries* FindTable(std::string_view table) const;
    bool LoadFile(const std::filesystem::path& file, std::string_view folderLanguage);

    std::string _language = "en";
    std::string _defaultTable = "UI";
    std::map<std::string, std::map<std::string, Entries, std::less<>>, std::less<>> _tables;  // language, table
    std::set<std::tuple<std::string, std::string, std::string>> _reported;  // (language, table, entry)
    Signal<> _languageChanged;
};

// Static access for game code; forwards to the current engine's tables.
class Localization final {
public:
    static std::string GetString(std::string_view table, std::string_view entry) { return Tables().Get(table, entry); }
    static std::string GetString(std::string_view entry) { return Tables().Get({}, entry); }
    static std::string GetString(const LocalizedString& text) { return Tables().GetLocalizedString(text); }
    static bool HasEntry(std::string_view table, std::string_view entry) { return Tables().HasEntry(table, entry); }
    static const std::string& CurrentLanguage() { return Tables().CurrentLanguage(); }
    static void SetLanguage(std::string_view language) { Tables().SetLanguage(language); }
    static Signal<>& languageChanged() { return Tables().LanguageChanged(); }

private:
    static StringTables& Tables() { return Engine::Current().Subsystem<StringTables>(); }
};

}  // namespace Korvane::Platform
