#pragma once
// The narrow views of the game that its objects are given instead of the game root: what a
// race's bike and props may reach, and what the self-wiring screens and touch overlays may reach.

#include <functional>
#include <string>

#include "code/BodyTag.h"
#include "code/MainShared.h"
#include "platform/Clock.h"
#include "platform/Sound.h"
#include "platform/Tween.h"
#include "platform/display/Catalog.h"
#include "platform/core/JsonWriter.h"
#include "platform/display/Stage.h"
#include "platform/net/Http.h"

namespace fw {

/// The part of the bike a crash freed.
enum class CrashPart { FrontWheel, RearWheel, Rider };

/// What the bike and the props of a race may reach.
struct RaceContext {
    Catalog& catalog;
    SoundSystem& sound;
    MainShared& shared;
    /// The owner of every body tag of the race.
    BodyTagPool& tags;
    /// The HUD's praise banner, shown after a full turn in either direction.
    std::function<void(bool flag)> showTextTrick;
    /// Shows a crash on screen (drawing only): the part freed, at its position in world units.
    std::function<void(CrashPart part, physics::Vec2 at)> showCrash = {};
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

/// The promotion panel as the game root sees it: its online flag and its one operation.
class PromotionPanel {
public:
    virtual ~PromotionPanel() = default;
    /// The last fetch of the promotion feed succeeded.
    virtual bool online() const = 0;
    /// Fetches the feed again, replacing a fetch under way (a change of network).
    virtual void initAD() = 0;
    /// Slides the panel out if it is open (something must show above it).
    virtual void closeIfOpen() = 0;
};

/// A promotion clip's own fields, written into the game's state dump under their own names.
class PromotionState {
public:
    virtual ~PromotionState() = default;
    virtual void writeState(JsonWriter& json) const = 0;
};

/// What the promotion panel, the small promotion boxes and the social-page buttons may reach.
struct PromotionContext {
    MainShared& shared;
    Stage& stage;
    Tweener& tweens;
    HttpClient& http;
    Random& random;
    Clock& clock;
    /// Opens an address outside the game, after the game's own check of its scheme.
    std::function<void(const std::string& address)> openLink;
    /// The click sound of the menus (silent while sound is off).
    std::function<void()> playButtonSound;
};

}  // namespace fw
