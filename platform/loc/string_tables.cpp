/*
 * Loads localized texts from JSON files into a map of language, table and entry, and answers
 * look-ups from it. Construction takes the settings and scans the content folder; each file is
 * checked in full before its table is stored, so a rejected file changes nothing. Look-ups go
 * through one helper that applies the current language and the default table, with no fallback to
 * another language. A failed look-up returns the entry name and remembers that it was reported.
 * Nothing here locks, so calls from several threads need ordering by the caller.
 */
#include "platform/loc/string_tables.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/core/json_read.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace fs = std::filesystem;

namespace {

// Serves both as the filter for file names and as the part cut off to get the default table name.
constexpr std::string_view kSuffix = ".strings.json";

// `pointer` is empty when the fault concerns the whole file rather than one value in it.
void ReportBadFile(const fs::path& file, std::string_view pointer, std::string_view reason) {
    Debug::LogError("[Localization]: String table not loaded | file = " + file.string() +
                    ", pointer = " + std::string(pointer) + ", reason = " + std::string(reason));
}

}  // namespace

// Needs a current engine. Tables of all languages are loaded here, not just the current one, so
// SetLanguage has no files to read.
StringTables::StringTables() {
    Engine& engine = Engine::Current();
    _language = engine.Settings().localization.defaultLanguage;
    _defaultTable = engine.Settings().localization.defaultTable;
    if (!engine.Config().contentDir.empty()) LoadFromDirectory(engine.Config().contentDir);
}

// Replaces the whole table: entries of an earlier table with the same name are dropped, not
// merged.
void StringTables::AddTable(std::string_view language, std::string_view table, Entries entries) {
    auto& tables = _tables[std::string(language)];
    tables.insert_or_assign(std::string(table), std::move(entries));
}

int StringTables::LoadFromDirectory(const fs::path& contentDir) {
    const fs::path root = contentDir / "loc";
    std::error_code ec;
    // With the error code overload, a missing "loc" folder counts as zero tables instead of
    // throwing.
    if (!fs::is_directory(root, ec)) return 0;
    // Sorted, so a table defined twice resolves the same way on every machine.
    std::vector<std::pair<fs::path, std::string>> files;
    for (fs::directory_iterator language(root, ec), end; !ec && language != end; language.increment(ec)) {
        if (!language->is_directory(ec)) continue;
        // A separate error code, so a language folder that can't be listed ends its own scan and
        // not the outer one.
        std::error_code inner;
        for (fs::directory_iterator it(language->path(), inner), stop; !inner && it != stop; it.increment(inner)) {
            const std::string name = it->path().filename().string();
            // Strictly longer: a file called just ".strings.json" has no table name, and LoadFile
            // relies on this when it cuts the suffix off.
            if (name.size() > kSuffix.size() && name.ends_with(kSuffix))
                files.emplace_back(it->path(), language->path().filename().string());
        }
    }
    // Later files replace earlier ones: if A.strings.json and B.strings.json in one folder both
    // name their table "UI", B wins.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const auto& [file, language] : files) loaded += LoadFile(file, language) ? 1 : 0;
    return loaded;
}

bool StringTables::LoadFile(const fs::path& file, std::string_view folderLanguage) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open sets the fail bit without the end-of-file bit and is caught here. An empty
    // file passes and is left to the parse.
    if (!in.good() && !in.eof()) {
        ReportBadFile(file, "", "unreadable");
        return false;
    }
    std::string error;
    const nlohmann::json doc = JsonRead::Parse(text.str(), &error);
    if (doc.is_discarded() || !doc.is_object()) {
        // Exceeding the depth limit keeps its own reason; other parse errors and non-object
        // documents share one text.
        ReportBadFile(file, "", error == JsonRead::DepthReason() ? error : "not a JSON object");
        return false;
    }
    // A "$type" that is not a string compares unequal, so it is rejected here as well.
    if (const auto type = doc.find("$type"); type == doc.end() || *type != "StringTable") {
        ReportBadFile(file, "/$type", "expected \"StringTable\"");
        return false;
    }
    std::string stem = file.filename().string();
    // "UI.strings.json" has 15 characters and the suffix 13, which leaves "UI". A name shorter
    // than the suffix would wrap the unsigned size.
    stem.resize(stem.size() - kSuffix.size());
    std::string name = stem;
    std::string language(folderLanguage);
    // "name" and "language" in the file override what the file name and folder say.
    if (const auto it = doc.find("name"); it != doc.end()) {
        if (!it->is_string()) {
            ReportBadFile(file, "/name", "expected a string");
            return false;
        }
        name = it->get<std::string>();
    }
    if (const auto it = doc.find("language"); it != doc.end()) {
        if (!it->is_string()) {
            ReportBadFile(file, "/language", "expected a string");
            return false;
        }
        language = it->get<std::string>();
    }
    const auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object()) {
        ReportBadFile(file, "/entries", "expected an object of texts");
        return false;
    }
    // Filled aside, so one bad text rejects the file while a table stored earlier under the same
    // name stays in use.
    Entries table;
    for (const auto& [entry, value] : entries->items()) {
        if (!value.is_string()) {
            // The JSON pointer type escapes the key: entry "a/b" is reported as /entries/a~1b.
            ReportBadFile(file, (nlohmann::json::json_pointer("/entries") / entry).to_string(), "expected a string");
            return false;
        }
        table.emplace(entry, value.get<std::string>());
    }
    AddTable(language, name, std::move(table));
    return true;
}

// Null when the current language has no tables or lacks this one. The result points into _tables,
// so it must not be kept across AddTable.
const StringTables::Entries* StringTables::FindTable(std::string_view table) const {
    const auto language = _tables.find(_language);
    if (language == _tables.end()) return nullptr;
    const auto it = language->second.find(table.empty() ? std::string_view(_defaultTable) : table);
    return it == language->second.end() ? nullptr : &it->second;
}

std::string StringTables::Get(std::string_view table, std::string_view entry) {
    // An empty key means "no text" and is not reported as a gap.
    if (entry.empty()) return {};
    if (const Entries* entries = FindTable(table))
        if (const auto it = entries->find(entry); it != entries->end()) return it->second;
    const std::string tableName(table.empty() ? std::string_view(_defaultTable) : table);
    // The set accepts a key once, which limits the warning. The language is part of the key, so
    // the same gap is reported again under another language.
    if (_reported.emplace(_language, tableName, std::string(entry)).second)
        Debug::LogWarning("[Localization]: Missing entry, showing its name | table = " + tableName +
                          ", entry = " + std::string(entry) + ", language = " + _language);
    return std::string(entry);
}

// Doesn't warn or mark the entry as reported, so it can probe for optional texts.
bool StringTables::HasEntry(std::string_view table, std::string_view entry) const {
    const Entries* entries = FindTable(table);
    return entries != nullptr && entries->find(entry) != entries->end();
}

void StringTables::SetLanguage(std::string_view language) {
    if (language == _language) return;
    // Stored before the signal, so handlers that look texts up again get the new language. A
    // language without tables is accepted; look-ups then give entry names.
    _language = std::string(language);
    _languageChanged.Invoke();
}

}  // namespace Korvane::Platform
