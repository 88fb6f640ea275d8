#pragma once
// The game's side of the records server (docs/api.md): it sends every new best while the server
// answers, keeps the ones it could not send in a queue that survives any kill, and keeps what it
// last heard of the boards for the screens to show. Nothing here ever waits: every request goes
// through the game's HTTP client and is answered at a later frame, or never; the game plays the
// same either way.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Storage.h"
#include "platform/net/Http.h"

namespace fw {

/// A level's record as the server last told it.
struct LevelRecordView {
    std::int64_t timeMs = 0;
    std::string name;
    std::int64_t ride = 0;     ///< the record ride's id on the server
    std::int64_t riders = 0;   ///< players on the level's board
};

/// The player's place on a level's board as the server last told it.
struct BoardPlaceView {
    int rank = 0;
    std::int64_t riders = 0;
};

/// Where the player's name stands.
enum class NameState {
    Unneeded,  ///< the player has an identity, or nothing waits to be sent
    Wanted,    ///< a best waits to be sent and the player has no identity: ask for a name
    Sending,   ///< the name was given and is on its way
    Taken,     ///< the server said the name belongs to another player: ask again
    Invalid,   ///< the server refused the name as one the game does not draw, or empty, or long
};

class OnlineRecords {
public:
    using BlobOpener = std::function<std::unique_ptr<BlobStore>(const std::string& recordName)>;

    /// `apiBase` is the server's address with "/api/v1" appended, no trailing slash ("" keeps
    /// the game offline for records). The identity and the queue are opened through `openBlob`.
    OnlineRecords(HttpClient& http, std::string apiBase, BlobOpener openBlob);
    ~OnlineRecords();
    OnlineRecords(const OnlineRecords&) = delete;
    OnlineRecords& operator=(const OnlineRecords&) = delete;

    /// Once a frame on the game thread, after the HTTP client delivered: sends what is queued
    /// when the server answered last and nothing is in flight.
    void update();

    /// A new best of `level` was kept as the ride file `rideBytes`. It is queued (on disk)
    /// before this returns, and sent when the server answers. A queued ride is sent at most
    /// once: an answer of any kind but a failure to reach the server takes it off the queue.
    void bestKept(int level, const std::string& rideBytes);

    /// Whether the last request to the server was answered (any status).
    bool online() const;

    /// Asks the server again for the records of every level (the level select, the win screen).
    void refreshRecords();
    /// Asks the server again for `level`'s board, for the player's place on it.
    void refreshBoard(int level);
    /// What the server last said of `level`'s record; nullopt when nobody rode it or unheard.
    std::optional<LevelRecordView> record(int level) const;
    /// The player's place on `level`'s board; nullopt without an identity, a best there, or word.
    std::optional<BoardPlaceView> place(int level) const;
    /// The line under the win screen's time: "World 00:09.87 · you 7th of 112" (the place left
    /// out when the player has none), "offline" when the server did not answer, "" while asking.
    std::string winLine(int level) const;
    /// A level tile's line on the level select: "World 00:09.87", "offline", or "".
    std::string selectLine(int level) const;

    /// Fetches the ride file of `level`'s record; `done` gets its bytes, or nullopt when there is
    /// no record or the server did not give it. Called on the game thread, at a later frame.
    void fetchRecordRide(int level, std::function<void(std::optional<std::string>)> done);

    NameState nameState() const;
    /// The player's name, "" before it has one.
    std::string playerName() const;
    /// The name the player typed: makes the player (or renames it, with an identity).
    void giveName(const std::string& name);
    /// The player chose not to name itself now: the queue waits, and the name is not asked
    /// again until the next new best.
    void declineName();

    /// For the runner's dump: what is queued, the identity's id (never its secret), the state.
    std::size_t queued() const;
    std::string playerId() const;

    /// Where the waits between tries (a few seconds, growing to a minute while the server does
    /// not answer; a 429's Retry-After) are measured. Without a clock, each `update` counts as
    /// a thirtieth of a second.
    void useClock(const Clock* clock);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace fw
