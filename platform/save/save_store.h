// The key-value save store: typed values per key in JSON files under the engine's save folder. Every write
// replaces the whole file atomically (temporary file, fsync, rename, fsync of the folder), so a crash leaves
// either the old or the new file, never a torn one. Each file is parsed once and cached; writes go through.
//
// Paths name files relative to the save folder: "" is the main file (project setting), "DynamicObjects/x0_z5"
// a file in a folder. The store's extension is appended unless the path already ends with it, so a name taken
// from GetFiles works as a path. Keys are data (any text) and never become paths.
// Main thread only, one process per save folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/signal.h"
#include "platform/save/save_types.h"
#include "platform/save/text_cipher.h"

namespace Korvane::Platform {

// The store's state for one engine. Game code uses the SaveStore facade; tests reach this for the hooks.
class SaveStoreSubsystem final : public EngineSubsystem {
public:
    SaveStoreSubsystem();  // reads the "saveStore" settings and the save folder of the current engine

    // Raw entry access, {"type": ..., "value": ...}. Put returns false when the entry did not reach the disk
    // (bad path, I/O failure; both logged); after an I/O failure the entry stands in memory all the same and the
    // file's next write that succeeds carries it. Find returns null for a missing key; `file` gets the file's
    // label for logs.
    bool Put(std::string_view path, std::string_view key, nlohmann::json entry);
    const nlohmann::json* Find(std::string_view path, std::string_view key, std::string* file = nullptr);
    bool KeyExists(std::string_view path, std::string_view key);
    bool DeleteKey(std::string_view path, std::string_view key);
    std::vector<std::string> GetKeys(std::string_view path);
    bool FileExists(std::string_view path);
    bool DeleteFile(std::string_view path);
    bool DirectoryExists(std::string_view folder);
    std::vector<std::string> GetFiles(std::string_view folder);

    void BeginBatch();
    // The outermost end writes every touched file once. A file that could not be written keeps the batch's
    // values in memory for its next write, unless `discardUnwritten`, which drops them as if never saved.
    bool EndBatch(bool commit, bool discardUnwritten = false);
    bool InBatch() const { return _batchDepth > 0; }

    // Forgets every cached file, so the next access rereads the disk (after a cloud restore or a tool edit).
    void ReloadFromDisk();

    // For tools that only look: nothing in the folder is removed, renamed or written. A damaged file is read as
    // empty and left where it is (logged); IsDamaged says so. Set before the first access.
    void SetReadOnly(bool readOnly) { _readOnly = readOnly; }
    bool IsDamaged(std::string_view path);
    // A write of the file failed and memory holds values the disk does not; the next write that succeeds
    // carries them.
    bool HasUnwritten(std::string_view path);

    const std::string& MainFile() const { return _mainFile; }
    const std::string& Extension() const { return _extension; }
    const std::filesystem::path& Root() const { return _root; }
    // The key of "saveStore.keyHex"; null (logged once per call) when it is missing or not 64 hex digits.
    const TextCipher::Key* CipherKey();

    // Test hook: runs after the temporary file is complete and synced, before the rename. Returning false
    // stops the write right there, as a crash would: the temporary stays behind and the old file is kept.
    void SetBeforeRenameHook(std::function<bool()> hook) { _beforeRename = std::move(hook); }

    // Every Put that reached the disk (file label, key, entry), for run reports and traces. A Put inside a
    // batch is announced when its batch was written; a failed or discarded write is never announced.
    Signal<const std::string&, const std::string&, const nlohmann::json&> OnWrite;

    // The relative file ("DynamicObjects/x0_z5.sav") a path names, or none (logged) when the path is not allowed.
    std::optional<std::string> ResolveFile(std::string_view path);

private:
    using Puts = std::vector<std::pair<std::string, nlohmann::json>>;  // (key, entry), announced once written
    struct FileState {
        nlohmann::json doc = nlohmann::json::object();
        bool onDisk = false;
        bool blocked = false;  // corrupt and could not be moved aside: refusing writes keeps it for inspection
        bool damaged = false;  // corrupt and left in place by a read-only store
        bool unwritten = false;  // memory is ahead of the disk after a failed write; its failure was logged
        Puts unannounced;        // saves kept in memory after a failed write, announced when a write succeeds
    };
    struct Staged {
        nlohmann::json doc;
        bool deleteFile = false;
        Puts puts;
    };

