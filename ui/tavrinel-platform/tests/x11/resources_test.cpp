/*
 * Checks the arithmetic behind the window's scale and first size on plain values, with no X server
 * involved. Resource text becomes a dpi, the dpi a scale, and a list of numbers the work area that
 * the first size is cut down to. Each step has its own fallback for unusable input, so the tables
 * pair ordinary values with empty, broken and extreme ones.
 */
#include "tavrinel-platform/x11/resources.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace x = tavrinel_platform::x11;

namespace TAVRINEL_FILE_LOCAL {

TEST(X11Resources, DpiFromTheResourceDatabase) {
    struct Case {
        const char* text;
        double dpi;
    };
    // Text that is missing, not a number, not finite or not positive gives 96. Large values stop
    // at 768, eight times 96, while 72 is returned as it is: the lower bound belongs to the scale,
    // not to the dpi.
    const Case cases[] = {
        {"", 96},
        {"Xft.dpi:\t144\n", 144},
        {"Xft.antialias: 1\nXft.dpi: 192\nXcursor.size: 24\n", 192},
        {"*dpi: 120\n", 120},
        {"Xft.dpi: 0\n", 96},
        {"Xft.dpi: -144\n", 96},
        {"Xft.dpi: nan\n", 96},
        {"Xft.dpi: inf\n", 96},
        {"Xft.dpi: lots\n", 96},
        {"Xft.dpi: 100000\n", 768},
        {"Xft.dpi: 72\n", 72},
        {"garbage without a colon\n\x01\xff", 96},
    };
    for (const Case& c : cases) EXPECT_EQ(x::dpi_from_resources(c.text), c.dpi) << c.text;
}

TEST(X11Resources, ScaleIsAtLeastOne) {
    // 72 / 96 would be 0.75 and is raised to 1, whereas 144 / 96 stays 1.5.
    EXPECT_EQ(x::scale_from_dpi(72), 1.0);
    EXPECT_EQ(x::scale_from_dpi(96), 1.0);
    EXPECT_EQ(x::scale_from_dpi(144), 1.5);
    EXPECT_EQ(x::scale_from_dpi(192), 2.0);
}

TEST(X11Resources, WorkAreaOfTheCurrentDesktop) {
    struct Case {
        std::vector<long> values;
        unsigned long desktop;
        std::optional<x::Area> area;
    };
    // The list holds x, y, width and height for each desktop in turn, so desktop 1 starts at index
    // 4. An incomplete group, or a side that is zero or negative, gives no area at all.
    const Case cases[] = {
        {{}, 0, std::nullopt},
        {{0, 32, 1280, 736}, 0, x::Area{0, 32, 1280, 736}},
        {{0, 0, 1920, 1200, 10, 20, 800, 600}, 1, x::Area{10, 20, 800, 600}},
        {{0, 0, 1920, 1200, 10, 20, 800, 600}, 7, x::Area{0, 0, 1920, 1200}},  // no such desktop: the first
        {{0, 0, 1920}, 0, std::nullopt},                                       // cut short
        {{0, 0, 0, 600}, 0, std::nullopt},
        {{0, 0, 800, -5}, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x::work_area(c.values, c.desktop), c.area) << c.values.size() << " " << c.desktop;
}

TEST(X11Resources, FirstSizeFitsEachSideOnItsOwn) {
    struct Case {
        unsigned w, h;
        x::Area area;
        std::pair<unsigned, unsigned> fitted;
    };
    // Proportions are not kept: 2000x600 in 1920x1200 becomes 1920x600. The area's origin plays no
    // part in the size, and an empty area leaves the request unchanged.
    const Case cases[] = {
        {1440, 900, {0, 0, 1280, 800}, {1280, 800}}, {1440, 900, {0, 32, 1280, 736}, {1280, 736}},
        {800, 600, {0, 0, 1280, 800}, {800, 600}},   {2000, 600, {0, 0, 1920, 1200}, {1920, 600}},
        {1440, 900, {0, 0, 0, 0}, {1440, 900}},
    };
    for (const Case& c : cases) EXPECT_EQ(x::fit_size(c.w, c.h, c.area), c.fitted) << c.w << "x" << c.h;
}

}  // namespace TAVRINEL_FILE_LOCAL
