#pragma once
// The player's records in a page: the data folder is an IDBFS mount, read from the browser's
// IndexedDB before the game loads and written back to it after every save. A write the browser
// refuses is reported on the same one line the desktop prints for a failed save, and the game
// plays on with its values in memory.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Storage.h"

namespace fw::web {

/// Mounts the browser's storage at `folder` and reads it in; `loaded(ok)` is called from the
/// browser once that is done (when it is not ok, the folder is the page's memory only).
void mountPersistentFolder(const std::filesystem::path& folder, std::function<void(bool ok)> loaded);
/// Called by the page when the read that mountPersistentFolder started has finished.
void storageLoaded(bool ok);
/// Called by the page when a write-back has finished; `error` is the browser's reason, "" when ok.
void storageSynced(bool ok, const std::string& error);

/// Something in the mounted folder that waits for a write-back to the browser's storage and hears
/// how it went. Writes that come while one is under way are folded into the next.
class WriteBackWaiter {
public:
    virtual ~WriteBackWaiter();
    /// The write-back that carried this one's last write failed or went through.
    virtual void persisted(bool ok, const std::string& error) = 0;

protected:
    /// Queues this one for a write-back and starts one unless one is under way.
    void askForWriteBack();
};

/// A record in the mounted folder: every successful flush asks for a write-back.
/// `failureLine` begins the line printed when that write-back fails (the desktop's
/// "frostwheel: cannot save progress to "), the record's file and the reason follow it.
class PersistedStore : public KeyValueStore, public WriteBackWaiter {
public:
    PersistedStore(std::unique_ptr<FileKeyValueStore> file, std::string failureLine);
    ~PersistedStore() override;
    std::optional<StoredValue> get(const std::string& key) const override { return m_file->get(key); }
    void set(const std::string& key, const StoredValue& value) override { m_file->set(key, value); }
    void keepOnly(std::vector<std::string> keys) override { m_file->keepOnly(std::move(keys)); }
    bool flush() override;
    std::string loadProblem() const override { return m_file->loadProblem(); }
    /// A record moved aside when it was opened reaches the browser's storage with the next
    /// write-back, whichever record asks for it.
    std::optional<RecordTrouble> trouble() const override { return m_file->trouble(); }
    /// The file write's problem, else the last write-back's, as "<file>: <reason>".
    std::string lastWriteProblem() const override;

    /// Reported once until a write-back succeeds again.
    void persisted(bool ok, const std::string& error) override;

private:
    std::unique_ptr<FileKeyValueStore> m_file;
    std::string m_failureLine;
    std::string m_persistProblem;
};

/// A bytes record (a best ride's ghost) in the mounted folder: every write or removal that
/// succeeds asks for a write-back; a failed one is said on a line that begins with `failureLine`.
class PersistedBlobStore : public BlobStore, public WriteBackWaiter {
public:
    PersistedBlobStore(std::unique_ptr<FileBlobStore> file, std::string failureLine);
    std::optional<std::string> read() override { return m_file->read(); }
    void setAsideDamaged(const std::string& what) override { m_file->setAsideDamaged(what); }
    std::optional<RecordTrouble> trouble() const override { return m_file->trouble(); }
    bool write(const std::string& bytes) override;
    bool remove() override;
    /// The file's own problem, else the last write-back's.
    std::string problem() const override;
    void persisted(bool ok, const std::string& error) override;

private:
    std::unique_ptr<FileBlobStore> m_file;
    std::string m_failureLine;
    std::string m_persistProblem;
};

}  // namespace fw::web
