/*
 * Keeps a player's identity and unsent rides on disk and exchanges them for records and places
 * with a server over HTTP. The public calls send nothing themselves: they note what is wanted in
 * State, and update(), run once a frame, turns those notes into requests as the waits allow.
 * Answers come back later to the heard methods and handlers, which pass them through noteAnswer,
 * store what was learned and leave in place whatever must be sent again. The getters read that
 * stored state, so they return at once.
 */
#include "code/OnlineRecords.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "code/OnlineJson.h"
#include "code/OnlineOutbox.h"
#include "platform/core/JsonWriter.h"

namespace fw {

namespace {

constexpr const char* IDENTITY_FILE = "FrostwheelPlayer.json";
constexpr const char* OUTBOX_FILE = "FrostwheelOutbox.dat";
constexpr double FIRST_RETRY_MS = 2000;
constexpr double LONGEST_RETRY_MS = 60000;
constexpr double LONGEST_RETRY_AFTER_MS = 3600000;
// The length of a frame at 30 a second, by which now() counts time while no clock is set.
constexpr double FRAME_MS = 1000.0 / 30;

struct Identity {
    std::string id;
    std::string secret;
    std::string name;
};

bool isHex(const std::string& text, std::size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

/// An identity as the server hands it out; nullopt for anything else.
std::optional<Identity> identityIn(const JsonValue& json) {
    auto id = json.string("id"), secret = json.string("secret"), name = json.string("name");
    // The id goes into a URL and a file name, and both id and secret into a header, all without
    // escaping; the hex test is what allows that.
    if (!id || !secret || !name || !isHex(*id, 32) || !isHex(*secret, 64) || name->empty()) return std::nullopt;
    return Identity{*id, *secret, *name};
}

std::string identityBytes(const Identity& identity) {
    JsonWriter w;
    w.beginObject().field("id", identity.id).field("secret", identity.secret).field("name", identity.name).endObject();
    return w.str() + "\n";
}

/// A server's words fit for one line of the log: printable, short.
std::string printable(std::string text) {
    // Counts bytes, so no more than 203 come out.
    if (text.size() > 200) text = text.substr(0, 200) + "...";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

/// "ride-lost: the ride does not reach the finish" from a refusal's body, or its status.
std::string refusalText(const HttpAnswer& answer) {
    // A body that is not JSON, or has no "error" string, falls back to the status number; the
    // reason is added whenever there is one.
    auto json = JsonValue::parse(answer.body);
    auto error = json ? json->string("error") : std::nullopt;
    auto reason = json ? json->string("reason") : std::nullopt;
    std::string text = error ? *error : "status " + std::to_string(answer.status);
    if (reason) text += ": " + *reason;
    return printable(text);
}

// Once Heard, the state stays so while a newer list is under way, so that ride fetches can still
// use the old one. A failed refresh makes it Failed, though the levels heard before remain
// readable.
enum class Heard { Unasked, Asking, Heard, Failed };

// The riders can be known while no record is, as after a board's answer for a level the list did
// not name.
struct RecordsHeard {
    std::int64_t riders = 0;
    std::optional<LevelRecordView> record;
};

}  // namespace

// All that the requests' handlers touch lives here, on the heap behind m_state, and the handlers
// hold a plain pointer to it. The destructor therefore cancels what is in inFlight.
struct OnlineRecords::State {
    HttpClient& http;
    std::string apiBase;
    std::unique_ptr<BlobStore> identityStore, outboxStore;
    BlobOpener openBlob;
    const Clock* clock = nullptr;
    double frames = 0;

    std::optional<Identity> identity;
    Outbox outbox;
    // Set when the player will give no name for now. A new best or a lost identity clears it, and
    // then nameState can ask again.
    bool declined = false;
    // Stays set through lost answers, 5xx and 429, which is what makes update send the name again.
    std::optional<std::string> nameToSend;
    NameState nameRefused = NameState::Unneeded;  ///< Taken or Invalid after the server said so

    // Both flags start false, since nothing is known before the first answer: update then sends
    // cautiously, while the screens do not yet read "offline".
    bool online = false;
    bool unreachable = false;  ///< the last request found no server to answer it
    double retryAt = 0;
    double retryDelay = FIRST_RETRY_MS;
    /// A 429's Retry-After: unlike the waits after no answer, the game's own asking does not
    /// cut it short.
    double notBefore = 0;
    /// A write of the identity or the queue that failed, tried again now and then: no ride
    /// goes under an identity that a restart would not find.
    bool identityUnsaved = false, outboxUnsaved = false;
    double saveRetryAt = 0;

    Heard records = Heard::Unasked;
    bool recordsWanted = false;
    std::map<int, RecordsHeard> levels;
    std::map<int, BoardPlaceView> places;
    // A level moves from wanted to asking when its request goes, and back when no usable answer
    // came. One wanted again meanwhile is asked once more after the answer.
    std::set<int> boardsWanted, boardsAsking;
    // Fetches wait here for the records list, because only that tells which ride holds a level's
    // record.
    std::vector<std::pair<int, std::function<void(std::optional<std::string>)>>> rideFetches;
    std::vector<std::function<void()>> later;  ///< handler calls owed at the next update

    std::optional<std::pair<int, std::string>> rideInFlight;  ///< level and the bytes sent
    bool nameInFlight = false;
    bool recordsInFlight = false;
    /// Every request under way, so that none is heard after this object is gone.
    std::set<HttpClient::RequestId> inFlight;

    State(HttpClient& h, std::string base, BlobOpener opener) : http(h), apiBase(std::move(base)), openBlob(std::move(opener)) {}

    double now() const { return clock ? clock->nowMs() : frames * FRAME_MS; }
    bool enabled() const { return !apiBase.empty(); }

    void loadIdentity();
    void loadOutbox();
    void keepOutbox();
    bool keepIdentity();
    void forgetIdentity();

    void send(HttpRequest request, std::function<void(const HttpAnswer&)> heard);
    /// Whether the answer came: notes that the server answered or did not, and when to try again.
    bool noteAnswer(const HttpAnswer& answer);
    /// The next try waits, each wait twice the last, up to a minute.
    void backOff();
    void sendName();
    void sendRide();
    void askRecords();
    void askBoard(int level);
    void answerRideFetches();
    void heardRide(int level, const std::string& bytes, const HttpAnswer& answer);
    void heardName(const std::string& name, bool made, const HttpAnswer& answer);
    void heardRecords(const HttpAnswer& answer);
    // Needs an identity; sendRide and the renaming branch of sendName run only with one.
    std::string authorization() const { return "Bearer " + identity->id + "." + identity->secret; }
};

// Leaves identity empty without a store, without a file, or when the file fails identityIn. In the
// last case the file is set aside first, so that a later keepIdentity does not write over it.
void OnlineRecords::State::loadIdentity() {
    identityStore = openBlob ? openBlob(IDENTITY_FILE) : nullptr;
    if (!identityStore) return;
    auto bytes = identityStore->read();
    if (!bytes) return;
    auto json = JsonValue::parse(*bytes);
    identity = json ? identityIn(*json) : std::nullopt;
    if (!identity) {
        identityStore->setAsideDamaged("not a player's identity");
        std::fprintf(stderr, "frostwheel: %s is not a player's identity; it is kept aside and a new player is made\n",
                     IDENTITY_FILE);
    }
}

// A queue that does not decode is set aside whole, and the game starts with an empty one.
void OnlineRecords::State::loadOutbox() {
    outboxStore = openBlob ? openBlob(OUTBOX_FILE) : nullptr;
    if (!outboxStore) return;
    auto bytes = outboxStore->read();
    if (!bytes) return;
    if (auto rides = decodeOutbox(*bytes)) {
        outbox = std::move(*rides);
    } else {
        outboxStore->setAsideDamaged("not a list of rides to send");
        std::fprintf(stderr, "frostwheel: %s is damaged; it is kept aside, and the rides it held are not sent\n",
                     OUTBOX_FILE);
    }
}

void OnlineRecords::State::keepOutbox() {
    if (!outboxStore) return;
    // An empty queue is kept as no file at all, which loadOutbox reads back as empty.
    const bool kept = outbox.empty() ? outboxStore->remove() : outboxStore->write(encodeOutbox(outbox));
    // Only the first failure in a row is logged, since update tries again every two seconds.
    if (!kept && !outboxUnsaved)
        std::fprintf(stderr, "frostwheel: the rides waiting for the records server are not saved: %s\n",
                     outboxStore->problem().c_str());
    outboxUnsaved = !kept;
}

bool OnlineRecords::State::keepIdentity() {
    // Without a store this returns before identityUnsaved is touched. The player then lasts for
    // this run, and sendRide is not held back waiting for a save that cannot happen.
    if (!identityStore || !identity) return false;
    if (identityStore->write(identityBytes(*identity))) {
        identityUnsaved = false;
        return true;
    }
    if (!identityUnsaved)
        std::fprintf(stderr, "frostwheel: the player %s is not saved: %s\n", identity->id.c_str(),
                     identityStore->problem().c_str());
    identityUnsaved = true;
    return false;
}

void OnlineRecords::State::forgetIdentity() {
    // Another server's player (or one this server lost): its file is kept beside ours under its
    // own id, in case the game is pointed back at that server.
    std::fprintf(stderr, "frostwheel: the records server does not know the player %s; a new player is made\n",
                 identity->id.c_str());
    // The copy is written before the original is removed, because the secret stands nowhere else
    // on disk.
    if (openBlob && identityStore) {
        if (auto aside = openBlob("FrostwheelPlayer-" + identity->id + ".json")) aside->write(identityBytes(*identity));
        identityStore->remove();
    }
    // Places belonged to the lost player, while the levels' records hold for everyone and stay.
    // With declined cleared, nameState asks for a name again if rides are waiting.
    identity.reset();
    places.clear();
    declined = false;
}

void OnlineRecords::State::send(HttpRequest request, std::function<void(const HttpAnswer&)> heard) {
    // The handler is built before http.send returns the id, so both share a cell that is filled
    // afterwards. This relies on the client calling the handler after send has returned: an erase
    // before the insert below would leave the id in inFlight for good.
    auto id = std::make_shared<HttpClient::RequestId>(0);
    *id = http.send(request, [this, id, heard = std::move(heard)](const HttpAnswer& answer) {
        inFlight.erase(*id);
        heard(answer);
    });
    inFlight.insert(*id);
}

bool OnlineRecords::State::noteAnswer(const HttpAnswer& answer) {
    // Any status below 500 proves the server is there, even a 401 or 404. A 5xx counts as no
    // answer, so the wait grows and the request's own handler decides what is asked again.
    online = answer.answered && answer.status < 500;
    unreachable = !online;
    if (!online) {
        backOff();
        return false;
    }
    retryDelay = FIRST_RETRY_MS;
    if (answer.status == 429) {
        char* end = nullptr;
        const double seconds = std::strtod(answer.retryAfter.c_str(), &end);
        // Only a plain count of seconds is taken. "120" waits 120000 ms, "7200" is cut to the
        // hour's 3600000, and an empty header or a date waits one minute.
        const bool number = !answer.retryAfter.empty() && end && *end == '\0' && seconds >= 0;
        notBefore = now() + std::min(LONGEST_RETRY_AFTER_MS, number ? seconds * 1000 : LONGEST_RETRY_MS);
    }
    return true;
}

// Tries that keep failing are spaced 2, 4, 8, 16, 32 and then 60 seconds apart, until an answer or
// refreshRecords sets the delay back.
void OnlineRecords::State::backOff() {
    retryAt = now() + retryDelay;
    retryDelay = std::min(LONGEST_RETRY_MS, retryDelay * 2);
}

void OnlineRecords::State::sendName() {
    const std::string name = *nameToSend;
    JsonWriter body;
    body.beginObject().field("name", name).endObject();
    HttpRequest request;
    request.body = body.str();
    request.contentType = "application/json";
    // Settled when the request is made and carried to heardName, since identity may change before
    // the answer: without a player the name creates one, with a player it renames that one.
    const bool made = !identity;
    if (made) {
        request.method = "POST";
        request.url = apiBase + "/players";
    } else {
        request.method = "PUT";
        request.url = apiBase + "/players/me/name";
        request.headers.push_back({"Authorization", authorization()});
    }
    nameInFlight = true;
    send(std::move(request), [this, name, made](const HttpAnswer& answer) { heardName(name, made, answer); });
}

void OnlineRecords::State::heardName(const std::string& name, bool made, const HttpAnswer& answer) {
    nameInFlight = false;
    if (!noteAnswer(answer) || answer.status == 429) return;  // still to send
    if (answer.status == 401 && identity) {
        forgetIdentity();
        return;  // the same name goes again, as a new player's
    }
    // From here on the server has decided, so the name is not sent again, whatever the answer
    // says.
    nameToSend.reset();
    auto json = JsonValue::parse(answer.body);
    if (made && answer.status == 201 && json) {
        // A 201 whose body is no valid identity leaves identity empty and falls through to the log
        // line and Invalid below.
        identity = identityIn(*json);
        if (identity) {
            keepIdentity();
            nameRefused = NameState::Unneeded;
            return;
        }
    } else if (!made && answer.status == 200 && identity) {
        // The name the server reports wins over the one sent, which serves when the answer carries
        // none.
        auto kept = json ? json->string("name") : std::nullopt;
        identity->name = kept && !kept->empty() ? *kept : name;
        keepIdentity();
        nameRefused = NameState::Unneeded;
        return;
    }
    // Any status without a meaning of its own also ends as Invalid, so nameState shows a refusal
    // instead of silently dropping the name.
    if (answer.status == 409) nameRefused = NameState::Taken;
    else if (answer.status == 422) nameRefused = NameState::Invalid;
    else {
        std::fprintf(stderr, "frostwheel: the records server did not take the name (%s)\n", refusalText(answer).c_str());
        nameRefused = NameState::Invalid;
    }
}

void OnlineRecords::State::sendRide() {
    // The map is ordered, so the lowest level goes first. The queue must not be empty, which
    // update checks.
    const auto& [level, bytes] = *outbox.begin();
    HttpRequest request;
    request.method = "POST";
    request.url = apiBase + "/rides";
    request.body = bytes;
    request.contentType = "application/octet-stream";
    request.headers.push_back({"Authorization", authorization()});
    // The server may wait for a free checker before it rides the ride: an answer is worth the
    // wait, where a give-up would only send the same ride to be ridden again.
    request.limits.totalTimeoutS = 40;
    rideInFlight = {level, bytes};
    // The handler gets its own copy of the bytes: the references point into outbox, where bestKept
    // may replace the ride before the answer comes.
    send(std::move(request), [this, level = level, bytes = bytes](const HttpAnswer& answer) { heardRide(level, bytes, answer); });
}

void OnlineRecords::State::heardRide(int level, const std::string& bytes, const HttpAnswer& answer) {
    rideInFlight.reset();
    // The ride is still in outbox, so leaving here is enough for update to send it again once the
    // wait is over.
    if (!noteAnswer(answer) || answer.status == 429) return;
    if (answer.status == 401) {
        // A rename sent while the ride was under way may have heard its 401 first, and then the
        // identity is already gone.
        if (identity) forgetIdentity();
        return;  // the ride waits for the new player
    }
    if (answer.status == 200 || answer.status == 201) {
        // The ride counts as delivered by its status alone; a body that does not parse costs just
        // the news of rank and record.
        if (auto json = JsonValue::parse(answer.body)) {
            auto rank = json->integer("rank"), riders = json->integer("riders");
            if (rank && riders && *rank > 0) places[level] = {static_cast<int>(*rank), *riders};
            if (const JsonValue* record = json->get("record"); record && !record->isNull()) {
                LevelRecordView view{record->integer("timeMs").value_or(0), record->string("name").value_or(""),
                                     record->integer("ride").value_or(0), riders.value_or(0)};
                // Makes the level's entry if no list has named it yet, so a record can show before
                // the records are ever asked for.
                levels[level].record = view;
                if (riders) levels[level].riders = *riders;
            }
        }
    } else if (answer.status == 409 || answer.status == 413 || answer.status == 415 || answer.status == 422) {
        // These statuses judge the ride itself, and the same bytes would meet the same answer. The
        // ride therefore leaves the queue below, just as an accepted one does.
        std::fprintf(stderr, "frostwheel: the records server refused the ride of level %d (%s); it is not sent again\n",
                     level, refusalText(answer).c_str());
    } else {
        // Not an answer of the records API (a redirect, a page that is not there): the ride
        // stays queued, and goes again after a wait.
        backOff();
        return;
    }
    // A newer best kept meanwhile stays queued: it was not the ride the server answered.
    if (auto it = outbox.find(level); it != outbox.end() && it->second == bytes) {
        outbox.erase(it);
        keepOutbox();
    }
}

void OnlineRecords::State::askRecords() {
    // Cleared on sending, not on the answer, so a refresh asked for meanwhile leads to another
    // request.
    recordsWanted = false;
    recordsInFlight = true;
    if (records != Heard::Heard) records = Heard::Asking;
    HttpRequest request;
    request.url = apiBase + "/records";
    send(std::move(request), [this](const HttpAnswer& answer) { heardRecords(answer); });
}

void OnlineRecords::State::heardRecords(const HttpAnswer& answer) {
    recordsInFlight = false;
    const bool answered = noteAnswer(answer);
    auto json = answered && answer.status == 200 ? JsonValue::parse(answer.body) : std::nullopt;
    const std::vector<JsonValue>* list = json ? json->array("levels") : nullptr;
    if (!list) {
        // Unreachable: asked again with the rides; refused or garbled: left at what was heard.
        records = Heard::Failed;
        recordsWanted = !answered || answer.status == 429;
        // With records now Failed, every waiting fetch is told nullopt at once and does not hang
        // on until a later list.
        answerRideFetches();
        return;
    }
    // Built apart and then moved over the old map, so a level missing from the new list loses its
    // old record too.
    std::map<int, RecordsHeard> heard;
    for (const JsonValue& entry : *list) {
        auto level = entry.integer("level");
        if (!level) continue;
        RecordsHeard& h = heard[static_cast<int>(*level)];
        h.riders = entry.integer("riders").value_or(0);
        const JsonValue* record = entry.get("record");
        if (!record || record->isNull()) continue;
        auto timeMs = record->integer("timeMs"), ride = record->integer("ride");
        // A record without its time or its ride number is dropped, since the lines show the one
        // and answerRideFetches asks for the other. A missing name becomes empty.
        if (timeMs && ride) h.record = LevelRecordView{*timeMs, record->string("name").value_or(""), *ride, h.riders};
    }
    levels = std::move(heard);
    // Must come before answerRideFetches, which gives nullopt in any other state.
    records = Heard::Heard;
    answerRideFetches();
}

void OnlineRecords::State::askBoard(int level) {
    boardsWanted.erase(level);
    boardsAsking.insert(level);
    HttpRequest request;
    request.url = apiBase + "/levels/" + std::to_string(level) + "/board?player=" + identity->id;
    const std::string asked = identity->id;
    send(std::move(request), [this, level, asked](const HttpAnswer& answer) {
        boardsAsking.erase(level);
        if (!noteAnswer(answer) || answer.status == 429) {
            boardsWanted.insert(level);
            return;
        }
        auto json = answer.status == 200 ? JsonValue::parse(answer.body) : std::nullopt;
        // The player may have been replaced while the board was under way; a place of the old one
        // must not be shown as the new one's.
        if (!json || !identity || identity->id != asked) return;
        const JsonValue* you = json->get("you");
        const std::int64_t rank = you ? you->integer("rank").value_or(0) : 0;
        auto riders = json->integer("riders");
        // A "you" that is missing or null reads as rank 0, which removes a place known from
        // before.
        if (rank > 0 && riders) places[level] = {static_cast<int>(rank), *riders};
        else places.erase(level);
        if (riders) {
            // The count is held twice, in the entry and in the record's view, and both are brought
            // up to date.
            levels[level].riders = *riders;
            if (levels[level].record) levels[level].record->riders = *riders;
        }
    });
}

void OnlineRecords::State::answerRideFetches() {
    // The list is emptied before the loop, so a callback that asks for another ride adds to a
    // fresh list and does not disturb this one.
    for (auto& [level, done] : std::exchange(rideFetches, {})) {
        auto it = levels.find(level);
        if (records != Heard::Heard || it == levels.end() || !it->second.record) {
            done(std::nullopt);
            continue;
        }
        HttpRequest request;
        request.url = apiBase + "/rides/" + std::to_string(it->second.record->ride);
        request.limits.maxBytes = 64 * 1024;
        send(std::move(request), [this, done = std::move(done)](const HttpAnswer& answer) {
            // The result is ignored on purpose: a fetch is not repeated, and its caller hears
            // nullopt on any failure. The call still updates the online state and the waits.
            noteAnswer(answer);
            done(answer.answered && answer.status == 200 ? std::optional<std::string>(answer.body) : std::nullopt);
        });
    }
}

OnlineRecords::OnlineRecords(HttpClient& http, std::string apiBase, BlobOpener openBlob)
    : m_state(std::make_unique<State>(http, std::move(apiBase), std::move(openBlob))) {
    m_state->loadIdentity();
    m_state->loadOutbox();
}

OnlineRecords::~OnlineRecords() {
    for (HttpClient::RequestId id : m_state->inFlight) m_state->http.cancel(id);
}

void OnlineRecords::useClock(const Clock* clock) { m_state->clock = clock; }

void OnlineRecords::update() {
    State& s = *m_state;
    ++s.frames;
    // Taken out first, so a call queued by one of these runs at the next update and not in this
    // loop.
    for (auto& call : std::exchange(s.later, {})) call();
    // Stands before the tests for a server and its waits, so failed saves are repeated even when
    // the game plays offline.
    if (s.identityUnsaved || s.outboxUnsaved) {
        if (s.now() >= s.saveRetryAt) {
            s.saveRetryAt = s.now() + FIRST_RETRY_MS;
            if (s.identityUnsaved) s.keepIdentity();
            if (s.outboxUnsaved) s.keepOutbox();
        }
    }
    // The game's own asking sets retryAt back to 0 but leaves notBefore alone, so both are tested.
    if (!s.enabled() || s.now() < s.retryAt || s.now() < s.notBefore) return;
    // While the server is unreachable, one request at a time finds out when it is back.
    const bool probing = !s.online && !s.inFlight.empty();
    if (probing) return;
    // The name goes first, because no ride or board can be asked for without a player. While the
    // server is not known to be there, the repeated test after each step lets a request just sent
    // hold back the kinds below it.
    if (s.nameToSend && !s.nameInFlight) s.sendName();
    if (!s.online && !s.inFlight.empty()) return;
    if (s.recordsWanted && !s.recordsInFlight) s.askRecords();
    if (!s.online && !s.inFlight.empty()) return;
    // One ride at a time, and none while a name is under way, since that answer may bring or
    // replace the identity the ride is signed with.
    if (s.identity && !s.identityUnsaved && !s.outbox.empty() && !s.rideInFlight && !s.nameInFlight) s.sendRide();
    if (!s.online && !s.inFlight.empty()) return;
    // The loop runs over a copy, because askBoard erases the level from boardsWanted.
    if (s.identity)
        for (int level : std::set<int>(s.boardsWanted))
            if (!s.boardsAsking.count(level)) s.askBoard(level);
}

void OnlineRecords::bestKept(int level, const std::string& rideBytes) {
    State& s = *m_state;
    // Replaces an older ride of the same level that still waits, so at most one a level is queued.
    // It is saved at once, so a ride not yet sent outlasts a restart if the write succeeds.
    s.outbox[level] = rideBytes;
    s.keepOutbox();
    s.declined = false;
}

bool OnlineRecords::online() const { return m_state->online; }

void OnlineRecords::refreshRecords() {
    State& s = *m_state;
    s.recordsWanted = true;
    // The game asked: the next update tries at once, whatever the wait was.
    s.retryAt = 0;
    s.retryDelay = FIRST_RETRY_MS;
    if (s.enabled() && s.records != Heard::Heard) s.records = Heard::Asking;
}

void OnlineRecords::refreshBoard(int level) {
    // Without a player the wish just waits here, and update sends it once there is one.
    m_state->boardsWanted.insert(level);
    m_state->retryAt = 0;
}

std::optional<LevelRecordView> OnlineRecords::record(int level) const {
    auto it = m_state->levels.find(level);
    if (it == m_state->levels.end()) return std::nullopt;
    return it->second.record;
}

std::optional<BoardPlaceView> OnlineRecords::place(int level) const {
    if (!m_state->identity) return std::nullopt;
    auto it = m_state->places.find(level);
    if (it == m_state->places.end()) return std::nullopt;
    return it->second;
}

std::string OnlineRecords::winLine(int level) const {
    const State& s = *m_state;
    // "offline" covers both a game without a server address and a last request that found none. A
    // reachable server without a known record gives an empty line.
    if (!s.enabled() || s.unreachable) return "offline";
    auto r = record(level);
    if (!r) return "";
    auto p = place(level);
    // Rank 0 makes worldLine leave the place out.
    return worldLine(static_cast<double>(r->timeMs), p ? p->rank : 0, p ? p->riders : 0);
}

std::string OnlineRecords::selectLine(int level) const {
    const State& s = *m_state;
    if (!s.enabled() || s.unreachable) return "offline";
    auto r = record(level);
    return r ? worldLine(static_cast<double>(r->timeMs), 0, 0) : "";
}

void OnlineRecords::fetchRecordRide(int level, std::function<void(std::optional<std::string>)> done) {
    State& s = *m_state;
    if (!s.enabled()) {
        // done is called from a later update in every branch, never before this function returns,
        // so a caller may finish its own setup first.
        s.later.push_back([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    s.rideFetches.emplace_back(level, std::move(done));
    // One such call serves all the fetches queued so far; further ones then find the list empty
    // and do nothing.
    if (s.records == Heard::Heard) s.later.push_back([&s] { s.answerRideFetches(); });
    else refreshRecords();
}

NameState OnlineRecords::nameState() const {
    const State& s = *m_state;
    // The order decides: a name on its way hides an older refusal, and a refusal hides the rest. A
    // first name is wanted only once a ride waits that has no player to go under.
    if (s.nameToSend) return NameState::Sending;
    if (s.nameRefused != NameState::Unneeded) return s.nameRefused;
    if (s.identity || s.outbox.empty() || s.declined) return NameState::Unneeded;
    return NameState::Wanted;
}

std::string OnlineRecords::playerName() const { return m_state->identity ? m_state->identity->name : ""; }

void OnlineRecords::giveName(const std::string& name) {
    State& s = *m_state;
    // Serves a first name and a rename alike; sendName tells them apart by whether there is an
    // identity.
    s.nameToSend = name;
    s.nameRefused = NameState::Unneeded;
    s.retryAt = 0;
}

void OnlineRecords::declineName() {
    // The waiting rides stay queued. Clearing the refusal as well lets nameState fall back to
    // Unneeded.
    m_state->declined = true;
    m_state->nameRefused = NameState::Unneeded;
}

// A ride under way still counts, since it leaves the queue only when its answer is heard.
std::size_t OnlineRecords::queued() const { return m_state->outbox.size(); }

std::string OnlineRecords::playerId() const { return m_state->identity ? m_state->identity->id : ""; }

}  // namespace fw
