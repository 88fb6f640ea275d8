#include "app/shared/SimRunner.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "code/LevelStore.h"
#include "platform/headless/CannedHttpClient.h"
#include "platform/core/JsonWriter.h"

namespace fw {

namespace {
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Every number a script gives is held within these, so that no command can overflow a count, run
// for days, or put a point so far out that the display's sums lose their meaning.
constexpr double MAX_TICKS = 10'000'000;  // a 30-minute ride is 54000 frames
constexpr double MAX_WAIT_MS = 333'333'333;
static_assert(MAX_WAIT_MS <= MAX_TICKS * HeadlessHost::FRAME_MS, "a wait may run no longer than a tick command");
constexpr double MAX_COORDINATE = 100'000;  // design-stage units; the stage is 700 wide
constexpr double MAX_PROGRESS_BYTES = 1e12;
constexpr double MIN_TOUCH_ID = -2147483648.0, MAX_TOUCH_ID = 2147483647.0;

/// A decimal number as a person writes one (`12`, `-3.5`, `1e3`): never hex, inf or nan.
bool number(const std::string& s, double& v) {
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

/// A number from `lo` to `hi` (and whole when asked).
bool numberIn(const std::string& s, double lo, double hi, bool whole, double& v) {
    return number(s, v) && v >= lo && v <= hi && (!whole || v == std::floor(v));
}

/// Two numbers from `lo` to `hi` into `a` and `b`; returns the first word that is not one, or null.
const std::string* badPair(const std::string& x, const std::string& y, double lo, double hi, double& a, double& b) {
    if (!numberIn(x, lo, hi, false, a)) return &x;
    if (!numberIn(y, lo, hi, false, b)) return &y;
    return nullptr;
}

std::string got(const std::string& word) { return "; got '" + word + "'"; }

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
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
        key = Key::Letter;
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return true;
    }
    return false;
}
}  // namespace

SimRunner::SimRunner(SimOptions options)
    : m_options(std::move(options)), m_host(m_options.screen), m_ads(m_options.adsSupported) {
    if (!m_options.feedServer.empty() && m_options.makeHttp) m_http = m_options.makeHttp(m_options.net);
    else m_http = std::make_unique<CannedHttpClient>(m_options.cannedFeed);
    auto makeSound = [this](const Catalog& catalog) {
        auto sound = std::make_unique<RecordingSoundSystem>(catalog.sounds(), m_host);
        m_sound = sound.get();
        return sound;
    };
    m_session = std::make_unique<GameSession>(m_host, m_host, makeSound, *m_http, m_ads, m_options.assetsDir,
                                              m_options.dataDir, m_options.seed);
    MainShared& shared = m_session->shared;
    shared.run.TYPE_DEVICE = m_options.device;
    if (!m_options.feedServer.empty()) shared.run.promotion.feedServer = m_options.feedServer;
    m_session->start();
    m_pads = std::make_unique<ScriptedPads>(m_session->stage);
}

SimRunner::~SimRunner() {
    // The game goes before the client whose requests it may still hold.
    m_session.reset();
}

void SimRunner::frame() {
    m_http->pump();
    m_http->deliver();
    m_host.advanceFrame(m_session->stage, m_session->tweens);
    m_sound->pump();
    m_session->pads->refresh();
    if (auto heard = m_focusFilter.settle(m_host.nowMs(), m_windowActive)) {
        if (*heard) m_session->stage.activated.emit();
        else m_session->stage.deactivated.emit();
    }
    ++m_frames;
}

Clip* SimRunner::resolve(const std::string& path) {
    std::string first = path.substr(0, path.find('.'));
    std::string rest = path.find('.') == std::string::npos ? "" : path.substr(path.find('.') + 1);
    for (Clip* top : {&game().root(), &m_session->stage.root()}) {
        // The topmost clip of that name wins, as a player would see it.
        auto& kids = top->children();
        for (std::size_t i = kids.size(); i-- > 0;) {
            if (kids[i]->name() != first) continue;
            Clip::Ptr found = rest.empty() ? kids[i] : kids[i]->find(rest);
            if (found) return found.get();
        }
    }
    return nullptr;
}

