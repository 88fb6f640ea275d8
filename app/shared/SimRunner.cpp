/*
 * Runs the game without a window, driven by script lines. The constructor picks the HTTP client,
 * the sound and the record stores from the options and starts a session on them. run() feeds lines
 * to command(), which finds the handler in the table, and the handlers act on the stage or move
 * time on through frame(). Window focus goes through one filter, fed by windowReport() and asked
 * again after each frame. levelsJson() stands apart and lists the level data without a runner.
 */
#include "app/shared/SimRunner.h"

#include <csignal>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "code/LevelStore.h"
#include "platform/headless/CannedHttpClient.h"
#include "platform/headless/MemoryRecords.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/OneLine.h"

namespace fw {

namespace {

/// Counts the writes of every record and kills the process after the one it was told.
struct WriteCounter {
    // With 3, the third successful write is the last: it brings the count to 0. SIGKILL cannot be
    // caught, so no destructor or pending flush runs afterwards, as in a real sudden end.
    int left;
    void wrote() {
        if (--left == 0) std::raise(SIGKILL);
    }
};

// Passes everything through and counts a flush that succeeded. As the count comes after the inner
// flush, the write that triggers the kill has already been made; set() alone does not count.
class KillingStore : public KeyValueStore {
public:
    KillingStore(std::unique_ptr<KeyValueStore> inner, std::shared_ptr<WriteCounter> writes)
        : m_inner(std::move(inner)), m_writes(std::move(writes)) {}
    std::optional<StoredValue> get(const std::string& key) const override { return m_inner->get(key); }
    void set(const std::string& key, const StoredValue& value) override { m_inner->set(key, value); }
    void keepOnly(std::vector<std::string> keys) override { m_inner->keepOnly(std::move(keys)); }
    bool flush() override {
        const bool ok = m_inner->flush();
        if (ok) m_writes->wrote();
        return ok;
    }
    std::string loadProblem() const override { return m_inner->loadProblem(); }
    std::optional<RecordTrouble> trouble() const override { return m_inner->trouble(); }
    std::string lastWriteProblem() const override { return m_inner->lastWriteProblem(); }

private:
    std::unique_ptr<KeyValueStore> m_inner;
    std::shared_ptr<WriteCounter> m_writes;
};

// The same for blobs, on the same counter, so the limit covers the writes of both kinds in the
// order they happen. Removing a blob or setting a damaged one aside is not counted.
class KillingBlob : public BlobStore {
public:
    KillingBlob(std::unique_ptr<BlobStore> inner, std::shared_ptr<WriteCounter> writes)
        : m_inner(std::move(inner)), m_writes(std::move(writes)) {}
    std::optional<std::string> read() override { return m_inner->read(); }
    void setAsideDamaged(const std::string& what) override { m_inner->setAsideDamaged(what); }
    std::optional<RecordTrouble> trouble() const override { return m_inner->trouble(); }
    bool write(const std::string& bytes) override {
        const bool ok = m_inner->write(bytes);
        if (ok) m_writes->wrote();
        return ok;
    }
    bool remove() override { return m_inner->remove(); }
    std::string problem() const override { return m_inner->problem(); }

private:
    std::unique_ptr<BlobStore> m_inner;
    std::shared_ptr<WriteCounter> m_writes;
};

// Splits at any run of white space, so a blank line gives no words at all.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}
}  // namespace

// The order matters: the session takes the HTTP client by reference, so the client must exist
// first, and the pads need the session's stage. The device settings are written between making the
// session and starting it, so that the game has them from its first step.
SimRunner::SimRunner(SimOptions options)
    : m_options(std::move(options)), m_host(m_options.screen), m_ads(m_options.adsSupported) {
    m_host.setTextEntry(m_options.keyboard ? TextEntry::Keyboard : TextEntry::None);
    if (!m_options.feedServer.empty() && m_options.makeHttp) m_http = m_options.makeHttp(m_options.net);
    else m_http = std::make_unique<CannedHttpClient>(m_options.cannedFeed);
    auto makeSound = [this](const Catalog& catalog) {
        auto sound = std::make_unique<RecordingSoundSystem>(catalog.sounds(), m_host);
        // The session owns the sound system; this plain pointer lets frame() pump it and is valid
        // while the session lives.
        m_sound = sound.get();
        return sound;
    };
    GameSession::StoreOpener openStore;
    GameSession::BlobOpener openBlob;
    // Memory records rule out the kill option, as there is no file on which to try an interrupted
    // run. With neither option both openers stay empty.
    if (m_options.killAfterWrites > 0 && !m_options.memoryRecords) {
        auto writes = std::make_shared<WriteCounter>(WriteCounter{m_options.killAfterWrites});
        openStore = [writes](const std::filesystem::path& dir, const std::string& name) -> std::unique_ptr<KeyValueStore> {
            return std::make_unique<KillingStore>(std::make_unique<FileKeyValueStore>(dir, name), writes);
        };
        openBlob = [writes](const std::filesystem::path& dir, const std::string& name) -> std::unique_ptr<BlobStore> {
            return std::make_unique<KillingBlob>(std::make_unique<FileBlobStore>(dir, name), writes);
        };
    }
    if (m_options.memoryRecords) {
        openStore = [](const std::filesystem::path&, const std::string&) -> std::unique_ptr<KeyValueStore> {
            return std::make_unique<MemoryKeyValueStore>();
        };
        openBlob = [](const std::filesystem::path&, const std::string&) -> std::unique_ptr<BlobStore> {
            return std::make_unique<MemoryBlobStore>();
        };
    }
    m_session = std::make_unique<GameSession>(m_host, m_host, makeSound, *m_http, m_ads, m_options.assetsDir,
                                              m_options.dataDir, m_options.seed, openStore, openBlob);
    MainShared& shared = m_session->shared;
    shared.run.TYPE_DEVICE = m_options.device;
    shared.run.touchDevice = m_options.touchDevice;
    if (!m_options.feedServer.empty()) shared.run.promotion.feedServer = m_options.feedServer;
    m_session->start();
    m_pads = std::make_unique<ScriptedPads>(m_session->stage);
}

SimRunner::~SimRunner() {
    // The game goes before the client whose requests it may still hold.
    m_session.reset();
}

void SimRunner::frame() {
    // Network answers are delivered before the frame, so the game can act on them in it. Sound and
    // pads follow once the frame has moved on.
    m_http->pump();
    m_http->deliver();
    m_host.advanceFrame(m_session->stage, m_session->tweens);
    m_sound->pump();
    m_session->pads->refresh();
    // A focus change that the filter held back earlier may be due by now; an empty answer means
    // there is nothing to tell the game.
    if (auto heard = m_focusFilter.settle(m_host.nowMs(), m_windowActive)) {
        if (*heard) m_session->stage.activated.emit();
        else m_session->stage.deactivated.emit();
    }
    ++m_frames;
}

// Takes the path's first name from the children of the game root, then from those of the stage
// root, and lets the clip found look up the rest: `menu.play` is "menu", then "play" inside it.
// The result does not own the clip.
Clip* SimRunner::resolve(const std::string& path) {
    std::string first = path.substr(0, path.find('.'));
    std::string rest = path.find('.') == std::string::npos ? "" : path.substr(path.find('.') + 1);
    for (Clip* top : {&game().root(), &m_session->stage.root()}) {
        // The topmost clip of that name wins, as a player would see it.
        auto& kids = top->children();
        // Counts down with the decrement inside the test, so an empty list ends at once instead of
        // wrapping below zero.
        for (std::size_t i = kids.size(); i-- > 0;) {
            if (kids[i]->name() != first) continue;
            Clip::Ptr found = rest.empty() ? kids[i] : kids[i]->find(rest);
            // If the topmost clip of that name lacks the rest of the path, the search goes on to
            // the next one below.
            if (found) return found.get();
        }
    }
    return nullptr;
}

std::string SimRunner::command(const std::string& rawLine, std::ostream& out) {
    // A `#` starts a comment anywhere, even inside a word. Without one, find returns npos and
    // substr keeps the whole line.
    std::string line = rawLine.substr(0, rawLine.find('#'));
    auto w = words(line);
    if (w.empty()) return "";
    const std::string& cmd = w[0];

    // Comes after the blank test, so comments may follow the end of the game while a command there
    // is an error.
    if (m_host.quitRequested()) return "the game has ended; '" + shortened(cmd) + "' cannot run";

    for (const SimCommand& known : commands()) {
        if (cmd != known.name) continue;
        if (!known.takes(w)) return "bad arguments for '" + cmd + "': '" + shortened(line) + "'";
        return (this->*known.handler)(w, out);
    }
    return "unknown command '" + shortened(cmd) + "'";
}

void SimRunner::windowReport(bool active) {
    // Kept apart from the filter's answer, because frame() passes the window's latest state to it
    // again.
    m_windowActive = active;
    if (auto heard = m_focusFilter.report(active, m_host.nowMs())) {
        if (*heard) m_session->stage.activated.emit();
        else m_session->stage.deactivated.emit();
    }
}

void SimRunner::switchFullScreen() {
    SettingsRecord& settings = game().settingsRecord();
    settings.setFullScreen(!settings.fullScreen());
    // Must precede the two reports below, so the filter knows a switch is under way when the loss
    // of focus arrives.
    m_focusFilter.switchStarted(m_host.nowMs());
    // What window managers are seen to do: the window loses the focus while it is rearranged and
    // gets it back; the game stays active throughout.
    windowReport(false);
    windowReport(true);
}

// Stops at the first error. Blank and comment lines are counted too, so the number in the message
// is the one an editor shows.
std::string SimRunner::run(std::istream& script, std::ostream& out) {
    std::string line;
    int n = 0;
    while (std::getline(script, line)) {
        ++n;
        std::string err = command(line, out);
        if (!err.empty()) return "line " + std::to_string(n) + ": " + err;
    }
    return "";
}

std::string levelsJson() {
    JsonWriter j;
    j.beginArray();
    // Levels count from 1 but the array from 0, so level 1 is element 0.
    for (int n = 1; n <= LevelStore::LEVEL_COUNT; ++n) {
        j.beginArray();
        for (const LevelRecord& r : LevelStore::level(n)) {
            j.beginObject();
            j.field("type", r.type).field("name", r.name).field("x", r.x).field("y", r.y);
            j.field("width", r.width).field("height", r.height).field("rotation", r.rotation);
            j.field("sensor", r.sensor).field("bodyType", r.bodyType);
            j.endObject();
        }
        j.endArray();
    }
    j.endArray();
    return j.str();
}

}  // namespace fw
