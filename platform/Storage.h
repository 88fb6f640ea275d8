#pragma once
// Local key-value records that survive restarts. A record is a small set of typed values under
// one name ("FrostwheelProgress"), stored as one file in the player's data folder.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace fw {

using StoredValue = std::variant<bool, double, std::string>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual std::optional<StoredValue> get(const std::string& key) const = 0;
    virtual void set(const std::string& key, const StoredValue& value) = 0;
    /// Writes the record to storage now. Returns false when the write failed; the previous
    /// stored record is then left as it was.
    virtual bool flush() = 0;
    /// A description of what was wrong with the stored record when it was read, or "".
    virtual std::string loadProblem() const = 0;
};

/// A record kept in `<folder>/<name>.xml`, written atomically (temporary file, flush, rename).
/// A damaged file is read as far as it can be: every well-formed value is kept, the rest dropped.
class FileKeyValueStore : public KeyValueStore {
public:
    FileKeyValueStore(std::filesystem::path folder, std::string recordName);
    std::optional<StoredValue> get(const std::string& key) const override;
    void set(const std::string& key, const StoredValue& value) override;
    bool flush() override;
    std::string loadProblem() const override { return m_problem; }
    const std::filesystem::path& path() const { return m_path; }

private:
    void read();
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    std::string m_name;
    std::map<std::string, StoredValue> m_values;
    std::string m_problem;
};

/// The player's data folder: $XDG_DATA_HOME/frostwheel, else ~/.local/share/frostwheel.
std::filesystem::path defaultDataFolder();

}  // namespace fw
