/*
 * Plays a scripted session from the title to a won level with the sound device switched off,
 * checking that screens and audio flags advance while no channel is active at the end.
 */
#include <gtest/gtest.h>

#include "code/Main.h"
#include "tests/game/SimFixture.h"

namespace fw {
namespace {

TEST(NoSoundDevice, TheGameRunsSilentlyAndOtherwiseTheSame) {
    testing::SimGame g;
    // Switched off before toTitle(), since the title starts the music.
    g.runner->sound().setAvailable(false);
    g.toTitle();
    Main& m = g.game();
    EXPECT_TRUE(m.audio.soundisplaying);  // flagged as playing, though nothing sounds
    EXPECT_EQ(m.audio.musicCh, nullptr);
    g.run("click TitleScreen.playTitle\ntick 2\nclick Instructions.playInstr\ntick 2\n"
          "click SelectLevel.playSelectLvl\ntick 5\nkey down Up\ntick 20\nkey down Space\ntick 3\n"
          "click Interfata.pauseBtn\ntick 2\nclick Pauza.restarted\ntick 2\nclick Interfata.soundBtn\ntick 2\n"
          "click Interfata.soundBtn\ntick 2\nfocus lost\ntick 5\nfocus gained\ntick 5\n");
    EXPECT_TRUE(m.raceRunning());
    EXPECT_TRUE(m.audio.idleSndIsPlaying);
    // Sets the win flag directly, so no ride to the finish is needed.
    g.shared().raceFlags.levelPass = true;
    g.frames(31);
    EXPECT_TRUE(g.showing("Win"));
    EXPECT_TRUE(g.runner->sound().activeChannels().empty());
}

}  // namespace
}  // namespace fw
