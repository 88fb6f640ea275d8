#include <cmath>
#include <string_view>

#include "code/Bike.h"
#include "code/CrashEffects.h"
#include "code/Main.h"
#include "code/Viewport.h"
#include "code/custom_contact_listener.h"

namespace fw {

void Main::Update() {
    MainShared& s = m_shared;
    RaceFlags& flags = s.raceFlags;
    const bool frozen = raceFrozen();
    if (!frozen) {
        // A replay's flags take the place of the player's; either way the tick's flags are
        // recorded before the bike reads them.
        if (m_replay) {
            auto played = m_replay->player.next();
            // A ride that has not handed off by its last tick does not ride as it was recorded.
            if (!played) {
                endReplay();
                return;
            }
            setRideFlags(*played, s.controls, controlPress);
        }
        m_bestRides->recordFlags(rideFlagsOf(s.controls, controlPress));
        updateInterface();
        if (!flags.gameOver && !flags.levelPass && s.race.masina) {
            s.race.masina->getKeys({s.controls, controlPress, m_contactListener->isInAir()});
        }
        updateEngineSound();
        if (m_race.viewport) m_race.viewport->updateViewport();

        // One countdown serves both endings; with both flags set the lost block counts first.
        auto countdown = [this](const char* result) {
            raceState.timeBeforEndScreen -= 1;
            if (raceState.timeBeforEndScreen != 0) return false;
            m_bestRides->finishRide(std::string_view(result) == "win" ? RideResult::Win : RideResult::Lost);
            // A replay hands off to the screen it came from, with nothing of a race's results.
            if (m_replay) {
                endReplay();
                return true;
            }
            outcome.result = result;
            if (outcome.result == "lost") outcome.mesaj = "Try Again";
            if (raceState.canShowResults) {
                raceState.canShowResults = false;
                showResults();
                m_ads.showInterstitial();
            }
            stopEngineSounds();
            return true;
        };
        if (flags.gameOver) {
            if (auto anim = s.race.interfata ? s.race.interfata->child("trickanim") : nullptr) {
                if (auto name = anim->find("trick.trickname")) name->setText("");
                anim->gotoAndPlay(2);
            }
            if (countdown("lost")) return;
        }
        if (flags.levelPass && countdown("win")) return;

        _world->step(settings.timeStep, static_cast<int>(settings.velocityIterations),
                     static_cast<int>(settings.positionIterations));
        _world->clearForces();
        if (m_race.crashEffects) m_race.crashEffects->step();
    }
    syncDisplay();
    if (!frozen && s.race.masina) m_bestRides->recordTick(*s.race.masina);
}

RideResult Main::rideOutTheCountdown() {
    RaceFlags& flags = m_shared.raceFlags;
    double left = raceState.timeBeforEndScreen;
    // The same steps as the tick's once a race is decided: its countdown, then the world's step
    // (the bike reads no controls any more). Each tick takes at least one off the countdown.
    for (;;) {
        m_bestRides->recordFlags(rideFlagsOf(m_shared.controls, controlPress));
        if (flags.gameOver && --left == 0) return RideResult::Lost;
        if (flags.levelPass && --left == 0) return RideResult::Win;
        _world->step(settings.timeStep, static_cast<int>(settings.velocityIterations),
                     static_cast<int>(settings.positionIterations));
        _world->clearForces();
        if (m_shared.race.masina) m_bestRides->recordTick(*m_shared.race.masina);
    }
}

// Every moving graphic follows its body, frozen or not.
void Main::syncDisplay() {
    const double scale = settings.world_scale;
    for (physics::Body* body : m_shared.race.dinamicObjects) {
        BodyTag* tag = BodyTag::of(body);
        if (!tag || !tag->graphic) continue;
        physics::Vec2 p = body->position();
        // Bodies turn in radians and clips in degrees: half of pi becomes 90.
        double rotation = body->angle() * 180 / M_PI;
        if (tag->isWheel()) rotation += 0.01;
        tag->graphic->place(p.x * scale, p.y * scale, rotation);
    }
}

// Whole milliseconds, so that the differences added to gameTime leave no fractions: 100.7 and
// 117.4 are read as 100 and 117, which adds 17.
double Main::clockMs() const { return std::floor(m_platform.clock.nowMs()); }

void Main::updateInterface() {
    double now = clockMs();
    // Adds the time since the last call. Frozen ticks do not come here, so initialTime must be
    // moved up to the present before play resumes, or the freeze counts as race time.
    raceState.gameTime += now - raceState.initialTime;
    raceState.initialTime = now;
    // The label changes once a second; build its text only then.
    const long shownSecond = static_cast<long>(std::floor(raceState.gameTime / 1000));
    if (m_race.hudTime && shownSecond != m_race.hudTimeShown) {
        m_race.hudTimeShown = shownSecond;
        m_race.hudTime->setText("Time: " + raceTime(raceState.gameTime));
    }
}

}  // namespace fw
