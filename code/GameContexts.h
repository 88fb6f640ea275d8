#pragma once
// The narrow views of the game that its objects are given instead of the game root: what a
// race's bike and props may reach, and what the self-wiring screens and touch overlays may reach.

#include <functional>

#include "code/BodyTag.h"
#include "code/MainShared.h"
#include "platform/Sound.h"
#include "platform/Tween.h"
#include "platform/display/Catalog.h"
#include "platform/display/Stage.h"

namespace fw {

/// What the bike and the props of a race may reach.
struct RaceContext {
    Catalog& catalog;
    SoundSystem& sound;
    MainShared& shared;
    /// The owner of every body tag of the race.
    BodyTagPool& tags;
    /// The HUD's praise banner, shown after a full turn in either direction.
    std::function<void(bool flag)> showTextTrick;
};

/// The game root as the level grid sees it: the progress it shows and its one way into a race.
class LevelGridHost {
public:
    virtual ~LevelGridHost() = default;
    /// The application has focus; a level tapped while it has not must not start.
    virtual bool hasStageFocus() const = 0;
    virtual int levelCount() const = 0;
    /// The highest unlocked level.
    virtual int unlockedLevel() const = 0;
    /// Starts a race of that level as a tap on its tile does.
    virtual void playLevelFromGrid(int level) = 0;
};

/// What the self-wiring screens and the touch overlays may reach.
struct ScreenContext {
    MainShared& shared;
    Stage& stage;
    Tweener& tweens;
    LevelGridHost& levels;
};

}  // namespace fw
