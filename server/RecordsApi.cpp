/*
 * Answers the HTTP calls of the records service by turning requests into store calls and ride
 * checks, and their results into JSON or ride bytes. route() wraps each handler so that an
 * unreachable store becomes a 503 in one place. The helpers that take the response (nameFromBody,
 * withinLimit, caller, physicsOf) share one rule: an empty or false result means the refusal is
 * already written, so the handler must return at once without touching the response again. A
 * submitted ride passes through the caller's credentials, the rate limit and the checker pool, and
 * reaches the store only with an ok verdict.
 */
#include "server/RecordsApi.h"

#include <charconv>
#include <chrono>

#include "code/RideFile.h"
#include "platform/core/Sha256.h"
#include "server/Credentials.h"
#include "server/HttpReplies.h"
#include "server/Log.h"
#include "server/PlayerNames.h"
#include "server/RiderPool.h"

namespace fw::server {

using httplib::Request;
using httplib::Response;
using nlohmann::json;

namespace {

// Compared with the body's size before parsing, so a larger body never reaches the JSON parser.
constexpr std::size_t MAX_JSON_BYTES = 4 * 1024;
constexpr int TOP_COUNT = 20;
constexpr int AROUND_COUNT = 5;
/// How long a ride waits for a free checker before it is answered 503.
constexpr std::chrono::seconds CHECKER_WAIT{20};

// The periods in these names are not enforced here: they hold only because the calls to
// withinLimit pass windows of 60, 3600 and 60 seconds. Change a name and its window together.
constexpr int ADDRESS_REQUESTS_A_MINUTE = 600;
constexpr int ADDRESS_PLAYERS_AN_HOUR = 20;
constexpr int PLAYER_RIDES_A_MINUTE = 30;

// Reads the whole text as a decimal number of at least 1. "12" gives 12; "", "0", "-3", "+3",
// "12x" and a number too large for 64 bits all give nullopt, because from_chars must succeed and
// also stop exactly at the end of the text.
std::optional<std::int64_t> positiveNumber(const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

// Compares the media type alone: parameters after ';' and trailing spaces are dropped and case is
// ignored, so "Application/JSON ; charset=utf-8" matches "application/json". `type` itself must be
// given in lower case. A missing header reads as "" and does not match.
bool hasType(const Request& req, const std::string& type) {
    std::string given = req.get_header_value("Content-Type");
    given = given.substr(0, given.find(';'));
    while (!given.empty() && given.back() == ' ') given.pop_back();
    for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return given == type;
}

// The JSON library makes an object of this list because each element is a pair that starts with a
// string. "ride" carries the ride's id, the number that GET /api/v1/rides/<id> takes.
json entryJson(const BoardEntry& e) {
    return {{"rank", e.rank}, {"name", e.name}, {"timeMs", e.timeMs}, {"ticks", e.ticks}, {"ride", e.rideId}};
}

json entriesJson(const std::vector<BoardEntry>& entries) {
    // Started as an array so that an empty list is sent as []; a default json value would be sent
    // as null.
    json out = json::array();
    for (const BoardEntry& e : entries) out.push_back(entryJson(e));
    return out;
}

/// The name field of a JSON body, checked; nullopt when the request was answered.
std::optional<CheckedName> nameFromBody(const Request& req, Response& res) {
    if (req.body.size() > MAX_JSON_BYTES) {
        refuse(res, 413, "too-large", "a JSON body is at most 4 KB");
        return std::nullopt;
    }
    if (!hasType(req, "application/json")) {
        refuse(res, 415, "bad-type", "the body must be sent as application/json");
        return std::nullopt;
    }
    // The false turns exceptions off: malformed text comes back as a discarded value, which the
    // next test answers with 400 instead of a throw leaving the handler.
    const json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        refuse(res, 400, "bad-request", "the body is not a JSON object");
        return std::nullopt;
    }
    const auto name = body.find("name");
    if (name == body.end() || !name->is_string()) {
        refuse(res, 400, "bad-request", "the body has no string field 'name'");
        return std::nullopt;
    }
    NameCheck checked = checkPlayerName(name->get<std::string>());
    if (!checked.name) {
        refuse(res, 422, "name-invalid", checked.reason);
        return std::nullopt;
    }
    return std::move(checked.name);
}

}  // namespace

// The store and the pool are held by reference and must outlive this object; the settings are
// copied.
RecordsApi::RecordsApi(Store& store, RiderPool& riders, ApiSettings settings)
    : m_store(store), m_riders(riders), m_settings(settings) {}

// The handlers registered here capture `this`, so the object must stay alive and in place as long
// as the server can call them. Only StoreUnavailable is caught; any other exception passes on to
// the HTTP library. In the patterns, ([^/]+) captures a single path segment, which the handler
// reads as matches[1] and must validate itself.
void RecordsApi::route(httplib::Server& server) {
    auto bound = [this](void (RecordsApi::*call)(const Request&, Response&)) {
        return [this, call](const Request& req, Response& res) {
            try {
                (this->*call)(req, res);
            } catch (const StoreUnavailable& e) {
                logFailure(std::string("the database did not answer: ") + e.what());
                refuse(res, 503, "unavailable", "the records' database does not answer; try again later");
            }
        };
    };
    server.Post("/api/v1/players", bound(&RecordsApi::createPlayer));
    server.Put("/api/v1/players/me/name", bound(&RecordsApi::renamePlayer));
    server.Post("/api/v1/rides", bound(&RecordsApi::submitRide));
    server.Get(R"(/api/v1/levels/([^/]+)/board)", bound(&RecordsApi::board));
    server.Get("/api/v1/records", bound(&RecordsApi::records));
    server.Get(R"(/api/v1/rides/([^/]+))", bound(&RecordsApi::rideFile));
    server.Get(R"(/api/v1/players/([^/]+)/bests)", bound(&RecordsApi::bests));
    server.Get("/api/v1/health", bound(&RecordsApi::health));
}

// Counts in fixed windows aligned to the clock, so requests in the same window share one counter
// under `key`. With 60-second windows, a request at second 125 counts in the window that starts at
// 120, and a refusal there sends Retry-After: 55. With rate limits off, the store is not asked at
// all.
bool RecordsApi::withinLimit(const std::string& key, int seconds, int limit, Response& res) {
    if (!m_settings.rateLimits) return true;
    using namespace std::chrono;
    const std::int64_t now = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t windowStart = now - now % seconds;
    if (m_store.countRequest(key, windowStart, limit)) return true;
    res.set_header("Retry-After", std::to_string(std::max<std::int64_t>(1, windowStart + seconds - now)));
    refuse(res, 429, "too-many-requests", "too many requests; try again after the time Retry-After gives");
    return false;
}

// Needs its own catch because it is not one of the handlers route() wraps. If the store cannot
// count the request, the request is refused with 503 rather than let through uncounted.
bool RecordsApi::admit(const Request& req, Response& res) {
    try {
        return withinLimit("addr:" + req.remote_addr + ":all", 60, ADDRESS_REQUESTS_A_MINUTE, res);
    } catch (const StoreUnavailable& e) {
        logFailure(std::string("the database did not answer: ") + e.what());
        refuse(res, 503, "unavailable", "the records' database does not answer; try again later");
        return false;
    }
}

// A malformed header, an unknown id and a wrong secret get the same 401 text, so the answer does
// not tell which ids exist. `player` can only be set when `given` is, which is what makes reading
// given->secret valid after the !player test.
std::optional<PlayerRecord> RecordsApi::caller(const Request& req, Response& res) {
    const std::string header = req.get_header_value("Authorization");
    if (header.empty()) {
        refuse(res, 401, "unauthorised", "this call needs 'Authorization: Bearer <id>.<secret>'");
        return std::nullopt;
    }
    const std::optional<Credentials> given = parseBearer(header);
    std::optional<PlayerRecord> player;
    if (given) player = m_store.player(given->id);
    if (!player || !secretMatches(given->secret, player->secretHash)) {
        refuse(res, 401, "unauthorised", "no player has that id and secret");
        return std::nullopt;
    }
    return player;
}

std::optional<int> RecordsApi::physicsOf(const Request& req, Response& res) {
    // Without the parameter the query is about the version this server rides. The upper bound
    // below also keeps the cast to int lossless; "0", "abc" and "70000" are answered 400.
    if (!req.has_param("physics")) return PHYSICS_VERSION;
    const auto n = positiveNumber(req.get_param_value("physics"));
    if (!n || *n > 65535) {
        refuse(res, 400, "bad-request", "physics must be a version number");
        return std::nullopt;
    }
    return static_cast<int>(*n);
}

// The request is counted before the name is looked at, so attempts with an invalid or taken name
// use up the hourly limit too.
void RecordsApi::createPlayer(const Request& req, Response& res) {
    if (!withinLimit("addr:" + req.remote_addr + ":players", 3600, ADDRESS_PLAYERS_AN_HOUR, res)) return;
    const std::optional<CheckedName> name = nameFromBody(req, res);
    if (!name) return;
    const Credentials credentials = makeCredentials();
    // The store receives only the hash of the secret. The reply below is where the secret itself
    // is handed out, and caller() later compares what the player sends with this hash. Whether the
    // name is free is decided by this one call, not by an earlier lookup that another request
    // could overtake.
    if (!m_store.createPlayer({credentials.id, name->name, name->key, secretHash(credentials.secret)})) {
        refuse(res, 409, "name-taken", "another player has that name");
        return;
    }
    replyJson(res, 201, {{"id", credentials.id}, {"secret", credentials.secret}, {"name", name->name}});
}

void RecordsApi::renamePlayer(const Request& req, Response& res) {
    const std::optional<PlayerRecord> player = caller(req, res);
    if (!player) return;
    const std::optional<CheckedName> name = nameFromBody(req, res);
    if (!name) return;
    if (!m_store.renamePlayer(player->id, name->name, name->key)) {
        refuse(res, 409, "name-taken", "another player has that name");
        return;
    }
    replyJson(res, 200, {{"id", player->id}, {"name", name->name}});
}

// The cheap tests come first, since a check occupies a checker process for a whole simulated ride.
// The limit is counted per player and before the size and type tests, so a submission refused by
// those has been counted as well.
void RecordsApi::submitRide(const Request& req, Response& res) {
    const std::optional<PlayerRecord> player = caller(req, res);
    if (!player) return;
    if (!withinLimit("player:" + player->id + ":rides", 60, PLAYER_RIDES_A_MINUTE, res)) return;
    if (req.body.size() > MAX_RIDE_BYTES) {
        refuse(res, 413, "too-large", "a ride file is at most 64 KB");
        return;
    }
    if (!hasType(req, "application/octet-stream")) {
        refuse(res, 415, "bad-type", "a ride must be sent as application/octet-stream");
        return;
    }
    // Holds this HTTP worker until a checker comes free, for at most CHECKER_WAIT, and then for
    // the ride itself. With no checker left alive the pool returns at once.
    const std::optional<RideVerdict> verdict = m_riders.check(req.body, CHECKER_WAIT);
    if (!verdict) {
        logFailure(m_riders.alive() > 0 ? "every checker stayed busy; a ride was answered 503"
                                        : "no checker is left; a ride was answered 503");
        refuse(res, 503, "unavailable", "every checker is busy; try again later");
        return;
    }
    // The verdict brings its own status, error code and reason, which are passed on as they are. A
    // 409 also names the server's physics version, so the client can tell which one is expected.
    if (!verdict->ok) {
        json body = {{"error", verdict->error}, {"reason", verdict->reason}};
        if (verdict->status == 409) body["physics"] = verdict->physics;
        replyJson(res, verdict->status, body);
        return;
    }
    // Level, ticks and time come from the server's own ride. The hash covers the exact bytes
    // received, and the schema allows a player one ride per hash.
    CheckedRide ride;
    ride.playerId = player->id;
    ride.physics = verdict->physics;
    ride.level = verdict->level;
    ride.ticks = verdict->ticks;
    ride.timeMs = verdict->timeMs;
    ride.fileSha = hexOf(sha256(req.body));
    ride.file = req.body;
    const KeptRide kept = m_store.keepRide(ride);
    // Asked after keepRide so that the rank takes this ride into account. One top entry and none
    // around are enough: the top entry is the record and `you` the player's own standing. A rank
    // of 0 means the board has no entry for the player.
    const Board board = m_store.board(ride.physics, ride.level, player->id, 1, 0);
    json answer = {{"ride", kept.rideId}, {"level", ride.level}, {"physics", ride.physics},
                   {"ticks", ride.ticks}, {"timeMs", ride.timeMs}, {"best", kept.best},
                   {"rank", board.you ? board.you->rank : 0}, {"riders", board.riders}, {"record", nullptr}};
    if (!board.top.empty()) {
        const BoardEntry& r = board.top.front();
        answer["record"] = {{"name", r.name}, {"timeMs", r.timeMs}, {"ride", r.rideId}};
    }
    // Sending the same file again is not an error: it gets the same form of answer with 200, where
    // a newly kept ride gets 201.
    replyJson(res, kept.duplicate ? 200 : 201, answer);
}

// Open to callers without credentials; the optional player id only selects whose surroundings and
// own entry are included. The level is tested before the physics version, so an unknown level is
// 404 whatever the query says. That test also makes the later cast to int lossless.
void RecordsApi::board(const Request& req, Response& res) {
    const auto level = positiveNumber(req.matches[1]);
    if (!level || *level > m_settings.levelCount) {
        refuse(res, 404, "not-found", "no such level");
        return;
    }
    const std::optional<int> physics = physicsOf(req, res);
    if (!physics) return;
    std::optional<std::string> player;
    if (req.has_param("player")) {
        player = req.get_param_value("player");
        if (!isHex(*player, 32)) {
            refuse(res, 400, "bad-request", "player must be a player's id (32 hexadecimal digits)");
            return;
        }
    }
    const Board b = m_store.board(*physics, static_cast<int>(*level), player, TOP_COUNT, AROUND_COUNT);
    replyJson(res, 200,
              {{"level", *level}, {"physics", *physics}, {"riders", b.riders}, {"top", entriesJson(b.top)},
               {"around", entriesJson(b.around)}, {"you", b.you ? entryJson(*b.you) : json(nullptr)}});
}

void RecordsApi::records(const Request& req, Response& res) {
    const std::optional<int> physics = physicsOf(req, res);
    if (!physics) return;
    json levels = json::array();
    for (const LevelRecord& r : m_store.records(*physics, m_settings.levelCount))
        levels.push_back({{"level", r.level}, {"riders", r.riders},
                          {"record", r.record ? entryJson(*r.record) : json(nullptr)}});
    replyJson(res, 200, {{"physics", *physics}, {"levels", levels}});
}

// A segment that is not a positive number gets the same 404 as an id the store does not have, and
// the store is not asked for it.
void RecordsApi::rideFile(const Request& req, Response& res) {
    const auto id = positiveNumber(req.matches[1]);
    std::optional<std::string> file;
    if (id) file = m_store.rideFile(*id);
    if (!file) {
        refuse(res, 404, "not-found", "no such ride");
        return;
    }
    res.status = 200;
    res.set_content(*file, "application/octet-stream");
}

void RecordsApi::bests(const Request& req, Response& res) {
    const std::string id = req.matches[1];
    const std::optional<int> physics = physicsOf(req, res);
    if (!physics) return;
    std::optional<PlayerRecord> player;
    // Only a well-formed id is looked up; anything else falls through to the same 404 as an
    // unknown player.
    if (isHex(id, 32)) player = m_store.player(id);
    if (!player) {
        refuse(res, 404, "not-found", "no such player");
        return;
    }
    json list = json::array();
    for (const PlayerBest& b : m_store.bests(*physics, id))
        list.push_back({{"level", b.level}, {"timeMs", b.entry.timeMs}, {"ticks", b.entry.ticks},
                        {"rank", b.entry.rank}, {"riders", b.riders}, {"ride", b.entry.rideId}});
    replyJson(res, 200, {{"id", player->id}, {"name", player->name}, {"bests", list}});
}

bool RecordsApi::bodyAcceptable(const Request& req, Response& res) {
    // The library caps a body by its Content-Length only: a chunked body would be read whole
    // into memory before any handler ran, and a compressed one is unpacked in memory. The
    // game's clients always say the length and never compress.
    if (req.has_header("Transfer-Encoding")) {
        refuse(res, 411, "length-required", "a body must give its length (Content-Length), not come in chunks");
        return false;
    }
    const std::string encoding = req.get_header_value("Content-Encoding");
    // A missing header reads as "" and passes, as does "identity", which means no compression.
    if (!encoding.empty() && encoding != "identity") {
        refuse(res, 415, "bad-type", "a body is not taken compressed");
        return false;
    }
    return true;
}

void RecordsApi::health(const Request&, Response& res) {
    // One living checker is enough to count as healthy, even if others have left the pool.
    if (m_store.healthy() && m_riders.alive() > 0)
        replyJson(res, 200, {{"ok", true}});
    else
        refuse(res, 503, "unavailable", "the records' database does not answer");
}

}  // namespace fw::server
