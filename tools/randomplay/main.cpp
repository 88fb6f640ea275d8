// frostwheel-randomplay: plays many random sessions of the real headless game, as a careless
// player would (taps where buttons are and where they are not, keys, swipes, trips to the
// background, network changes, ad events, races started anywhere), and checks after every step
// that the game has not locked itself up. Built with the sanitizers it also finds memory faults.
//
// Usage: frostwheel-randomplay [SESSIONS] [FIRST_SEED] [STEPS]
// Prints one line per session that broke a rule, then a summary; exits 1 if any did.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shared/SimRunner.h"
#include "code/Bike.h"
#include "code/Main.h"

namespace {

// Xorshift generator behind every random choice of a session. All of a session's draws come from
// one Dice in a fixed sequence, so adding, dropping or moving a draw changes everything the same
// seed does afterwards.
class Dice {
public:
    // The odd multiplier spreads neighbouring seeds far apart. Adding 1 gives seed 0 the state 1;
    // from a state of zero, the shifts and xors in next() would produce zeros for ever.
    explicit Dice(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // Gives 0 to n - 1. n must be above zero, since it is the divisor of the remainder.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Picks one of 100000 even steps from lo, with hi itself left out: between(-800, 1500) moves
    // in steps of 0.023.
    double between(double lo, double hi) { return lo + (hi - lo) * (next() % 100000) / 100000.0; }

private:
    std::uint64_t m_state;
};

/// The clips a player could aim at: anything wired to clicks or drawn as a button.
void clickables(const fw::Clip& clip, std::vector<const fw::Clip*>& out) {
    for (auto& ch : clip.children()) {
        // A hidden clip takes its whole subtree out of the list, because the recursion below is
        // skipped too.
        if (!ch->isShown()) continue;
        if (ch->buttonMode() || ch->clicked.connectedCount() > 0) out.push_back(ch.get());
        clickables(*ch, out);
    }
}

/// What must hold after every step; "" or the broken rule.
std::string brokenRule(fw::SimRunner& runner) {
    fw::Main& game = runner.game();
    // No rule applies until the root reaches frame 3, so steps played before that can fail only
    // through a command error or an exception.
    if (game.rootFrame() != 3) return "";
    // Looks by name through the root's direct children only; a clip nested deeper does not count
    // as shown.
    auto shows = [&](const char* name) {
        for (auto& c : game.root().children())
            if (c->name() == name) return true;
        return false;
    };
    if (game.lifecycle.exitScreenPop && !shows("ExitPopup")) return "the exit popup's flag is set with no popup shown";
    // The focus test matters: a race paused while the stage has no focus may lack its pause screen
    // without breaking the rule.
    if (game.raceRunning() && game.lifecycle.pauseGame && game.lifecycle.stageFocus && !shows("Pauza"))
        return "a race paused in the foreground with no pause screen";
    if (game.raceRunning() && game.shared().race.masina && game.shared().race.masina->bodyB) {
        double y = game.shared().race.masina->bodyB->position().y;
        // The finite test is needed as well as the limit, because a NaN compares false with 400
        // and would pass.
        if (!std::isfinite(y) || y > 400) return "the bike fell out of the world (y " + std::to_string(y) + ")";
    }
    if (game.root().numChildren() == 0) return "nothing on the display";
    return "";
}

// Plays one session and returns "" or a description of the first fault. The data folder is emptied
// beforehand and removed only after a session without fault, so a broken one leaves its files
// behind until that seed is played again.
std::string playSession(std::uint64_t seed, int steps, const std::filesystem::path& dataRoot) {
    Dice dice(seed);
    fw::SimOptions options;
    const fw::ScreenSize screens[] = {{1280, 720}, {1024, 768}, {1900, 480}, {800, 1280}, {2560, 1080}};
    options.screen = screens[dice.below(5)];
    options.dataDir = dataRoot / ("s" + std::to_string(seed));
    std::filesystem::remove_all(options.dataDir);
    options.seed = seed;
    options.adsSupported = dice.below(2) == 0;
    options.device = dice.below(2) ? "android" : "ios";
    if (dice.below(3)) options.cannedFeed = fw::EMPTY_FEED;  // online two sessions in three
    fw::SimRunner runner(options);
    std::ostringstream out;
    const char* keys[] = {"Up", "Down", "Left", "Right", "Space", "Control", "Back", "P"};
    const char* adEvents[] = {"ready on", "ready off", "received", "presented", "dismissed", "left"};
    std::vector<std::string> log;
    // A session in which the game asks to quit ends early and counts as unbroken.
    for (int step = 0; step < steps && !runner.host().quitRequested(); ++step) {
        std::string command;
        // One roll of 0 to 99 picks the kind of step, and the width of each band is its
        // percentage: 25 tick, 25 click, 20 key, 6 touch, 4 swipe, 5 focus, 3 network, 6 start, 4
        // ad and 2 dump.
        const int roll = dice.below(100);
        if (roll < 25) {
            // One time in eight the wait may last up to 400 ticks, otherwise up to 40.
            command = "tick " + std::to_string(1 + dice.below(dice.below(8) == 0 ? 400 : 40));
        } else if (roll < 50) {
            // Collected afresh for each click and dropped before the command runs, since these are
            // raw pointers into a display tree that the command may change.
            std::vector<const fw::Clip*> targets;
            clickables(runner.game().root(), targets);
            clickables(runner.session().stage.root(), targets);
            // With targets on display, three clicks in four aim at one; the rest, and every click
            // when there are none, land at a random point.
            if (!targets.empty() && dice.below(4)) {
                fw::Rect r = targets[dice.below(static_cast<int>(targets.size()))]->boundsIn(nullptr);
                // Aims at the middle of the bounds: x 100 and width 40 give 120.
                command = "click " + std::to_string(r.x + r.width / 2) + " " + std::to_string(r.y + r.height / 2);
            } else {
                command = "click " + std::to_string(dice.between(-800, 1500)) + " " + std::to_string(dice.between(-50, 575));
            }
        } else if (roll < 70) {
            // Direction and key are drawn without regard to what is held, so a key can come up
            // without having gone down, or go down twice.
            command = std::string("key ") + (dice.below(2) ? "down " : "up ") + keys[dice.below(8)];
        } else if (roll < 76) {
            command = std::string("touch ") + (dice.below(2) ? "down " : "up ") + std::to_string(1 + dice.below(3)) +
                      " " + std::to_string(dice.between(-200, 900)) + " " + std::to_string(dice.between(0, 525));
        } else if (roll < 80) {
            const char* ways[] = {"left", "right", "up", "down"};
            command = std::string("swipe ") + ways[dice.below(4)];
        } else if (roll < 85) {
            command = dice.below(2) ? "focus lost" : "focus gained";
        } else if (roll < 88) {
            command = "network change";
        } else if (roll < 94) {
            command = "start " + std::to_string(1 + dice.below(20));
        } else if (roll < 98) {
            command = std::string("ad ") + adEvents[dice.below(6)];
        } else {
            command = "dump";
        }
        // Logged before it runs, so the tail of a report ends with the step that broke the rule.
        log.push_back(command);
        std::string err = runner.command(command, out);
        // The output is not inspected; emptying the stream keeps it from growing over the session.
        out.str("");
        // Refusals a player's script can earn are fine; anything else is a fault of the game.
        if (!err.empty() && err.find("cannot run while the game is inactive") == std::string::npos &&
            err.find("needs the title") == std::string::npos && err.find("has ended") == std::string::npos)
            return "step " + std::to_string(step) + " '" + command + "': " + err;
        std::string rule = brokenRule(runner);
        if (!rule.empty()) {
            std::string tail;
            // Keeps the last 12 commands: with 30 logged it starts at index 18. The size is
            // compared before subtracting because the unsigned difference would wrap for a shorter
            // log.
            for (std::size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i) tail += " | " + log[i];
            return "step " + std::to_string(step) + ": " + rule + "; last steps" + tail;
        }
    }
    std::filesystem::remove_all(options.dataDir);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0, which the check below turns into the usage message for
    // SESSIONS and STEPS; for FIRST_SEED, 0 is an ordinary seed.
    const long sessions = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
    const std::uint64_t first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int steps = argc > 3 ? static_cast<int>(std::strtol(argv[3], nullptr, 10)) : 300;
    if (sessions <= 0 || steps <= 0) {
        std::cerr << "usage: frostwheel-randomplay [SESSIONS] [FIRST_SEED] [STEPS]\n";
        return 2;
    }
    const auto dataRoot = std::filesystem::temp_directory_path() / "frostwheel-randomplay";
    long broken = 0;
    for (long i = 0; i < sessions; ++i) {
        // Seeds run on from the first, so a reported session can be played alone: with FIRST_SEED
        // 50, the eighth session is seed 57, repeated by the arguments 1 57 and the same STEPS.
        const std::uint64_t seed = first + static_cast<std::uint64_t>(i);
        std::string fault;
        // An exception counts as that session's fault, and the remaining seeds are still played.
        try {
            fault = playSession(seed, steps, dataRoot);
        } catch (const std::exception& e) {
            fault = std::string("threw: ") + e.what();
        }
        if (!fault.empty()) {
            ++broken;
            std::cout << "seed " << seed << ": " << fault << '\n';
        }
    }
    std::cout << sessions << " sessions of " << steps << " steps, " << broken << " broke a rule\n";
    return broken ? 1 : 0;
}
