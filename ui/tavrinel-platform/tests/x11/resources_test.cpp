#include "tavrinel-platform/x11/resources.h"

#include <gtest/gtest.h>

namespace x = tavrinel_platform::x11;

namespace TAVRINEL_FILE_LOCAL {

TEST(X11Resources, DpiFromTheResourceDatabase) {
    struct Case {
        const char* text;
        double dpi;
    };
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
    EXPECT_EQ(x::scale_from_dpi(72), 1.0);
    EXPECT_EQ(x::scale_from_dpi(96), 1.0);
    EXPECT_EQ(x::scale_from_dpi(144), 1.5);
    EXPECT_EQ(x::scale_from_dpi(192), 2.0);
}

}  // namespace TAVRINEL_FILE_LOCAL
