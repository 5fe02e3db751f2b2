// Theme and motion from the desktop: the stand-in portal on a bus of the
// test's own, xsettingsd on the virtual server, both, or neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x11_session.h"

namespace TAVRINEL_FILE_LOCAL {

// True only when the whole chain exits with 0. The modules are tried with the same
// /usr/bin/python3 that the scripts call, since another interpreter might not have them.
bool have_theme_tools() {
    return std::system(
               "command -v xsettingsd dbus-daemon >/dev/null 2>&1 && "
               "/usr/bin/python3 -c 'import dbus, gi' 2>/dev/null") == 0;
}

// Expands to two statements, so it belongs at the top of a test body and not under an if without
// braces.
#define REQUIRE_THEME_TOOLS() \
    REQUIRE_X11_TOOLS();      \
    TAVRINEL_REQUIRE_REFERENCE(have_theme_tools(), "xsettingsd dbus python3-dbus python3-gi")

// Both sources set up before the probe starts, then its first reading.
const char* const read_theme = R"sh(
xsettings() { printf '%s\n' "$@" >"$work/xsettings.conf"; }
start_xsettings() { xsettingsd -c "$work/xsettings.conf" 2>/dev/null & xs_pid=$!; /usr/bin/python3 "$PEER" wait-xsettings; }
theme() { await '^theme' 1; grep '^theme' "$work/out.txt" | head -1 | sed 's/^/case /'; }
)sh";

// The two words given to start_portal are the colour scheme and whether animations are on. Only
// scheme 1 means dark, and animations "false" becomes reduced=1. With "none" the portal does not
// know the setting and, as no XSETTINGS source runs here, light and animated remain.
TEST(X11Theme, ThePortalAnswersFirst) {
    REQUIRE_THEME_TOOLS();
    struct Case {
        const char* portal;
        const char* expected;
    } cases[] = {
        {"1 false", "case theme dark=1 reduced=1"},
        {"0 true", "case theme dark=0 reduced=0"},
        {"2 true", "case theme dark=0 reduced=0"},
        {"none none", "case theme dark=0 reduced=0"},
    };
    for (const Case& c : cases) {
        const auto r = x11_session::run(std::string(read_theme) + "start_bus\nstart_portal " + c.portal + R"sh(
start_probe events
theme
stop_probe
)sh");
        EXPECT_EQ(x11_session::cases(r), std::vector<std::string>{c.expected}) << c.portal << "\n" << r.text;
    }
}

TEST(X11Theme, APortalChangeIsOneThemeChanged) {
    REQUIRE_THEME_TOOLS();
    // The total is counted after settle, so a second notification for the same change would turn
    // the last line into "2 in all".
    const auto r = x11_session::run(std::string(read_theme) + R"sh(
start_bus; start_portal 0 true
start_probe events
theme
kill -USR1 $portal_pid
await '^ThemeChanged' 1 && grep '^ThemeChanged' "$work/out.txt" | sed 's/^/case /'
settle
echo "case $(grep -c '^ThemeChanged' "$work/out.txt") in all"
stop_probe
)sh");
    const std::vector<std::string> expected = {"case theme dark=0 reduced=0", "case ThemeChanged 1", "case 1 in all"};
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

TEST(X11Theme, XSettingsWithoutABus) {
    REQUIRE_THEME_TOOLS();
    // With the bus address unset only XSETTINGS can answer. The odd capitals in "Adwaita-DARK"
    // check that the ending is recognised in any case. xsettingsd rereads its file on HUP, so the
    // file is rewritten first and the signal sent after.
    const auto r = x11_session::run(std::string(read_theme) + R"sh(
unset DBUS_SESSION_BUS_ADDRESS
xsettings 'Net/ThemeName "Adwaita-DARK"' 'Gtk/EnableAnimations 0'
start_xsettings
start_probe events
theme
xsettings 'Net/ThemeName "Adwaita"' 'Gtk/EnableAnimations 1'
kill -HUP $xs_pid
await '^ThemeChanged' 1 && grep '^ThemeChanged' "$work/out.txt" | sed 's/^/case /'
stop_probe; kill $xs_pid
)sh");
    const std::vector<std::string> expected = {"case theme dark=1 reduced=1", "case ThemeChanged 0"};
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

TEST(X11Theme, NeitherIsLightAndAnimated) {
    REQUIRE_THEME_TOOLS();
    const auto r = x11_session::run(std::string(read_theme) + R"sh(
unset DBUS_SESSION_BUS_ADDRESS
start_probe events
theme
stop_probe
)sh");
    // With no source to ask, the probe must still start and report its defaults.
    EXPECT_EQ(x11_session::cases(r), std::vector<std::string>{"case theme dark=0 reduced=0"}) << r.text;
}

TEST(X11Theme, ThePortalOutranksXSettingsSettingBySetting) {
    REQUIRE_THEME_TOOLS();
    // The portal knows the scheme but not the animations: those come from XSETTINGS.
    const auto r = x11_session::run(std::string(read_theme) + R"sh(
xsettings 'Net/ThemeName "Adwaita-dark"' 'Gtk/EnableAnimations 0'
start_xsettings
start_bus; start_portal 0 none
start_probe events
theme
stop_probe; kill $xs_pid
)sh");
    // dark=0 comes from the portal although the theme name ends in "-dark"; reduced=1 comes from
    // XSETTINGS. Taking everything from one source would give 0 and 0, or 1 and 1.
    EXPECT_EQ(x11_session::cases(r), std::vector<std::string>{"case theme dark=0 reduced=1"}) << r.text;
}

TEST(X11Theme, ASilentPortalCostsAQuarterSecond) {
    REQUIRE_THEME_TOOLS();
    // --probe-portal asks without opening a window, so only the wait for the portal is timed. The
    // lower bound shows that it really waited, with a little slack under 250 ms; the upper one
    // leaves room for a loaded machine.
    const auto r = x11_session::run(std::string(read_theme) + R"sh(
start_bus; start_portal 1 false silent
"$PROBE" --probe-portal >"$work/portal.txt"
grep '^portal ' "$work/portal.txt" | sed 's/^/case /'
ms=$(sed -n 's/^portal-ms //p' "$work/portal.txt")
[ "$ms" -ge 240 ] && [ "$ms" -le 600 ] && echo "case a quarter second" || echo "case took $ms ms"
)sh");
    // The dashes mean that no answer came, which is kept apart from an answer of 0 so that another
    // source can still fill it in.
    const std::vector<std::string> expected = {"case portal connected dark=- reduced=-", "case a quarter second"};
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

}  // namespace TAVRINEL_FILE_LOCAL
