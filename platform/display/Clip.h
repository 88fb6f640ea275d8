#pragma once
// The display tree. A Clip is a node with a transform, a timeline of numbered frames (from 1),
// named children, and optionally one leaf of content: an SVG picture, a text field or a decoded
// raster picture (a downloaded promotion). Screens, buttons, the HUD, the level art and every body
// graphic are clips made from catalogue classes.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/core/Geometry.h"
#include "platform/core/Signal.h"
#include "platform/net/Picture.h"

namespace fw {

class Stage;
class ClipClass;
class Clip;

/// Code attached to a clip of a catalogue class (a screen that wires itself, an overlay).
/// Owned by its clip; told when the clip joins and leaves the stage.
class ClipBehaviour {
public:
    virtual ~ClipBehaviour() = default;
    virtual void onAddedToStage() {}
    virtual void onRemovedFromStage() {}
};

struct TextStyle {
    double size = 20;
    std::uint32_t color = 0xFFFFFF;
    std::uint32_t outlineColor = 0x000000;
    double outline = 0;
    bool bold = false;
    enum class Align { Left, Center, Right } align = Align::Left;
    double boxWidth = 0;  ///< 0: no box (x is the anchor for Left/Center/Right)
    double boxHeight = 0;
};

/// The transform parts that drawing interpolates between ticks.
struct ClipPose {
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, alpha = 1;
    bool operator==(const ClipPose&) const = default;
};

class Clip : public std::enable_shared_from_this<Clip> {
public:
    using Ptr = std::shared_ptr<Clip>;
    enum class Kind { Container, Art, Text, Picture };

    /// An empty container (no class).
    static Ptr create(std::string name = "");
    static Ptr createArt(std::string source, Rect viewBox);
    static Ptr createText(std::string name, std::string text, TextStyle style);
    /// A raster picture drawn over (0, 0, width, height); an empty one has no size and draws nothing.
    static Ptr createPicture(PicturePtr picture);
    virtual ~Clip();

    Kind kind() const { return m_kind; }
    const std::string& name() const { return m_name; }
    void setName(std::string n) { m_name = std::move(n); }
    /// Catalogue class this clip was made from, "" for plain containers and leaves.
    const std::string& className() const { return m_className; }

    /// The pose, in the parent's coordinates; rotation in degrees, clockwise.
    double x() const { return m_pose.x; }
    double y() const { return m_pose.y; }
    double rotation() const { return m_pose.rotation; }
    double scaleX() const { return m_pose.scaleX; }
    double scaleY() const { return m_pose.scaleY; }
    double alpha() const { return m_pose.alpha; }
    // Every setter of something drawn tells the clip's stage (Stage::changeCount) when, and only
    // when, the value really changes: a setter given the value the clip already holds changes
    // nothing.
    void setX(double v) { setPosition(v, m_pose.y); }
    void setY(double v) { setPosition(m_pose.x, v); }
    void setPosition(double px, double py);
    void setRotation(double deg);
    void setScaleX(double v) { setScales(v, m_pose.scaleY); }
    void setScaleY(double v) { setScales(m_pose.scaleX, v); }
    void setScale(double v) { setScales(v, v); }
    void setAlpha(double v);
    const ClipPose& pose() const { return m_pose; }
    const ClipPose& previousPose() const { return m_prevPose; }
    /// Remembers the current pose as the previous tick's, for drawing between ticks, here and in
    /// every descendant.
    void snapshotPose();

    /// Visible as the game set it; shown only when the timeline also shows it on this frame and
    /// it has been placed.
    bool visible() const { return m_visible; }
    void setVisible(bool v);
    bool isShown() const { return m_visible && m_frameVisible && m_placed; }
    /// Marks a graphic whose place is not known yet (a body graphic before the first display sync):
    /// it is neither drawn nor hit until `place` puts it somewhere.
    void markUnplaced();
    bool placed() const { return m_placed; }
    /// Moves and turns the clip; its first placement after `markUnplaced` also becomes the pose
    /// drawing starts from, so it never slides in from where it stood before.
    void place(double px, double py, double rotationDeg);

    /// Size of the bounds in the parent's units (scale applied). Setting it changes the scale.
    double width() const;
    double height() const;
    void setWidth(double w);
    void setHeight(double h);
    /// Bounds of own content and shown children, in own coordinates.
    Rect localBounds() const;
    /// Bounds in the coordinates of `space` (nullptr: stage).
    Rect boundsIn(const Clip* space) const;
    /// Explicit own bounds for clips without art (markers, hit areas).
    void setOwnBounds(Rect r);
    const std::optional<Rect>& ownBounds() const { return m_ownBounds; }

    Affine localTransform() const;
    Affine stageTransform() const;
    /// Maps a point of this clip's coordinates to stage coordinates (and back).
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    /// True when the stage point lies within this clip's bounds on stage.
    bool hitTestPoint(Point stagePoint) const;

