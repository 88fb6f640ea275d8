/*
 * Keeps the display tree consistent: poses, bounds, parent and child links, stage membership and
 * frame timelines. Pose setters store a value only if it differs, then report through
 * poseChanged(), so the stage's counter moves only for a real difference. Parents own their
 * children by shared pointer, while m_parent and m_stage are plain back pointers that the tree
 * edits have to maintain. Each tick the stage runs snapshotPose() over the tree, then
 * advanceFrame(), which ends in applyFrame() to set the children's frame visibility and keyed
 * poses.
 */
#include "platform/display/Clip.h"

#include <algorithm>
#include <cassert>

#include "platform/display/ClipClass.h"
#include "platform/display/Stage.h"

namespace fw {

namespace {
Rect intersection(const Rect& a, const Rect& b) {
    const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const double x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Touching edges count as no overlap: x ranges 0..10 and 10..20 give x0 = x1 = 10, so the
    // result is the default Rect and never a negative size.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool sameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

Clip::Ptr Clip::create(std::string name) {
    Ptr c(new Clip());
    c->m_name = std::move(name);
    return c;
}

Clip::Ptr Clip::createArt(std::string source, Rect viewBox) {
    Ptr c(new Clip());
    c->m_kind = Kind::Art;
    c->m_artSource = std::move(source);
    c->m_artRect = viewBox;
    return c;
}

Clip::Ptr Clip::createText(std::string name, std::string text, TextStyle style) {
    Ptr c(new Clip());
    c->m_kind = Kind::Text;
    c->m_name = std::move(name);
    c->m_text = std::move(text);
    c->m_textStyle = style;
    return c;
}

Clip::Ptr Clip::createPicture(PicturePtr picture) {
    Ptr c(new Clip());
    c->m_kind = Kind::Picture;
    // The size has to be read before the move below empties `picture`.
    if (picture) c->m_artRect = {0, 0, double(picture->width), double(picture->height)};
    c->m_picture = std::move(picture);
    return c;
}

Clip::~Clip() {
    // A child still held elsewhere outlives this clip, so its back pointer must not dangle.
    for (auto& ch : m_children) ch->m_parent = nullptr;
}

void Clip::changed() {
    if (m_stage) m_stage->noteChange();
}

void Clip::poseChanged() {
    if (!m_stage) return;
    m_stage->noteChange();
    // Compared with the last snapshot, not with the value just replaced: a setter that returns the
    // clip to its snapshot pose counts as a change but not as motion.
    if (m_pose != m_prevPose) m_stage->noteMotion();
}

void Clip::setPosition(double px, double py) {
    if (m_pose.x == px && m_pose.y == py) return;
    m_pose.x = px;
    m_pose.y = py;
    poseChanged();
}

void Clip::setRotation(double deg) {
    if (m_pose.rotation == deg) return;
    m_pose.rotation = deg;
    poseChanged();
}

void Clip::setScales(double sx, double sy) {
    if (m_pose.scaleX == sx && m_pose.scaleY == sy) return;
    m_pose.scaleX = sx;
    m_pose.scaleY = sy;
    poseChanged();
}

void Clip::setAlpha(double v) {
    if (m_pose.alpha == v) return;
    m_pose.alpha = v;
    poseChanged();
}

void Clip::setVisible(bool v) {
    if (m_visible == v) return;
    m_visible = v;
    changed();
}

void Clip::markUnplaced() {
    if (!m_placed) return;
    m_placed = false;
    changed();
}

void Clip::setOwnBounds(Rect r) {
    const bool same = m_ownBounds && sameRect(*m_ownBounds, r);
    m_ownBounds = r;
    // Drawn too: a pressed button sinks around the centre of its bounds.
    if (!same) changed();
}

void Clip::setClipRect(std::optional<Rect> r) {
    // Once the first test has passed, a set `r` implies a set m_clipRect, so the dereference is
    // valid.
    const bool same = r.has_value() == m_clipRect.has_value() && (!r || sameRect(*r, *m_clipRect));
    m_clipRect = r;
    if (!same) changed();
}

const Clip* Clip::clippedAt(Point stagePoint) const {
    for (const Clip* c = this; c; c = c->m_parent)
        if (c->m_clipRect && !c->stageTransform().mapRect(*c->m_clipRect).contains(stagePoint)) return c;
    return nullptr;
}

void Clip::setPressed(bool v) {
    if (m_pressed == v) return;
    m_pressed = v;
    changed();
}

void Clip::setCacheAsBitmap(bool v) {
    if (m_cacheAsBitmap == v) return;
    m_cacheAsBitmap = v;
    changed();
}

void Clip::snapshotPose() {
    // Once the previous pose is the current one, drawing between ticks shows this clip still.
    if (m_prevPose != m_pose) {
        m_prevPose = m_pose;
        changed();
    }
    for (auto& ch : m_children) ch->snapshotPose();
}

void Clip::place(double px, double py, double rotationDeg) {
    setPosition(px, py);
    setRotation(rotationDeg);
    // Later placements stop here and keep m_prevPose, so they are drawn as movement. The first one
    // goes on to snapshotPose(), which must follow the setters: a clip first placed at x = 300
    // then has 300 as its previous x too.
    if (m_placed) return;
    m_placed = true;
    changed();
    snapshotPose();
}

Rect Clip::localBounds() const {
    Rect r;
    if (m_ownBounds) r = *m_ownBounds;
    if (m_kind == Kind::Art || (m_kind == Kind::Picture && m_picture)) r = r.united(m_artRect);
    if (m_kind == Kind::Text) {
        // Without a box the width is an estimate from the byte count: "Score" at size 20 gives 20
        // * 0.6 * 5 = 60, and the height below gives 25.
        double w = m_textStyle.boxWidth > 0 ? m_textStyle.boxWidth : m_textStyle.size * 0.6 * m_text.size();
        double h = m_textStyle.boxHeight > 0 ? m_textStyle.boxHeight : m_textStyle.size * 1.25;
        double x0 = 0;
        // Unboxed text hangs on its anchor: a width of 60 spans -30..30 centred and -60..0
        // right-aligned. Boxed text starts at 0 whatever its alignment.
        if (m_textStyle.boxWidth <= 0) {
            if (m_textStyle.align == TextStyle::Align::Center) x0 = -w / 2;
            if (m_textStyle.align == TextStyle::Align::Right) x0 = -w;
        }
        r = r.united({x0, 0, w, h});
    }
    for (auto& ch : m_children) {
        if (!ch->isShown()) continue;
        r = r.united(ch->localTransform().mapRect(ch->localBounds()));
    }
    // Cut last, so that the rectangle limits the children's bounds as well as the clip's own
    // content.
    if (m_clipRect) r = intersection(r, *m_clipRect);
    return r;
}

double Clip::width() const { return localBounds().width * std::abs(m_pose.scaleX); }
double Clip::height() const { return localBounds().height * std::abs(m_pose.scaleY); }

void Clip::setWidth(double w) {
    double base = localBounds().width;
    // The base excludes this clip's own scale, so repeating the call gives the same result: base
    // 50 and w 100 set the scale to 2 each time. A zero base leaves the scale alone instead of
    // dividing by it.
    if (base > 0) setScaleX(w / base);
}

void Clip::setHeight(double h) {
    double base = localBounds().height;
    if (base > 0) setScaleY(h / base);
}

Affine Clip::localTransform() const {
    return Affine::fromParts(m_pose.x, m_pose.y, m_pose.rotation, m_pose.scaleX, m_pose.scaleY);
}

Affine Clip::stageTransform() const {
    Affine t = localTransform();
    // Each parent multiplies from the left, so a point passes through the clip's own transform
    // first and the topmost ancestor's last.
    for (const Clip* p = m_parent; p; p = p->m_parent) t = p->localTransform() * t;
    return t;
}

Rect Clip::boundsIn(const Clip* space) const {
    Affine toStage = stageTransform();
    if (!space) return toStage.mapRect(localBounds());
    // Goes up to the stage and back down into `space`, which therefore need not be an ancestor of
    // this clip.
    return (space->stageTransform().inverse() * toStage).mapRect(localBounds());
}

Point Clip::localToGlobal(Point p) const { return stageTransform().apply(p); }
Point Clip::globalToLocal(Point p) const { return stageTransform().inverse().apply(p); }

bool Clip::hitTestPoint(Point stagePoint) const { return boundsIn(nullptr).contains(stagePoint); }

void Clip::addChild(const Ptr& child) { addChildAt(child, m_children.size()); }

void Clip::addChildAt(Ptr child, std::size_t index) {
    assert(child && child.get() != this);
    if (child->m_parent == this) {
        // Moving within this clip: the index counts the other children.
        auto at = std::find(m_children.begin(), m_children.end(), child);
        if (static_cast<std::size_t>(at - m_children.begin()) < index) --index;
    }
    // Even a move within the same parent is a full removal: a child on stage is detached, with its
    // handlers called, and attached again below. The by-value `child` keeps it alive in between.
    if (child->m_parent) child->removeFromParent();
    // Clamped after the removal, which shortens the list and may run handlers that edit it.
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
    child->m_parent = this;
    changed();
    // Attached last, so the handlers already see the child in its place under its new parent.
    if (m_stage) child->attachToStage(m_stage);
}

void Clip::removeChild(const Clip* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const Ptr& c) { return c.get() == child; });
    if (it != m_children.end()) removeChildAt(static_cast<std::size_t>(it - m_children.begin()));
}

Clip::Ptr Clip::removeChildAt(std::size_t index) {
    if (index >= m_children.size()) return nullptr;
    // This copy keeps the child alive once the vector's reference is erased.
    Ptr child = m_children[index];
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
    child->m_parent = nullptr;
    if (child->m_stage) child->detachFromStage();
    return child;
}

void Clip::removeFromParent() {
    // The parent may hold the last reference, so a caller that uses the clip afterwards needs its
    // own Ptr.
    if (m_parent) m_parent->removeChild(this);
}

Clip::Ptr Clip::child(const std::string& name) const {
    for (auto& ch : m_children)
        if (ch->m_name == name) return ch;
    return nullptr;
}

Clip::Ptr Clip::find(const std::string& path) const {
    std::size_t dot = path.find('.');
    Ptr first = child(path.substr(0, dot));
    if (!first || dot == std::string::npos) return first;
    // "a.b.c" finds child "a" here, then asks it for "b.c". Only the first child of each name is
    // followed, with no second try in a namesake.
    return first->find(path.substr(dot + 1));
}

std::string Clip::path() const {
    std::string p = m_name;
    // Stops short of the topmost ancestor, whose name is left out: a clip "score" in "hud" under
    // the stage's root gives "hud.score".
    for (const Clip* c = m_parent; c && c->m_parent; c = c->m_parent) {
        if (c->m_stage && c == &c->m_stage->root()) break;
        p = c->m_name + "." + p;
    }
    return p;
}

void Clip::attachToStage(Stage* stage) {
    bool wasOn = m_stage != nullptr;
    m_stage = stage;
    if (!wasOn) {
        // Starts the clip at rest, so it isn't drawn sliding in from a pose it held off stage.
        m_prevPose = m_pose;
        if (m_behaviour) m_behaviour->onAddedToStage();
        addedToStage.emit();
    }
    // Children may be removed by the handlers above; walk a copy.
    auto kids = m_children;
    // A child already on this stage is walked again but not notified twice, since wasOn is then
    // true.
    for (auto& ch : kids)
        if (ch->m_parent == this) ch->attachToStage(stage);
}

void Clip::detachFromStage() {
    if (!m_stage) return;
    auto kids = m_children;
    // Children leave before their parent, the reverse of attaching.
    for (auto& ch : kids) ch->detachFromStage();
    Stage* s = m_stage;
    m_stage = nullptr;
    // Runs before the handlers, so the stage has already dropped its pressed and modal pointers to
    // this clip when they are called.
    s->forget(this);
    if (m_behaviour) m_behaviour->onRemovedFromStage();
    removedFromStage.emit();
}

void Clip::initFromClass(const ClipClass* cls, std::string className, int totalFrames) {
    m_class = cls;
    m_className = std::move(className);
    // Has to precede setFrame(), which clamps to it. `cls` is kept as a bare pointer and must
    // outlive the clip.
    m_totalFrames = std::max(1, totalFrames);
    setFrame(1);
    // Set before applyFrame(), which clears it again when frame 1 is a stop.
    m_playing = m_totalFrames > 1;
    changed();
    applyFrame();
}

void Clip::setFrameMask(std::set<int> frames) {
    // The numbers refer to the parent's frames; visibility follows when the parent next runs
    // applyFrame().
    m_frameMask = std::move(frames);
    changed();
}

void Clip::setFrame(int frame) {
    frame = std::clamp(frame, 1, m_totalFrames);
    if (m_frame == frame) return;
    m_frame = frame;
    changed();
}

bool Clip::hasStops() const { return m_class && !m_class->stops.empty(); }

void Clip::gotoAndStop(int frame) {
    setFrame(frame);
    m_playing = false;
    applyFrame();
}

void Clip::gotoAndPlay(int frame) {
    setFrame(frame);
    m_playing = true;
    applyFrame();
}

void Clip::advanceFrame() {
    if (!m_playing) return;
    if (m_totalFrames <= 1) {
        m_playing = false;
        return;
    }
    // Wraps after the last frame: with three frames the order is 1, 2, 3, 1.
    setFrame(m_frame >= m_totalFrames ? 1 : m_frame + 1);
    applyFrame();
}

void Clip::applyFrame() {
    if (!m_class) return;
    for (auto& ch : m_children) {
        // A child without a mask is left as it is, whereas an empty mask hides it on every frame.
        if (!ch->m_frameMask) continue;
        bool shown = ch->m_frameMask->count(m_frame) > 0;
        if (ch->m_frameVisible == shown) continue;
        ch->m_frameVisible = shown;
        ch->changed();
    }
    m_class->applyKeys(*this, m_frame);
    if (m_class->stops.count(m_frame)) m_playing = false;
}

void Clip::setText(std::string t) {
    // Set before the comparison, so setting the same text still records the call.
    m_textSetByGame = true;
    if (m_text == t) return;
    m_text = std::move(t);
    changed();
}

}  // namespace fw
