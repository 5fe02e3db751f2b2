// Number-format codes have a length cap at typed input; a longer code read
// from a file stays as it is and shows as General.
#include <gtest/gtest.h>

#include <string>

#include "tavrinel-calc/format/display.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/format/numfmt.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_calc;

std::string times(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(NumberFormatCap, TypedCodes) {
    struct Case {
        std::string code;
        bool accepted;
    };
    const Case cases[] = {
        {"", true},
        {"#,##0.00", true},
        {"0" + times(" ", 254), true},   // 255 units
        {"0" + times(" ", 255), false},  // 256 units
        {"0" + times("д", 254), true},   // 255 units in 509 bytes
        {"0" + times("д", 255), false},
        {times("😀", 127) + "0", true},  // two units each: 255
        {times("😀", 128), false},       // 256
        {"\"" + times("x", 300) + "\"0", false},
    };
    for (const Case& k : cases) {
        auto r = numfmt::check_typed_code(k.code);
        EXPECT_EQ(r.has_value(), k.accepted) << k.code.size();
        if (!r)
            EXPECT_EQ(r.error().display(),
                      "код формата длиннее 255 знаков / number format code longer than 255 characters");
    }
}

// A code within the cap renders as written; past it the value shows as
// General, in the grid and on the edit line, and the code itself is untouched.
TEST(NumberFormatCap, LongCodesFromFilesShowAsGeneral) {
    const std::string within = "0.000" + times(" ", 250);
    const std::string past = "0.000" + times(" ", 251);
    struct Case {
        value::Value v;
        std::string code;
        std::string shown;
    };
    const Case cases[] = {
        {value::Value(1234.5), within, "1234.500" + times(" ", 250)},
        {value::Value(1234.5), past, "1234.5"},
        {value::Value(0.25), "[$-419]" + times("0", 300) + "%", "0.25"},
        {value::Value::text("abc"), "\"" + times("x", 300) + "\"@", "abc"},
    };
    for (const Case& k : cases) {
        std::string keep = k.code;
        EXPECT_EQ(display::display(k.v, k.code, locale::EN), k.shown) << k.code.size();
        EXPECT_EQ(k.code, keep);
    }
    EXPECT_EQ(
        display::edit_text_in(std::nullopt, value::Value(0.25), past + "%", locale::EN, date::DateSystem::Date1900),
        "0.25");
}

}  // namespace TAVRINEL_FILE_LOCAL
