// HTML and MHT chunks: the tokens, the tag vocabulary, character references
// and the archive's HTML part.
#include "codec-ooxml/html/html.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using namespace codec_ooxml::html;

// Copies the characters without adding a terminator, so the chunk functions see exactly the bytes
// of the literal.
std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Paragraph texts, tables as "[cell|cell/row...]".
std::string texts(const std::vector<Block>& blocks) {
    // Walks the blocks in order and calls itself for each table cell, so a table inside a cell
    // shows as nested brackets. A table with one row and no cells would read "[]", which tells it
    // apart from no block at all.
    std::string out;
    for (const Block& b : blocks) {
        // The line break depends on text already gathered, not on the block's position. An empty
        // first paragraph therefore leaves no trace, while an empty last one does: "a" followed by
        // "" gives "a\n".
        if (!out.empty()) out += "\n";
        if (const auto* p = b.paragraph()) {
            out += p->text();
        } else if (const auto* t = b.table()) {
            out += "[";
            for (size_t r = 0; r < t->rows.size(); ++r) {
                if (r) out += "/";
                for (size_t c = 0; c < t->rows[r].cells.size(); ++c) {
                    if (c) out += "|";
                    out += texts(t->rows[r].cells[c].blocks);
                }
            }
            out += "]";
        }
    }
    return out;
}

