/*
 * Keeps music, engine loops and button clicks in step with the sound switch. Flags in audio record
 * what ought to be heard, and the channels hold what is actually playing. Muting stops the
 * channels but leaves the engine flags, from which resumeEngineSounds starts the right loops
 * again.
 */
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

// The soundisplaying flag keeps a second call from laying another track over the first. Music
// resumes at the position stopMusic saved; soundComplete then starts each further pass from 0.
void Main::playMusic() {
    if (audio.soundisplaying || !m_shared.soundOn) return;
    audio.musicCh = m_platform.sound.play(audio.musicSnd, audio.pauseMusicPosition, 0, MUSIC_VOLUME);
    audio.soundisplaying = true;
    if (audio.musicCh) audio.musicCh->onComplete([this] { soundComplete(); });
}

void Main::soundComplete() {
    if (audio.musicCh) audio.musicCh->onComplete({});
    audio.musicCh = m_platform.sound.play(audio.musicSnd, 0, 0, MUSIC_VOLUME);
    if (audio.musicCh) audio.musicCh->onComplete([this] { soundComplete(); });
}

void Main::stopMusic() {
    if (audio.musicCh) {
        // The position must be read while the channel still plays, and the handler is removed
        // before the stop so that it cannot start the music again.
        audio.pauseMusicPosition = audio.musicCh->positionMs();
        audio.musicCh->onComplete({});
        audio.musicCh->stop();
    }
    audio.soundisplaying = false;
}

void Main::processSound(ClickEvent& e) {
    if (!lifecycle.stageFocus) return;
    if (e.currentTarget) e.currentTarget->play();
    if (!m_shared.soundOn) {
        m_shared.soundOn = true;
        playMusic();
        resumeEngineSounds(0);
    } else {
        m_shared.soundOn = false;
        stopMusic();
        m_platform.sound.stopAll();
    }
}

// The flag is set even when muted, so that switching the sound on during a race starts the idle
// loop.
void Main::startEngineSound() {
    audio.idleSndIsPlaying = true;
    if (m_shared.soundOn) audio.idleCh = m_platform.sound.play(audio.idleSnd, 0, LOOP_FOREVER, IDLE_VOLUME);
}

// Acts only when the throttle changes: isAcc keeps a held throttle from starting a new loop on
// each tick. Idle drops from 0.3 to 0.1 under it and comes back on release.
void Main::updateEngineSound() {
    if (m_shared.controls.isUp) {
        if (!audio.isAcc && m_shared.soundOn) {
            audio.isAcc = true;
            audio.accCh = m_platform.sound.play(audio.accSnd, 0, LOOP_FOREVER, THROTTLE_VOLUME);
            if (audio.idleSndIsPlaying && audio.idleCh) audio.idleCh->setVolume(IDLE_UNDER_THROTTLE);
        }
    } else if (audio.isAcc) {
        audio.isAcc = false;
        if (audio.accCh) audio.accCh->stop();
        if (audio.idleSndIsPlaying && audio.idleCh) audio.idleCh->setVolume(IDLE_VOLUME);
    }
}

// Clearing the flags as well means that unmuting later on a menu brings no engine back.
void Main::stopEngineSounds() {
    if (audio.idleSndIsPlaying) {
        audio.idleSndIsPlaying = false;
        if (audio.idleCh) audio.idleCh->stop();
    }
    if (audio.isAcc) {
        audio.isAcc = false;
        if (audio.accCh) audio.accCh->stop();
    }
}

// Does not look at soundOn, so the caller must have checked it. Idle starts first because its new
// channel is the one turned down under the throttle.
void Main::resumeEngineSounds(double offsetMs) {
    if (audio.idleSndIsPlaying) audio.idleCh = m_platform.sound.play(audio.idleSnd, offsetMs, LOOP_FOREVER, IDLE_VOLUME);
    if (audio.isAcc) {
        audio.accCh = m_platform.sound.play(audio.accSnd, offsetMs, LOOP_FOREVER, THROTTLE_VOLUME);
        if (audio.idleSndIsPlaying && audio.idleCh) audio.idleCh->setVolume(IDLE_UNDER_THROTTLE);
    }
}

void Main::playButtonSound() {
    if (m_shared.soundOn) m_shared.sfxCh = m_platform.sound.play(m_shared.run.buttonSnd, 0, 0, BUTTON_VOLUME);
}

}  // namespace fw
