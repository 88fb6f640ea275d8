#pragma once
// Records that live in memory only: for a game of the runner's that must leave no trace on disk
// (the game that rides kept rides again for their ghosts and for checking them).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Storage.h"

namespace fw {

class MemoryKeyValueStore : public KeyValueStore {
public:
    std::optional<StoredValue> get(const std::string& key) const override;
    void set(const std::string& key, const StoredValue& value) override { m_values[key] = value; }
    void keepOnly(std::vector<std::string> keys) override;
    bool flush() override { return true; }
    std::string loadProblem() const override { return ""; }
    std::optional<RecordTrouble> trouble() const override { return std::nullopt; }
    std::string lastWriteProblem() const override { return ""; }

private:
    std::map<std::string, StoredValue> m_values;
};

class MemoryBlobStore : public BlobStore {
public:
    std::optional<std::string> read() override { return m_bytes; }
    void setAsideDamaged(const std::string&) override { m_bytes.reset(); }
    std::optional<RecordTrouble> trouble() const override { return std::nullopt; }
    bool write(const std::string& bytes) override {
        m_bytes = bytes;
        return true;
    }
    bool remove() override {
        m_bytes.reset();
        return true;
    }
    std::string problem() const override { return ""; }

private:
    std::optional<std::string> m_bytes;
};

}  // namespace fw
