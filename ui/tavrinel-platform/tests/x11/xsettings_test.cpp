// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
// clang-format off
#include "tavrinel-platform/x11/xsettings.h"
// clang-format on

#include <string>
#include <vector>

namespace x = tavrinel_platform::x11;
namespace d = tavrinel_platform::desktop;

namespace TAVRINEL_FILE_LOCAL {

using Bytes = std::vector<std::uint8_t>;

void u16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void padded(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    while (b.size() % 4) b.push_back(0);
}
void header(Bytes& b, std::uint8_t type, const std::string& name) {
    b.push_back(type);
    b.push_back(0);
    u16(b, static_cast<std::uint16_t>(name.size()));
    padded(b, name);
    u32(b, 0);
}

// Little-endian settings as xsettingsd writes them.
Bytes settings(const std::string& theme, std::int32_t animations) {
    Bytes b = {0, 0, 0, 0};
    u32(b, 1);
    u32(b, 3);
    header(b, 1, "Net/ThemeName");
    u32(b, static_cast<std::uint32_t>(theme.size()));
    padded(b, theme);
    header(b, 0, "Gtk/EnableAnimations");
    u32(b, static_cast<std::uint32_t>(animations));
    header(b, 2, "Net/Colour");
    u16(b, 1);
    u16(b, 2);
    u16(b, 3);
    u16(b, 4);
    return b;
}

TEST(XSettings, ThemeAndAnimations) {
    struct Case {
        std::string theme;
        std::int32_t animations;
        d::Preferences expected;
    } cases[] = {
        {"Adwaita-dark", 0, {true, true}}, {"Breeze-DARK", 1, {true, false}}, {"Adwaita", 1, {false, false}},
        {"dark", 5, {false, false}},       {"Darkness", 0, {false, true}},
    };
    for (const Case& c : cases) {
        const auto parsed = x::parse_xsettings(settings(c.theme, c.animations));
        ASSERT_TRUE(parsed.has_value()) << c.theme;
        EXPECT_EQ(x::preferences_from_xsettings(*parsed), c.expected) << c.theme;
        EXPECT_EQ(std::get<x::XColor16>(parsed->at("Net/Colour")), (x::XColor16{1, 2, 3, 4}));
    }
    EXPECT_EQ(x::preferences_from_xsettings({}), d::Preferences{}) << "absent settings say nothing";
}

TEST(XSettings, BigEndianToo) {
    Bytes b = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 20};
    padded(b, "Gtk/EnableAnimations");
    b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    const auto parsed = x::parse_xsettings(b);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(x::preferences_from_xsettings(*parsed).reduced_motion, true);
}

TEST(XSettings, MalformedIsRefused) {
    const Bytes good = settings("Adwaita-dark", 0);
    Bytes more_claimed = good;
    more_claimed[8] = 4;
    Bytes long_string = good;
    long_string[12 + 4 + 16 + 4] = 0xff;  // the theme's length
    Bytes bad_type = good;
    bad_type[12] = 7;
    Bytes bad_order = good;
    bad_order[0] = 2;
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"more settings than bytes", more_claimed},
        {"a string past the end", long_string},
        {"an unknown type", bad_type},
        {"an unknown byte order", bad_order},
        {"cut short", Bytes(good.begin(), good.end() - 3)},
    };
    for (const auto& c : cases) EXPECT_FALSE(x::parse_xsettings(c.bytes).has_value()) << c.what;
}

}  // namespace TAVRINEL_FILE_LOCAL
