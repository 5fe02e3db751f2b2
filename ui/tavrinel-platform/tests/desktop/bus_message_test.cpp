/*
 * Checks the D-Bus message parser and encoder, the bus address parser and the mapping from portal
 * settings to preferences. The small byte helpers append little-endian values to a vector, and
 * `reply` wraps a body built with them in a message header, so the parser is tested against bytes
 * that do not come from the encoder. Calls take the other route: they are encoded, measured with
 * `bus_message_length` and parsed again. Address and preference tests are plain tables of input
 * and expected result.
 */
#include "tavrinel-platform/desktop/bus_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrinel-platform/desktop/bus.h"
#include "tavrinel-platform/desktop/portal.h"

namespace d = tavrinel_platform::desktop;

namespace TAVRINEL_FILE_LOCAL {

using Bytes = std::vector<std::uint8_t>;

// A little-endian message by hand: fields as (code, signature, encoded value).
struct Field {
    std::uint8_t code;
    char type;
    Bytes value;  // already aligned as it would sit after the signature
};

// Alignment counts from the start of the vector. A body built on its own therefore stays aligned
// inside a message only because `reply` starts it at a multiple of 8. `n` must not be 0.
void pad(Bytes& b, std::size_t n) {
    while (b.size() % n) b.push_back(0);
}
// Pads to 4 before writing, so callers need not align first: after 6 bytes the value lands at
// offset 8.
void u32(Bytes& b, std::uint32_t v) {
    pad(b, 4);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The length leaves out the closing zero byte: "a" becomes 1, 0, 0, 0, 'a', 0.
void str(Bytes& b, const std::string& s) {
    u32(b, static_cast<std::uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}
// Unlike `str`, the length is a single byte and needs no padding, so a signature must stay below
// 256 characters.
void sig(Bytes& b, const std::string& s) {
    b.push_back(static_cast<std::uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

// A reply with the given signature and body, as the bus would send it.
Bytes reply(const std::string& signature, const Bytes& body, std::uint32_t reply_to = 2) {
    // Little-endian, a method return, flags 1, protocol version 1. Body length, serial and field
    // length follow at offsets 4, 8 and 12; the malformed cases below patch these offsets
    // directly.
    Bytes m = {'l', 2, 1, 1};
    u32(m, static_cast<std::uint32_t>(body.size()));
    u32(m, 7);
    // Placeholder for the length of the header fields, filled in once they are written.
    u32(m, 0);
    pad(m, 8);
    m.insert(m.end(), {5, 1, 'u', 0});
    u32(m, reply_to);
    pad(m, 8);
    m.insert(m.end(), {7, 1, 's', 0});
    str(m, ":1.5");
    // An empty signature leaves the field out altogether.
    if (!signature.empty()) {
        pad(m, 8);
        m.insert(m.end(), {8, 1, 'g', 0});
        sig(m, signature);
    }
    // Taken before the last padding, which the field length must not include, while the padding
    // between fields does count. With signature "v" the fields end at 47, so the length is 31 and
    // the body starts at 48.
    const std::uint32_t fields = static_cast<std::uint32_t>(m.size() - 16);
    for (int i = 0; i < 4; ++i) m[12 + i] = static_cast<std::uint8_t>(fields >> (8 * i));
    pad(m, 8);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

TEST(BusMessage, RepliesAsThePortalSendsThem) {
    // v holding v holding u 1: the portal's Read.
    Bytes nested;
    sig(nested, "v");
    sig(nested, "u");
    u32(nested, 1);
    auto m = d::parse_bus_message(reply("v", nested));
    ASSERT_TRUE(m.has_value()) << m.error().text;
    EXPECT_EQ(m->type, d::MessageType::MethodReturn);
    EXPECT_EQ(m->reply_serial, 2u);
    EXPECT_EQ(m->sender, ":1.5");
    // Both variant layers are unwrapped: one argument, already the inner number.
    ASSERT_EQ(m->args.size(), 1u);
    EXPECT_EQ(m->args[0].kind, d::BusValue::Kind::Unsigned);
    EXPECT_EQ(m->args[0].unsigned_value, 1u);

    Bytes changed;
    str(changed, "org.gnome.desktop.interface");
    str(changed, "enable-animations");
    sig(changed, "b");
    u32(changed, 0);
    m = d::parse_bus_message(reply("ssv", changed));
    ASSERT_TRUE(m.has_value()) << m.error().text;
    ASSERT_EQ(m->args.size(), 3u);
    EXPECT_EQ(m->args[1].text, "enable-animations");
    EXPECT_EQ(m->args[2].kind, d::BusValue::Kind::Boolean);

    // Containers are walked and checked, not kept.
    Bytes dict;
    u32(dict, 0);  // length, set below
    // The array length excludes the padding before the first entry. Here the length ends at 4, the
    // entry starts at 8 and ends at 24, so 16 is written.
    const std::size_t start = (dict.size() + 7) / 8 * 8;
    pad(dict, 8);
    str(dict, "a");
    sig(dict, "i");
    u32(dict, 5);
    const std::uint32_t length = static_cast<std::uint32_t>(dict.size() - start);
    for (int i = 0; i < 4; ++i) dict[i] = static_cast<std::uint8_t>(length >> (8 * i));
    m = d::parse_bus_message(reply("a{sv}", dict));
    ASSERT_TRUE(m.has_value()) << m.error().text;
    EXPECT_EQ(m->args[0].kind, d::BusValue::Kind::Container);
}

TEST(BusMessage, MalformedOrOversizedIsRefused) {
    Bytes good;
    u32(good, 1);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes short_body = reply("u", good);
    short_body.pop_back();
    Bytes long_declared = reply("u", good);
    long_declared[4] = 8;  // body claims 8 bytes, has 4
    Bytes huge = reply("u", good);
    // Sets the top byte of the little-endian body length.
    huge[7] = 0x10;  // 256 MiB body
    Bytes bad_bool;
    u32(bad_bool, 2);
    Bytes string_past_end;
    u32(string_past_end, 1000);
    Bytes deep;
    // Each level is only a signature of three bytes, so the nesting depth is what is wrong here,
    // not the size.
    for (int i = 0; i < 70; ++i) sig(deep, "v");
    sig(deep, "u");
    u32(deep, 1);
    Bytes bad_endian = reply("u", good);
    bad_endian[0] = 'x';
    // `reply` declares all 5 bytes, so header and size agree and only the signature "u", which
    // covers 4, disagrees.
    Bytes trailing = good;
    trailing.push_back(0);
    const Case cases[] = {
        {"a byte short", short_body},
        {"a body longer than sent", long_declared},
        {"past the size limit", huge},
        {"a boolean of 2", reply("b", bad_bool)},
        {"a string past the body", reply("s", string_past_end)},
        {"variants nested past the limit", reply(std::string("v"), deep)},
        {"an unknown byte order", bad_endian},
        {"a body longer than its signature", reply("u", trailing)},
        {"a signature that is no type", reply("(", good)},
    };
    for (const Case& c : cases) EXPECT_FALSE(d::parse_bus_message(c.bytes).has_value()) << c.what;
    // The table only asks for a refusal; this also pins the reason, so that an oversized length is
    // not reported as something else.
    EXPECT_EQ(d::bus_message_length(huge).error().kind, d::BusError::Kind::TooLarge);
}

TEST(BusMessage, OurCallsReadBack) {
    const Bytes call = d::encode_method_call({"org.freedesktop.portal.Desktop",
                                              "/org/freedesktop/portal/desktop",
                                              "org.freedesktop.portal.Settings",
                                              "Read",
                                              {"ns", "key"}},
                                             3);
    // The length worked out from the header must match the encoded size exactly.
    ASSERT_EQ(d::bus_message_length(call).value(), call.size());
    auto m = d::parse_bus_message(call);
    ASSERT_TRUE(m.has_value()) << m.error().text;
    EXPECT_EQ(m->type, d::MessageType::MethodCall);
    EXPECT_EQ(m->serial, 3u);
    EXPECT_EQ(m->destination, "org.freedesktop.portal.Desktop");
    EXPECT_EQ(m->path, "/org/freedesktop/portal/desktop");
    EXPECT_EQ(m->member, "Read");
    EXPECT_EQ(m->signature, "ss");
    ASSERT_EQ(m->args.size(), 2u);
    EXPECT_EQ(m->args[1].text, "key");
}

TEST(BusMessage, ACallWithATextArrayReadsBack) {
    d::MethodCall call{"org.freedesktop.FileManager1",
                       "/org/freedesktop/FileManager1",
                       "org.freedesktop.FileManager1",
                       "ShowItems",
                       {""}};
    struct Case {
        std::vector<std::string_view> list;
    } cases[] = {{{}}, {{"file:///a"}}, {{"file:///a%20b", "file:///c"}}};
    for (const Case& c : cases) {
        call.list = c.list;
        call.no_reply = true;
        const Bytes bytes = d::encode_method_call(call, 7);
        ASSERT_EQ(d::bus_message_length(bytes).value(), bytes.size());
        auto m = d::parse_bus_message(bytes);
        ASSERT_TRUE(m.has_value()) << m.error().text;
        // The array comes before the texts. An empty list still has to appear as "as"; the call
        // above, which sets no list, gives plain "ss".
        EXPECT_EQ(m->signature, "ass");
        EXPECT_EQ(m->flags & 1, 1);
        ASSERT_EQ(m->args.size(), 2u);
        EXPECT_EQ(m->args[0].kind, d::BusValue::Kind::Container);
        EXPECT_EQ(m->args[1].text, "");
    }
}

TEST(BusAddress, UnixSocketsInOrder) {
    using S = d::BusSocket;
    struct Case {
        const char* address;
        std::vector<S> expected;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", {{false, "/run/user/1000/bus"}}},
        {"unix:abstract=/tmp/dbus-x,guid=12ab", {{true, "/tmp/dbus-x"}}},
        {"tcp:host=localhost,port=1;unix:path=/a%20b", {{false, "/a b"}}},
        {"unix:path=/bad%zz;unix:path=/ok", {{false, "/ok"}}},
        {"unix:tmpdir=/tmp", {}},
        {"", {}},
    };
    // Other transports, `tmpdir` and a bad escape drop just their own entry, `guid` is ignored,
    // and "%20" is decoded to a space.
    for (const Case& c : cases) EXPECT_EQ(d::parse_bus_address(c.address), c.expected) << c.address;
}

TEST(PortalSettings, WhatEachValueMeans) {
    using K = d::BusValue::Kind;
    struct Case {
        const char* ns;
        const char* key;
        d::BusValue value;
        d::Preferences expected;
    } cases[] = {
        {"org.freedesktop.appearance", "color-scheme", {K::Unsigned, 0, 1}, {true, {}}},
        {"org.freedesktop.appearance", "color-scheme", {K::Unsigned, 0, 0}, {false, {}}},
        {"org.freedesktop.appearance", "color-scheme", {K::Unsigned, 0, 2}, {false, {}}},
        {"org.freedesktop.appearance", "color-scheme", {K::Text, 0, 0, 0, "1"}, {}},
        {"org.gnome.desktop.interface", "enable-animations", {K::Boolean, 0, 0}, {{}, true}},
        {"org.gnome.desktop.interface", "enable-animations", {K::Boolean, 0, 1}, {{}, false}},
        {"org.gnome.desktop.interface", "gtk-theme", {K::Text, 0, 0, 0, "Adwaita-dark"}, {}},
    };
    // `enable-animations` is inverted: false means reduced motion is true. Only `color-scheme` 1
    // means dark; 0 and 2 give an explicit false, while a value of the wrong type or another key
    // leaves both preferences unset.
    for (const Case& c : cases) EXPECT_EQ(d::preference_of(c.ns, c.key, c.value), c.expected) << c.key;
}

}  // namespace TAVRINEL_FILE_LOCAL
