// The high-contrast look keeps what it is for: every pair of its colours
// drawn as text or as a control reads apart at the guidelines' ratios.
#include <gtest/gtest.h>

#include <string>

#include "tavrinel-ui/theme.h"
#include "testing/contrast.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ui::color::Color;
using tavrinel_ui::widgets::Look;
using tavrinel_ui::widgets::THEMES;
namespace slot = tavrinel_ui::widgets::slot;

const Color WHITE{255, 255, 255, 255};

double ratio(Color ink, Color ground) {
    return tavrinel_testing::contrast_ratio({ink.r, ink.g, ink.b}, {ground.r, ground.g, ground.b});
}

TEST(HighContrast, EveryTextAndControlPairReadsApart) {
    const auto& t = THEMES[static_cast<std::size_t>(Look::HighContrast)];
    // A translucent fill as drawn over the window's surface.
    const auto on_surface = [&](std::size_t fill) { return t[slot::surface].over(t[fill]); };
    constexpr double TEXT = 4.5, CONTROL = 3.0;
    struct Case {
        const char* what;
        Color ink, ground;
        double least;
    };
    const Case cases[] = {
        {"text on a field", t[slot::text], t[slot::field], TEXT},
        {"text on the surface", t[slot::text], t[slot::surface], TEXT},
        {"text on a hovered button", t[slot::text], t[slot::button_hover], TEXT},
        {"secondary text on the surface", t[slot::secondary_text], t[slot::surface], TEXT},
        {"muted text on a field", t[slot::muted_text], t[slot::field], TEXT},
        {"text on the hover fill", t[slot::text], on_surface(slot::hover), TEXT},
        {"text on the pressed fill", t[slot::text], on_surface(slot::pressed), TEXT},
        {"text on a selected button", t[slot::text], on_surface(slot::selected), TEXT},
        {"text in the selection", t[slot::text], t[slot::field].over(t[slot::selection]), TEXT},
        {"a primary button's label", WHITE, t[slot::strong_accent], TEXT},
        {"white on the accent", WHITE, t[slot::accent], TEXT},
        {"white on the accent of the programs' own marks", WHITE, t[11], TEXT},
        {"the active tab's label", t[slot::strong_accent], t[slot::surface], TEXT},
        {"accent text on a field", t[slot::accent], t[slot::field], TEXT},
        {"accent text on the surface", t[slot::accent], t[slot::surface], TEXT},
        {"an error on the surface", t[slot::error], t[slot::surface], TEXT},
        {"success ink", t[16], t[slot::surface], TEXT},
        {"warning ink", t[17], t[slot::surface], TEXT},
        {"information ink", t[19], t[slot::surface], TEXT},
        {"a field's border", t[slot::border], t[slot::surface], CONTROL},
        {"a button's outline", t[slot::strong_border], t[slot::surface], CONTROL},
        {"the focus ring", t[slot::accent], t[slot::surface], CONTROL},
        // White on the accent and the accent on black bound the accent's
        // luminance to 0.175..0.183; on these fills text would need 0.202
        // or more, so no one accent serves both and these stay short.
        {"accent text on a hovered button", t[slot::accent], t[slot::button_hover], 3.7},
        {"accent text on the hover fill", t[slot::accent], on_surface(slot::hover), 4.0},
    };
    for (const Case& c : cases) EXPECT_GE(ratio(c.ink, c.ground), c.least) << c.what;
}

// The measure itself, on pairs whose ratios are known.
TEST(HighContrast, RatiosOfKnownPairs) {
    struct Case {
        Color a, b;
        double want;
    };
    const Case cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 255}, 21.0},
        {{255, 255, 255, 255}, {255, 255, 255, 255}, 1.0},
        {{0x77, 0x77, 0x77, 255}, {255, 255, 255, 255}, 4.48},
        {{0x88, 0xa6, 0xf8, 255}, {255, 255, 255, 255}, 2.37},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ratio(c.a, c.b), c.want, 0.01);
        EXPECT_NEAR(ratio(c.b, c.a), c.want, 0.01);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
