#include "platform/web/WebStorage.h"

#include <algorithm>
#include <iostream>
#include <vector>

extern "C" {
void fw_js_mount_idbfs(const char* folder);
void fw_js_sync_idbfs();
}

namespace {

std::function<void(bool)> g_loaded;
/// The records waiting for a write-back, and those a write-back under way carries.
std::vector<fw::web::PersistedStore*> g_waiting;
std::vector<fw::web::PersistedStore*> g_inFlight;
bool g_syncing = false;
std::vector<fw::web::PersistedStore*> g_stores;

void startSync() {
    if (g_syncing || g_waiting.empty()) return;
    g_syncing = true;
    g_inFlight.swap(g_waiting);
    g_waiting.clear();
    fw_js_sync_idbfs();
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
    std::vector<PersistedStore*> carried;
    carried.swap(g_inFlight);
    for (PersistedStore* s : carried)
        if (std::find(g_stores.begin(), g_stores.end(), s) != g_stores.end()) s->persisted(ok, error);
    startSync();
}

PersistedStore::PersistedStore(std::unique_ptr<FileKeyValueStore> file, std::string failureLine)
    : m_file(std::move(file)), m_failureLine(std::move(failureLine)) {
    g_stores.push_back(this);
}

PersistedStore::~PersistedStore() {
    std::erase(g_stores, this);
    std::erase(g_waiting, this);
    std::erase(g_inFlight, this);
}

bool PersistedStore::flush() {
    if (!m_file->flush()) return false;
    if (std::find(g_waiting.begin(), g_waiting.end(), this) == g_waiting.end()) g_waiting.push_back(this);
    startSync();
    return true;
}

std::string PersistedStore::lastWriteProblem() const {
    std::string file = m_file->lastWriteProblem();
    return file.empty() ? m_persistProblem : file;
}

void PersistedStore::persisted(bool ok, const std::string& error) {
    if (ok) {
        m_persistProblem.clear();
        return;
    }
    const bool told = !m_persistProblem.empty();
    m_persistProblem = m_file->path().string() + ": the browser's storage refused it (" + error + ")";
    std::string line = m_failureLine + m_persistProblem;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (!told) std::cerr << line << '\n';
}

}  // namespace fw::web
