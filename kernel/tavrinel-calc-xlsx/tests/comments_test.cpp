// Comments parts read into the sheet's comment map.
#include <gtest/gtest.h>

#include <string>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/comments.h"

namespace comments = tavrinel_calc_xlsx::comments;
using comments::Comment;
using comments::CommentMap;

namespace TAVRINEL_FILE_LOCAL {

// Wraps a fragment in the comments root with the main namespace as default, so the cases can use
// plain element names.
CommentMap read(const std::string& inner) {
    return comments::read(
        sheet_test::parse("<comments xmlns=\"" + std::string(sheet_test::MAIN_NS) + "\">" + inner + "</comments>"));
}

// The foreign element between the authors takes no number, so " Bo " is author 1, and its spaces
// are kept.
const std::string AUTHORS = "<authors><author>Анна</author><x/><author> Bo </author></authors>";

// For a repeated cell the later comment wins. Cell names may be in lower case, and a range counts
// as its top left cell. Row 0, a column past XFD or a missing ref drops the comment, but a bad
// author only empties the name. 18446744073709551616 is 2^64: wrapped to 64 bits it would be 0 and
// wrongly name the first author.
TEST(Comments, CellsAndAuthors) {
    CommentMap m = read(AUTHORS + R"(<commentList>
        <comment ref="A1" authorId="0"><text><t>first</t></text></comment>
        <comment ref="A1" authorId="+0"><text><t>second</t></text></comment>
        <comment ref="b3" authorId="1"><text><t>lower</t></text></comment>
        <comment ref="C4:D9" authorId="2"><text><t>range</t></text></comment>
        <comment ref="A0" authorId="0"><text><t>no row</t></text></comment>
        <comment ref="XFE1" authorId="0"><text><t>no column</t></text></comment>
        <comment authorId="0"><text><t>no ref</t></text></comment>
        <comment ref="E5"><text><t>nobody</t></text></comment>
        <comment ref="F6" authorId="-1"/>
        <comment ref="G7" authorId="18446744073709551616"/>
      </commentList>
      <commentList><comment ref="Z9" authorId="0"><text><t>ignored</t></text></comment></commentList>)");
    // Keys are row and column from 0, so b3 is {2, 1}; values are author, then text.
    EXPECT_EQ(m, (CommentMap{{{0, 0}, {"Анна", "second"}},
                             {{2, 1}, {" Bo ", "lower"}},
                             {{3, 2}, {"", "range"}},
                             {{4, 4}, {"", "nobody"}},
                             {{5, 5}, {"", ""}},
                             {{6, 6}, {"", ""}}}));
}

// All t elements are joined, phonetic ones included. Escapes are decoded once: _x005F_ gives an
// underscore, and the x0041_ after it stays text instead of turning into "A". The unfinished _x00
// is left alone.
TEST(Comments, TextInDocumentOrder) {
    struct Case {
        std::string text, plain;
    } cases[] = {
        {"<text><r><t>ab</t></r><r><rPr><b/></rPr><t>c</t></r></text>", "abc"},
        {"<text><t>plain </t><r><t>run</t></r></text>", "plain run"},
        {"<text><r><t>漢字</t></r><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh></text>", "漢字かんじ"},
        {"<text><t xml:space=\"preserve\">  two\nlines </t></text>", "  two\nlines "},
        {"<text><t>_x005F_x0041_ and _x0001_ and _x00</t></text>", "_x0041_ and \x01 and _x00"},
        {"<text/>", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        CommentMap m = read("<commentList><comment ref=\"A1\">" + c.text + "</comment></commentList>");
        // Must stop the test when the map is empty, since begin() is dereferenced next.
        ASSERT_EQ(m.size(), 1u) << c.text;
        EXPECT_EQ(m.begin()->second.text, c.plain) << c.text;
    }
}

TEST(Comments, EmptyParts) {
    EXPECT_TRUE(read("").empty());
    EXPECT_TRUE(read(AUTHORS).empty());
    // With no author list, index 0 is already past the end, and the comment survives without a
    // name.
    CommentMap no_authors = read(R"(<commentList><comment ref="A1" authorId="0"><text><t>x</t></text></comment>
        </commentList>)");
    EXPECT_EQ(no_authors, (CommentMap{{{0, 0}, {"", "x"}}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
