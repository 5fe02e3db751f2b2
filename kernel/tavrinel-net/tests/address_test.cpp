/*
 * Checks `https_host` against a table of addresses, each with the host expected or null for a
 * refusal.
 */
#include "tavrinel-net/address.h"

#include <gtest/gtest.h>

#include <string>

TEST(HttpsHost, Table) {
    struct Case {
        std::string address;
        const char* host;  // nullptr: refused
    };
    // A port is cut off only if it consists of digits: "feed:8443" gives "feed", while "feed:" and
    // "feed:abc" stay whole. The scheme must be lowercase, but the host keeps its case. Whitespace
    // refuses the address even in the path, where other non-ASCII letters may stand.
    const Case cases[] = {
        {"https://feed/x", "feed"},
        {"https://feed", "feed"},
        {"https://feed:8443/a", "feed"},
        {"https://feed:/", "feed:"},
        {"https://feed:abc/", "feed:abc"},
        {"https://Feed.Example?q", "Feed.Example"},
        {"https://feed#frag", "feed"},
        {"http://feed/", nullptr},
        {"HTTPS://feed/", nullptr},
        {"https:///path", nullptr},
        {"https://user@feed/", nullptr},
        {"https://:443/", nullptr},
        {"https://feed/a b", nullptr},
        {"https://feed/a\tb", nullptr},
        {"https://feed/a\nb", nullptr},
        {"https://feed/\x7f", nullptr},
        {"https://feed/\xC2\xA0", nullptr},
        {"https://feed/\xE3\x80\x80", nullptr},
        {"https://feed/\xE2\x80\xA8", nullptr},
        {"https://feed/\xC2\x85", nullptr},
        {"https://feed/жёлтый", "feed"},
    };
    for (const auto& c : cases) {
        const auto host = tavrinel_net::https_host(c.address);
        if (!c.host) {
            EXPECT_FALSE(host) << c.address;
        } else {
            // ASSERT, because the next line dereferences `host`; a failure ends the test and the
            // remaining rows are not tried.
            ASSERT_TRUE(host) << c.address;
            EXPECT_EQ(*host, c.host) << c.address;
        }
    }
}
