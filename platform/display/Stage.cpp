#include "platform/display/Stage.h"

#include <algorithm>

namespace fw {

Stage::Stage() : m_root(Clip::create("stage")) { m_root->attachToStage(this); }

Stage::~Stage() {
    // Clips that outlive the stage must not call back into it.
    m_root->detachFromStage();
}

void Stage::tick() {
    // After the snapshot every previous pose is the current one; what moves from here on moves.
    m_inMotion = false;
    m_root->snapshotPose();
    advanceTimelines(*m_root);
    enterFrame.emit();
}

void Stage::advanceTimelines(Clip& clip) {
    clip.advanceFrame();
    auto kids = clip.children();  // a frame may change the tree
    for (auto& ch : kids) advanceTimelines(*ch);
}

KeyEvent Stage::dispatchKeyDown(Key key, char letter) {
    KeyEvent e{key, letter};
    keyDown.emitUntil([&] { return e.propagationStopped; }, e);
    return e;
}

KeyEvent Stage::dispatchKeyUp(Key key, char letter) {
    KeyEvent e{key, letter};
    keyUp.emitUntil([&] { return e.propagationStopped; }, e);
    return e;
}

void Stage::dispatchTextEntry(TextEntryEvent event) { textEntry.emit(event); }

Clip* Stage::hitLeaf(Clip& clip, Point p, const Affine& parentToStage) {
    if (!clip.isShown()) return nullptr;
    Affine toStage = parentToStage * clip.localTransform();
    // What the clip's rectangle cuts away is not there to click, for the clip and all within it.
    if (clip.clipRect() && !toStage.mapRect(*clip.clipRect()).contains(p)) return nullptr;
    if (clip.mouseChildren()) {
        auto& kids = clip.children();
        for (std::size_t i = kids.size(); i-- > 0;) {
            if (Clip* hit = hitLeaf(*kids[i], p, toStage)) return hit;
        }
    }
    Rect own;
    if (clip.kind() != Clip::Kind::Container) own = clip.localBounds();
    else if (clip.ownBounds()) own = *clip.ownBounds();
    else return nullptr;
    if (!toStage.mapRect(own).contains(p)) return nullptr;
    return &clip;
}

Rect Stage::showAllArea(double w, double h) {
    if (w <= 0 || h <= 0) return {0, 0, DESIGN_WIDTH, DESIGN_HEIGHT};
    const double scale = std::min(w / DESIGN_WIDTH, h / DESIGN_HEIGHT);
    const double visibleW = w / scale, visibleH = h / scale;
    return {(DESIGN_WIDTH - visibleW) / 2, (DESIGN_HEIGHT - visibleH) / 2, visibleW, visibleH};
}

Clip* Stage::clickTargetAt(Point p) {
    // What the display does not show cannot be clicked, however far the art reaches.
    if (!m_visible.contains(p)) return nullptr;
    Clip* leaf = nullptr;
    if (m_modal) {
        if (m_modal->parent() && m_modal->parent()->clippedAt(p)) return nullptr;
        Affine parentToStage = m_modal->parent() ? m_modal->parent()->stageTransform() : Affine{};
        leaf = hitLeaf(*m_modal, p, parentToStage);
    } else {
        leaf = hitLeaf(*m_root, p, Affine{});
    }
    // The target is the nearest clip from the leaf up that takes clicks; a parent with
    // mouseChildren off takes the click for its whole subtree.
    Clip* target = nullptr;
    for (Clip* c = leaf; c; c = c->parent())
        if (c->mouseEnabled() && c->kind() != Clip::Kind::Art) {
            target = c;
            break;
        }
    for (Clip* c = leaf ? leaf->parent() : nullptr; c; c = c->parent())
        if (!c->mouseChildren() && c->mouseEnabled()) target = c;
    return target == m_root.get() ? nullptr : target;
}

void Stage::dispatchClick(Point p) {
    if (Clip* target = clickTargetAt(p)) bubbleClick(*target, p);
}

void Stage::dispatchClickOn(Clip& target) {
    Rect b = target.boundsIn(nullptr);
    bubbleClick(target, {b.x + b.width / 2, b.y + b.height / 2});
}

void Stage::bubbleClick(Clip& target, Point p) {
    // Keep the chain alive while handlers change the tree.
    std::vector<Clip::Ptr> chain;
    for (Clip* c = &target; c && c != m_root.get(); c = c->parent()) chain.push_back(c->shared_from_this());
    ClickEvent e{&target, nullptr, p};
    for (auto& c : chain) {
        e.currentTarget = c.get();
        c->clicked.emit(e);
    }
}

void Stage::forget(Clip* clip) {
    if (m_pressed == clip) m_pressed = nullptr;
    if (m_modal == clip) m_modal = nullptr;
}

void Stage::setPressedClip(Clip* c) {
    if (c == m_pressed) return;
    if (m_pressed) m_pressed->setPressed(false);
    m_pressed = c;
    if (m_pressed) m_pressed->setPressed(true);
}

}  // namespace fw
