#include "platform/web/WebHost.h"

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

}  // namespace fw
