#pragma once
// What a race's bike and props are given instead of the game root: the catalogue of their clips,
// the sound of their effects, the player's sound choice, the race's moving bodies and tags, and
// the few root operations they call. Nothing of the menus, the network or the stage.

#include <functional>
#include <vector>

#include "code/BodyTag.h"
#include "platform/Sound.h"
#include "platform/display/Catalog.h"
#include "platform/physics/Physics.h"

namespace fw {

/// The part of the bike a crash freed.
enum class CrashPart { FrontWheel, RearWheel, Rider };

/// What the bike and the props of a race may reach.
struct RaceContext {
    Catalog& catalog;
    SoundSystem& sound;
    /// The player's sound choice: effects play only while it is on.
    const bool& soundOn;
    /// Every moving body of the race, whose graphic the display sync places each tick.
    std::vector<physics::Body*>& dinamicObjects;
    /// The owner of every body tag of the race.
    BodyTagPool& tags;
    /// The race is frozen (paused, behind the exit popup or the open promotion panel): nothing
    /// of it moves, and the bike's controls do nothing.
    std::function<bool()> raceFrozen;
    /// The HUD's praise banner, shown after a full turn in either direction.
    std::function<void(bool flag)> showTextTrick;
    /// Shows a crash on screen (drawing only): the part freed, at its position in world units.
    std::function<void(CrashPart part, physics::Vec2 at)> showCrash = {};
};

}  // namespace fw