    /// Shows only what of this clip (its own content and all its children) lies inside `r`, a
    /// rectangle in the clip's own coordinates: nothing outside it is drawn or takes a click, and
    /// the bounds stop at it. A clip inside another clip's rectangle is held to both. A turned
    /// clip is held to its rectangle's upright bounds on the stage. nullopt shows everything.
    void setClipRect(std::optional<Rect> r);
    const std::optional<Rect>& clipRect() const { return m_clipRect; }
    /// The nearest clip, this one or one of its parents, whose clip rectangle leaves the stage
    /// point out; nullptr when none does.
    const Clip* clippedAt(Point stagePoint) const;

    void addChild(const Ptr& child);
    void addChildAt(Ptr child, std::size_t index);
    void removeChild(const Clip* child);
    Ptr removeChildAt(std::size_t index);
    void removeFromParent();
    std::size_t numChildren() const { return m_children.size(); }
    const Ptr& childAt(std::size_t i) const { return m_children.at(i); }
    const std::vector<Ptr>& children() const { return m_children; }
    /// First child with that instance name, or nullptr.
    Ptr child(const std::string& name) const;
    /// Descendant by a dotted path of instance names ("trickanim.trick.trickname"), or nullptr.
    Ptr find(const std::string& path) const;
    Clip* parent() const { return m_parent; }
    Stage* stage() const { return m_stage; }
    bool onStage() const { return m_stage != nullptr; }
    /// Instance names from the stage's top container down to this clip, joined by '.'.
    std::string path() const;

    int currentFrame() const { return m_frame; }
    int totalFrames() const { return m_totalFrames; }
    bool isPlaying() const { return m_playing; }
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    void play() { m_playing = m_totalFrames > 1 || hasStops(); }
    void stop() { m_playing = false; }
    /// One timeline step of a playing clip (called by the stage once per tick).
    void advanceFrame();

    const std::string& text() const { return m_text; }
    void setText(std::string t);
    bool textSetByGame() const { return m_textSetByGame; }
    const TextStyle& textStyle() const { return m_textStyle; }

    const std::string& artSource() const { return m_artSource; }
    const Rect& artRect() const { return m_artRect; }
    const PicturePtr& picture() const { return m_picture; }

    bool mouseEnabled() const { return m_mouseEnabled; }
    void setMouseEnabled(bool v) { m_mouseEnabled = v; }
    bool mouseChildren() const { return m_mouseChildren; }
    void setMouseChildren(bool v) { m_mouseChildren = v; }
    /// Hand cursor over the clip, and a small press effect.
    bool buttonMode() const { return m_buttonMode; }
    void setButtonMode(bool v) { m_buttonMode = v; }
    bool pressed() const { return m_pressed; }
    void setPressed(bool v);
    /// Render this subtree once into an image and reuse it.
    bool cacheAsBitmap() const { return m_cacheAsBitmap; }
    void setCacheAsBitmap(bool v);

    Signal<ClickEvent&> clicked;
    Signal<> addedToStage;
    Signal<> removedFromStage;

    void setBehaviour(std::unique_ptr<ClipBehaviour> b) { m_behaviour = std::move(b); }
    ClipBehaviour* behaviour() const { return m_behaviour.get(); }
    template <typename T>
    T* behaviourAs() const { return dynamic_cast<T*>(m_behaviour.get()); }

    /// Used by the catalogue when it builds an instance.
    void initFromClass(const ClipClass* cls, std::string className, int totalFrames);
    void setFrameMask(std::set<int> frames);

    /// Used by the stage when a subtree joins or leaves it.
    void attachToStage(Stage* stage);
    void detachFromStage();

protected:
    Clip() = default;

private:
    void applyFrame();
    void setFrame(int frame);
    bool hasStops() const;
    void setScales(double sx, double sy);
    /// Tells the stage that something drawn changed (nothing while off stage).
    void changed();
    /// The same after a pose change; a pose that now differs from the previous tick's is also
    /// drawn moving between ticks.
    void poseChanged();

    Kind m_kind = Kind::Container;
    std::string m_name;
    std::string m_className;
    const ClipClass* m_class = nullptr;
    ClipPose m_pose;
    ClipPose m_prevPose;
    bool m_visible = true;
    bool m_frameVisible = true;
    bool m_placed = true;
    std::optional<std::set<int>> m_frameMask;
    std::optional<Rect> m_ownBounds;
    std::optional<Rect> m_clipRect;

    std::vector<Ptr> m_children;
    Clip* m_parent = nullptr;
    Stage* m_stage = nullptr;

    int m_frame = 1;
    int m_totalFrames = 1;
    bool m_playing = false;

    std::string m_text;
    bool m_textSetByGame = false;
    TextStyle m_textStyle;

    std::string m_artSource;
    Rect m_artRect;
    PicturePtr m_picture;

    bool m_mouseEnabled = true;
    bool m_mouseChildren = true;
    bool m_buttonMode = false;
    bool m_pressed = false;
    bool m_cacheAsBitmap = false;

    std::unique_ptr<ClipBehaviour> m_behaviour;
};

}  // namespace fw
