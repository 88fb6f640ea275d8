#include "app/shared/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fw {

namespace {

/// The buttons a screen's focus starts on: the way forward on each screen, the safe answer of
/// the exit popup. Elsewhere the focus starts on the top-left button.
constexpr const char* FIRST_CHOICES[] = {"noBtn",     "restarted", "playTitle", "playInstr",         "playSelectLvl",
                                         "nextLevel", "playAgain", "restart",   "playMenuNoInternet"};

/// Room between a button's edge and the frame, and the frame bars' thickness, in design units.
constexpr double FRAME_MARGIN = 5;
constexpr double BAR_LENGTH = 100;  // the bar art's own length
constexpr const char* FRAME_NAME = "padFocus";

bool takesClicks(const Clip& c) { return c.clicked.connectedCount() > 0 || c.buttonMode(); }

Point centreOf(const Clip& c) {
    Rect r = c.boundsIn(nullptr);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

/// What the frame goes around: the button's own pictures and words, leaving out the glow or badge
/// a child clip may add around them; the whole button when it draws nothing of its own.
Rect frameBoundsOf(const Clip& button) {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const Clip::Ptr& child : button.children()) {
        if (child->kind() == Clip::Kind::Container || !child->isShown()) continue;
        const Rect r = child->boundsIn(nullptr);
        if (r.width <= 0 || r.height <= 0) continue;
        if (!any) {
            left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
            any = true;
        } else {
            left = std::min(left, r.x), top = std::min(top, r.y);
            right = std::max(right, r.x + r.width), bottom = std::max(bottom, r.y + r.height);
        }
    }
    return any ? Rect{left, top, right - left, bottom - top} : button.boundsIn(nullptr);
}

void collect(Clip& clip, std::vector<Clip*>& out) {
    if (!clip.isShown()) return;
    if (takesClicks(clip) && clip.mouseEnabled()) out.push_back(&clip);
    if (!clip.mouseChildren()) return;
    for (const Clip::Ptr& child : clip.children()) collect(*child, out);
}

}  // namespace

FocusNavigator::FocusNavigator(Stage& stage, Catalog& catalog) : m_stage(stage), m_catalog(catalog) {}

FocusNavigator::~FocusNavigator() {
    if (m_frame) m_frame->removeFromParent();
}

std::vector<Clip*> FocusNavigator::candidates() const {
    std::vector<Clip*> all;
    collect(m_stage.root(), all);
    std::vector<Clip*> out;
    for (Clip* c : all) {
        if (c == m_frame.get()) continue;
        const Point p = centreOf(*c);
        if (!m_stage.visibleArea().contains(p)) continue;
        bool reaches = false;
        for (Clip* t = m_stage.clickTargetAt(p); t && !reaches; t = t->parent()) reaches = t == c;
        if (!reaches) continue;
        out.push_back(c);
    }
    // A clickable group whose own buttons are candidates is reached through them.
    std::erase_if(out, [&](Clip* c) {
        return std::any_of(out.begin(), out.end(), [&](Clip* other) {
            if (other == c) return false;
            for (Clip* up = other->parent(); up; up = up->parent())
                if (up == c) return true;
            return false;
        });
    });
    return out;
}

Clip* FocusNavigator::validFocus(const std::vector<Clip*>& buttons) {
    if (Clip* f = focused(); f && std::find(buttons.begin(), buttons.end(), f) != buttons.end()) return f;
    m_focus.reset();
    if (buttons.empty()) return nullptr;
    Clip* first = nullptr;
    for (const char* name : FIRST_CHOICES) {
        // The topmost of that name: the popup's over the screen's.
        for (auto it = buttons.rbegin(); it != buttons.rend() && !first; ++it)
            if ((*it)->name() == name) first = *it;
        if (first) break;
    }
    if (!first) {
        first = *std::min_element(buttons.begin(), buttons.end(), [](Clip* a, Clip* b) {
            Point pa = centreOf(*a), pb = centreOf(*b);
            return pa.y + pa.x * 0.25 < pb.y + pb.x * 0.25;
        });
    }
    m_focus = first->weak_from_this();
    return first;
}

