#pragma once
// The buttons of the screens on show, wired to the game root's dispatcher. A screen's wiring ends
// when it is unsubscribed or leaves the stage, wherever it stood in the display tree.

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/display/Clip.h"

namespace fw {

class ScreenButtons {
public:
    using Handler = std::function<void(ClickEvent&)>;

    /// Wires the named children of `screen` that exist to `handler`, in button mode.
    void subscribe(const Clip::Ptr& screen, std::initializer_list<const char*> names, const Handler& handler);
    /// Wires one more button of `screen` (which may be any of its descendants).
    void add(const Clip::Ptr& screen, Clip& button, Handler handler);
    /// Ends every subscription of `screen`.
    void unsubscribe(const Clip& screen);
    void clear() { m_screens.clear(); }
    /// How many screens have buttons wired.
    std::size_t screenCount() const { return m_screens.size(); }

private:
    struct Wiring {
        const Clip* screen = nullptr;
        ScopedConnection leaving;
        std::vector<ScopedConnection> buttons;
    };
    Wiring& wiringOf(const Clip::Ptr& screen);
    std::vector<std::unique_ptr<Wiring>> m_screens;
};

}  // namespace fw
