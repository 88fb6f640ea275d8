#pragma once
// Local key-value records that survive restarts. A record is a small set of typed values under
// one name ("FrostwheelProgress"), stored as one file in the player's data folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace fw {

using StoredValue = std::variant<bool, double, std::string>;

/// A stored record that could not be read as a whole when it was opened, and what became of its
/// file. Such a record is never written over: its file is moved aside beside itself, as
/// `<file>.unreadable` or `<file>.damaged` (`.1`, `.2`, ... after it when the name is taken), the
/// moment the trouble is found. When the folder does not allow the move, the file stays where it
/// is and every write of the record is refused until the move gets through.
struct RecordTrouble {
    enum class Kind {
        Unreadable,  ///< no permission, not a regular file, over its size limit
        Damaged,     ///< read, but not what its owner can use
    };
    Kind kind = Kind::Damaged;
    std::filesystem::path file;  ///< the record's file
    std::string what;            ///< what was wrong: "not readable (permission denied)", "damaged (...)"
    std::filesystem::path keptAs;  ///< where the file now is; empty while it could not be moved
    std::string notMoved;          ///< why it could not be moved, while it stays in the way; else ""
};

/// The one line a record's trouble is told in at start-up: "frostwheel: <file>: <what>; kept as
/// <name>, <outcome>", or, when the file could not be moved, "...; left as it is and not saved
/// over (it cannot be moved aside: <why>), <outcome>". `outcome` says what the game goes on with.
std::string troubleLine(const RecordTrouble& trouble, const std::string& outcome);

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<StoredValue> get(const std::string& key) const = 0;
    virtual void set(const std::string& key, const StoredValue& value) = 0;
    /// Names the keys this record holds: any other key read from storage is dropped now, set is
    /// ignored for it, and the next write stores only these. Call it before the first set.
    virtual void keepOnly(std::vector<std::string> keys) = 0;
    /// Writes the record to storage now. Returns false when the write failed; the previous
    /// stored record is then left as it was.
    virtual bool flush() = 0;
    /// A description of what was wrong with the stored record when it was read, or "".
    virtual std::string loadProblem() const = 0;
    /// What became of a stored record that could not be read as a whole, or nullopt when it could
    /// (a record whose single values are bad is read: those values are dropped, see loadProblem).
    virtual std::optional<RecordTrouble> trouble() const = 0;
    /// Why the last write failed, as "<file>: <reason>"; "" before any write and after one that
    /// succeeded.
    virtual std::string lastWriteProblem() const = 0;
};

/// A record kept in `<folder>/<name>.xml`, written atomically (temporary file, flush, rename).
/// A damaged file is read as far as it can be: every well-formed value is kept, the rest dropped.
/// Only a regular file (or a link to one) of at most MAX_BYTES is read. One that cannot be read,
/// anything else in its place, and a file that is not a record are moved aside when the record is
/// opened (see RecordTrouble), so the first write starts a fresh file beside them.
class FileKeyValueStore : public KeyValueStore {
public:
    /// The largest record file read or written.
    static constexpr std::uintmax_t MAX_BYTES = 1 << 20;

    /// Opens the record and reads it, keeping only `keys` (every key when empty). A temporary
    /// file that a killed write left beside the record is removed first.
    FileKeyValueStore(std::filesystem::path folder, std::string recordName, std::vector<std::string> keys = {});
    std::optional<StoredValue> get(const std::string& key) const override;
    void set(const std::string& key, const StoredValue& value) override;
    void keepOnly(std::vector<std::string> keys) override;
    bool flush() override;
    std::string loadProblem() const override;
    std::optional<RecordTrouble> trouble() const override { return m_trouble; }
    std::string lastWriteProblem() const override { return m_writeProblem; }
    const std::filesystem::path& path() const { return m_path; }
    /// Where a write puts the record before renaming it over the old one.
    std::filesystem::path tempPath() const;

private:
    void read();
    void parse(const std::string& data);
    bool keeps(const std::string& key) const;
    bool failWrite(const std::string& reason);
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::string m_name;
    std::vector<std::string> m_keys;
    std::map<std::string, StoredValue> m_values;
    /// What was wrong with the file as a whole, and with single values in file order, each with
    /// its key (so that a key dropped later takes its problem with it).
    std::string m_problem;
    std::vector<std::pair<std::string, std::string>> m_valueProblems;
    std::optional<RecordTrouble> m_trouble;
    std::string m_writeProblem;
};

/// A local record of raw bytes that survives restarts (a recorded ride), read and written whole.
class BlobStore {
public:
    virtual ~BlobStore() = default;
    /// The stored bytes; nullopt when none are stored or they cannot be read (`problem` says why).
    /// Bytes that cannot be read are moved aside at once (see RecordTrouble).
    virtual std::optional<std::string> read() = 0;
    /// Bytes read that their owner cannot use (`what` says why) are moved aside as damaged, so
    /// that no write replaces them.
    virtual void setAsideDamaged(const std::string& what) = 0;
    /// What became of stored bytes that could not be read or used, or nullopt.
    virtual std::optional<RecordTrouble> trouble() const = 0;
    /// Replaces the stored bytes at once. Returns false when the write failed; the bytes stored
    /// before are then left as they were. Refused while bytes set aside could not be moved.
    virtual bool write(const std::string& bytes) = 0;
    /// Removes the stored bytes; true when none are left. Refused as write is.
    virtual bool remove() = 0;
    /// What went wrong with the last read, write or removal, as "<file>: <reason>", or "".
    virtual std::string problem() const = 0;
};

/// Bytes kept in `<folder>/<fileName>` ("FrostwheelRide3.fwr"), written atomically (temporary file, flush, rename) under the
/// same rules as FileKeyValueStore: only a regular file (or a link to one) of at most MAX_BYTES is
/// read, and what cannot be read is moved aside by the read that finds it.
class FileBlobStore : public BlobStore {
public:
    static constexpr std::uintmax_t MAX_BYTES = 2 << 20;

    /// Removes a temporary file that a killed write left beside the record; reads nothing yet.
    FileBlobStore(std::filesystem::path folder, std::string fileName);
    std::optional<std::string> read() override;
    void setAsideDamaged(const std::string& what) override;
    std::optional<RecordTrouble> trouble() const override { return m_trouble; }
    bool write(const std::string& bytes) override;
    bool remove() override;
    std::string problem() const override { return m_problem; }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path tempPath() const;

private:
    /// Whether a write or removal may touch the record's file (see RecordTrouble).
    bool mayReplace();
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::string m_problem;
    std::optional<RecordTrouble> m_trouble;
};

/// The player's data folder: $XDG_DATA_HOME/frostwheel, else ~/.local/share/frostwheel.
std::filesystem::path defaultDataFolder();

}  // namespace fw
