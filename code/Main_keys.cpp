#include "code/Main.h"

namespace fw {

void Main::keyPressed_handler(KeyEvent& e) {
    switch (e.key) {
        case Key::Up: s.isUp = true; break;
        case Key::Down: s.isDown = true; break;
        case Key::Left: s.isLeft = true; break;
        case Key::Right: s.isRight = true; break;
        case Key::Space: s.spacePress = true; break;
        case Key::Control: controlPress = true; break;
        default: break;
    }
    if (!s.gameStarted) s.gameStarted = true;
}

void Main::keyReleased_handler(KeyEvent& e) {
    switch (e.key) {
        case Key::Up: s.isUp = false; break;
        case Key::Down: s.isDown = false; break;
        case Key::Left: s.isLeft = false; break;
        case Key::Right: s.isRight = false; break;
        case Key::Space: s.spacePress = false; break;
        case Key::Control: controlPress = false; break;
        default: break;
    }
}

void Main::resetKeys() {
    s.isUp = s.isDown = s.isLeft = s.isRight = s.spacePress = false;
}

}  // namespace fw
