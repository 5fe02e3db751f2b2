/*
 * Feeds hand-made licence texts to product_components and compares the parsed list of name and
 * licence pairs, order included. The expected path is a heading "1. " that opens the section, "* "
 * bullets that each add a component, and licence lines that fill in the latest one. A differently
 * numbered heading then stops the reading.
 */
#include "tavrinel-hub/model/about.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_hub::about::Component;
using tavrinel_hub::about::product_components;

// A ruler line between sections. It is neither bullet nor heading, so the first row expects it to
// add no component and change no licence.
const std::string RULE(100, '=');

TEST(ProductComponents, ReadsTheFirstSectionOnly) {
    struct Row {
        const char* what;
        std::string text;
        std::vector<Component> want;
    };
    // Only ASCII digits followed by a dot and a blank count as a heading number: "10. " closes the
    // section, while "٢. " and the full-width "２. " are passed over and "y" is still collected.
    const Row rows[] = {
        {"three bullets then section 2",
         "Заголовок\nTitle\n" + RULE + "\n1. Установщик / installer\n" + RULE +
             "\n\n* Alpha 1.0\n  Лицензия / licence: MIT\n\n* Beta\n  Лицензия / licence: Zlib\n\n* Gamma 2\n"
             "  Лицензия / licence: OFL-1.1\n\n" +
             RULE + "\n2. Серверы / servers\n" + RULE + "\n\n* Delta\n  Лицензия / licence: GPL-2.0-only\n",
         {{"Alpha 1.0", "MIT"}, {"Beta", "Zlib"}, {"Gamma 2", "OFL-1.1"}}},
        {"10. ends the section", "1. A\n* x\n10. more\n* y\n", {{"x", ""}}},
        {"an Arabic-Indic digit does not end it", "1. A\n* x\n٢. more\n* y\n", {{"x", ""}, {"y", ""}}},
        {"a full-width digit does not end it", "1. A\n* x\n２. more\n* y\n", {{"x", ""}, {"y", ""}}},
        {"a second heading is skipped", "1. A\n* x\n1. again\n* y\n", {{"x", ""}, {"y", ""}}},
        {"a lone asterisk is ignored", "1. A\n*\n* x\n", {{"x", ""}}},
        {"the licence trimmed", "1. A\n* x\n   Лицензия / licence:   MIT  \t\n", {{"x", "MIT"}}},
        {"a licence before any bullet is ignored", "1. A\nЛицензия / licence: MIT\n* x\n", {{"x", ""}}},
        {"a second licence line replaces the first",
         "1. A\n* x\n Лицензия / licence: MIT\n Лицензия / licence: Zlib\n",
         {{"x", "Zlib"}}},
        {"carriage returns dropped, names trimmed",
         "1. A\r\n*   x y \r\n Лицензия / licence: MIT\r\n",
         {{"x y", "MIT"}}},
        {"a licence label alone leaves it empty", "1. A\n* x\nЛицензия / licence:\n", {{"x", ""}}},
        {"no heading, none", "* x\n Лицензия / licence: MIT\n2. B\n* y\n", {}},
        {"\"1.\" without a blank is no heading", "1.A\n* x\n", {}},
        {"empty text", "", {}},
    };
    for (const Row& r : rows) EXPECT_EQ(product_components(r.text), r.want) << r.what;
}

// A long line costs one pass and no crash; a bullet of it is kept whole.
TEST(ProductComponents, LongLine) {
    const std::string name(65'536, 'n');
    // The line after the bullet is 65,536 blanks, so trimming meets a long line too, and it must
    // add nothing.
    const auto got = product_components("1. A\n* " + name + "\n" + std::string(65'536, ' ') + "\n");
    // ASSERT, not EXPECT, because got[0] on an empty vector is undefined.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, name);
}

}  // namespace TAVRINEL_FILE_LOCAL
