#pragma once
#include <map>
#include <string>
#include <variant>

namespace dw {

// The preference store: int, float and string values by key, each with a default when absent,
// kept in one JSON file. Every change replaces the file atomically (temporary file in the same
// folder, flush, fsync, rename), so a crash leaves either the old file or the new one, never a torn
// one. Failures never reach the player: a write that fails is logged and the value lives on in
// memory; a corrupt or unreadable file is set aside under a new name, logged once, and the store
// starts from defaults.
//
// Ints and floats are distinct kinds: GetInt of a key that holds a float (or a string) returns the
// default, and so do GetFloat and GetString on a key of another kind. Setting a key to a value of
// another kind replaces it. The file format is documented in PrefStore.cpp.
//
// Main thread only.
class PrefStore {
public:
    // A store with no file: values live in memory only and nothing is written.
    PrefStore() = default;
    // Opens `path` (see Open).
    explicit PrefStore(const std::string& path);

    // `$XDG_DATA_HOME/deadwave/prefs.json` when XDG_DATA_HOME is set to an absolute path,
    // otherwise `$HOME/.local/share/deadwave/prefs.json`.
    static std::string DefaultPath();

    // Replaces the values in memory with those stored at `path`, which later writes go to. A
    // missing file gives an empty store (its folder is created at the first write). Returns false
    // when the file was corrupt or unreadable; it has then been set aside and logged, and the store
    // is empty.
    bool Open(const std::string& path);
    const std::string& Path() const { return path_; }

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    // True when the key holds a value of any kind.
    bool HasKey(const std::string& key) const;
    // Removes the key (of whatever kind) and writes the file; absent keys are left alone.
    void DeleteKey(const std::string& key);

    // Writes the values in memory to the file now. Returns false (after logging one line) when the
    // write failed; the old file is then unchanged. Every Set and DeleteKey calls it.
    bool Save();

    // Test hook: when true, Save writes and fsyncs the temporary file, then stops before the rename
    // as if the process had died there (the temporary file is left behind, nothing is logged).
    bool failBeforeRename = false;

private:
    using Value = std::variant<int, float, std::string>;
    std::map<std::string, Value> values_;
    std::string path_;
};

}  // namespace dw