    std::optional<std::string> ResolveFolder(std::string_view folder);
    FileState& Open(const std::string& file);
    const nlohmann::json& Current(const std::string& file);  // the staged doc in a batch, else the cached one
    nlohmann::json& Stage(const std::string& file);
    bool Apply(const std::string& file, nlohmann::json doc, Puts puts = {}, bool discardUnwritten = false);
    bool RemoveFile(const std::string& file);
    bool WriteAtomically(const std::string& file, const std::string& bytes, bool logFailure);
    void MoveAside(const std::string& file, FileState& state, std::string_view reason);
    void SweepOrphans(const std::filesystem::path& folder);

    std::filesystem::path _root;
    std::string _mainFile = "SaveFile";
    std::string _extension = "sav";
    std::map<std::string, FileState, std::less<>> _files;
    std::map<std::string, Staged, std::less<>> _staged;
    std::set<std::filesystem::path> _swept;
    int _batchDepth = 0;
    bool _batchFailed = false;
    bool _readOnly = false;
    std::optional<TextCipher::Key> _key;
    bool _keyRead = false;
    std::function<bool()> _beforeRename;
};

class SaveStore final {
public:
    // ---- typed save and load; `path` "" = the main file ----
    // False when the value did not reach the disk (bad path, invalid text, I/O failure; each logged), as Put.
    // After an I/O failure the value still stands in memory, and the file's next successful write carries it.
    template <class T>
    [[nodiscard]] static bool Save(std::string_view key, const T& value, std::string_view path = {}) {
        return Store().Put(path, key, Entry(SaveType<T>::kName, SaveType<T>::ToJson(value)));
    }
    // Text arguments are strings, not "json" values.
    [[nodiscard]] static bool Save(std::string_view key, std::string_view value, std::string_view path = {}) {
        return Save<std::string>(key, std::string(value), path);
    }
    [[nodiscard]] static bool Save(std::string_view key, const char* value, std::string_view path = {}) {
        return Save<std::string>(key, std::string(value), path);
    }

    // The default for a missing key; the default and a logged error naming file and key for a stored value
    // of another type or a malformed entry.
    template <class T>
    static T Load(std::string_view key, T defaultValue, std::string_view path = {}) {
        T value{};
        return TryLoad(key, value, path) ? value : defaultValue;
    }
    static std::string Load(std::string_view key, std::string_view defaultValue, std::string_view path = {}) {
        return Load<std::string>(key, std::string(defaultValue), path);
    }
    static std::string Load(std::string_view key, const char* defaultValue, std::string_view path = {}) {
        return Load<std::string>(key, std::string(defaultValue), path);
    }

    // False for a missing key (silently) or an unreadable value (logged); `out` is written only on success.
    template <class T>
    static bool TryLoad(std::string_view key, T& out, std::string_view path = {}) {
        std::string file;
        const nlohmann::json* entry = Store().Find(path, key, &file);
        if (entry == nullptr) return false;
        const nlohmann::json* value = ValueOf(*entry, SaveType<T>::kName);
        if (value == nullptr || !SaveType<T>::FromJson(*value, out)) {
            ReportMismatch(file, key, *entry, SaveType<T>::kName);
            return false;
        }
        return true;
    }

