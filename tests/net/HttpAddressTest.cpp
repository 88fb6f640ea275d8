/*
 * Holds isWebAddress to a table of addresses, each paired with the answer it must give.
 */
#include "platform/net/Http.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(HttpAddress, OnlyHttpAndHttpsWithSomethingAfterTheScheme) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view url;
        bool web;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/promo/feed.xml?lang=ro", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"hTtP://x", true},
        {"http://", false},
        {"https://", false},
        {"http:/example.com", false},
        {"http:example.com", false},
        {"https:example.com", false},
        {"httpx://example.com", false},
        {"//example.com", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/x", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<p>hi</p>", false},
        {"", false},
        {" http://example.com", false},
        {"http://example.com/a b", false},
        {"http://example.com/\n", false},
        {"http://example.com\0.evil"sv, false},
    };
    // A failing row prints its address in quotes, so blanks at either end show.
    for (const auto& c : cases) EXPECT_EQ(isWebAddress(c.url), c.web) << '"' << c.url << '"';
}

}  // namespace
}  // namespace fw
