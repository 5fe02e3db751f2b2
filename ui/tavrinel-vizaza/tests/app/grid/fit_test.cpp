#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tavrinel-vizaza/app/app.h"

namespace {

using tavrinel_ui::text::Fonts;
using tavrinel_ui::text::TextStyle;
using tavrinel_vizaza::app::fit_number;

const Fonts& fonts() {
    static const Fonts* shared = [] {
        ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
        auto made = Fonts::bundled();
        if (!made) {
            ADD_FAILURE() << made.error() << " (tools/setup assembles the fonts)";
            std::abort();
        }
        return new Fonts(std::move(*made));
    }();
    return *shared;
}

TEST(FitNumber, Table) {
    const TextStyle font{};
    const std::string number = "1 234 567,89";
    float text_w = fonts().width(number, font);
    float hash_w = fonts().width("#", font);
    ASSERT_GT(hash_w, 1);
    struct Case {
        const char* shows;
        float width;
        std::string want;
    } cases[] = {
        {"room to spare", text_w + 10, number},
        {"exactly as wide as the room", text_w, number},
        {"narrower than one hash", hash_w / 2, "#"},
        {"no room at all", 0, "#"},
        {"negative room", -5, "#"},
        {"three hashes fit", hash_w * 3 + hash_w / 2, "###"},
        {"exactly four hashes", hash_w * 4, "####"},
        {"not a number", std::nanf(""), "#"},
    };
    for (const auto& c : cases) EXPECT_EQ(fit_number(fonts(), number, font, c.width), c.want) << c.shows;
}

}  // namespace
