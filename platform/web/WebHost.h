#pragma once
// The game's window in a page: SDL's canvas, driven one frame per animation frame, with the links
// and the wake lock a browser offers.

#include <string>

#include "platform/sdl/SdlHost.h"

namespace fw {

class WebHost : public SdlHost {
public:
    /// `size` is the drawn frame's size (the screen's landscape size in device pixels);
    /// `phoneKind` is "android", "ios" or "" (not a phone, or one the browser does not name).
    WebHost(ScreenSize size, std::filesystem::path assetsDir, std::string phoneKind);

    /// Web addresses open in a new tab; a store address opens as given on a phone of its own
    /// kind (the browser hands it to the store) and as the store's web page anywhere else.
    bool openUrl(const char* url) override;
    /// The Wake Lock API: asked while the page is shown, dropped by the browser when hidden.
    void keepAwake(bool on) override;
    ~WebHost() override;

    /// An input field of the page's own, laid over the game: it brings up a phone's keyboard,
    /// and its text reaches Stage::textEntry as Replace on every change, Enter as Submit, its
    /// close (Escape, leaving the field) as Cancel.
    TextEntry textEntry() const override { return TextEntry::PageField; }
    void startTextEntry(const std::string& current, int maxChars) override;
    void stopTextEntry() override;
    /// What the page's field reported (web/page.js, through library_frostwheel.js).
    void typedInPage(TextEntryEvent event);

private:
    std::string m_phoneKind;
};

}  // namespace fw
