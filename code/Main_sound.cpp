#include "code/Main.h"

namespace fw {

namespace {
constexpr double MUSIC_VOLUME = 0.25;
constexpr double IDLE_VOLUME = 0.3;
constexpr double IDLE_UNDER_THROTTLE = 0.1;
constexpr double THROTTLE_VOLUME = 1.3;  // a real gain above the loop's own level
constexpr double BUTTON_VOLUME = 0.4;
constexpr int LOOP_FOREVER = 99999;
}  // namespace

void Main::playMusic() {
    if (soundisplaying || !s.soundOn) return;
    musicCh = m_platform.sound.play(musicSnd, pauseMusicPosition, 0, MUSIC_VOLUME);
    soundisplaying = true;
    if (musicCh) musicCh->onComplete([this] { soundComplete(); });
}

void Main::soundComplete() {
    if (musicCh) musicCh->onComplete({});
    musicCh = m_platform.sound.play(musicSnd, 0, 0, MUSIC_VOLUME);
    if (musicCh) musicCh->onComplete([this] { soundComplete(); });
}

void Main::stopMusic() {
    if (musicCh) {
        pauseMusicPosition = musicCh->positionMs();
        musicCh->onComplete({});
        musicCh->stop();
    }
    soundisplaying = false;
}

void Main::processSound(ClickEvent& e) {
    if (!stageFocus) return;
    if (e.currentTarget) e.currentTarget->play();
    if (!s.soundOn) {
        s.soundOn = true;
        playMusic();
        resumeEngineSounds(0);
    } else {
        s.soundOn = false;
        stopMusic();
        m_platform.sound.stopAll();
    }
}

void Main::startEngineSound() {
    idleSndIsPlaying = true;
    if (s.soundOn) idleCh = m_platform.sound.play(idleSnd, 0, LOOP_FOREVER, IDLE_VOLUME);
}

void Main::updateEngineSound() {
    if (s.isUp) {
        if (!isAcc && s.soundOn) {
            isAcc = true;
            accCh = m_platform.sound.play(accSnd, 0, LOOP_FOREVER, THROTTLE_VOLUME);
            if (idleSndIsPlaying && idleCh) idleCh->setVolume(IDLE_UNDER_THROTTLE);
        }
    } else if (isAcc) {
        isAcc = false;
        if (accCh) accCh->stop();
        if (idleSndIsPlaying && idleCh) idleCh->setVolume(IDLE_VOLUME);
    }
}

void Main::stopEngineSounds() {
    if (idleSndIsPlaying) {
        idleSndIsPlaying = false;
        if (idleCh) idleCh->stop();
    }
    if (isAcc) {
        isAcc = false;
        if (accCh) accCh->stop();
    }
}

void Main::resumeEngineSounds(double offsetMs) {
    if (idleSndIsPlaying) idleCh = m_platform.sound.play(idleSnd, offsetMs, LOOP_FOREVER, IDLE_VOLUME);
    if (isAcc) {
        accCh = m_platform.sound.play(accSnd, offsetMs, LOOP_FOREVER, THROTTLE_VOLUME);
        if (idleSndIsPlaying && idleCh) idleCh->setVolume(IDLE_UNDER_THROTTLE);
    }
}

void Main::playButtonSound() {
    if (s.soundOn) s.sfxCh = m_platform.sound.play(s.buttonSnd, 0, 0, BUTTON_VOLUME);
}

}  // namespace fw
