// `korvane tables encipher|decipher`: balance tables between their plain JSON sources (content-src/tables,
// what designers edit and review) and the enciphered text assets the game ships (content/tables).
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/run.h"
#include "platform/core/json_read.h"
#include "app/verbs.h"
#include "platform/save/text_cipher.h"

namespace Korvane::App {

namespace {

namespace fs = std::filesystem;
using Platform::TextCipher;
using Json = nlohmann::ordered_json;  // rows keep their members in the designers' order

// Encipher appends this suffix to the table name, and Decipher finds its input by it and cuts it
// off again, so both directions must share one value.
constexpr std::string_view kAssetSuffix = ".table.txt";

// An empty string means the option was not given, and each verb then puts in its own default. src
// and out swap folders between the two verbs, so no default can be set here.
struct TablesArgs {
    std::string src, out, contentDir, keyHex;
};

// Reads in binary so the bytes arrive unchanged. An empty file counts as read and gives an empty
// string; when the file cannot be opened, out keeps its old value and the result is false.
bool ReadText(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return in.good() || in.eof();
}

// Replaces the whole file and makes its parent folders first. The folder error is not tested on
// its own, because a missing folder makes the open fail and the stream then tests false.
bool WriteText(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// --key-hex wins; otherwise the key the game itself uses, from the content's project settings.
bool ResolveKey(const TablesArgs& args, TextCipher::Key& key) {
    std::string hex = args.keyHex;
    // Worked out even when --key-hex is given, since the path is also named in the error message
    // below.
    const fs::path project = fs::path(args.contentDir.empty() ? DefaultContentDir() : fs::path(args.contentDir)) /
                             "project.json";
    // project.json is opened only when no key was given, so --key-hex works with a content folder
    // that has no such file.
    if (hex.empty()) {
        std::string text;
        if (ReadText(project, text)) {
            const auto doc = Platform::JsonRead::Parse<Json>(text);
            const auto pointer = Json::json_pointer("/saveStore/keyHex");
            // Ask contains before indexing: the document is const, so access cannot add a missing
            // member. Unparsable text, a missing member or a value of another type leaves hex
            // empty and ends in the "no key" message.
            if (!doc.is_discarded() && doc.contains(pointer) && doc[pointer].is_string())
                hex = doc[pointer].get<std::string>();
        }
    }
    if (hex.empty()) {
        std::cerr << fmt::format("[tables] no key: give --key-hex or set saveStore.keyHex in {}\n", project.string());
        return false;
    }
    // A key from either source passes through this check, so a malformed one in project.json is
    // reported just like a malformed option.
    if (!TextCipher::ParseKeyHex(hex, key)) {
        std::cerr << "[tables] the key is not 64 hex digits\n";
        return false;
    }
    return true;
}

// Looks in the folder itself, not in its subfolders. The error_code overloads turn a missing
// folder into an empty list instead of an exception, and both callers report an empty list. A name
// must be longer than the suffix, so a file called just ".json" is skipped rather than giving a
// table without a name.
std::vector<fs::path> FilesEndingWith(const fs::path& folder, std::string_view suffix) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.size() > suffix.size() && name.ends_with(suffix)) files.push_back(it->path());
    }
    // Directory iteration has no set order; sorting keeps the messages in the same order from run
    // to run.
    std::sort(files.begin(), files.end());
    return files;
}

// The file name must end with the suffix, which FilesEndingWith has checked. "Heroes.table.txt"
// has 16 characters, less 10 for ".table.txt", which leaves "Heroes"; path::stem would stop at
// "Heroes.table".
std::string StemBefore(const fs::path& file, std::string_view suffix) {
    const std::string name = file.filename().string();
    return name.substr(0, name.size() - suffix.size());
}

// Returns 2 when there is no usable key or no source, before anything is written. A bad table only
// adds to the error count and the loop goes on, so exit code 1 can still mean that other tables
// were written.
int Encipher(const TablesArgs& args) {
    TextCipher::Key key{};
    if (!ResolveKey(args, key)) return 2;
    const fs::path src = args.src.empty() ? fs::path("content-src/tables") : fs::path(args.src);
    const fs::path out = args.out.empty() ? fs::path("content/tables") : fs::path(args.out);
    const auto sources = FilesEndingWith(src, ".json");
    if (sources.empty()) {
        std::cerr << fmt::format("[tables] no <Name>.json tables in {}\n", src.string());
        return 2;
    }
    int errors = 0;
    for (const fs::path& source : sources) {
        const std::string name = StemBefore(source, ".json");
        std::string text;
        // Starts as null, so a file that could not be read fails the same array test as one with
        // the wrong content.
        Json rows;
        if (ReadText(source, text)) rows = Platform::JsonRead::Parse<Json>(text);
        if (!rows.is_array()) {
            std::cerr << fmt::format("{}: : not a JSON array of rows\n", source.string());
            ++errors;
            continue;
        }
        const fs::path target = out / (name + std::string(kAssetSuffix));
        // The nonce is fresh per run: keep an asset whose rows did not change, so the repository sees no churn.
        std::string existing;
        if (ReadText(target, existing)) {
            const auto asset = Platform::JsonRead::Parse<Json>(existing);
            std::string plain;
            // Compares parsed rows, not text, so reindenting a source leaves its asset alone.
            // Member order does count, because ordered_json holds members as a sequence. A target
            // that is no text asset, or does not decrypt to the same rows, falls through and is
            // written anew.
            if (asset.is_object() && asset.contains("text") && asset["text"].is_string() &&
                TextCipher::Decrypt(asset["text"].get<std::string>(), key, plain) &&
                Platform::JsonRead::Parse<Json>(plain) == rows) {
                std::cout << fmt::format("[tables] unchanged {}\n", target.string());
                continue;
            }
        }
        const std::string cipherText = TextCipher::Encrypt(rows.dump(), key);
        const Json asset = {
            {"$id", "tables/" + name}, {"$type", "TextAsset"}, {"address", name}, {"text", cipherText}};
        // The empty test comes first, so when no cipher text was produced the asset already on
        // disk is not overwritten.
        if (cipherText.empty() || !WriteText(target, asset.dump(2) + "\n")) {
            std::cerr << fmt::format("{}: : could not write\n", target.string());
            ++errors;
            continue;
        }
        std::cout << fmt::format("[tables] enciphered {} ({} rows) -> {}\n", name, rows.size(), target.string());
    }
    return errors > 0 ? 1 : 0;
}

