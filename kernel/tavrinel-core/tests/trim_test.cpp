/*
 * Runs a table of texts through trim_white_space, covering Unicode spaces, inner spaces that must
 * stay, and broken UTF-8 at either end.
 */
#include "tavrinel-core/trim.h"

#include <gtest/gtest.h>

#include <string>

namespace TAVRINEL_FILE_LOCAL {

TEST(Trim, WhiteSpaceAtBothEndsOnly) {
    struct Case {
        std::string text, trimmed;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"\u2003\u3000", ""},
        {"  a  ", "a"},
        {"\u00A0слово\u3000", "слово"},
        {"two  words", "two  words"},
        {"x\u2028", "x"},
        {"\t\r\nx\u0085", "x"},
        {"\xEF\xBB\xBFword", "\xEF\xBB\xBFword"},
        // Bytes that are no UTF-8 count as characters that are no white space.
        {"a\xFF", "a\xFF"},
        {"a \x80", "a \x80"},
        {"a\xE2\x80 ", "a\xE2\x80"},
        {"\x80 a", "\x80 a"},
        {" \xC2", "\xC2"},
    };
    for (const auto& c : cases) {
        // Shows the row's input on failure. In "a\xE2\x80 " the space goes, but the cut-off
        // sequence before it stays.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tavrinel_core::trim::trim_white_space(c.text), c.trimmed);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