std::string SimRunner::command(const std::string& rawLine, std::ostream& out) {
    std::string line = rawLine.substr(0, rawLine.find('#'));
    auto w = words(line);
    if (w.empty()) return "";
    const std::string& cmd = w[0];
    Stage& stage = m_session->stage;
    double a = 0, b = 0;

    if (m_host.quitRequested()) return "the game has ended; '" + cmd + "' cannot run";

    if (cmd == "tick" && w.size() == 2) {
        if (!numberIn(w[1], 0, MAX_TICKS, true, a))
            return "tick takes a whole number of frames 0..10000000" + got(w[1]);
        for (long i = 0; i < static_cast<long>(a) && !m_host.quitRequested(); ++i) frame();
        return "";
    }
    if (cmd == "wait" && w.size() == 2) {
        if (!numberIn(w[1], 0, MAX_WAIT_MS, false, a))
            return "wait takes milliseconds 0..333333333 (ten million frames)" + got(w[1]);
        long n = std::lround(a / HeadlessHost::FRAME_MS);
        for (long i = 0; i < n && !m_host.quitRequested(); ++i) frame();
        return "";
    }
    if (cmd == "key" && w.size() == 3 && (w[1] == "down" || w[1] == "up")) {
        Key key;
        char letter;
        if (!keyByName(w[2], key, letter)) return "unknown key '" + w[2] + "'";
        if (w[1] == "down") {
            KeyEvent e = stage.dispatchKeyDown(key, letter);
            if (key == Key::Back && !e.defaultPrevented) m_host.quit();
        } else {
            stage.dispatchKeyUp(key, letter);
        }
        return "";
    }
    if (cmd == "click" && (w.size() == 2 || w.size() == 3)) {
        Point p;
        if (w.size() == 3) {
            if (auto bad = badPair(w[1], w[2], -MAX_COORDINATE, MAX_COORDINATE, a, b))
                return "click takes X Y, each -100000..100000, or a PATH" + got(*bad);
            p = {a, b};
        } else {
            Clip* c = resolve(w[1]);
            double lone = 0;
            if (!c && number(w[1], lone)) return "click takes X Y, two numbers, or a PATH; got one number '" + w[1] + "'";
            if (!c) return "no clip at '" + w[1] + "'";
            for (Clip* up = c; up; up = up->parent())
                if (!up->isShown()) return "'" + w[1] + "' is not shown";
            Rect r = c->boundsIn(nullptr);
            p = {r.x + r.width / 2, r.y + r.height / 2};
            if (!stage.visibleArea().contains(p)) return "'" + w[1] + "' lies off the display";
            if (const Clip* by = c->clippedAt(p)) {
                std::string name = by->path();
                if (name.rfind("root.", 0) == 0) name = name.substr(5);
                return "'" + w[1] + "' lies outside the part of '" + name + "' that is shown";
            }
            // The click lands where the clip is; whatever lies above it there takes it instead.
            Clip* target = stage.clickTargetAt(p);
            bool reaches = false;
            for (Clip* t = target; t; t = t->parent()) reaches = reaches || t == c;
            if (!reaches) {
                // Named as scripts name clips: from the game root's children on.
                if (!target && stage.modal()) return "'" + w[1] + "' lies beneath a popup that must be answered first";
                std::string by = target ? target->path() : "nothing";
                if (by.rfind("root.", 0) == 0) by = by.substr(5);
                return "'" + w[1] + "' is covered there by '" + by + "'";
            }
        }
        // As on the desktop, the mouse is also a finger.
        stage.dispatchTouchBegin({1, p});
        stage.dispatchTouchEnd({1, p});
        stage.dispatchClick(p);
        return "";
    }
    if (cmd == "touch" && (w.size() == 4 || w.size() == 5) && (w[1] == "down" || w[1] == "up")) {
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
            if (!c && number(w[3], lone))
                return "touch takes ID X Y, two numbers after the id, or ID PATH; got one number '" + w[3] + "'";
            if (!c) return "no clip at '" + w[3] + "'";
            Rect r = c->boundsIn(nullptr);
            p = {r.x + r.width / 2, r.y + r.height / 2};
        }
        TouchEvent e{static_cast<std::int64_t>(id), p};
        if (w[1] == "down") stage.dispatchTouchBegin(e);
        else stage.dispatchTouchEnd(e);
        return "";
    }
    if (cmd == "swipe" && w.size() == 2) {
        if (w[1] == "left") stage.dispatchSwipe({-1, 0});
        else if (w[1] == "right") stage.dispatchSwipe({1, 0});
        else if (w[1] == "up") stage.dispatchSwipe({0, -1});
        else if (w[1] == "down") stage.dispatchSwipe({0, 1});
        else return "swipe takes left, right, up or down";
        return "";
    }
    if (cmd == "focus" && w.size() == 2) {
        if (w[1] == "lost") windowReport(false);
        else if (w[1] == "gained") windowReport(true);
        else return "focus takes lost or gained";
        return "";
    }
    if (cmd == "fullscreen" && w.size() == 1) {
        switchFullScreen();
        return "";
    }
    if (cmd == "network" && w.size() == 2 && w[1] == "change") {
        stage.networkChanged.emit();
        return "";
    }
    if (cmd == "progress" && w.size() == 3) {
        if (auto bad = badPair(w[1], w[2], 0, MAX_PROGRESS_BYTES, a, b))
            return "progress takes LOADED TOTAL, each 0..1000000000000 (bytes)" + got(*bad);
        game().onProgress(a, b);
        return "";
    }
    if (cmd == "start" && w.size() == 2) {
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
    if (cmd == "settle" && w.size() == 1) {
        // Real time passes for the network; the game's clock stands still until the next frame.
        constexpr double LIMIT_SECONDS = 10;
        if (!m_http->settle(LIMIT_SECONDS))
            out << "settle: gave up after " << LIMIT_SECONDS << " s with " << m_http->active()
                << " requests still under way\n";
        return "";
    }
    if (cmd == "ad" && w.size() >= 2) return adCommand(w[1], w.size() == 3 ? w[2] : "");
    if (cmd == "pad" && w.size() >= 2) return padCommand(w);
    if (cmd == "dump" && w.size() == 1) {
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
        out.flush();
        return "";
    }
    if (cmd == "shot" && w.size() == 2) {
        if (!m_options.shot) return "'shot' needs a renderer, which this runner was built without";
        return m_options.shot(stage, m_options.assetsDir, m_options.screen, w[1]);
    }
    static const char* known[] = {"tick", "wait", "key", "click", "touch", "swipe", "focus", "network", "progress",
                                  "start", "dump", "shot", "settle", "ad", "pad", "fullscreen"};
    for (const char* k : known)
        if (cmd == k) return "bad arguments for '" + cmd + "': '" + line + "'";
    return "unknown command '" + cmd + "'";
}

