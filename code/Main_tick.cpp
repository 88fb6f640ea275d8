#include <cmath>

#include "code/Bike.h"
#include "code/BodyTag.h"
#include "code/Main.h"
#include "code/Viewport.h"
#include "code/custom_contact_listener.h"

namespace fw {

void Main::Update() {
    const bool frozen = pauseGame || exitScreenPop || s.bigAdContainerOn;
    if (!frozen) {
        updateInterface();
        if (!s.gameOver && !s.levelPass && s.masina)
            s.masina->getKeys(s.isUp, s.isDown, s.isLeft, s.isRight, controlPress, s.spacePress,
                              s.contact_listener->isInAir());
        updateEngineSound();
        if (viewport) viewport->updateViewport();

        // One countdown serves both endings; with both flags set the lost block counts first.
        auto countdown = [this](const char* outcome) {
            timeBeforEndScreen -= 1;
            if (timeBeforEndScreen != 0) return false;
            result = outcome;
            if (result == "lost") mesaj = "Try Again";
            if (canShowResults) {
                canShowResults = false;
                showResults();
                showInterstitial();
            }
            stopEngineSounds();
            return true;
        };
        if (s.gameOver) {
            if (auto anim = s.interfata ? s.interfata->child("trickanim") : nullptr) {
                if (auto name = anim->find("trick.trickname")) name->setText("");
                anim->gotoAndPlay(2);
            }
            if (countdown("lost")) return;
        }
        if (s.levelPass && countdown("win")) return;

        _world->step(timeStep, static_cast<int>(velocityIterations), static_cast<int>(positionIterations));
        _world->clearForces();
    }

    // Display sync, frozen or not.
    const std::size_t count = s.dinamicObjects.size();
    for (std::size_t i = 0; i < count; ++i) {
        physics::Body* body = s.dinamicObjects[i];
        BodyTag* tag = BodyTag::of(body);
        if (!tag || !tag->graphic) continue;
        Clip& graphic = *tag->graphic;
        physics::Vec2 p = body->position();
        graphic.setPosition(p.x * world_scale, p.y * world_scale);
        double rotation = body->angle() * 180 / M_PI;
        if (tag->name == "Roata" || tag->name == "RoataF" || tag->name == "RoataB") rotation += 0.01;
        graphic.setRotation(rotation);
        if (!graphic.visible()) {
            // Its first placement: shown from here, and not drawn sliding in from the origin.
            graphic.setVisible(true);
            graphic.snapshotPose();
        }
    }
}

double Main::clockMs() const { return std::floor(m_platform.clock.nowMs()); }

void Main::updateInterface() {
    double now = clockMs();
    gameTime += now - initialTime;
    initialTime = now;
    // The label changes once a second; build its text only then.
    const long shownSecond = static_cast<long>(std::floor(gameTime / 1000));
    if (m_hudTime && shownSecond != m_hudTimeShown) {
        m_hudTimeShown = shownSecond;
        m_hudTime->setText("Time: " + raceTime(gameTime));
    }
}

}  // namespace fw
