#pragma once
// The narrow views of the game that its screens, touch overlays and promotions are given instead
// of the game root (the race's bike and props have theirs in code/RaceContext.h).

#include <functional>
#include <memory>
#include <string>

#include "code/RaceShared.h"
#include "code/RunConfig.h"
#include "platform/Clock.h"
#include "platform/Tween.h"
#include "platform/core/JsonWriter.h"
#include "platform/display/Stage.h"
#include "platform/net/Http.h"
#include "platform/net/Picture.h"

namespace fw {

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
    /// The stage's sizes and offsets.
    const RunConfig& run;
    /// The touch overlays press and release the controls...
    ControlFlags& controls;
    /// ...and a first touch starts the race's clock (`gameStarted`).
    RaceFlags& raceFlags;
    /// The level the grid marks as current.
    const double& currentLevel;
    /// The difficulty switch's choice.
    double& difficultyMod;
    /// The race explains its touch layout (the first race of level 1 from the menu).
    const bool& showInstr;
    Stage& stage;
    Tweener& tweens;
    LevelGridHost& levels;
};

/// The promotion panel as the game root and the small boxes see it.
class PromotionPanel {
public:
    virtual ~PromotionPanel() = default;
    /// The last fetch of the promotion feed succeeded.
    virtual bool online() const = 0;
    /// Fetches the feed again, replacing a fetch under way (a change of network).
    virtual void initAD() = 0;
    /// The panel is open (or sliding in): the race is frozen while it is.
    virtual bool isOpen() const = 0;
    /// Slides the panel out if it is open (something must show above it).
    virtual void closeIfOpen() = 0;

    // The small promotions' list, which the panel loads from the same feed as its own.
    /// The feed names small promotions for this game.
    virtual bool smallPromotionsActive() const = 0;
    /// Every picture of the small list is in.
    virtual bool smallPromotionsReady() const = 0;
    virtual int smallPromotionCount() const = 0;
    /// Seconds between two pictures of a small box, as the feed gives it.
    virtual int smallPromotionDelaySeconds() const = 0;
    /// The list's picture at `index`, or nullptr (not loaded, or outside the list).
    virtual PicturePtr smallPromotionPicture(int index) const = 0;
    /// The address the list's picture at `index` leads to, or "" outside the list.
    virtual std::string smallPromotionLink(int index) const = 0;
    /// A whole number from `low` to `high`, both included, from the game's random numbers.
    virtual int randomNumber(int low, int high) = 0;
};

/// Where the run's one promotion panel is found: the panel enters itself when it is made and
/// leaves when it goes, and everything else looks it up here instead of in the display tree.
class PromotionPanelLink {
public:
    /// The panel, or nullptr before it is made.
    PromotionPanel* panel() const { return m_panel; }
    void attach(PromotionPanel& panel) { m_panel = &panel; }
    void detach(const PromotionPanel& panel) {
        if (m_panel == &panel) m_panel = nullptr;
    }

private:
    PromotionPanel* m_panel = nullptr;
};

/// A promotion clip's own fields, written into the game's state dump under their own names.
class PromotionState {
public:
    virtual ~PromotionState() = default;
    virtual void writeState(JsonWriter& json) const = 0;
};

/// What the promotion panel, the small promotion boxes and the social-page buttons may reach.
struct PromotionContext {
    /// The game's identity in the feed, the feed's address, the social page, the stage's sizes.
    const RunConfig& run;
    Stage& stage;
    Tweener& tweens;
    HttpClient& http;
    Random& random;
    Clock& clock;
    /// The run's one panel, for the panel to enter itself and for the small boxes to find it
    /// (shared, so it outlives a panel that a running tween keeps past the game root).
    std::shared_ptr<PromotionPanelLink> panel;
    /// Opens an address outside the game, after the game's own check of its scheme.
    std::function<void(const std::string& address)> openLink;
    /// The click sound of the menus (silent while sound is off).
    std::function<void()> playButtonSound;
};

}  // namespace fw
