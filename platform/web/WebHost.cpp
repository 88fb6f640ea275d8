#include "platform/web/WebHost.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string_view>

#include "platform/net/Http.h"
#include "platform/sdl/DesktopLinks.h"
#include "platform/web/WebPage.h"

namespace fw {

WebHost::WebHost(ScreenSize size, std::filesystem::path assetsDir, std::string phoneKind)
    : SdlHost(size, std::move(assetsDir)), m_phoneKind(std::move(phoneKind)) {
    // Frames come one a display refresh from the browser's animation frames.
    setPacedByDisplay();
}

bool WebHost::openUrl(const char* url) {
    std::string_view asked(url ? url : "");
    const bool ownStore = (m_phoneKind == "android" && asked.starts_with("market://")) ||
                          (m_phoneKind == "ios" && asked.starts_with("itms-apps://"));
    if (ownStore && isStoreAddress(asked)) {
        web::openStoreAddress(std::string(asked));
        return true;
    }
    // Everything else leaves as a web address: a web address as it is, a store address as the
    // store's web page; nothing of another scheme ever reaches the browser.
    std::string address = desktopAddressFor(asked);
    if (address.empty() || !isWebAddress(address)) {
        std::fprintf(stderr, "frostwheel: refused to open %s: not a web or store address\n",
                     printableLink(asked).c_str());
        return false;
    }
    web::openInNewTab(address);
    return true;
}

void WebHost::keepAwake(bool on) { web::keepScreenAwake(on); }

namespace {
/// The host whose page field is open; the page reports to it alone.
WebHost* g_typingHost = nullptr;
}  // namespace

WebHost::~WebHost() {
    if (g_typingHost == this) stopTextEntry();
}

void WebHost::startTextEntry(const std::string& current, int maxChars) {
    g_typingHost = this;
    web::showTextField(current, maxChars);
}

void WebHost::stopTextEntry() {
    if (g_typingHost == this) g_typingHost = nullptr;
    dropTyped();
    web::hideTextField();
}

void WebHost::typedInPage(TextEntryEvent event) { queueTextEntry(std::move(event)); }

}  // namespace fw

extern "C" {
/// The page's field: kind 0 Replace (the field's whole text), 1 Submit, 2 Cancel.
EMSCRIPTEN_KEEPALIVE void fw_web_text_entry(int kind, const char* text) {
    if (!fw::g_typingHost) return;
    fw::TextEntryEvent event;
    event.kind = kind == 1 ? fw::TextEntryEvent::Kind::Submit
                 : kind == 2 ? fw::TextEntryEvent::Kind::Cancel
                             : fw::TextEntryEvent::Kind::Replace;
    if (event.kind == fw::TextEntryEvent::Kind::Replace) event.text = text ? text : "";
    fw::g_typingHost->typedInPage(std::move(event));
}
}

namespace fw {

}  // namespace fw
