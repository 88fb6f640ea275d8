#include "code/Main.h"

namespace fw {

namespace {
/// The control flag a key holds, or nullptr for keys that hold none of them.
bool* flagOf(Key key, ControlFlags& c, bool& controlPress) {
    switch (key) {
        case Key::Up: return &c.isUp;
        case Key::Down: return &c.isDown;
        case Key::Left: return &c.isLeft;
        case Key::Right: return &c.isRight;
        case Key::Space: return &c.spacePress;
        case Key::Control: return &controlPress;
        default: return nullptr;
    }
}
}  // namespace

void Main::keyPressed_handler(KeyEvent& e) {
    if (bool* flag = flagOf(e.key, m_shared.controls, controlPress)) *flag = true;
    RaceFlags& flags = m_shared.raceFlags;
    if (!flags.gameStarted) flags.gameStarted = true;
}

void Main::keyReleased_handler(KeyEvent& e) {
    if (bool* flag = flagOf(e.key, m_shared.controls, controlPress)) *flag = false;
}

// The control key is not one of the race's controls and stays as it is.
void Main::resetKeys() { m_shared.controls = {}; }

}  // namespace fw
