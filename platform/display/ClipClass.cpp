/*
 * Works out where a clip's named children stand on a given frame. applyKeys() groups the keys by
 * target, and keyed() looks up each property separately, relying on the keys being sorted by
 * frame.
 */
#include "platform/display/ClipClass.h"

namespace fw {

namespace {
// Linear interpolation of one property between the keys that bracket `frame`.
template <typename Get>
std::optional<double> keyed(const std::vector<const ClipKey*>& keys, int frame, Get get) {
    const ClipKey* before = nullptr;
    const ClipKey* after = nullptr;
    for (const ClipKey* k : keys) {
        // Keys lacking this property are skipped, so x and alpha may have different neighbours.
        if (!get(*k)) continue;
        if (k->frame <= frame) before = k;
        if (k->frame >= frame && !after) after = k;
    }
    // Ahead of the first key the child keeps its current value.
    if (!before) return std::nullopt;
    // Past the last key its value holds; equal frames return here too, avoiding a division by
    // zero.
    if (!after || after == before || after->frame == before->frame) return *get(*before);
    // With x = 10 at frame 1 and 30 at frame 5, frame 2 gives t = 0.25 and x = 15.
    double t = double(frame - before->frame) / double(after->frame - before->frame);
    return *get(*before) + (*get(*after) - *get(*before)) * t;
}
}  // namespace

void ClipClass::applyKeys(Clip& clip, int frame) const {
    if (keys.empty()) return;
    std::map<std::string, std::vector<const ClipKey*>> byTarget;
    for (const auto& k : keys) byTarget[k.target].push_back(&k);
    for (auto& [target, list] : byTarget) {
        Clip::Ptr child = clip.child(target);
        if (!child) continue;
        if (auto v = keyed(list, frame, [](const ClipKey& k) { return k.x; })) child->setX(*v);
        if (auto v = keyed(list, frame, [](const ClipKey& k) { return k.y; })) child->setY(*v);
        if (auto v = keyed(list, frame, [](const ClipKey& k) { return k.scaleX; })) child->setScaleX(*v);
        if (auto v = keyed(list, frame, [](const ClipKey& k) { return k.scaleY; })) child->setScaleY(*v);
        if (auto v = keyed(list, frame, [](const ClipKey& k) { return k.rotation; })) child->setRotation(*v);
        if (auto v = keyed(list, frame, [](const ClipKey& k) { return k.alpha; })) child->setAlpha(*v);
    }
}

}  // namespace fw
