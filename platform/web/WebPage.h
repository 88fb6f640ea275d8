#pragma once
// What the game needs from the page it runs in: the screen, the kind of phone and whether it is
// played by touch, the page's own address, opening a link, keeping the screen awake, and telling
// the page the game has ended.
// The page's side lives in web/page.js.

#include <string>

#include "platform/Host.h"

namespace fw::web {

/// Brings in the runtime helpers SDL's audio calls (library_frostwheel.js); call it once.
void linkRuntimeHelpers();
/// The screen's size in device pixels, larger side first: what a phone's full screen gives.
ScreenSize landscapeScreenPixels();
/// "android" or "ios" when the browser says it runs on one, else "".
std::string phoneKind();
/// Whether the page is played by touch: the browser's primary pointer is coarse (a finger).
bool touchDevice();
/// The address the page was loaded from, up to its folder, without the trailing "/"
/// ("http://127.0.0.1:8000" for a page at the server's root); "" when it is no web address.
std::string pageFolderAddress();
/// Whether the browser believes it is online.
bool browserOnline();
/// Opens a web address in a new tab or window, with no way back into this page.
void openInNewTab(const std::string& url);
/// Hands a store address to the browser as it is (a phone's browser passes it to its store).
void openStoreAddress(const std::string& url);
/// Asks for (or releases) the screen wake lock; re-asked whenever the page is shown again.
void keepScreenAwake(bool on);
/// The game has ended: the page says so and leaves where it can.
void pageEnded();
/// Shows the page's input field over the game, holding `current`, at most `maxChars` long, and
/// focuses it; what it reports goes to fw_web_text_entry (WebHost.cpp).
void showTextField(const std::string& current, int maxChars);
void hideTextField();

}  // namespace fw::web
