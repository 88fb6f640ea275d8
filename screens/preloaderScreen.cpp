#include "screens/preloaderScreen.h"

#include <cmath>
#include <numbers>

#include "platform/display/Stage.h"

namespace fw {

namespace {

constexpr double TAU = 2 * std::numbers::pi;
// Flakes fall through this band and come back in at its top; both edges lie off the stage.
constexpr double SNOW_TOP = -20;
constexpr double SNOW_SPAN = 565;
// One sledge run: it waits at the left, crosses from x -420 to 1120 (beyond the widest
// screen's edges), then waits again.
constexpr long SLEDGE_PERIOD = 210;
constexpr long SLEDGE_START = 12;
constexpr long SLEDGE_TICKS = 156;
constexpr double SLEDGE_FROM = -420;
constexpr double SLEDGE_TO = 1120;

struct FlakeKind {
    const char* className;
    double fall;   // design units a tick
    double drift;  // half the sideways sway
};
constexpr FlakeKind KINDS[] = {
    {"SplashFlakeSmall", 0.8, 4},
    {"SplashFlakeMid", 1.5, 9},
    {"SplashFlakeLarge", 2.3, 14},
};

/// Moves a clip to a place it jumps to rather than travels to: drawing between ticks shows it
/// there at once, never sweeping across the screen.
void jumpTo(Clip& clip, double x, double y) {
    clip.setPosition(x, y);
    clip.snapshotPose();
}

}  // namespace

double preloaderScreen::bankY(double x) { return 462 + 9 * std::sin((x + 150) * TAU / 780); }

void preloaderScreen::collectFlakes(const char* layer) {
    Clip::Ptr holder = m_clip.child(layer);
    if (!holder) return;
    int index = 0;
    for (const Clip::Ptr& c : holder->children()) {
        for (const FlakeKind& k : KINDS) {
            if (c->className() != k.className) continue;
            // Each flake keeps its own pace and sway, fixed by its place in the art.
            const double jitter = 0.85 + 0.3 * std::fmod(index * 0.618034, 1.0);
            m_flakes.push_back({c, c->x(), c->y(), k.fall * jitter, k.drift, index * 1.7});
        }
        ++index;
    }
}

void preloaderScreen::onAddedToStage() {
    if (auto bar = m_clip.child("preloaderBar")) bar->setVisible(false);
    if (!m_collected) {
        m_collected = true;
        collectFlakes("snowFar");
        collectFlakes("snowNear");
    }
    animate(m_ticks);
    if (Stage* stage = m_clip.stage()) m_tick = stage->enterFrame.connect([this] { animate(++m_ticks); });
}

void preloaderScreen::animate(long tick) {
    const double t = static_cast<double>(tick);
    for (Flake& f : m_flakes) {
        const double y = SNOW_TOP + std::fmod(f.y0 - SNOW_TOP + f.fall * t, SNOW_SPAN);
        const double x = f.x0 + f.drift * std::sin(f.phase + t * 0.045);
        if (y < f.clip->y()) {
            jumpTo(*f.clip, x, y);  // back in at the top
        } else {
            f.clip->setPosition(x, y);
        }
    }

    if (Clip::Ptr sledge = m_clip.child("sledge")) {
        const long run = tick - SLEDGE_START;
        const long step = run < 0 ? -1 : run % SLEDGE_PERIOD;
        const bool crossing = step >= 0 && step <= SLEDGE_TICKS;
        const double x = crossing ? SLEDGE_FROM + (SLEDGE_TO - SLEDGE_FROM) * step / SLEDGE_TICKS : SLEDGE_FROM;
        // Rides the bank: level with its top, turned with its slope, with a small bump now and then.
        const double slope = 9 * TAU / 780 * std::cos((x + 150) * TAU / 780);
        const double bump = crossing ? 1.6 * std::pow(std::sin(t * 0.35), 8) : 0;
        if (step == 0) {
            jumpTo(*sledge, x, bankY(x) - bump);
        } else {
            sledge->setPosition(x, bankY(x) - bump);
        }
        sledge->setRotation(std::atan(slope) * 180 / std::numbers::pi);
        sledge->setVisible(crossing);
    }

    if (Clip::Ptr spinner = m_clip.child("spinner")) spinner->setRotation(std::fmod(t * 9, 360));
    // Three dots after the word light one after another.
    for (int i = 0; i < 3; ++i) {
        if (Clip::Ptr dot = m_clip.child("dot" + std::to_string(i + 1))) {
            const double wave = std::cos(t * TAU / 36 - i * 0.9);
            dot->setAlpha(wave > 0 ? 0.35 + 0.65 * wave : 0.35);
        }
    }
}

}  // namespace fw
