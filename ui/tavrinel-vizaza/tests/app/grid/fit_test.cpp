/*
 * Checks what fit_number gives for a number's text and a room in pixels: the text itself, a
 * shorter general form, or a run of hashes. Both tests measure their rooms with the same fonts()
 * object they pass to fit_number, so the expected results follow from text widths instead of fixed
 * pixel counts. The first test passes no general value and so sees only the text or hashes; the
 * second passes one and sees digits dropped first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "tavrinel-vizaza/app/app.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_ui::text::Fonts;
using tavrinel_ui::text::TextStyle;
using tavrinel_vizaza::app::fit_number;

const Fonts& fonts() {
    // Built once on first use and never deleted, so the reference stays valid to the end of the
    // run. The zero passed to setenv keeps a fonts directory already set in the environment.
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
    // With a hash of no width, the rooms below counted in hashes would all be the same.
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

// General numbers shorten to the room before hashes; fixed formats do not.
void general_shortens(const TextStyle& font) {
    const auto w = [&](const char* text) { return fonts().width(text, font); };
    // Half a pixel less than "65,28571" needs costs one more digit: "65,2857". An empty general
    // marks a fixed format.
    struct Case {
        double value;
        const char* text;
        float width;
        std::optional<double> general;
        // "#": hashes, as many as the room holds.
        std::string want;
    } cases[] = {
        {65.2857142857143, "65,2857142857143", w("65,28571"), 65.2857142857143, "65,28571"},
        {65.2857142857143, "65,2857142857143", w("65,28571") - 0.5f, 65.2857142857143, "65,2857"},
        {123456789012, "123456789012", w("1,23E+11"), 123456789012.0, "1,23E+11"},
        {123456789012, "123456789012", w("1E+11") - 0.5f, 123456789012.0, "#"},
        {1e-7, "0,0000001", w("1E-07"), 1e-7, "1E-07"},
        {-370.142857142857, "-370,142857142857", w("-370,143"), -370.142857142857, "-370,143"},
        // A fixed format keeps its hashes.
        {65.2857142857143, "65,29 ₽", w("65,2"), std::nullopt, "#"},
    };
    for (const auto& c : cases) {
        const std::string got = fit_number(fonts(), c.text, font, c.width, c.general);
        // The number of hashes depends on the font, so only their kind is compared here; the width
        // check below bounds how many there are.
        if (c.want == "#")
            EXPECT_EQ(got, std::string(got.size(), '#')) << c.value;
        else
            EXPECT_EQ(got, c.want) << c.value;
        // A single hash may stick out of a narrower room, hence the larger of the two widths.
        EXPECT_LE(fonts().width(got, font), std::max(c.width, fonts().width("#", font))) << c.value;
    }
}

// Asked again, in another size or after other rooms, the answers stay.
TEST(FitNumber, GeneralShortensBeforeHashes) {
    // The third style repeats the first, so an answer kept from size 20 would show up as a wrong
    // width.
    for (const TextStyle font : {TextStyle{}, TextStyle{20}, TextStyle{}}) {
        SCOPED_TRACE(font.size);
        general_shortens(font);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
