// The runner's script commands: the table of them, and each one's handler.

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "app/shared/SimRunner.h"
#include "app/shared/RideFiles.h"
#include "code/LevelStore.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/OneLine.h"

namespace fw {

namespace {

// Every number a script gives is held within these, so that no command can overflow a count, run
// for days, or put a point so far out that the display's sums lose their meaning.
constexpr double MAX_TICKS = 10'000'000;  // a 30-minute ride is 54000 frames
// At thirty frames a second, ten million frames last 333,333,333.3 ms; this is that figure cut to
// whole milliseconds. The assertion below catches a change to one limit that forgets the other.
constexpr double MAX_WAIT_MS = 333'333'333;
static_assert(MAX_WAIT_MS <= MAX_TICKS * HeadlessHost::FRAME_MS, "a wait may run no longer than a tick command");
constexpr double MAX_COORDINATE = 100'000;  // design-stage units; the stage is 700 wide
constexpr double MAX_PROGRESS_BYTES = 1e12;
// The range of a signed 32-bit integer, which a double holds exactly, so the later cast of an id
// loses nothing.
constexpr double MIN_TOUCH_ID = -2147483648.0, MAX_TOUCH_ID = 2147483647.0;

/// A decimal number as a person writes one (`12`, `-3.5`, `1e3`): never hex, inf or nan.
bool number(const std::string& s, double& v) {
    // The character test keeps out spaces, hex, inf and nan, which strtod would accept. It still
    // passes words such as `1-2` or `e`; there strtod stops before the end of the word, so `*end`
    // is not the terminator. `1e999` is read to its end but overflows to infinity, which isfinite
    // refuses.
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

/// A number from `lo` to `hi` (and whole when asked).
bool numberIn(const std::string& s, double lo, double hi, bool whole, double& v) {
    // Both ends are included. `whole` judges the value and not the spelling, so `12.0` and `1e3`
    // pass as whole numbers. `v` may be overwritten even when the answer is false.
    return number(s, v) && v >= lo && v <= hi && (!whole || v == std::floor(v));
}

/// Two numbers from `lo` to `hi` into `a` and `b`; returns the first word that is not one, or null.
const std::string* badPair(const std::string& x, const std::string& y, double lo, double hi, double& a, double& b) {
    // The pointer returned is to the caller's own string, so it must not outlive the script words.
    // When the first word is bad, `b` is not touched.
    if (!numberIn(x, lo, hi, false, a)) return &x;
    if (!numberIn(y, lo, hi, false, b)) return &y;
    return nullptr;
}

std::string got(const std::string& word) { return "; got '" + shortened(word) + "'"; }

// Names match with their case: `Up` is a key, `up` is not. A single letter in either case gives
// Key::Letter with the capital in `letter`; for named keys `letter` is 0. On false `key` is not
// set, so callers must not read it.
bool keyByName(const std::string& name, Key& key, char& letter) {
    letter = 0;
    static const std::pair<const char*, Key> named[] = {{"Up", Key::Up},       {"Down", Key::Down},
                                                        {"Left", Key::Left},   {"Right", Key::Right},
                                                        {"Space", Key::Space}, {"Control", Key::Control},
                                                        {"Back", Key::Back}};
    for (auto& [n, k] : named)
        if (name == n) {
            key = k;
            return true;
        }
    // The casts matter: isalpha and toupper are undefined for a negative char, which a non-ASCII
    // byte can be.
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        key = Key::Letter;
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return true;
    }
    return false;
}
}  // namespace

// Needs at least the name in `w`, or the subtraction wraps around. A `maxArgs` of ANY is the
// largest size_t, so no count exceeds it.
bool SimCommand::takes(const ScriptWords& w) const {
    const std::size_t args = w.size() - 1;
    if (args < minArgs || args > maxArgs) return false;
    if (!firstArgOneOf) return true;
    // Guards the read of w[1] below, for an entry that restricts its first argument yet allows
    // none.
    if (args == 0) return false;
    // The list is split into words so that a match is of a whole word: with "down up", `up` passes
    // and `own` does not.
    std::istringstream choices(firstArgOneOf);
    for (std::string choice; choices >> choice;)
        if (choice == w[1]) return true;
    return false;
}

std::span<const SimCommand> SimRunner::commands() {
    using R = SimRunner;
    constexpr std::size_t ANY = SimCommand::ANY;
    // The handlers index `w` without testing its size, relying on the counts here: `key` needs 2
    // because keyCommand reads w[2]. Lowering a minimum therefore means changing the handler as
    // well. Where the first-word column is null, a wrong word reaches the handler, which answers
    // with its own message, as `swipe` and `focus` do. The table is static because the span
    // returned points into it.
    static constexpr SimCommand table[] = {
        {"tick", "N", 1, 1, nullptr, &R::tickCommand},
        {"wait", "MS", 1, 1, nullptr, &R::waitCommand},
        {"key", "down|up NAME", 2, 2, "down up", &R::keyCommand},
        {"click", "X Y | PATH", 1, 2, nullptr, &R::clickCommand},
        {"touch", "down|up ID X Y | down|up ID PATH", 3, 4, "down up", &R::touchCommand},
        {"swipe", "left|right|up|down", 1, 1, nullptr, &R::swipeCommand},
        {"focus", "lost|gained", 1, 1, nullptr, &R::focusCommand},
        {"fullscreen", "", 0, 0, nullptr, &R::fullscreenCommand},
        {"network", "change", 1, 1, "change", &R::networkCommand},
        {"progress", "LOADED TOTAL", 2, 2, nullptr, &R::progressCommand},
        {"start", "LEVEL", 1, 1, nullptr, &R::startCommand},
        {"settle", "", 0, 0, nullptr, &R::settleCommand},
        {"ad", "ready on|off | received|presented|dismissed|left", 1, ANY, nullptr, &R::adCommand},
        {"pad", "added|removed | down|up NAME | axis NAME VALUE", 1, ANY, nullptr, &R::padCommand},
        {"dump", "", 0, 0, nullptr, &R::dumpCommand},
        {"shot", "FILE", 1, 1, nullptr, &R::shotCommand},
        {"save-ride", "FILE", 1, 1, nullptr, &R::saveRideCommand},
        {"ride", "FILE", 1, 1, nullptr, &R::rideCommand},
        {"type", "TEXT", 1, ANY, nullptr, &R::typeCommand},
        {"type-backspace", "", 0, 0, nullptr, &R::typeBackspaceCommand},
        {"type-enter", "", 0, 0, nullptr, &R::typeEnterCommand},
        {"type-cancel", "", 0, 0, nullptr, &R::typeCancelCommand},
    };
    return table;
}

std::string SimRunner::usage() {
    std::string text;
    for (const SimCommand& c : commands()) {
        text += c.name;
        // Commands without arguments have an empty usage, and get no trailing space.
        if (*c.usage) text += std::string(" ") + c.usage;
        text += '\n';
    }
    return text;
}

std::string SimRunner::tickCommand(const ScriptWords& w, std::ostream& out) {
    double a = 0;
    if (!numberIn(w[1], 0, MAX_TICKS, true, a))
        return "tick takes a whole number of frames 0..10000000" + got(w[1]);
    // The quit is tested before each frame, so a game that ends midway stops the loop, and the
    // command still succeeds. Zero frames is valid and does nothing.
    for (long i = 0; i < static_cast<long>(a) && !m_host.quitRequested(); ++i) frame();
    return "";
}

std::string SimRunner::waitCommand(const ScriptWords& w, std::ostream& out) {
    double a = 0;
    if (!numberIn(w[1], 0, MAX_WAIT_MS, false, a))
        return "wait takes milliseconds 0..333333333 (ten million frames)" + got(w[1]);
    // Rounds to the nearest frame rather than up. At thirty frames a second 100 ms is 3 frames, 17
    // ms is 1, and 10 ms is none at all.
    long n = std::lround(a / HeadlessHost::FRAME_MS);
    for (long i = 0; i < n && !m_host.quitRequested(); ++i) frame();
    return "";
}

std::string SimRunner::keyCommand(const ScriptWords& w, std::ostream& out) {
    Stage& stage = m_session->stage;
    Key key;
    char letter;
    if (!keyByName(w[2], key, letter)) return "unknown key '" + shortened(w[2]) + "'";
    if (w[1] == "down") {
        KeyEvent e = stage.dispatchKeyDown(key, letter);
        // Back closes the game unless a listener claimed the key by preventing its default. After
        // that, command() refuses further commands.
        if (key == Key::Back && !e.defaultPrevented) m_host.quit();
    } else {
        stage.dispatchKeyUp(key, letter);
    }
    return "";
}

// With coordinates, the point is clicked whatever lies there. With a path, the clip's centre is
// clicked, but first the command makes sure that a player could hit the clip at that point, and
// otherwise says what stands in the way. A script thus fails with a reason instead of clicking
// something else unnoticed.
std::string SimRunner::clickCommand(const ScriptWords& w, std::ostream& out) {
    Stage& stage = m_session->stage;
    double a = 0, b = 0;
    Point p;
    // The command's own name counts, so three words mean X and Y.
    if (w.size() == 3) {
        if (auto bad = badPair(w[1], w[2], -MAX_COORDINATE, MAX_COORDINATE, a, b))
            return "click takes X Y, each -100000..100000, or a PATH" + got(*bad);
        p = {a, b};
    } else {
        Clip* c = resolve(w[1]);
        double lone = 0;
        // The path is tried before the number, so a clip whose name is a number can still be
        // clicked. A number that names no clip is taken for a forgotten Y.
        if (!c && number(w[1], lone)) return "click takes X Y, two numbers, or a PATH; got one number '" + shortened(w[1]) + "'";
        if (!c) return "no clip at '" + shortened(w[1]) + "'";
        // A clip can be marked as shown and still be invisible because a clip that holds it is
        // not, so the whole chain of parents is tested.
        for (Clip* up = c; up; up = up->parent())
            if (!up->isShown()) return "'" + shortened(w[1]) + "' is not shown";
        // The point is the middle of the bounds: a box at 100, 40 that is 60 wide and 20 high is
        // clicked at 130, 50.
        Rect r = c->boundsIn(nullptr);
        p = {r.x + r.width / 2, r.y + r.height / 2};
        if (!stage.visibleArea().contains(p)) return "'" + shortened(w[1]) + "' lies off the display";
        if (const Clip* by = c->clippedAt(p)) {
            std::string name = by->path();
            // rfind with position 0 tests whether the name starts with "root."; the five
            // characters are dropped because resolve() takes paths from the root's children on.
            if (name.rfind("root.", 0) == 0) name = name.substr(5);
            return "'" + shortened(w[1]) + "' lies outside the part of '" + name + "' that is shown";
        }
        // The click lands where the clip is; whatever lies above it there takes it instead.
        Clip* target = stage.clickTargetAt(p);
        // The target may be a clip inside `c`, such as a label on a button, so its parents are
        // climbed. `c` is reached if it is the target or holds it; with no target the loop does
        // not run and `reaches` stays false.
        bool reaches = false;
        for (Clip* t = target; t; t = t->parent()) reaches = reaches || t == c;
        if (!reaches) {
            // Named as scripts name clips: from the game root's children on.
            if (!target && stage.modal()) return "'" + shortened(w[1]) + "' lies beneath a popup that must be answered first";
            std::string by = target ? target->path() : "nothing";
            if (by.rfind("root.", 0) == 0) by = by.substr(5);
            return "'" + shortened(w[1]) + "' is covered there by '" + by + "'";
        }
    }
    // As on the desktop, the mouse is also a finger.
    stage.dispatchTouchBegin({1, p});
    stage.dispatchTouchEnd({1, p});
    // Sent after the finger has been lifted, so touch listeners have seen a complete tap before
    // the click arrives.
    stage.dispatchClick(p);
    return "";
}

// Five words mean `down ID X Y`, four mean `down ID PATH`. The path form aims at the clip's centre
// as click does, but without asking whether the clip is shown, clipped or covered. Nothing here
// pairs a `down` with an `up`; the script must send both with the same id. click uses id 1 for its
// own finger.
std::string SimRunner::touchCommand(const ScriptWords& w, std::ostream& out) {
    Stage& stage = m_session->stage;
    double a = 0, b = 0;
    double id = 0;
    if (!numberIn(w[2], MIN_TOUCH_ID, MAX_TOUCH_ID, true, id) || id == 0)
        return "touch ids are whole numbers other than 0, -2147483648..2147483647" + got(w[2]);
    Point p;
    if (w.size() == 5) {
        if (auto bad = badPair(w[3], w[4], -MAX_COORDINATE, MAX_COORDINATE, a, b))
            return "touch takes ID X Y, X and Y each -100000..100000, or ID PATH" + got(*bad);
        p = {a, b};
    } else {
        Clip* c = resolve(w[3]);
        double lone = 0;
        // A lone number that names no clip is reported as a missing Y, not as an unknown clip.
        if (!c && number(w[3], lone))
            return "touch takes ID X Y, two numbers after the id, or ID PATH; got one number '" + shortened(w[3]) + "'";
        if (!c) return "no clip at '" + shortened(w[3]) + "'";
        Rect r = c->boundsIn(nullptr);
        p = {r.x + r.width / 2, r.y + r.height / 2};
    }
    TouchEvent e{static_cast<std::int64_t>(id), p};
    if (w[1] == "down") stage.dispatchTouchBegin(e);
    else stage.dispatchTouchEnd(e);
    return "";
}

std::string SimRunner::swipeCommand(const ScriptWords& w, std::ostream& out) {
    Stage& stage = m_session->stage;
    // The direction is a unit step in stage coordinates, where y grows downwards, so up is -1.
    if (w[1] == "left") stage.dispatchSwipe({-1, 0});
    else if (w[1] == "right") stage.dispatchSwipe({1, 0});
    else if (w[1] == "up") stage.dispatchSwipe({0, -1});
    else if (w[1] == "down") stage.dispatchSwipe({0, 1});
    else return "swipe takes left, right, up or down";
    return "";
}

// The report passes through windowReport(), whose filter decides when the game hears of it. A game
// that has not reacted at once may do so in a later frame.
std::string SimRunner::focusCommand(const ScriptWords& w, std::ostream& out) {
    if (w[1] == "lost") windowReport(false);
    else if (w[1] == "gained") windowReport(true);
    else return "focus takes lost or gained";
    return "";
}

std::string SimRunner::fullscreenCommand(const ScriptWords& w, std::ostream& out) {
    switchFullScreen();
    return "";
}

std::string SimRunner::networkCommand(const ScriptWords& w, std::ostream& out) {
    Stage& stage = m_session->stage;
    // `w` goes unread because the table already admits no word but `change`.
    stage.networkChanged.emit();
    return "";
}

// The four type commands all come through here, so they share both refusals: a device without a
// keyboard, and a game that has no text field waiting.
std::string SimRunner::typed(TextEntryEvent event) {
    if (m_host.textEntry() != TextEntry::Keyboard) return "the device has no keyboard (--no-keyboard)";
    if (!m_host.typing()) return "the game is not asking for text";
    m_session->stage.dispatchTextEntry(std::move(event));
    return "";
}

std::string SimRunner::typeCommand(const ScriptWords& w, std::ostream&) {
    // The words as typed, one space between two (a script line is split at spaces).
    std::string text = w[1];
    // Runs of spaces were lost in the split, so `type a  b` inserts "a b". A `#` cannot be typed,
    // since command() cuts the line there.
    for (std::size_t i = 2; i < w.size(); ++i) text += " " + w[i];
    return typed({TextEntryEvent::Kind::Insert, text});
}

std::string SimRunner::typeBackspaceCommand(const ScriptWords&, std::ostream&) {
    return typed({TextEntryEvent::Kind::Backspace, ""});
}

std::string SimRunner::typeEnterCommand(const ScriptWords&, std::ostream&) {
    return typed({TextEntryEvent::Kind::Submit, ""});
}

std::string SimRunner::typeCancelCommand(const ScriptWords&, std::ostream&) {
    return typed({TextEntryEvent::Kind::Cancel, ""});
}

std::string SimRunner::progressCommand(const ScriptWords& w, std::ostream& out) {
    double a = 0, b = 0;
    // The two are not compared: a total of 0, or more loaded than the total, goes to the game as
    // given.
    if (auto bad = badPair(w[1], w[2], 0, MAX_PROGRESS_BYTES, a, b))
        return "progress takes LOADED TOTAL, each 0..1000000000000 (bytes)" + got(*bad);
    game().onProgress(a, b);
    return "";
}

// The checks run from the most basic on, and nothing is changed until all have passed. Levels
// count from 1.
std::string SimRunner::startCommand(const ScriptWords& w, std::ostream& out) {
    double a = 0;
    if (!numberIn(w[1], 1, LevelStore::LEVEL_COUNT, true, a))
        return "start takes a level, a whole number 1.." + std::to_string(LevelStore::LEVEL_COUNT) + got(w[1]);
    if (game().rootFrame() != 3) return "'start' needs the title to have been reached";
    // Every way a player starts a race is closed while the game is in the background.
    if (!game().lifecycle.stageFocus) return "'start' cannot run while the game is inactive (after 'focus lost')";
    // A tapped level button only exists on a screen shown after a teardown.
    if (game().raceRunning()) game().resetLevel();
    game().playGame(a, true);
    return "";
}

std::string SimRunner::settleCommand(const ScriptWords& w, std::ostream& out) {
    // Real time passes for the network; the game's clock stands still until the next frame.
    constexpr double LIMIT_SECONDS = 10;
    // Giving up is a note in the output, not an error: the command returns "" and the script goes
    // on with requests still open.
    if (!m_http->settle(LIMIT_SECONDS))
        out << "settle: gave up after " << LIMIT_SECONDS << " s with " << m_http->active()
            << " requests still under way\n";
    return "";
}

std::string SimRunner::adCommand(const ScriptWords& w, std::ostream& out) {
    // Every word after the event counts: a line with more than the form takes is refused whole.
    std::string arg;
    // The space goes between words and not before the first, so `ad ready on` gives exactly "on",
    // which adEvent() compares whole. `ad ready on now` gives "on now" and is refused.
    for (std::size_t i = 2; i < w.size(); ++i) arg += (i > 2 ? " " : "") + w[i];
    return adEvent(w[1], arg);
}

// The table lets any number of words through, so the forms are told apart here by count and first
// word. The count includes `pad` itself: `pad axis NAME VALUE` is four. A line that fits no form,
// such as `pad added twice`, falls through to the usage text.
std::string SimRunner::padCommand(const ScriptWords& w, std::ostream& out) {
    const std::string usage = "pad takes 'added', 'removed', 'down NAME', 'up NAME' or 'axis NAME VALUE'";
    if (w.size() == 2 && w[1] == "added") {
        m_pads->add();
        return "";
    }
    if (w.size() == 2 && w[1] == "removed") return m_pads->remove();
    if (w.size() == 3 && (w[1] == "down" || w[1] == "up")) return m_pads->button(w[2], w[1] == "down");
    if (w.size() == 4 && w[1] == "axis") {
        double v = 0;
        // Any finite number passes this test; no range is applied before it is handed on.
        if (!number(w[3], v)) return "pad axis takes NAME VALUE, VALUE a number" + got(w[3]);
        return m_pads->axis(w[2], v);
    }
    return usage;
}

std::string SimRunner::dumpCommand(const ScriptWords& w, std::ostream& out) {
    // The game writes its own state and calls the lambda to add what the runner knows and the game
    // does not, such as the ad requests made.
    out << game().dumpJson(m_host.ticks(), [this](JsonWriter& j) {
        j.key("adRequests").beginArray();
        for (const std::string& r : m_ads.requests()) j.value(r);
        j.endArray();
        j.field("interstitialReady", m_ads.interstitialReady()).field("bannerShown", m_ads.bannerShown());
        PadInput& pads = *m_session->pads;
        j.field("padsConnected", pads.connected()).field("padSteers", pads.steering());
        j.field("padFocus", pads.navigator().focusedPath());
        j.field("fullScreen", game().settingsRecord().fullScreen());
    }) << '\n';
    // Flushed so that a program reading the output through a pipe has the dump before the next
    // command runs.
    out.flush();
    return "";
}

std::string SimRunner::shotCommand(const ScriptWords& w, std::ostream& out) {
    Stage& stage = m_session->stage;
    // The drawing function is an option of the runner, so the runner itself needs no renderer;
    // without one the command is an error.
    if (!m_options.shot) return "'shot' needs a renderer, which this runner was built without";
    return m_options.shot(stage, m_options.assetsDir, m_options.screen, w[1]);
}

std::string SimRunner::saveRideCommand(const ScriptWords& w, std::ostream& out) {
    const std::optional<Ride>& ride = game().bestRides().lastRide();
    if (!ride) return "save-ride: no race has handed off to its results yet (or it ran over ten minutes)";
    // Written as the game keeps its rides: atomically, through a temporary file beside it.
    const std::filesystem::path file = w[1];
    // The store takes a directory and a name, so the path is split: `out/a.ride` becomes `out` and
    // `a.ride`. A bare name leaves the directory empty.
    FileBlobStore kept(file.parent_path(), file.filename().string());
    return kept.write(encodeRide(*ride)) ? "" : "save-ride: " + kept.problem();
}

// A file that cannot be read returns an error, which ends the script in run(). This differs from a
// ride that is read but refused, which is merely noted in the output.
std::string SimRunner::rideCommand(const ScriptWords& w, std::ostream& out) {
    if (game().rootFrame() != 3) return "'ride' needs the title to have been reached";
    if (!game().lifecycle.stageFocus) return "'ride' cannot run while the game is inactive (after 'focus lost')";
    std::string problem;
    auto bytes = readRideFile(w[1], problem);
    if (!bytes) return "ride: " + problem;
    // A ride the game refuses is said on its screen, as a player would see it; the script goes on.
    if (std::string refused = game().watchRideFile(*bytes); !refused.empty()) out << "ride: " << refused << '\n';
    return "";
}

// `ready` is the one event with an argument and is dealt with first. After it any argument is an
// error, so `received now` is refused instead of being run as `received`. A bare `ready` has no
// argument, passes that test and ends at the list of forms.
std::string SimRunner::adEvent(const std::string& what, const std::string& arg) {
    if (what == "ready" && (arg == "on" || arg == "off")) {
        m_ads.setReady(arg == "on");
        return "";
    }
    if (!arg.empty()) return "bad arguments for 'ad': '" + shortened(what + " " + arg) + "'";
    if (what == "received") m_ads.deliverReceived();
    else if (what == "presented") m_ads.deliverPresented();
    else if (what == "dismissed") m_ads.deliverDismissed();
    else if (what == "left") m_ads.deliverLeft();
    else return "ad takes 'ready on|off', 'received', 'presented', 'dismissed' or 'left'";
    return "";
}

}  // namespace fw
