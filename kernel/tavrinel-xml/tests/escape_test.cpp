/*
 * Table-driven checks of the escaping functions and of the writer that uses the same Options. One
 * table of named cases runs through escaped(), first alone and then shifted through seventeen
 * offsets, while a second test compares next_stop with next_stop_portable over a grid of inputs.
 * The remaining tests take the stop at a forbidden character, the spreadsheet form and the writer
 * one by one. The tests share nothing but the five Options constants, so they can run in any
 * order.
 */
#include "tavrinel-xml/escape.h"
#include "tavrinel-xml/writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_xml::escape;

// The strings are filled from plain literals, so a zero byte inside a case would end it early.
struct Case {
    const char* name;
    Options how;
    std::string in;
    std::string want;
};

// The forms the writers of the suite fix byte for byte.
constexpr Options DOCX{Quotes::double_quote, GreaterThan::reference, Breaks::all, Forbidden::dropped,
                       Malformed::each_byte};
// Forbidden characters go but ill-formed bytes stay: "a\xFF\xC3(b" comes out unchanged, so output
// in this form is well-formed UTF-8 only if the input was.
constexpr Options TEXT{Quotes::double_quote, GreaterThan::reference, Breaks::kept, Forbidden::dropped, Malformed::kept};
constexpr Options PLAIN{Quotes::kept, GreaterThan::reference, Breaks::kept, Forbidden::replaced, Malformed::kept};
// Tabs stay while both line ends become references. Forbidden characters turn into _xHHHH_, so
// literal text of that shape must have its underscore escaped or it would read back as a
// character.
constexpr Options SHEET{Quotes::double_quote, GreaterThan::reference, Breaks::line_ends, Forbidden::spreadsheet,
                        Malformed::kept};
// Differs from DOCX on a cut-off character: E2 82 gives one U+FFFD here and two there.
constexpr Options REPLACE{Quotes::kept, GreaterThan::reference, Breaks::carriage_return, Forbidden::replaced,
                          Malformed::each_sequence};

