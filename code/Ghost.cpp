#include "code/Ghost.h"

#include <algorithm>

namespace fw {

GhostRider::GhostRider(std::unique_ptr<RideShadow> shadow, std::uint32_t rideTicks, const Catalog& catalog,
                       Clip& levelContainer, const Clip* below, const std::array<std::string, BIKE_PARTS>& classes)
    : m_shadow(std::move(shadow)), m_rideTicks(rideTicks), m_holder(Clip::create("ghost")) {
    m_holder->setAlpha(ALPHA);
    m_holder->setMouseEnabled(false);
    m_holder->setMouseChildren(false);
    for (std::size_t i = 0; i < BIKE_PARTS; ++i) {
        m_parts[i] = catalog.make(classes[i]);
        m_parts[i]->setName(classes[i]);
        // Like the bike's own parts, nothing shows until the first tick places it.
        m_parts[i]->markUnplaced();
        m_holder->addChild(m_parts[i]);
    }
    const auto& kids = levelContainer.children();
    auto it = std::find_if(kids.begin(), kids.end(), [below](const Clip::Ptr& c) { return c.get() == below; });
    levelContainer.addChildAt(m_holder, static_cast<std::size_t>(it - kids.begin()));
}

GhostRider::~GhostRider() { m_holder->removeFromParent(); }

void GhostRider::show(std::uint32_t tick) {
    bool moved = false;
    while (!m_over && m_shadow->ridden() < tick) {
        if (!m_shadow->advance()) m_over = true;
        else moved = true;
    }
    // Past the end of the ride the ghost stands where it finished: nothing more to draw.
    if (!moved && m_parts[0]->placed()) return;
    if (m_shadow->ridden() == 0) return;
    const GhostPoses& poses = m_shadow->poses();
    for (std::size_t i = 0; i < BIKE_PARTS; ++i) {
        const bool wheel = i == FRONT_WHEEL || i == REAR_WHEEL;
        m_parts[i]->place(poses[i].x, poses[i].y, wheel ? 0 : poses[i].rotation);
    }
}

}  // namespace fw
