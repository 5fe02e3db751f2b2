#include "tavrinel-vizaza/app/app.h"

#include <gtest/gtest.h>

#include <sstream>

#include "oracle.h"
#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_vizaza::app::swap_case;

TEST(SwapCase, Table) {
    struct Case {
        const char* shows;
        const char* text;
        const char* want;
    } cases[] = {
        {"Cyrillic both ways", "Ёлка", "ёЛКА"},
        {"sharp s becomes two letters", "ß", "SS"},
        {"micro sign becomes capital mu", "µ", "Μ"},
        {"digits, spaces and punctuation stay", "12 ,.;!?", "12 ,.;!?"},
        {"Latin", "Hello World", "hELLO wORLD"},
        {"empty", "", ""},
        {"emoji stays", "😀a", "😀A"},
    };
    for (const auto& c : cases) EXPECT_EQ(swap_case(c.text), c.want) << c.shows;
}

TEST(SwapCase, AgreesWithPythonOnEveryAssignedCodePoint) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("unicodedata"), "python3");
    auto lines = vizaza_test::run_reference("swapcase_reference.py", "");
    ASSERT_GT(lines.size(), 100'000u);
    for (const auto& line : lines) {
        std::istringstream in(line);
        std::string hex, flags;
        in >> hex >> flags;
        auto cp = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
        std::string want;
        for (std::string m; in >> m;)
            tavrinel_unicode::utf::append_utf8(want, static_cast<char32_t>(std::stoul(m, nullptr, 16)));
        // python leaves a character that is neither upper nor lower case as
        // it is; here every character that is not upper case goes upper, so
        // title-case letters such as ǅ differ on purpose.
        if (flags == "-") continue;
        // Capitals these letters gained after python's Unicode 14 tables.
        if (cp == 0x19B || cp == 0x264 || cp == 0xA7D3 || cp == 0xA7D5) continue;
        std::string one;
        tavrinel_unicode::utf::append_utf8(one, cp);
        EXPECT_EQ(swap_case(one), want) << "U+" << hex;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
