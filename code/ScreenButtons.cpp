/*
 * Keeps one record per screen holding its buttons' click connections. subscribe hands each child
 * it finds to add, which gets the record from wiringOf; erasing the record drops its connections
 * together.
 */
#include "code/ScreenButtons.h"

#include <algorithm>

namespace fw {

void ScreenButtons::subscribe(const Clip::Ptr& screen, std::initializer_list<const char*> names,
                              const Handler& handler) {
    for (const char* name : names)
        if (Clip::Ptr button = screen->child(name)) add(screen, *button, handler);
}

void ScreenButtons::add(const Clip::Ptr& screen, Clip& button, Handler handler) {
    button.setButtonMode(true);
    wiringOf(screen).buttons.emplace_back(button.clicked.connect(std::move(handler)));
}

ScreenButtons::Wiring& ScreenButtons::wiringOf(const Clip::Ptr& screen) {
    // Records are matched by the screen's address. Each has its own allocation, so a returned
    // reference survives growth of the vector.
    for (auto& w : m_screens)
        if (w->screen == screen.get()) return *w;
    auto& w = m_screens.emplace_back(std::make_unique<Wiring>());
    w->screen = screen.get();
    // The handler captures the bare address, not the shared pointer, so the wiring does not keep
    // its screen alive.
    const Clip* key = screen.get();
    // A screen taken off the stage by any route (a cleared root, a popup closed) ends its wiring.
    w->leaving = screen->removedFromStage.connect([this, key] { unsubscribe(*key); });
    return *w;
}

void ScreenButtons::unsubscribe(const Clip& screen) {
    std::erase_if(m_screens, [&](const std::unique_ptr<Wiring>& w) { return w->screen == &screen; });
}

}  // namespace fw