TEST(HtmlEntities, References) {
    // A reference that can't be resolved stays as written. "&amp b" decodes without its semicolon
    // because a space ends the name, but "&ampx" reads as one longer, unknown name. Names are
    // case-sensitive: "&Eacute;" and "&eacute;" differ, and "&AMP;" is unknown. Numbers that are
    // no valid code point, such as the surrogate D800 or 110000 just past the last one, stay too.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a &amp; b", "a & b"},       {"a &amp b", "a & b"},
        {"&#x26;&#X26;&#38;", "&&&"}, {"&ampx", "&ampx"},
        {"&nosuch;", "&nosuch;"},     {"&#xD800;", "&#xD800;"},
        {"&#x110000;", "&#x110000;"}, {"&#;&#x;&", "&#;&#x;&"},
        {"&AMP;", "&AMP;"},           {"&Eacute;&eacute;&nbsp;&euro;&yuml;", "Éé\u00A0€ÿ"},
        {"&#1046;&#x1F600;", "Ж😀"},   {"&lt;&gt;&quot;&apos;", "<>\"'"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(decode_entities(in), out) << in;
}

TEST(HtmlText, DecodeText) {
    // The byte order mark is dropped and doesn't become a character of the text.
    EXPECT_EQ(decode_text("\xEF\xBB\xBFЖ"), "Ж");
    // A lone E9 at the end is not valid UTF-8, so the text is read with one byte per character,
    // where E9 is é.
    EXPECT_EQ(decode_text("caf\xE9"), "café");
}

TEST(HtmlAlignment, AttributeThenStyle) {
    // The align attribute wins over the style, whatever their values: center with "text-align:
    // right" stays centered. An empty align still counts as given and means left, whereas no
    // alignment in either place gives nullopt, so that the two can be told apart. Property names
    // and values match in any case and with spaces around them.
    struct Case {
        Attributes attrs;
        std::optional<styles::Alignment> align;
    } cases[] = {
        {{{"align", "RIGHT"}}, styles::Alignment::Right},
        {{{"align", "center"}, {"style", "text-align: right"}}, styles::Alignment::Center},
        {{{"align", ""}}, styles::Alignment::Left},
        {{{"align", "justify"}}, styles::Alignment::Justify},
        {{{"style", "color: red; Text-Align : Center ;"}}, styles::Alignment::Center},
        {{{"style", "text-align: start"}}, styles::Alignment::Left},
        {{{"style", "color: red"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(alignment(c.attrs), c.align);
}

TEST(HtmlBlocks, WordsOfEachBlock) {
    // Each row pins one rule through the text it yields. List markers are part of the paragraph
    // text, joined by a no-break space, and a nested list counts from 1 by itself. A table row
    // without cells gives "", not "[]", so no table block is made. A table still open at the end
    // loses its content, while an open paragraph is kept. "<2>" starts no tag name and stays as
    // text, but after "a " a "<" that never closes drops the rest.
    struct Case {
        std::string_view html;
        std::string_view texts;
    } cases[] = {
        {"<p>one  two</p><p>three</p>", "one two\nthree"},
        {"<pre>  a  b</pre>", "a  b"},
        {"<p>a<br>b</p>", "a\u2028b"},
        {"plain", "plain"},
        {"<ol><li>x</li><li>y</li></ol>", "1.\u00A0x\n2.\u00A0y"},
        {"<ul><li>x<ol><li>y</li></ol></li></ul>", "\u2022\u00A0x\n1.\u00A0y"},
        {"<li>free</li>", "free"},
        {"<table border=1><tr><th>h</th><td>c</td></tr></table>", "[h|c]"},
        {"<table><tr></tr></table>", ""},
        {"<td>lost</td><p>kept</p>", "kept"},
        {"<p>before</p></table><p>after</p>", "before\nafter"},
        {"<table><tr><td>open", ""},
        {"<p>a<!-- hidden -->b</p>", "ab"},
        {"<p>a<!-- never closed", "a"},
        {"<script>if (a < b) x();</script><p>after</p>", "after"},
        {"<p>x</p><style>p { }", "x"},
        {"<title>t</title><head>h</head>body", "body"},
        {"<p>1 <2> 3</p>", "1 <2> 3"},
        {"<p>a < b", "a"},
        {"<p>stray <", "stray"},
        {"<div>a<span>b</span></div>", "ab"},
        {"<?xml version='1.0'?><!DOCTYPE html><p>x</p>", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(html_blocks(c.html)), c.texts) << c.html;
}

// Runs of white space, written or referenced, fold to one space; a lone
// space between words is kept as it stands.
TEST(HtmlBlocks, WhiteSpaceFolds) {
    // Folding works on decoded characters, so "a &#32;b" folds like two typed spaces, and it
    // carries across run borders: "<b>a </b> b" keeps one space. A no-break space is not white
    // space here. White space between paragraphs makes no block, but a paragraph holding just a
    // space stays as an empty one, hence "a\n".
    struct Case {
        std::string_view html;
        std::string_view texts;
    } cases[] = {
        {"<p>x y z</p>", "x y z"},    {"<p>a \t\r\n b</p>", "a b"},        {"<p>a &#32;b</p>", "a b"},
        {"<p>a&#32; b</p>", "a b"},   {"<p>a&#9;&#10;&#x20;b</p>", "a b"}, {"<p>a &amp; b</p>", "a & b"},
        {"<p>a &x b</p>", "a &x b"},  {"<p>a &nbsp; b</p>", "a \u00A0 b"}, {"<p> a </p>", "a"},
        {"<p>a</p> <p> </p>", "a\n"}, {"<p><b>a </b> b</p>", "a b"},       {"<p>a <b> b</b></p>", "a b"},
        {"<p>a<b> </b>b</p>", "a b"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(html_blocks(c.html)), c.texts) << c.html;
}

TEST(HtmlBlocks, TagNamesInAnyCase) {
    // Names are compared whole and in any case. "blockquotes", "pre2" and "h7" begin like known
    // tags or look like them, yet break no paragraph, and the content of "scripts" is kept where
    // that of "script" is dropped. Space before the closing bracket doesn't belong to the name.
    struct Case {
        std::string_view html;
        std::string_view texts;
    } cases[] = {
        {"<BLOCKQUOTE>a</BlockQuote>b", "a\nb"},
        {"<blockquotes>a</blockquotes>b", "ab"},
        {"<P>a</P >b", "a\nb"},
        {"<pre2>a</pre2>b", "ab"},
        {"<H6>a</h6><h7>b</h7>c", "a\nbc"},
        {"<ScRiPt>x</sCrIpT>y", "y"},
        {"<scripts>x</scripts>y", "xy"},
        {"<TITLE>t</TITLE >body", "body"},
        {"a<BR/>b<br/ >c", "a\u2028bc"},
        {"<UL><LI>x</LI></UL>", "\u2022\u00A0x"},
        {"<TABLE><TR><TH>h</TH><TD>c</TD></TR></TABLE>", "[h|c]"},
    };
    for (const auto& c : cases) EXPECT_EQ(texts(html_blocks(c.html)), c.texts) << c.html;
}

TEST(HtmlBlocks, RunsAndHeadings) {
    const auto b = html_blocks("<p><b>bold</b> plain <b>x</b><strong>y</strong></p><h2 align=center>Head</h2>");
    ASSERT_EQ(b.size(), 2u);
    const auto& runs = b[0].paragraph()->inlines;
    // The b and strong elements give the same properties, so "x" and "y" merge into one run. That
    // leaves "bold", " plain " and "xy".
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].as<Inline::Text>()->text, "bold");
    EXPECT_TRUE(runs[0].as<Inline::Text>()->props.bold.value_or(false));
    // An unset bold and one set to false both count as not bold here.
    EXPECT_FALSE(runs[1].as<Inline::Text>()->props.bold.value_or(false));
    EXPECT_EQ(runs[2].as<Inline::Text>()->text, "xy");
    const Paragraph& h = *b[1].paragraph();
    // The unquoted attribute is read as well. Alignment belongs to the paragraph, while the
    // heading's bold and size sit on its run.
    EXPECT_EQ(h.props.align, styles::Alignment::Center);
    const auto* t = h.inlines.at(0).as<Inline::Text>();
    EXPECT_TRUE(t->props.bold.value_or(false));
    EXPECT_EQ(t->props.size, Length{36 * 6350});
}

TEST(HtmlBlocks, ListIndentsAndTableBorders) {
    const auto list = html_blocks("<ol><li>a</li></ol>");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].paragraph()->props.indent_left, Length{457200});
    // The negative first-line indent lets the line with the marker start to the left of the lines
    // that follow it.
    EXPECT_EQ(list[0].paragraph()->props.indent_first, Length{-228600});

    const styles::Border line{Length{9525}, 0, Length{0}};
    // The border attribute is read as a whole number with optional spaces and a plus sign. Zero,
    // other text, an empty value and 4294967296, one past the largest 32-bit value, each leave the
    // table without borders.
    const std::pair<std::string_view, bool> cases[] = {{"1", true},  {" +2 ", true},        {"0", false},
                                                       {"x", false}, {"4294967296", false}, {"", false}};
    for (const auto& [border, set] : cases) {
        // The cell stands directly in the table with no tr around it, and one table block must
        // still come out.
        const auto b = html_blocks("<table border=\"" + std::string(border) + "\"><td>c</td></table>");
        ASSERT_EQ(b.size(), 1u) << border;
        // The table's borders are dereferenced in both outcomes, so a table without a border must
        // carry an empty set instead of none.
        const auto& borders = *b[0].table()->borders;
        if (set)
            EXPECT_EQ(borders.inside_v, std::optional<std::optional<styles::Border>>(line)) << border;
        else
            EXPECT_EQ(borders, styles::TableBorders{}) << border;
    }
}

TEST(MhtChunks, TheHtmlPart) {
    // The quoted-printable row covers three rules at once: "=" at a line end joins "jo" and
    // "ined", "=XY" is no valid escape and stays, and the line end before the delimiter belongs to
    // the part. The base64 row breaks its data across lines and ends the bare boundary at the
    // semicolon. Without a boundary there is no result, even if the single body is HTML.
    struct Case {
        std::string_view what;
        std::string archive;
        std::optional<std::string> html;
    } cases[] = {
        {"quoted-printable after a plain part",
         "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b1\"\r\n\r\n--b1\r\nContent-Type: "
         "text/plain\r\n\r\nnot this\r\n--b1\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: "
         "quoted-printable\r\n\r\n<p a=3D\"1\">jo=\r\nined =XY</p>\r\n--b1--\r\n",
         "<p a=\"1\">joined =XY</p>\r\n"},
        {"base64, bare boundary, line feeds only",
         "Content-Type: multipart/related; boundary=zz; type=x\n\n--zz\nContent-Type: text/html\n"
         "Content-Transfer-Encoding: base64\n\nPHA+\naGk8L3A+\n--zz--\n",
         "<p>hi</p>"},
        {"no boundary", "Content-Type: text/html\r\n\r\n<p>x</p>", std::nullopt},
        {"a piece without headers ends it", "boundary=q\r\n--q no blank line", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(mht_html(c.archive), c.html) << c.what;
}

TEST(Chunks, MhtByNameOrContent) {
    // The archive has no closing delimiter, so its last part runs to the end of the input.
    const std::string mht =
        "Content-Type: multipart/related; boundary=b\r\n\r\n--b\r\nContent-Type: text/html\r\n\r\n<p>inside</p>\r\n";
    // The content decides here: the name says HTML, but the archive's part is found.
    EXPECT_EQ(texts(chunk_blocks(bytes(mht), "word/chunk.html")), "inside");
    // The name decides here, in any case: the bytes are read as an archive, no HTML part is found
    // and no block comes out.
    EXPECT_EQ(texts(chunk_blocks(bytes("<p>plain</p>"), "word/CHUNK.MHT")), "");
    EXPECT_EQ(texts(chunk_blocks(bytes("<p>plain</p>"), "word/chunk.htm")), "plain");
}

TEST(Chunks, TextEncoding) {
    // A byte order mark doesn't settle the encoding. In the third row it is dropped, yet the lone
    // E9 after it still makes the text read one byte per character. The first two bytes of a mark
    // are not a mark: they become the two characters of a paragraph of their own before "x".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\xEF\xBB\xBF<p>\u00E9t\u00E9</p>", "\u00E9t\u00E9"},
        {"<p>caf\xE9</p>", "caf\u00E9"},
        {"\xEF\xBB\xBF<p>caf\xE9</p>", "caf\u00E9"},
        {"\xEF\xBB<p>x</p>", "\u00EF\u00BB\nx"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(texts(chunk_blocks(bytes(in), "word/chunk.html")), out) << in;
}

}  // namespace TAVRINEL_FILE_LOCAL
