// Frostwheel on the desktop: the game in a window, with the keyboard, the mouse as one finger,
// and sound when a device is there.

#include <SDL.h>

#include <iostream>

#include "app/shared/GameSession.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/sound/SdlSoundSystem.h"

int main(int, char**) {
    try {
        fw::SdlHost host({FROSTWHEEL_SCREEN_WIDTH, FROSTWHEEL_SCREEN_HEIGHT}, fw::defaultAssetsDir());
        fw::SdlSoundSystem* sound = nullptr;
        auto makeSound = [&](const fw::Catalog& catalog) {
            auto s = std::make_unique<fw::SdlSoundSystem>(catalog.sounds());
            sound = s.get();
            return s;
        };
        fw::GameSession session(host, host, makeSound, fw::defaultAssetsDir(), fw::defaultDataFolder(),
                                static_cast<std::uint64_t>(SDL_GetPerformanceCounter()));
        if (!sound->available()) std::cerr << "frostwheel: no sound device; playing silently\n";
        session.start();
        host.run(session.stage, session.tweens, [&] { sound->pump(); });
    } catch (const std::exception& e) {
        std::cerr << "frostwheel: " << e.what() << '\n';
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Frostwheel", e.what(), nullptr);
        return 1;
    }
    SDL_Quit();
    return 0;
}
