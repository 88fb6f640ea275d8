/*
 * Puts the online records on the win, congratulation and level-select screens, and fetches a
 * record's ride to watch it or to race against it. updateRecords drives the display: it advances
 * m_records first, then rewrites whichever of those screens is on stage, and lastly lets the name
 * question react. A press on a record button goes through onRecordRide, whose callback checks the
 * ride before handing it to watchRide or raceTheRecord. The latter leaves it in m_recordRival,
 * where initiateGame looks for a rival. writeRecords reports the same state as JSON.
 */
#include "code/Main.h"

namespace fw {

namespace {
/// Where a tile's record line sits: across its foot, beneath the medal in its corner.
constexpr double TILE_RECORD_X = 0, TILE_RECORD_Y = 40;
// The instance name by which showTileRecords finds the line that layTileRecords added to a tile.
constexpr const char* TILE_RECORD = "record";
constexpr const char* RECORD_UNAVAILABLE_TEXT = "The record's ride could not be fetched";
constexpr const char* RECORD_OTHER_VERSION_TEXT = "The record was ridden with another version of the game";

Clip::Ptr tileOf(Clip& selectScreen, int level) {
    return selectScreen.find("containerHolder.zone1.level" + std::to_string(level));
}

void setTextIfChanged(Clip& field, const std::string& text) {
    if (field.text() != text) field.setText(text);
}
}  // namespace

void Main::updateRecords() {
    m_records->update();
    // The result screens go by the level whose results are shown, while level select below goes by
    // m_shared.currentLevel.
    if (screens.winScreen && screens.winScreen->onStage())
        showRecordsOn(*screens.winScreen, m_shownResults.level, "worldLine", m_records->winLine(m_shownResults.level));
    if (screens.congraScreen && screens.congraScreen->onStage())
        showRecordsOn(*screens.congraScreen, m_shownResults.level, "worldLine",
                      m_records->winLine(m_shownResults.level));
    if (screens.selectLevelScreen && screens.selectLevelScreen->onStage()) {
        const int level = static_cast<int>(m_shared.currentLevel);
        // A null line name leaves the text alone, so only the two record buttons are switched
        // here.
        showRecordsOn(*screens.selectLevelScreen, level, nullptr, "");
        showTileRecords(*screens.selectLevelScreen);
        if (auto b = screens.selectLevelScreen->child("nameBtn")) b->setVisible(m_records->online());
    }
    // Runs whatever screen is up, because it also closes a name panel that has left the stage. It
    // comes after update() so that it sees the newest name state.
    updateNameEntry();
}

// Redraws at once with what is known; an answer that comes later shows at the next updateRecords.
void Main::askRecordsFor(int level) {
    m_records->refreshRecords();
    m_records->refreshBoard(level);
    updateRecords();
}

void Main::showRecordsOn(Clip& screen, int level, const char* lineName, const std::string& line) {
    if (lineName)
        if (auto t = screen.child(lineName)) setTextIfChanged(*t, line);
    // The record's buttons are there only while a record is known: offline they are not.
    const bool known = m_records->record(level).has_value();
    for (const char* name : {"raceRecordBtn", "watchRecordBtn"})
        if (auto b = screen.child(name); b && b->visible() != known) b->setVisible(known);
}

// Gives each tile found one hidden line, which showTileRecords later fills. Run it once per built
// screen: a second run would add a second child of the same name.
void Main::layTileRecords(Clip& selectScreen) {
    for (int n = 1; n <= levelCount(); ++n) {
        Clip::Ptr tile = tileOf(selectScreen, n);
        if (!tile) continue;
        Clip::Ptr line = m_platform.catalog.make("TileRecord");
        line->setName(TILE_RECORD);
        line->setMouseEnabled(false);
        line->setMouseChildren(false);
        line->setPosition(TILE_RECORD_X, TILE_RECORD_Y);
        line->setVisible(false);
        tile->addChild(line);
    }
}

// Every tile shows its level's record; offline, only the current level's tile says so, rather
// than twenty tiles saying the same word.
void Main::showTileRecords(Clip& selectScreen) {
    const bool offline = !m_records->online();
    for (int n = 1; n <= levelCount(); ++n) {
        Clip::Ptr tile = tileOf(selectScreen, n);
        Clip::Ptr line = tile ? tile->child(TILE_RECORD) : nullptr;
        if (!line) continue;
        // Offline with current level 3, tile 3 gets selectLine(3) and the other tiles get "",
        // which hides their lines below.
        const bool shown = offline ? n == static_cast<int>(m_shared.currentLevel) : true;
        const std::string text = shown ? m_records->selectLine(n) : "";
        if (auto t = line->child("text")) setTextIfChanged(*t, text);
        if (line->visible() != !text.empty()) line->setVisible(!text.empty());
    }
}

void Main::onRecordRide(Clip* control, bool race) {
    auto at = rideScreenOf(control);
    if (!at || !m_records->record(at->second)) return;
    // Named copies, not a structured binding: the page's compiler cannot capture those.
    const WatchOrigin from = at->first;
    const int level = at->second;
    // Numbers the presses so that only the latest counts: if press 2 follows press 1, the answer
    // to 1 finds m_recordAsks at 2 and is dropped.
    const std::uint64_t ask = ++m_recordAsks;
    // Held weakly, so a pending fetch does not keep a closed screen alive; lock() then gives null
    // and the answer is ignored.
    std::weak_ptr<Clip> screen = control->parent()->weak_from_this();
    m_records->fetchRecordRide(level, [this, ask, screen, from, level, race](std::optional<std::string> bytes) {
        // The ride arrives at a later frame: it is taken only on the screen it was asked from,
        // still calm, and for the last press.
        Clip::Ptr s = screen.lock();
        if (ask != m_recordAsks || !s || !s->onStage() || raceRunning() || !lifecycle.stageFocus ||
            lifecycle.exitScreenPop || nameEntryOpen())
            return;
        if (!bytes) {
            showRideMessage(RECORD_UNAVAILABLE_TEXT);
            return;
        }
        RideExpectations expect = m_bestRides->expectations();
        // The level is the one fixed at the press, not whatever is current when the bytes arrive.
        expect.level = level;
        RideReading reading = readRide(*bytes, expect);
        // A ride that reads well but did not end in a win is turned down too.
        if (!reading.ride || reading.ride->result != RideResult::Win) {
            const bool otherVersion =
                reading.problem == RideProblem::OtherPhysics || reading.problem == RideProblem::OtherLevelHash;
            showRideMessage(otherVersion ? RECORD_OTHER_VERSION_TEXT : RECORD_UNAVAILABLE_TEXT);
            return;
        }
        if (race) raceTheRecord(*reading.ride, level);
        else watchRide(*reading.ride, from);
    });
}

void Main::raceTheRecord(const Ride& ride, int level) {
    for (const Clip::Ptr& screen : {screens.winScreen, screens.congraScreen, screens.selectLevelScreen})
        if (screen) m_buttons.unsubscribe(*screen);
    Save();
    // Copied, because the ride belongs to the callback's local reading. It must be set before the
    // race is built: initiateGame uses the rival only if its level matches the one started.
    m_recordRival = ride;
    playGame(level, false);
}

void Main::writeRecords(JsonWriter& j) const {
    const OnlineRecords& r = *m_records;
    j.key("records").beginObject();
    j.field("online", r.online());
    j.field("queued", static_cast<double>(r.queued()));
    j.field("playerId", r.playerId());
    j.field("playerName", r.playerName());
    static constexpr const char* NAME_STATES[] = {"unneeded", "wanted", "sending", "taken", "invalid"};
    // The state's number is the index, so NAME_STATES must keep the order of NameState and grow
    // with it.
    j.field("nameState", std::string(NAME_STATES[static_cast<int>(r.nameState())]));
    j.field("winLine", m_shownResults.level > 0 ? r.winLine(m_shownResults.level) : std::string());
    j.key("selectLines").beginArray();
    // Entry 0 of the array is level 1.
    for (int n = 1; n <= static_cast<int>(settings.totalLevels); ++n) j.value(r.selectLine(n));
    j.endArray();
    j.key("rival");
    if (m_recordRival) j.value(static_cast<double>(m_recordRival->level));
    else j.null();
    j.key("nameEntry");
    if (m_nameEntry.panel) {
        j.beginObject();
        j.field("text", m_nameEntry.text).field("sent", m_nameEntry.sent);
        Clip::Ptr message = m_nameEntry.panel->child("message");
        j.field("message", message ? message->text() : std::string());
        Clip::Ptr keys = m_nameEntry.panel->child("keyboard");
        // True only while the game's own keyboard is showing, which openNameEntry arranges when
        // the host offers no text entry.
        j.field("keyboard", keys && keys->visible());
        j.endObject();
    } else {
        j.null();
    }
    j.endObject();
}

}  // namespace fw
