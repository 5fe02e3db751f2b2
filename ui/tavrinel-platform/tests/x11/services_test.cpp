// Cursor shapes and the title under a real server, read back through XFixes
// and xprop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "x11_session.h"

namespace TAVRINEL_FILE_LOCAL {

// The pointer goes to the middle of each 80-pixel band: x is 40, 120, 200, 280, 360. Paints are
// counted before the move, so await waits for one more than were already there and the cursor is
// not read too early.
TEST(X11Cursors, EachShapeIsItsFontCursor) {
    REQUIRE_X11_TOOLS();
    // The cursor font's glyphs: left_ptr, hand2, xterm, sb_h_double_arrow,
    // sb_v_double_arrow. The peer draws them from the font itself, so the
    // probe must not take an installed cursor theme's pictures instead.
    const auto r = x11_session::run(R"sh(
XCURSOR_CORE=1 start_probe cursors
band=0
for shape in 68 60 152 108 116; do
  paints=$(grep -c '^Paint' "$work/out.txt")
  xdotool mousemove --window "$win" $((40 + 80 * band)) 150
  await '^Paint' $((paints + 1))
  ours=$(/usr/bin/python3 "$PEER" cursor-image)
  font=$(/usr/bin/python3 "$PEER" font-cursor $shape)
  [ "$ours" = "$font" ] && echo "case $band same" || echo "case $band: $ours against $font"
  band=$((band + 1))
done
stop_probe
)sh");
    const std::vector<std::string> expected = {"case 0 same", "case 1 same", "case 2 same", "case 3 same",
                                               "case 4 same"};
    // A mismatch is echoed with the same "case" prefix, so it stays in the list and the failure
    // shows both images.
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

TEST(X11Title, ShowsInBothProperties) {
    REQUIRE_X11_TOOLS();
    // The UTF-8 locale lets xprop print the Cyrillic letters themselves, so they can be compared
    // with the literals below.
    const auto r = x11_session::run(R"sh(
start_probe title 'Отчёт — Тавринель'
await '^theme' 1
LC_ALL=C.UTF-8 xprop -id "$win" _NET_WM_NAME WM_NAME | sed 's/^/case /'
stop_probe
)sh");
    // STRING can hold only Latin-1, which has no Cyrillic, so the older WM_NAME has to carry
    // COMPOUND_TEXT.
    const std::vector<std::string> expected = {
        "case _NET_WM_NAME(UTF8_STRING) = \"Отчёт — Тавринель\"",
        "case WM_NAME(COMPOUND_TEXT) = \"Отчёт — Тавринель\"",
    };
    EXPECT_EQ(x11_session::cases(r), expected) << r.text;
}

// prefixes ends with a null pointer. Lines keep their order of output, which the callers compare,
// and a line is added once for each prefix it matches, so prefixes in one list must not overlap.
std::vector<std::string> probe_lines(const x11_session::Result& r, const char* const* prefixes) {
    std::vector<std::string> out;
    for (const std::string& l : r.lines)
        for (const char* const* p = prefixes; *p != nullptr; ++p)
            if (l.starts_with(*p)) out.push_back(l);
    return out;
}

TEST(X11Accessibility, TheDumpListsTheNodes) {
    REQUIRE_X11_TOOLS();
    // The output is printed after stop_probe, so it holds everything the probe wrote; await first
    // makes sure that all four nodes are there.
    const auto r = x11_session::run(R"sh(
start_probe ax-dump
await '^ax ' 4
stop_probe
cat "$work/out.txt"
)sh");
    const char* const prefixes[] = {"ax ", nullptr};
    const std::vector<std::string> expected = {
        "ax Button \"Открыть\" 10 20 30 40",
        "ax Text \"Подпись\" 0 0 100 10",
        "ax Edit \"Пароль\" 50 60 70 20",
        "ax Button \"Закрыть\" 5 5 10 10",
    };
    EXPECT_EQ(probe_lines(r, prefixes), expected) << r.text;
}

TEST(X11Accessibility, PressesArriveBeforeTheirWakes) {
    REQUIRE_X11_TOOLS();
    // Waits for two wakes because two of the four presses are expected to be taken; settle then
    // gives a surplus one time to show up.
    const auto r = x11_session::run(R"sh(
start_probe ax-press Открыть Пароль Закрыть Подпись
await '^Wake' 2
settle
stop_probe
cat "$work/out.txt"
)sh");
    const char* const prefixes[] = {"press ", "AccessibilityPress", "Wake", nullptr};
    // A press that reports 1 is followed by one event and one wake, a press that reports 0 by
    // neither. Both events stand before the first wake, so whoever is woken already finds the
    // press queued.
    const std::vector<std::string> expected = {
        "press Открыть 1",
        "press Пароль 1",
        "press Закрыть 0",
        "press Подпись 0",
        "AccessibilityPress 11",
        "AccessibilityPress 13",
        "Wake",
        "Wake",
    };
    EXPECT_EQ(probe_lines(r, prefixes), expected) << r.text;
}

}  // namespace TAVRINEL_FILE_LOCAL