TEST(Escape, Cases) {
    // Literals are split after a hex escape because \x takes every hex digit that follows: "\x01b"
    // would be the single byte 1B.
    const std::vector<Case> cases = {
        {"markup", TEXT, "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
        {"no quotes", PLAIN, "\"'&", "\"'&amp;"},
        {"single quote", {Quotes::single_quote}, "\"'", "\"&apos;"},
        {"both quotes", {Quotes::both}, "\"'", "&quot;&apos;"},
        {"greater-than kept", {Quotes::kept, GreaterThan::kept}, "a>b<c", "a>b&lt;c"},
        {"breaks kept", TEXT, "a\tb\nc\rd", "a\tb\nc\rd"},
        {"carriage return only", REPLACE, "a\tb\nc\rd", "a\tb\nc&#13;d"},
        {"line ends", SHEET, "a\tb\nc\rd", "a\tb&#10;c&#13;d"},
        {"all breaks", DOCX, "a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {"controls dropped", TEXT,
         "a\x01"
         "b\x1F"
         "c",
         "abc"},
        {"controls never copied", PLAIN,
         "a\x01"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"controls replaced", REPLACE,
         "a\x0B"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"controls in the sheet form", SHEET,
         "a\x0B"
         "b\x01",
         "a_x000B_b_x0001_"},
        {"noncharacters dropped", TEXT,
         "a\xEF\xBF\xBE"
         "b\xEF\xBF\xBF"
         "c",
         "abc"},
        {"noncharacters in the sheet form", SHEET, "\xEF\xBF\xBE\xEF\xBF\xBF", "_xFFFE__xFFFF_"},
        {"noncharacters replaced", REPLACE, "\xEF\xBF\xBE", "\xEF\xBF\xBD"},
        {"literal sheet form", SHEET, "_x0041_ and _xabcd_", "_x005F_x0041_ and _x005F_xabcd_"},
        {"not the sheet form", SHEET, "_x004_ _y0041_ _x00G1_", "_x004_ _y0041_ _x00G1_"},
        {"underscore outside the sheet form", TEXT, "_x0041_", "_x0041_"},
        {"malformed kept", TEXT, "a\xFF\xC3(b", "a\xFF\xC3(b"},
        {"malformed each byte", DOCX,
         "a\xE2\x82"
         "b",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b"},
        {"malformed each sequence", REPLACE,
         "a\xE2\x82"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"surrogate each byte", DOCX, "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"replacement character itself", REPLACE, "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"characters past the first plane", DOCX, "\xF0\x9F\x98\x80<", "\xF0\x9F\x98\x80&lt;"},
        {"Cyrillic and CJK", DOCX, "при\xD0\xB2ет 中文&", "привет 中文&amp;"},
        {"empty", DOCX, "", ""},
    };
    // Lead and pad are letters that no option escapes, so the expected result is simply lead +
    // want + pad.
    const std::string pad(21, 'x');
    for (const Case& c : cases) {
        EXPECT_EQ(escaped(c.in, c.how), c.want) << c.name;
        // Long enough for the block scan, with the case at every offset in a block.
        for (std::size_t k = 0; k < 17; ++k) {
            const std::string lead(k, 'y');
            EXPECT_EQ(escaped(lead + c.in + pad, c.how), lead + c.want + pad) << c.name << " at " << k;
        }
    }
}

// The block scan and the portable scan find the same stops.
TEST(Escape, ScansAgree) {
    const std::vector<std::string> fills = {
        "\"",           "&",    "'",   "_", "<", ">", "\x01", "\t", "\xC3\xA9", "\xE2\x82\xAC", "\xC3",
        "\xEF\xBF\xBE", "\x7F", "\x80"};
    // The last entry is the one set here that makes the single quote a stop.
    const std::vector<Options> options = {DOCX, TEXT, PLAIN, SHEET, REPLACE, {Quotes::both}};
    for (const Options& how : options) {
        for (const std::string& fill : fills) {
            for (std::size_t at = 0; at < 40; ++at) {
                // With at = 37 the text is 37 a's, the fill and 3 b's, so the fill is also tried
                // close to the end of the input.
                std::string in(at, 'a');
                in += fill;
                in += std::string(40 - at, 'b');
                // Starting points move in fives and never pass the fill: for at = 12 they are 0, 5
                // and 10.
                for (std::size_t from = 0; from <= at; from += 5)
                    EXPECT_EQ(next_stop(in, from, how), next_stop_portable(in, from, how)) << fill << " " << at;
            }
        }
    }
}

// The stop's offset counts input bytes, not output: in "a&b\x0Bc" the forbidden byte is at 3
// although seven bytes were already written. Without one, the offset is the input's length and
// both other members are zero.
TEST(Escape, StopsAtTheForbiddenCharacter) {
    struct Row {
        std::string in;
        std::string copy;
        Stop stop;
    };
    const std::vector<Row> rows = {
        {"a&b\x0B"
         "c",
         "a&amp;b",
         {3, 1, 0x0B}},
        {"ab\xEF\xBF\xBF", "ab", {2, 3, 0xFFFF}},
        {"abc", "abc", {3, 0, 0}},
    };
    for (const Row& r : rows) {
        std::string out;
        const Stop s = append_until_forbidden(out, r.in, 0, DOCX);
        EXPECT_EQ(out, r.copy) << r.in;
        EXPECT_EQ((std::tuple{s.at, s.length, s.code}), (std::tuple{r.stop.at, r.stop.length, r.stop.code})) << r.in;
    }
}

// This step leaves markup alone, so "a<b&" passes unchanged.
TEST(Escape, SpreadsheetFormAlone) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a<b&", "a<b&"},
        {"\x0B<", "_x000B_<"},
        {"_x0001_", "_x005F_x0001_"},
    };
    for (const auto& [in, want] : rows) {
        std::string out;
        append_spreadsheet_form(out, in);
        EXPECT_EQ(out, want) << in;
        // The predicate must be true exactly when the form would change the text.
        EXPECT_EQ(needs_spreadsheet_form(in), in != want) << in;
    }
}

// The newline in the attribute becomes &#10;, which DOCX does and TEXT does not, so the third
// argument rules attributes. An element closed without content is written as <b/>, an attribute
// added after text is ignored, and finish() closes what is still open.
TEST(Writer, Elements) {
    std::string out;
    tavrinel_xml::writer::Writer w(out, TEXT, DOCX);
    w.open("a").attribute("k", "x\"\ny").open("b").close().text("1<2").open("c").attribute("m", "&");
    w.text("t");
    w.attribute("late", "dropped");
    w.finish();
    EXPECT_EQ(out, "<a k=\"x&quot;&#10;y\"><b/>1&lt;2<c m=\"&amp;\">t</c></a>");
    EXPECT_EQ(w.depth(), 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
