#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace dw {

// The preference store: int, float and string values by key, each with a default when absent,
// kept in one JSON file. Every change replaces the file atomically (temporary file in the same
// folder, flush, fsync, rename), so a crash leaves either the old file or the new one, never a torn
// one. Failures never reach the player: a write that fails is logged and the value lives on in
// memory.
//
// What Open does with what it finds at the path:
// - nothing: an empty store; the folder is made at the first write;
// - a file that was read whole but is not a valid preference file (corrupt): it is set aside
//   under a new name, logged once, and the store starts from defaults;
// - a file that cannot be opened or read (EACCES, EIO, EMFILE...), or anything that is not a
//   regular file (a folder, a FIFO, a device): it is left as it is, logged once, and the store runs
//   on defaults and never writes there;
// - a symbolic link: followed; saves write through it (the temporary file sits beside the target).
// Temporary files left by a save that was killed halfway are removed.
//
// Several programs may share one file. A save takes an advisory lock on the file's folder, reads
// the file again under it and merges: keys this store changed since the file was last read or
// written are ours (last writer wins), other keys take the file's values, and keys marked with
// KeepLargest keep the larger int of the two, so that a best score never goes down.
//
// Ints and floats are distinct kinds: GetInt of a key that holds a float (or a string) returns the
// default, and so do GetFloat and GetString on a key of another kind. Setting a key to a value of
// another kind replaces it. The file format is documented in PrefFormat.cpp.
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

    // Replaces the values in memory with those stored at `path`, which later writes go to (see
    // the class comment). Returns false, after logging one line, when the file was corrupt,
    // unreadable or not a regular file; the store is then empty.
    bool Open(const std::string& path);
    const std::string& Path() const { return path_; }
    // False when Open found a file it must not write over (unreadable, not a regular file).
    bool Writable() const { return !readOnly_; }
    // True when the values in memory differ from the file because the last save failed or was
    // not allowed.
    bool Unsaved() const { return unsaved_; }

    // Marks `key` as a best score: saves keep the larger of the int in memory and the one in the
    // file.
    void KeepLargest(const std::string& key) { largest_.insert(key); }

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
    // write failed or is not allowed; the old file is then unchanged. Every Set and DeleteKey calls
    // it.
    bool Save();

    // Test hooks. The steps of reading and saving the file; `fault` makes the named step fail with
    // the given errno every time it is reached (ShortWrite writes half the data, then fails).
    enum class Step {
        OpenFile, ReadFile, Lock, CreateTemp, Chmod, Write, ShortWrite, Sync, Close, Rename,
        SyncFolder
    };
    struct Fault {
        Step step;
        int error;
    };
    std::optional<Fault> fault;
    // When true, Save writes and fsyncs the temporary file, then stops before the rename as if
    // the process had died there (the temporary file is left behind, nothing is logged).
    bool failBeforeRename = false;

private:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value>;

    void Merge(const Values& file);
    void Touch(const std::string& key);

    Values values_;
    std::string path_;    // as given: what messages name
    std::string target_;  // the file itself, symbolic links followed
    std::set<std::string> touched_;
    std::set<std::string> largest_;
    bool readOnly_ = false;
    bool unsaved_ = false;
    bool lockFailureSaid_ = false;
};

}  // namespace dw