    // One name per stored value kind, for callers that prefer them to the template.
    [[nodiscard]] static bool SaveInt(std::string_view key, std::int32_t v, std::string_view path = {}) {
        return Save(key, v, path);
    }
    [[nodiscard]] static bool SaveLong(std::string_view key, std::int64_t v, std::string_view path = {}) {
        return Save(key, v, path);
    }
    [[nodiscard]] static bool SaveFloat(std::string_view key, float v, std::string_view path = {}) {
        return Save(key, v, path);
    }
    [[nodiscard]] static bool SaveBool(std::string_view key, bool v, std::string_view path = {}) {
        return Save(key, v, path);
    }
    [[nodiscard]] static bool SaveString(std::string_view key, std::string_view v, std::string_view path = {}) {
        return Save(key, std::string(v), path);
    }
    static std::int32_t LoadInt(std::string_view key, std::int32_t def, std::string_view path = {}) {
        return Load(key, def, path);
    }
    static std::int64_t LoadLong(std::string_view key, std::int64_t def, std::string_view path = {}) {
        return Load(key, def, path);
    }
    static float LoadFloat(std::string_view key, float def, std::string_view path = {}) {
        return Load(key, def, path);
    }
    static bool LoadBool(std::string_view key, bool def, std::string_view path = {}) { return Load(key, def, path); }
    static std::string LoadString(std::string_view key, std::string_view def, std::string_view path = {}) {
        return Load(key, std::string(def), path);
    }

    // ---- keys and files ----
    static bool KeyExists(std::string_view key, std::string_view path = {}) { return Store().KeyExists(path, key); }
    static void DeleteKey(std::string_view key, std::string_view path = {}) { Store().DeleteKey(path, key); }
    static std::vector<std::string> GetKeys(std::string_view path = {}) { return Store().GetKeys(path); }
    static bool FileExists(std::string_view path) { return Store().FileExists(path); }
    static void DeleteFile(std::string_view path) { Store().DeleteFile(path); }
    static bool DirectoryExists(std::string_view folder) { return Store().DirectoryExists(folder); }
    // The store's files (names with extension) directly in a folder, sorted; "" is the save folder itself.
    static std::vector<std::string> GetFiles(std::string_view folder) { return Store().GetFiles(folder); }
    static const std::string& FileExtension() { return Store().Extension(); }
    static const std::string& MainFile() { return Store().MainFile(); }

    // ---- batches: several keys, one atomic write per file ----
    class Batch final {
    public:
        Batch(Batch&& other) noexcept;
        Batch& operator=(Batch&&) = delete;
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Commits when the scope ends normally; an exception unwinding through it discards the batch.
        ~Batch();
        // False when a file could not be written (logged): what was saved stays in memory, as the player saw
        // it, and the file's next write that succeeds carries it.
        bool Commit();
        // The same, but the values of a file that could not be written are dropped from memory as well: for a
        // purchase, which must reach the disk whole or be refused.
        bool CommitOrDiscard();

    private:
        friend class SaveStore;
        Batch();
        bool _open = true;
        int _exceptions = 0;
        Engine* _engine = nullptr;  // the engine the batch began in; a batch never reaches into another
    };
    [[nodiscard]] static Batch BeginBatch() { return Batch(); }

    // ---- text cipher under the key in project settings ("saveStore.keyHex") ----
    // Empty (logged) when the key setting is missing or invalid.
    static std::string EncryptString(std::string_view plain);
    // False with one logged error for a missing key setting, a malformed envelope, a wrong key or tampering.
    static bool DecryptString(std::string_view cipherText, std::string& out);
    static std::optional<std::string> DecryptString(std::string_view cipherText);

    static void ReloadFromDisk() { Store().ReloadFromDisk(); }

private:
    static SaveStoreSubsystem& Store() { return Engine::Current().Subsystem<SaveStoreSubsystem>(); }
    static nlohmann::json Entry(std::string_view type, nlohmann::json value) {
        return nlohmann::json{{"type", type}, {"value", std::move(value)}};
    }
    // The stored value when the entry is well formed and of the asked type, else null.
    static const nlohmann::json* ValueOf(const nlohmann::json& entry, std::string_view asked);
    static void ReportMismatch(const std::string& file, std::string_view key, const nlohmann::json& entry,
                               std::string_view asked);
};

}  // namespace Korvane::Platform