std::string SimRunner::adCommand(const std::string& what, const std::string& arg) {
    if (what == "ready" && (arg == "on" || arg == "off")) {
        m_ads.setReady(arg == "on");
        return "";
    }
    if (!arg.empty()) return "bad arguments for 'ad': '" + what + " " + arg + "'";
    if (what == "received") m_ads.deliverReceived();
    else if (what == "presented") m_ads.deliverPresented();
    else if (what == "dismissed") m_ads.deliverDismissed();
    else if (what == "left") m_ads.deliverLeft();
    else return "ad takes 'ready on|off', 'received', 'presented', 'dismissed' or 'left'";
    return "";
}

void SimRunner::windowReport(bool active) {
    m_windowActive = active;
    if (auto heard = m_focusFilter.report(active, m_host.nowMs())) {
        if (*heard) m_session->stage.activated.emit();
        else m_session->stage.deactivated.emit();
    }
}

void SimRunner::switchFullScreen() {
    SettingsRecord& settings = game().settingsRecord();
    settings.setFullScreen(!settings.fullScreen());
    m_focusFilter.switchStarted(m_host.nowMs());
    // What window managers are seen to do: the window loses the focus while it is rearranged and
    // gets it back; the game stays active throughout.
    windowReport(false);
    windowReport(true);
}

std::string SimRunner::padCommand(const std::vector<std::string>& w) {
    const std::string usage = "pad takes 'added', 'removed', 'down NAME', 'up NAME' or 'axis NAME VALUE'";
    if (w.size() == 2 && w[1] == "added") {
        m_pads->add();
        return "";
    }
    if (w.size() == 2 && w[1] == "removed") return m_pads->remove();
    if (w.size() == 3 && (w[1] == "down" || w[1] == "up")) return m_pads->button(w[2], w[1] == "down");
    if (w.size() == 4 && w[1] == "axis") {
        double v = 0;
        if (!number(w[3], v)) return "pad axis takes NAME VALUE, VALUE a number" + got(w[3]);
        return m_pads->axis(w[2], v);
    }
    return usage;
}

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
