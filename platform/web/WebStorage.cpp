#include "platform/web/WebStorage.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "platform/core/OneLine.h"

extern "C" {
void fw_js_mount_idbfs(const char* folder);
void fw_js_sync_idbfs();
}

namespace {

std::function<void(bool)> g_loaded;
/// The records waiting for a write-back, and those a write-back under way carries.
std::vector<fw::web::WriteBackWaiter*> g_waiting;
std::vector<fw::web::WriteBackWaiter*> g_inFlight;
bool g_syncing = false;

void startSync() {
    if (g_syncing || g_waiting.empty()) return;
    g_syncing = true;
    g_inFlight.swap(g_waiting);
    g_waiting.clear();
    fw_js_sync_idbfs();
}

/// Keeps how a record's write-back went in `problem`, and says a refusal on one line after
/// `failureLine`: once, until a write-back goes through again.
void noteWriteBack(bool ok, const std::string& error, const std::filesystem::path& file,
                   const std::string& failureLine, std::string& problem) {
    if (ok) {
        problem.clear();
        return;
    }
    const bool told = !problem.empty();
    problem = file.string() + ": the browser's storage refused it (" + error + ")";
    if (!told) std::cerr << fw::oneLine(failureLine + problem) << '\n';
}

}  // namespace

namespace fw::web {

void mountPersistentFolder(const std::filesystem::path& folder, std::function<void(bool)> loaded) {
    g_loaded = std::move(loaded);
    fw_js_mount_idbfs(folder.string().c_str());
}

void storageLoaded(bool ok) {
    if (auto done = std::move(g_loaded)) done(ok);
}

void storageSynced(bool ok, const std::string& error) {
    g_syncing = false;
    // Taken one at a time from the list itself: a waiter that goes away meanwhile takes itself
    // out of it, and one queued again goes into g_waiting for the next write-back.
    while (!g_inFlight.empty()) {
        WriteBackWaiter* waiter = g_inFlight.front();
        g_inFlight.erase(g_inFlight.begin());
        waiter->persisted(ok, error);
    }
    startSync();
}

WriteBackWaiter::~WriteBackWaiter() {
    std::erase(g_waiting, this);
    std::erase(g_inFlight, this);
}

void WriteBackWaiter::askForWriteBack() {
    if (std::find(g_waiting.begin(), g_waiting.end(), this) == g_waiting.end()) g_waiting.push_back(this);
    startSync();
}

PersistedStore::PersistedStore(std::unique_ptr<FileKeyValueStore> file, std::string failureLine)
    : m_file(std::move(file)), m_failureLine(std::move(failureLine)) {}

PersistedStore::~PersistedStore() = default;

bool PersistedStore::flush() {
    if (!m_file->flush()) return false;
    askForWriteBack();
    return true;
}

std::string PersistedStore::lastWriteProblem() const {
    std::string file = m_file->lastWriteProblem();
    return file.empty() ? m_persistProblem : file;
}

void PersistedStore::persisted(bool ok, const std::string& error) {
    noteWriteBack(ok, error, m_file->path(), m_failureLine, m_persistProblem);
}

PersistedBlobStore::PersistedBlobStore(std::unique_ptr<FileBlobStore> file, std::string failureLine)
    : m_file(std::move(file)), m_failureLine(std::move(failureLine)) {}

bool PersistedBlobStore::write(const std::string& bytes) {
    if (!m_file->write(bytes)) return false;
    askForWriteBack();
    return true;
}

bool PersistedBlobStore::remove() {
    if (!m_file->remove()) return false;
    askForWriteBack();
    return true;
}

std::string PersistedBlobStore::problem() const {
    std::string file = m_file->problem();
    return file.empty() ? m_persistProblem : file;
}

void PersistedBlobStore::persisted(bool ok, const std::string& error) {
    noteWriteBack(ok, error, m_file->path(), m_failureLine, m_persistProblem);
}

}  // namespace fw::web
