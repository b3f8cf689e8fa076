#include "platform/save/save_store.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "platform/core/json_read.h"
#include "platform/save/atomic_file.h"
#include "platform/log/debug.h"

namespace Korvane::Platform {

namespace fs = std::filesystem;

namespace {

// The size test must come first: with a text shorter than the suffix the subtraction would wrap
// around and substr would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Plain ASCII ranges keep the answer independent of the locale and well defined for negative char
// values. Backslash and colon fall outside, so Windows separators and drive letters are refused
// too.
bool AllowedInSegment(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// Paths from callers become file names, so they get the narrowest shape that covers the game's names:
// relative, "/"-separated segments of [A-Za-z0-9_.-], none empty, "." or "..".
const char* PathProblem(std::string_view path) {
    if (path.empty()) return "empty path";
    // Joining an absolute path to the root with operator/ would drop the root altogether, so this
    // must be refused before any join.
    if (path.front() == '/') return "absolute path";
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the first segment ends
    // at 1, start becomes 2, which equals the size, and the segment found there is empty. For "ab"
    // start becomes 3 and the loop ends.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty()) return "empty segment";
        if (segment == "." || segment == "..") return "dot segment";
        if (!std::all_of(segment.begin(), segment.end(), AllowedInSegment))
            return "character outside [A-Za-z0-9_.-]";
        start = end + 1;
    }
    return nullptr;
}

// A refused path may hold control bytes (NUL among them); the log line shows them as escapes.
std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Without the cast, bytes of 0x80 and up could be negative, pass the "< 0x20" test and be
        // escaped. As it is they go through unchanged, so UTF-8 text stays readable.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

// With an extension the suffix test alone drops leftovers, since "x.sav.tmp-12" and
// "x.sav.corrupt-..." no longer end in ".sav". Without one nothing marks a store file, so both
// markers have to be looked for by name.
bool IsStoreFile(std::string_view name, std::string_view extension) {
    if (!extension.empty()) return EndsWith(name, std::string(".") + std::string(extension));
    return name.find(".tmp-") == std::string_view::npos && name.find(".corrupt-") == std::string_view::npos;
}

// Strict check: besides broken sequences it refuses overlong forms, surrogates and code points
// above 0x10FFFF. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below could
        // read past it.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3Fu);
        }
        // Indexed by sequence length: the smallest code point that needs that many bytes. The
        // bytes C0 AF decode to 0x2F, below the 0x80 required for length 2, so this overlong "/"
        // is refused.
        constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Walks arrays and objects recursively, object keys included, because one bad string at any depth
// makes dump throw for the whole document. Numbers, booleans and null pass.
bool HoldsOnlyValidText(const nlohmann::json& value) {
    if (value.is_string()) return IsValidUtf8(value.get_ref<const std::string&>());
    if (value.is_array())
        return std::all_of(value.begin(), value.end(), [](const auto& v) { return HoldsOnlyValidText(v); });
    if (value.is_object()) {
        for (const auto& [key, v] : value.items())
            if (!IsValidUtf8(key) || !HoldsOnlyValidText(v)) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Settings and paths

SaveStoreSubsystem::SaveStoreSubsystem() {
    Engine& engine = Engine::Current();
    _root = engine.SaveDir();
    const SaveStoreSettings& settings = engine.Settings().saveStore;
    _mainFile = settings.mainFile;
    const std::string& extension = settings.extension;
    // PathProblem alone would let "/" and "." through, hence the extra test. A refused value such
    // as "tar.gz" leaves the member's default in place, while an empty setting is legal and turns
    // the extension off.
    if (extension.find_first_of("/.") == std::string::npos && PathProblem(extension) == nullptr)
        _extension = extension;
    else if (!extension.empty())
        Debug::LogError("[SaveStore]: saveStore.extension is not a plain name; using \"sav\" | extension = " +
                        Printable(extension));
    else
        _extension.clear();
}

std::optional<std::string> SaveStoreSubsystem::ResolveFile(std::string_view path) {
    // The main file's name comes from the settings and passes the same check as a caller's path,
    // on each use.
    std::string file = path.empty() ? _mainFile : std::string(path);
    if (const char* problem = PathProblem(file)) {
        Debug::LogError("[SaveStore]: Refused a save path, nothing read or written | path = " + Printable(file) +
                        ", reason = " + problem);
        return std::nullopt;
    }
    // "a/b" and "a/b.sav" both come out as "a/b.sav", so they share one cache entry. Appending
    // after the check is fine because the constructor has already checked the extension.
    if (!_extension.empty() && !EndsWith(file, "." + _extension)) file += "." + _extension;
    return file;
}

std::optional<std::string> SaveStoreSubsystem::ResolveFolder(std::string_view folder) {
    // Empty means the save folder itself, so it must not reach PathProblem, which refuses an empty
    // path.
    if (folder.empty()) return std::string();
    if (const char* problem = PathProblem(folder)) {
        Debug::LogError("[SaveStore]: Refused a save folder | folder = " + Printable(folder) +
                        ", reason = " + problem);
        return std::nullopt;
    }
    return std::string(folder);
}

// ---------------------------------------------------------------------------------------------------------
// Reading, corrupt files, orphans

SaveStoreSubsystem::FileState& SaveStoreSubsystem::Open(const std::string& file) {
    if (const auto it = _files.find(file); it != _files.end()) return it->second;
    FileState& state = _files[file];
    const fs::path absolute = _root / file;
    if (!_readOnly) SweepOrphans(absolute.parent_path());

    std::error_code ec;
    const fs::file_status status = fs::status(absolute, ec);
    if (!fs::exists(status)) return state;
    if (!fs::is_regular_file(status)) {
        MoveAside(file, state, "not a regular file");
        return state;
    }
    std::ifstream in(absolute, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.good() && !in.eof()) {
        MoveAside(file, state, "unreadable");
        return state;
    }
    std::string error;
    nlohmann::json doc = JsonRead::Parse(bytes.str(), &error);
    if (doc.is_discarded()) {
        MoveAside(file, state, error == JsonRead::DepthReason() ? error : "not JSON (truncated or damaged)");
    } else if (!doc.is_object()) {
        MoveAside(file, state, "not a JSON object");
    } else {
        state.doc = std::move(doc);
        state.onDisk = true;
    }
    return state;
}

// A damaged file may be all that is left of a player's progress: keep it for support, never write over it.
void SaveStoreSubsystem::MoveAside(const std::string& file, FileState& state, std::string_view reason) {
    if (_readOnly) {
        state.doc = nlohmann::json::object();
        state.onDisk = false;
        state.damaged = true;
        state.blocked = true;
        Debug::LogError("[SaveStore]: Corrupt save file left in place and read as empty | file = " + file +
                        ", reason = " + std::string(reason));
        return;
    }
    std::error_code ec;
    const fs::path target = AtomicFile::MoveAside(_root / file, ec);
    state.doc = nlohmann::json::object();
    state.onDisk = false;
    if (!ec) {
        Debug::LogError("[SaveStore]: Corrupt save file moved aside and read as empty | file = " + file +
                        ", moved to = " + target.filename().string() + ", reason = " + std::string(reason));
        return;
    }
    state.blocked = true;
    Debug::LogError("[SaveStore]: Corrupt save file could not be moved aside; read as empty, writes refused | "
                    "file = " + file + ", reason = " + std::string(reason) + ", error = " + ec.message());
}

// A temporary left by a write that never reached its rename (a crash) is dead weight: the old file is whole.
void SaveStoreSubsystem::SweepOrphans(const fs::path& folder) {
    // The insert doubles as the test: a folder is swept once, on first use, and again only after
    // ReloadFromDisk clears the set.
    if (!_swept.insert(folder).second) return;
    // Limits the sweep to temporaries of files with the store's extension: "x.sav.tmp-7" has the
    // owner "x.sav" and goes, while one whose owner ends in ".json" stays.
    const std::string suffix = _extension.empty() ? std::string() : "." + _extension;
    AtomicFile::SweepTemps(
        folder, [&suffix](std::string_view owner) { return EndsWith(owner, suffix); },
        [](const std::string& name) { Debug::LogWarning("[SaveStore]: Removed an unfinished write | file = " + name); });
}

// Reads inside a batch see its own unsaved changes. A file the batch has not touched comes from
// the cache.
const nlohmann::json& SaveStoreSubsystem::Current(const std::string& file) {
    if (_batchDepth > 0)
        if (const auto it = _staged.find(file); it != _staged.end()) return it->second.doc;
    return Open(file).doc;
}

// The first change copies the cached document, so discarding the batch leaves the cache untouched.
// Clearing deleteFile lets a Put after a DeleteFile work: the staged document is then empty, and
// the file ends up with only the new keys.
nlohmann::json& SaveStoreSubsystem::Stage(const std::string& file) {
    auto it = _staged.find(file);
    if (it == _staged.end()) it = _staged.emplace(file, Staged{Open(file).doc, false, {}}).first;
    it->second.deleteFile = false;
    return it->second.doc;
}

// ---------------------------------------------------------------------------------------------------------
// Writing

// What the player earned stays what the game shows even when the disk refuses it for a moment (a full disk):
// memory keeps the new document, and the file's next write that succeeds carries it. One error per run of
// failures, not one per save. A purchase asks for `discardUnwritten`: unwritten, it never happened.
bool SaveStoreSubsystem::Apply(const std::string& file, nlohmann::json doc, Puts puts, bool discardUnwritten) {
    FileState& state = Open(file);
    if (_readOnly) {
        Debug::LogError("[SaveStore]: Write refused: the store only reads | file = " + file);
        return false;
    }
    std::string bytes;
    try {
        bytes = doc.dump(2);
    } catch (const nlohmann::json::exception& e) {
        // Never writable, so never kept: it would fail every later write of the file.
        Debug::LogError("[SaveStore]: Write failed, the previous file is kept | file = " + file +
                        ", error = " + e.what());
        return false;
    }
    bytes += '\n';
    bool written = false;
    if (state.blocked) {
        if (!state.unwritten)
            Debug::LogError("[SaveStore]: Write refused: the file is damaged and still in place | file = " + file);
    } else {
        written = WriteAtomically(file, bytes, !state.unwritten);
    }
    if (!written && discardUnwritten) return false;
    state.doc = std::move(doc);
    // A later save of the same key replaces an unwritten one: only what reaches the disk is announced.
    for (auto& put : puts) {
        std::erase_if(state.unannounced, [&put](const auto& earlier) { return earlier.first == put.first; });
        state.unannounced.push_back(std::move(put));
    }
    if (!written) {
        state.unwritten = true;
        return false;
    }
    if (state.unwritten)
        Debug::LogWarning("[SaveStore]: Values kept after a failed write are written now | file = " + file);
    state.unwritten = false;
    state.onDisk = true;
    const Puts announced = std::move(state.unannounced);
    state.unannounced.clear();
    for (const auto& [key, entry] : announced)
        if (const auto it = state.doc.find(key); it != state.doc.end() && *it == entry) OnWrite.Invoke(file, key, entry);
    return true;
}

bool SaveStoreSubsystem::WriteAtomically(const std::string& file, const std::string& bytes, bool logFailure) {
    const fs::path absolute = _root / file;
    std::error_code ec;
    fs::create_directories(absolute.parent_path(), ec);
    if (!ec) SweepOrphans(absolute.parent_path());
    AtomicFile::Failure failure;
    if (AtomicFile::Replace(absolute, bytes, failure, _beforeRename)) return true;
    if (!logFailure) return false;
    if (failure.step == "before rename") {
        Debug::LogError("[SaveStore]: Write stopped before the rename | file = " + file);
        return false;
    }
    Debug::LogError("[SaveStore]: Write failed, the previous file is kept | file = " + file +
                    ", step = " + failure.step + ", error = " + failure.error);
    return false;
}

bool SaveStoreSubsystem::Put(std::string_view path, std::string_view key, nlohmann::json entry) {
    const auto file = ResolveFile(path);
    if (!file) return false;
    // Text that JSON cannot carry (invalid UTF-8) is refused here, before it can spoil a whole file's write.
    if (!IsValidUtf8(key) || !HoldsOnlyValidText(entry)) {
        Debug::LogError("[SaveStore]: Value not saved, its text is not valid UTF-8 | file = " + *file +
                        ", key = " + Printable(key));
        return false;
    }
    if (_batchDepth > 0) {
        Stage(*file)[std::string(key)] = entry;
        _staged[*file].puts.emplace_back(std::string(key), std::move(entry));
        return true;
    }
    nlohmann::json next = Open(*file).doc;
    next[std::string(key)] = entry;
    Puts puts;
    puts.emplace_back(std::string(key), std::move(entry));
    return Apply(*file, std::move(next), std::move(puts));
}

// The result points into the store's own document, so use it at once: a later write to that file,
// the end of a batch or ReloadFromDisk can leave it dangling.
const nlohmann::json* SaveStoreSubsystem::Find(std::string_view path, std::string_view key, std::string* label) {
    const auto file = ResolveFile(path);
    if (!file) return nullptr;
    // Filled before the lookup, so the label is there for a missing key too, but not for a refused
    // path.
    if (label != nullptr) *label = *file;
    const nlohmann::json& doc = Current(*file);
    const auto it = doc.find(key);
    return it == doc.end() ? nullptr : &*it;
}

bool SaveStoreSubsystem::KeyExists(std::string_view path, std::string_view key) {
    return Find(path, key) != nullptr;
}

// A missing key counts as success and causes no write. Removing the last key leaves a file holding
// an empty object, not a deleted file.
bool SaveStoreSubsystem::DeleteKey(std::string_view path, std::string_view key) {
    const auto file = ResolveFile(path);
    if (!file) return false;
    if (_batchDepth > 0) {
        // Checking first keeps an untouched file out of the staged map, which would otherwise be
        // rewritten at the end of the batch for nothing.
        if (Current(*file).contains(key)) Stage(*file).erase(std::string(key));
        return true;
    }
    const nlohmann::json& doc = Open(*file).doc;
    if (!doc.contains(key)) return true;
    nlohmann::json next = doc;
    next.erase(std::string(key));
    return Apply(*file, std::move(next));
}

// Keys come back sorted, because nlohmann::json keeps its objects in key order. A refused path
// gives an empty list.
std::vector<std::string> SaveStoreSubsystem::GetKeys(std::string_view path) {
    std::vector<std::string> keys;
    const auto file = ResolveFile(path);
    if (!file) return keys;
    for (const auto& [key, entry] : Current(*file).items()) keys.push_back(key);
    return keys;
}

// Outside the staged case this opens and parses the file, so a damaged one is moved aside here and
// reported as absent.
bool SaveStoreSubsystem::FileExists(std::string_view path) {
    const auto file = ResolveFile(path);
    if (!file) return false;
    if (_batchDepth > 0)
        if (const auto it = _staged.find(*file); it != _staged.end()) return !it->second.deleteFile;
    return Open(*file).onDisk;
}

bool SaveStoreSubsystem::DeleteFile(std::string_view path) {
    const auto file = ResolveFile(path);
    if (!file) return false;
    if (_batchDepth > 0) {
        // Overwrites whatever the batch had staged for the file, including its pending puts, so
        // those are neither written nor announced.
        _staged[*file] = Staged{nlohmann::json::object(), true, {}};
        return true;
    }
    return RemoveFile(*file);
}

bool SaveStoreSubsystem::RemoveFile(const std::string& file) {
    std::error_code ec;
    // A file that is already gone sets no error, so deleting it counts as success.
    fs::remove(_root / file, ec);
    _files[file] = FileState{};
    if (ec) {
        Debug::LogError("[SaveStore]: Could not delete a save file | file = " + file + ", error = " + ec.message());
        return false;
    }
    return true;
}

bool SaveStoreSubsystem::DirectoryExists(std::string_view folder) {
    const auto resolved = ResolveFolder(folder);
    std::error_code ec;
    return resolved && fs::is_directory(_root / *resolved, ec);
}

// Lists what is on disk, without subfolders; changes staged in an open batch do not show. A
// missing folder sets `ec` at once and gives an empty list.
std::vector<std::string> SaveStoreSubsystem::GetFiles(std::string_view folder) {
    std::vector<std::string> names;
    const auto resolved = ResolveFolder(folder);
    if (!resolved) return names;
    std::error_code ec;
    for (fs::directory_iterator it(_root / *resolved, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(typeError) && IsStoreFile(name, _extension)) names.push_back(name);
    }
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------------------------------------------------
// Batches, reload, key

void SaveStoreSubsystem::BeginBatch() {
    // Only the outermost begin resets the flag; a nested one must not erase a failure already
    // recorded by an inner batch.
    if (_batchDepth++ == 0) _batchFailed = false;
}

bool SaveStoreSubsystem::EndBatch(bool commit, bool discardUnwritten) {
    if (_batchDepth == 0) return false;
    if (!commit) _batchFailed = true;
    if (--_batchDepth > 0) return true;
    std::map<std::string, Staged, std::less<>> staged = std::move(_staged);
    _staged.clear();
    if (_batchFailed) {
        if (!staged.empty())
            Debug::LogError("[SaveStore]: Batch discarded, nothing written | files = " +
                            std::to_string(staged.size()));
        return false;
    }
    bool ok = true;
    for (auto& [file, change] : staged) {
        if (change.deleteFile) {
            ok = RemoveFile(file) && ok;
        } else {
            ok = Apply(file, std::move(change.doc), std::move(change.puts), discardUnwritten) && ok;
        }
    }
    return ok;
}

bool SaveStoreSubsystem::IsDamaged(std::string_view path) {
    const auto file = ResolveFile(path);
    return file && Open(*file).damaged;
}

bool SaveStoreSubsystem::HasUnwritten(std::string_view path) {
    const auto file = ResolveFile(path);
    if (!file) return false;
    const auto it = _files.find(*file);
    return it != _files.end() && it->second.unwritten;
}

// Staged changes survive: an open batch goes on with the copies it took before the reload.
// Pointers obtained from Find into the cache become invalid.
void SaveStoreSubsystem::ReloadFromDisk() {
    _files.clear();
    _swept.clear();
}

const TextCipher::Key* SaveStoreSubsystem::CipherKey() {
    // The setting is parsed once, valid or not, so a later change to it is not picked up by this
    // store.
    if (!_keyRead) {
        _keyRead = true;
        const std::string& hex = Engine::Current().Settings().saveStore.keyHex;
        TextCipher::Key key{};
        if (TextCipher::ParseKeyHex(hex, key)) _key = key;
    }
    if (_key) return &*_key;
    Debug::LogError("[SaveStore]: No valid cipher key in the project settings (saveStore.keyHex, 64 hex digits)");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Facade

const nlohmann::json* SaveStore::ValueOf(const nlohmann::json& entry, std::string_view asked) {
    // The type name must match exactly; nothing is converted between types.
    if (!entry.is_object()) return nullptr;
    const auto type = entry.find("type");
    const auto value = entry.find("value");
    if (type == entry.end() || value == entry.end() || !type->is_string()) return nullptr;
    return type->get_ref<const std::string&>() == asked ? &*value : nullptr;
}

void SaveStore::ReportMismatch(const std::string& file, std::string_view key, const nlohmann::json& entry,
                               std::string_view asked) {
    std::string stored = "malformed entry";
    if (entry.is_object() && entry.contains("value"))
        if (const auto type = entry.find("type"); type != entry.end() && type->is_string())
            stored = type->get<std::string>();
    // Equal names mean ValueOf accepted the entry but FromJson refused the value. An entry without
    // a "value", or whose "type" is not a string, is reported as "malformed entry".
    const std::string problem = stored == asked ? "stored value does not fit its type" : "stored type differs";
    Debug::LogError("[SaveStore]: Load returned the default, " + problem + " | file = " + file +
                    ", key = " + Printable(key) + ", stored = " + stored + ", asked = " + std::string(asked));
}

// Remembers how many exceptions are already in flight, so a batch begun during unwinding can still
// commit: with 1 at the start and 1 at the end, the destructor sees no new one.
SaveStore::Batch::Batch() : _exceptions(std::uncaught_exceptions()), _engine(&Engine::Current()) {
    Store().BeginBatch();
}

SaveStore::Batch::Batch(Batch&& other) noexcept
    : _open(other._open), _exceptions(other._exceptions), _engine(other._engine) {
    // The moved-from batch must not end anything, or the depth would drop twice for one begin.
    other._open = false;
}

SaveStore::Batch::~Batch() {
    // Does nothing after Commit or a move, or when the engine the batch began in is no longer the
    // current one.
    if (!_open || !Engine::Exists() || &Engine::Current() != _engine) return;
    _open = false;
    const bool unwinding = std::uncaught_exceptions() > _exceptions;
    // The result of EndBatch is dropped here; a caller who needs to know whether the files were
    // written has to call Commit.
    Engine::Guard("SaveStore.Batch", [unwinding] { Store().EndBatch(!unwinding); });
}

bool SaveStore::Batch::Commit() {
    if (!_open || !Engine::Exists() || &Engine::Current() != _engine) return false;
    // Cleared before EndBatch, so if that throws, from a listener for example, the destructor does
    // not end the batch a second time.
    _open = false;
    return Store().EndBatch(true);
}

bool SaveStore::Batch::CommitOrDiscard() {
    if (!_open || !Engine::Exists() || &Engine::Current() != _engine) return false;
    _open = false;
    return Store().EndBatch(true, true);
}

std::string SaveStore::EncryptString(std::string_view plain) {
    const TextCipher::Key* key = Store().CipherKey();
    return key == nullptr ? std::string() : TextCipher::Encrypt(plain, *key);
}

bool SaveStore::DecryptString(std::string_view cipherText, std::string& out) {
    const TextCipher::Key* key = Store().CipherKey();
    // CipherKey has already logged the missing key, so this path adds no second line.
    if (key == nullptr) return false;
    std::string reason;
    if (TextCipher::Decrypt(cipherText, *key, out, &reason)) return true;
    Debug::LogError("[SaveStore]: DecryptString failed | reason = " + reason +
                    ", length = " + std::to_string(cipherText.size()));
    return false;
}

// The optional keeps a failed decryption apart from a text that decrypts to an empty string.
std::optional<std::string> SaveStore::DecryptString(std::string_view cipherText) {
    std::string plain;
    if (!DecryptString(cipherText, plain)) return std::nullopt;
    return plain;
}

}  // namespace Korvane::Platform
