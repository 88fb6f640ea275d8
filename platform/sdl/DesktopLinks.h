#pragma once
// Which addresses the desktop opens for the game, and where: web pages as they are, store links
// (market:, itms-apps:) as the store's web page, since no desktop application handles those.

#include <string>
#include <string_view>

#include "platform/net/Http.h"

namespace fw {

/// The address to hand to the desktop for `url`, or "" when it is neither a web nor a store
/// address (or holds control characters). Schemes are matched without regard to case.
std::string desktopAddressFor(std::string_view url);

}  // namespace fw
