// What a DOCX file may hold and the model may not, mended as the document
// enters: pages that leave no text area, circles of based-on styles, comments
// and notes referred to from several places.
#include "codec-ooxml/docx/consistency.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

namespace tm = tavrinel_text_model;
namespace cs = codec_ooxml::docx::consistency;
using cs::Mend;
using tm::Block;
using tm::Inline;
using tm::styles::Length;

// Lengths are held in EMU, 914400 to the inch.
constexpr std::int64_t INCH = 914400;

// Checks that clamp_margins() acts only when margins, gutter and header or footer distances use up
// the page, and that it then leaves some text area without touching the page size.
TEST(Consistency, MarginsThatLeaveNoTextAreaShrink) {
    struct Case {
        const char* name;
        tm::SectionProps props;
        bool mended;
    };
    auto page = [](std::int64_t w, std::int64_t h, std::int64_t left, std::int64_t right, std::int64_t top,
                   std::int64_t bottom, std::int64_t header, std::int64_t footer, std::int64_t gutter = 0) {
        tm::SectionProps p;
        p.page_width = Length{w}, p.page_height = Length{h};
        p.margin_left = Length{left}, p.margin_right = Length{right};
        p.margin_top = Length{top}, p.margin_bottom = Length{bottom};
        p.header_distance = Length{header}, p.footer_distance = Length{footer};
        p.gutter = Length{gutter};
        return p;
    };
    // An area of exactly zero already counts as none: 2 - 1 - 1 = 0 inches, or 3 - 1 - 1 - 1 = 0
    // with the gutter. A header distance of 5 replaces the 1 inch top margin, and 5 + 1 is more
    // than the height of 4. With a left margin of -1 the width is 2 + 1 - 2 = 1 inch, so that page
    // stays as it is.
    const Case cases[] = {
        {"a letter page", tm::SectionProps{}, false},
        {"narrower than its margins", page(2 * INCH, 11 * INCH, INCH, INCH, INCH, INCH, 0, 0), true},
        {"the gutter takes the rest", page(3 * INCH, 11 * INCH, INCH, INCH, INCH, INCH, 0, 0, INCH), true},
        {"lower than its margins", page(8 * INCH, 2 * INCH, INCH, INCH, INCH, INCH, 0, 0), true},
        {"a header distance past the page", page(8 * INCH, 4 * INCH, INCH, INCH, INCH, INCH, 5 * INCH, 0), true},
        {"negative side margins widen the area", page(2 * INCH, 11 * INCH, -INCH, 2 * INCH, INCH, INCH, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm::Document d;
        d.sections.push_back({});
        d.sections.back().props = c.props;
        std::vector<Mend> mends;
        cs::clamp_margins(d, mends);
        const tm::SectionProps& p = d.sections.back().props;
        EXPECT_EQ(mends.size(), c.mended ? 1u : 0u);
        if (!c.mended) {
            // The whole struct is compared, so a page that needed no mending may not change in any
            // field.
            EXPECT_EQ(p, c.props);
            continue;
        }
        // The mend names the section by its position counted from one.
        EXPECT_EQ(mends[0], (Mend{Mend::Kind::Margins, "1"}));
        // Strictly less, so a positive width is left; how the loss is shared between left, right
        // and gutter is not fixed here.
        EXPECT_LT(p.margin_left.emu + p.margin_right.emu + p.gutter.emu, p.page_width.emu);
        // The text starts below the larger of top margin and header distance, and ends likewise at
        // the bottom. Shrinking the margin alone would not mend the case with the header distance
        // of 5 inches.
        EXPECT_LT(
            std::max(p.margin_top.emu, p.header_distance.emu) + std::max(p.margin_bottom.emu, p.footer_distance.emu),
            p.page_height.emu);
        EXPECT_EQ(p.page_width, c.props.page_width);
        EXPECT_EQ(p.page_height, c.props.page_height);
    }
}

// Builds a style sheet from pairs of id and base, where nullopt means no base. The id is both map
// key and field, and emplace keeps the first style if an id is repeated.
tm::styles::StyleSheet sheet(std::vector<std::pair<std::string, std::optional<std::string>>> styles) {
    tm::styles::StyleSheet out;
    for (auto& [id, base] : styles) {
        tm::styles::Style s;
        s.id = id;
        s.based_on = base;
        out.styles.emplace(id, std::move(s));
    }
    return out;
}

TEST(Consistency, StyleCirclesAreCutWhereTheyClose) {
    using Bases = std::map<std::string, std::optional<std::string>>;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::optional<std::string>>> styles;
        Bases after;
        std::vector<std::string> cut;
    };
    // The link that is cut is the one leading back to a style already passed. From A to B and back
    // to A, B loses its base; in A, B, C, D and back to B, D loses its base, while A, outside the
    // circle, keeps its own. A base that doesn't exist closes no circle and is left alone without
    // a mend.
    const Case cases[] = {
        {"a chain", {{"A", "B"}, {"B", "C"}, {"C", std::nullopt}}, {{"A", "B"}, {"B", "C"}, {"C", std::nullopt}}, {}},
        {"two based on each other", {{"A", "B"}, {"B", "A"}}, {{"A", "B"}, {"B", std::nullopt}}, {"B"}},
        {"based on itself", {{"A", "A"}}, {{"A", std::nullopt}}, {"A"}},
        {"a circle of three behind a chain",
         {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "B"}},
         {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", std::nullopt}},
         {"D"}},
        {"based on a style that is not there", {{"A", "Z"}}, {{"A", "Z"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = sheet(c.styles);
        std::vector<Mend> mends;
        cs::break_style_circles(s, mends);
        Bases after;
        // Collects the base of every style, so a link cut by mistake elsewhere in the chain shows
        // up too.
        for (const auto& [id, style] : s.styles) after[id] = style.based_on;
        EXPECT_EQ(after, c.after);
        std::vector<std::string> cut;
        // A mend carries the id of the style that lost its base, not of the base it pointed to.
        for (const Mend& m : mends) cut.push_back(m.what);
        EXPECT_EQ(cut, c.cut);
    }
}

Block paragraph(std::vector<Inline> inlines) {
    tm::Paragraph p;
    p.inlines = std::move(inlines);
    return Block{std::move(p)};
}

Block text(const std::string& t) {
    return paragraph({Inline::Text{t, {}}});
}

// The references of every story in the order they are walked: "<id" a
// range's start, "id>" its end, "@id" a comment's reference, "^id" a note's.
std::string references(const tm::Document& d) {
    std::string out;
    // Each story ends in "| " even when it has no references, which keeps body and header apart in
    // the result. Tables are passed over, as only top-level paragraphs are looked at.
    auto story = [&](const std::vector<Block>& blocks) {
        for (const Block& b : blocks)
            if (const auto* p = b.paragraph())
                for (const Inline& in : p->inlines) {
                    if (const auto* s = in.as<Inline::CommentStart>()) out += "<" + s->id + " ";
                    if (const auto* e = in.as<Inline::CommentEnd>()) out += e->id + "> ";
                    if (const auto* r = in.as<Inline::CommentRef>()) out += "@" + r->id + " ";
                    // A note reference may have no id; it then prints as a bare "^".
                    if (const auto* n = in.as<Inline::NoteRef>()) out += "^" + n->id.value_or("") + " ";
                }
        out += "| ";
    };
    // All bodies come before the first header. Of the headers, only the default page's is listed.
    for (const auto& s : d.sections) story(s.blocks);
    for (const auto& s : d.sections)
        if (s.headers.default_page) story(*s.headers.default_page);
    return out;
}

TEST(Consistency, RepeatedReferencesGetCopiesOfTheirOwn) {
    // The start, end and reference of a comment share one id, so a copy has to rename all three
    // together.
    auto range = [](const std::string& id) {
        return std::vector<Inline>{Inline::CommentStart{id}, Inline::Text{"x", {}}, Inline::CommentEnd{id},
                                   Inline::CommentRef{id, {}}};
    };
    auto joined = [](std::vector<Inline> a, const std::vector<Inline>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<Block> body;
        std::optional<std::vector<Block>> header;
        std::string references;
        std::size_t comments, footnotes;
    };
    // The first use keeps its id and each later one gets a copy under the next free number.
    // Comments 0 and 1 exist, so a second use of 0 becomes 2 and the count goes from 2 to 3; note
    // 1 is taken, so its copy is 2. The body is served before the header. Comment 9 doesn't exist,
    // so there is nothing to copy and both references stay.
    const Case cases[] = {
        {"one range, one note",
         {paragraph(joined(range("0"), {Inline::NoteRef{"1"}}))},
         std::nullopt,
         "<0 0> @0 ^1 | ",
         2,
         1},
        {"a range twice", {paragraph(joined(range("0"), range("0")))}, std::nullopt, "<0 0> @0 <2 2> @2 | ", 3, 1},
        {"a point comment twice",
         {paragraph({Inline::CommentRef{"1", {}}, Inline::CommentRef{"1", {}}})},
         std::nullopt,
         "@1 @2 | ",
         3,
         1},
        {"a note twice", {paragraph({Inline::NoteRef{"1"}, Inline::NoteRef{"1"}})}, std::nullopt, "^1 ^2 | ", 2, 2},
        {"in the body and a header",
         {paragraph(range("0"))},
         std::vector<Block>{paragraph(range("0"))},
         "<0 0> @0 | <2 2> @2 | ",
         3,
         1},
        {"a comment that is not there",
         {paragraph({Inline::CommentRef{"9", {}}, Inline::CommentRef{"9", {}}})},
         std::nullopt,
         "@9 @9 | ",
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tm::Document d;
        // These ids decide the numbers expected above: two comments and one note before any copy
        // is made.
        d.comments["0"].blocks = {text("zero")};
        d.comments["1"].blocks = {text("one")};
        d.footnotes["1"] = {text("note")};
        tm::Section s;
        s.blocks = c.body;
        s.headers.default_page = c.header;
        d.sections.push_back(std::move(s));
        std::vector<Mend> mends;
        cs::separate_repeated_references(d, mends);
        EXPECT_EQ(references(d), c.references);
        EXPECT_EQ(d.comments.size(), c.comments);
        EXPECT_EQ(d.footnotes.size(), c.footnotes);
        // A copy holds what the original holds.
        for (const auto& [id, comment] : d.comments)
            if (id != "0" && id != "1")
                EXPECT_TRUE(comment == d.comments.at("0") || comment == d.comments.at("1")) << id;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