void FocusNavigator::move(FocusMove direction) {
    const std::vector<Clip*> buttons = candidates();
    Clip* from = focused();
    const bool hadFocus = from && std::find(buttons.begin(), buttons.end(), from) != buttons.end();
    from = validFocus(buttons);
    if (!hadFocus || !from) return;
    double dx = 0, dy = 0;
    switch (direction) {
        case FocusMove::Up: dy = -1; break;
        case FocusMove::Down: dy = 1; break;
        case FocusMove::Left: dx = -1; break;
        case FocusMove::Right: dx = 1; break;
    }
    // The nearest button ahead, a button off to the side counting as farther than one in line.
    const Point a = centreOf(*from);
    Clip* best = nullptr;
    double bestScore = std::numeric_limits<double>::infinity();
    for (Clip* c : buttons) {
        if (c == from) continue;
        const Point b = centreOf(*c);
        const double along = (b.x - a.x) * dx + (b.y - a.y) * dy;
        const double across = std::fabs((b.x - a.x) * dy - (b.y - a.y) * dx);
        if (along < 1) continue;
        const double score = along + 2.5 * across;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    if (best) m_focus = best->weak_from_this();
}

void FocusNavigator::press() {
    const std::vector<Clip*> buttons = candidates();
    Clip* f = focused();
    if (!f || std::find(buttons.begin(), buttons.end(), f) == buttons.end()) {
        validFocus(buttons);
        return;
    }
    // The click may take the button and its screen away: hold them meanwhile.
    Clip::Ptr hold = f->shared_from_this();
    m_stage.dispatchClickOn(*hold);
}

std::string FocusNavigator::focusedPath() const {
    Clip* f = focused();
    if (!f || !f->onStage() || !m_frame || !m_frame->visible()) return "";
    std::string path = f->path();
    if (path.rfind("root.", 0) == 0) path = path.substr(5);
    return path;
}

void FocusNavigator::refresh(bool shown) {
    Clip* target = nullptr;
    if (shown) target = validFocus(candidates());
    placeFrame(target);
}

void FocusNavigator::placeFrame(Clip* target) {
    if (!target) {
        if (m_frame) m_frame->setVisible(false);
        return;
    }
    if (!m_frame) {
        m_frame = Clip::create(FRAME_NAME);
        m_frame->setMouseEnabled(false);
        m_frame->setMouseChildren(false);
        for (const char* bar : {"top", "bottom", "left", "right"}) {
            Clip::Ptr c = m_catalog.make("PadFocusBar");
            c->setName(bar);
            m_frame->addChild(c);
        }
        for (const char* corner : {"topLeft", "topRight", "bottomLeft", "bottomRight"}) {
            Clip::Ptr c = m_catalog.make("PadFocusCorner");
            c->setName(corner);
            m_frame->addChild(c);
        }
    }
    // Always the topmost clip of the stage, so nothing a screen adds hides it.
    Clip& top = m_stage.root();
    if (m_frame->parent() != &top || top.children().back() != m_frame) {
        m_frame->removeFromParent();
        top.addChild(m_frame);
    }
    m_frame->setVisible(true);
    const Rect r = frameBoundsOf(*target);
    const double left = r.x - FRAME_MARGIN, right = r.x + r.width + FRAME_MARGIN;
    const double upper = r.y - FRAME_MARGIN, lower = r.y + r.height + FRAME_MARGIN;
    auto bar = [&](const char* name, double x, double y, double length, double rotation) {
        Clip::Ptr c = m_frame->child(name);
        c->setPosition(x, y);
        c->setRotation(rotation);
        c->setScaleX(length / BAR_LENGTH);
    };
    bar("top", left, upper, right - left, 0);
    bar("bottom", left, lower, right - left, 0);
    bar("left", left, upper, lower - upper, 90);
    bar("right", right, upper, lower - upper, 90);
    m_frame->child("topLeft")->setPosition(left, upper);
    m_frame->child("topRight")->setPosition(right, upper);
    m_frame->child("bottomLeft")->setPosition(left, lower);
    m_frame->child("bottomRight")->setPosition(right, lower);
}

}  // namespace fw