// The way back from Encipher, with the default folders swapped and the same exit codes. Existing
// sources are overwritten without a comparison, since the same rows give the same text again.
int Decipher(const TablesArgs& args) {
    TextCipher::Key key{};
    if (!ResolveKey(args, key)) return 2;
    const fs::path src = args.src.empty() ? fs::path("content/tables") : fs::path(args.src);
    const fs::path out = args.out.empty() ? fs::path("content-src/tables") : fs::path(args.out);
    const auto assets = FilesEndingWith(src, kAssetSuffix);
    if (assets.empty()) {
        std::cerr << fmt::format("[tables] no <Name>.table.txt assets in {}\n", src.string());
        return 2;
    }
    int errors = 0;
    for (const fs::path& file : assets) {
        std::string text;
        Json asset;
        if (ReadText(file, text)) asset = Platform::JsonRead::Parse<Json>(text);
        if (!asset.is_object() || !asset.contains("text") || !asset["text"].is_string()) {
            std::cerr << fmt::format("{}: /text: expected a text asset with a string \"text\"\n", file.string());
            ++errors;
            continue;
        }
        // A reference into asset, not a copy, so asset must stay unchanged while cipherText is in
        // use.
        const std::string& cipherText = asset["text"].get_ref<const std::string&>();
        std::string plain;
        std::string reason;
        // A table is a JSON array, so plain text starts with a bracket. It skips the decryption
        // but still goes through the parse and array test below.
        if (cipherText.starts_with("[")) {
            plain = cipherText;  // a development table left plain
        } else if (!TextCipher::Decrypt(cipherText, key, plain, &reason)) {
            std::cerr << fmt::format("{}: /text: {}\n", file.string(), reason);
            ++errors;
            continue;
        }
        const auto rows = Platform::JsonRead::Parse<Json>(plain);
        if (!rows.is_array()) {
            std::cerr << fmt::format("{}: /text: the deciphered text is not a JSON array\n", file.string());
            ++errors;
            continue;
        }
        // The address wins over the file name, so a renamed asset file still goes back to the
        // source it came from. Encipher stores the bare table name there.
        const std::string name = asset.contains("address") && asset["address"].is_string()
                                     ? asset["address"].get<std::string>()
                                     : StemBefore(file, kAssetSuffix);
        const fs::path target = out / (name + ".json");
        if (!WriteText(target, rows.dump(2) + "\n")) {
            std::cerr << fmt::format("{}: : could not write\n", target.string());
            ++errors;
            continue;
        }
        std::cout << fmt::format("[tables] deciphered {} ({} rows) -> {}\n", name, rows.size(), target.string());
    }
    return errors > 0 ? 1 : 0;
}

}  // namespace

// Parsing only fills args and picks the action; the work starts when the caller runs that action.
// The options write into args after this function has returned, so the callbacks share ownership
// of it.
void AddTablesCommand(CLI::App& app, VerbAction& action) {
    auto args = std::make_shared<TablesArgs>();
    CLI::App* cmd = app.add_subcommand("tables", "Encipher or decipher the balance tables");
    cmd->require_subcommand(1);
    // Both verbs bind the same fields, which is fine because exactly one of them is parsed. src
    // and out here are only help text: the real defaults stand in Encipher and Decipher and must
    // be changed along with these.
    auto addCommon = [args](CLI::App* verb, const char* src, const char* out) {
        verb->add_option("--src", args->src, fmt::format("Input folder (default: {})", src));
        verb->add_option("--out", args->out, fmt::format("Output folder (default: {})", out));
        verb->add_option("--content", args->contentDir, "Content folder whose project.json holds the key");
        verb->add_option("--key-hex", args->keyHex, "The key as 64 hex digits (default: saveStore.keyHex)");
    };
    CLI::App* encipher =
        cmd->add_subcommand("encipher", "content-src/tables/<Name>.json -> content/tables/<Name>.table.txt");
    addCommon(encipher, "content-src/tables", "content/tables");
    // The outer lambda holds action by reference, so the caller's object must live until parsing
    // is done. The inner one holds args by value and so keeps the options alive until it runs.
    encipher->callback([&action, args] { action = [args] { return Encipher(*args); }; });
    CLI::App* decipher =
        cmd->add_subcommand("decipher", "content/tables/<Name>.table.txt -> content-src/tables/<Name>.json");
    addCommon(decipher, "content/tables", "content-src/tables");
    decipher->callback([&action, args] { action = [args] { return Decipher(*args); }; });
}

}  // namespace Korvane::App
