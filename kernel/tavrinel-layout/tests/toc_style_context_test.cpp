/*
 * Checks which inlines count as the result of a TOC field and which character properties they then
 * get. Each document is put together from the small helpers below, indexed once by
 * TocStyleContext::build, and then asked about its own paragraphs. Ranges exclude their end and
 * count inline positions within one paragraph, with the field markers counted too.
 */
#include "tavrinel-layout/context/toc_style_context.h"

#include <gtest/gtest.h>

#include "model_builder.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace layout_test;
using tavrinel_layout::toc_style_context::TocStyleContext;
using Ranges = std::vector<TocStyleContext::Range>;

// Only the instruction varies here; a case that needs another member set changes it afterwards, as
// odf_start does.
tm::Inline start(std::string code) {
    return tm::Inline::FieldStart{std::move(code), std::nullopt, {}, false, false};
}
tm::Inline sep() {
    return tm::Inline::FieldSeparator{};
}
tm::Inline end() {
    return tm::Inline::FieldEnd{};
}
tm::Inline run(std::string s = "x") {
    return text(std::move(s));
}

// The ranges of each paragraph of a one-story body, as the driver indexes it.
std::vector<Ranges> ranges_of(std::vector<std::vector<tm::Inline>> paragraphs) {
    std::vector<tm::Block> blocks;
    for (auto& inl : paragraphs) blocks.push_back(para(std::move(inl)));
    const tm::Document d = doc_with(std::move(blocks));
    const TocStyleContext toc = TocStyleContext::build(d);
    std::vector<Ranges> out;
    for (const auto& b : d.sections[0].blocks) {
        // A null answer becomes an empty list, so the table writes {} for a paragraph without
        // ranges and does not tell null from empty.
        const auto* r = toc.ranges(*b.paragraph());
        out.push_back(r ? *r : Ranges{});
    }
    return out;
}

// In the first case the markers sit at 0, 2 and 5, which leaves 3 to 5 as the result. In the
// nested case the ends at 8 and 9 close the inner fields and the one at 10 closes the TOC, so the
// range is 2 to 10. A field over three paragraphs gives each its own range: from 3 to its end, the
// whole middle one, and up to the end marker at 1.
TEST(TocStyleContext, RangesOfFieldResults) {
    // The instruction alone would make this a TOC; the filled odf member is what must keep it from
    // giving a range.
    tm::Inline odf_start = start("TOC \\o");
    odf_start.as<tm::Inline::FieldStart>()->odf = tm::Box<tm::fields::OdfField>(tm::fields::OdfField{});
    struct Case {
        const char* what;
        std::vector<std::vector<tm::Inline>> paragraphs;
        std::vector<Ranges> want;
    } cases[] = {
        {"only the result, not the markers",
         {{start("TOC \\o \"1-3\""), run(), sep(), run(), run(), end(), run()}},
         {{{3, 5}}}},
        {"lower case and leading blanks", {{start("  toc \\h"), sep(), run(), end()}}, {{{2, 3}}}},
        {"TOCX is not a TOC", {{start("TOCX"), sep(), run(), end()}}, {{}}},
        {"toc2 is not a TOC", {{start("toc2 \\o"), sep(), run(), end()}}, {{}}},
        {"a blank instruction", {{start("   "), sep(), run(), end()}}, {{}}},
        {"a hyperlink", {{start("HYPERLINK \"x\""), sep(), run(), end()}}, {{}}},
        {"a preserved ODF field", {{odf_start, sep(), run(), end()}}, {{}}},
        {"nested PAGEREF and HYPERLINK stay inside",
         {{start("TOC"), sep(), start("HYPERLINK \\l a"), sep(), run(), start("PAGEREF a"), sep(), run(), end(), end(),
           end()}},
         {{{2, 10}}}},
        {"spanning paragraphs",
         {{run(), start("TOC"), sep(), run()}, {run(), run(), run()}, {run(), end(), run()}},
         {{{3, 4}}, {{0, 3}}, {{0, 1}}}},
        {"a TOC inside a TOC result merges with it",
         {{start("TOC"), sep(), run(), start("TOC"), sep(), run(), end(), end()}},
         {{{2, 7}}}},
        {"two apart stay apart",
         {{start("TOC"), sep(), run(), end(), run(), run(), start("TOC"), sep(), run(), end()}},
         {{{2, 3}, {8, 9}}}},
        {"an empty result", {{start("TOC"), sep(), end()}}, {{}}},
        {"no separator", {{start("TOC"), run(), end()}}, {{}}},
        {"a stray end is ignored", {{end(), start("TOC"), sep(), run(), end()}}, {{{3, 4}}}},
        {"open at the end of the story", {{start("TOC"), sep(), run(), run()}}, {{}}},
        {"a second separator is ignored", {{start("TOC"), sep(), run(), sep(), run(), end()}}, {{{2, 5}}}},
    };
    // The cases are taken by non-const reference because their paragraphs are moved out; want and
    // what stay intact for the comparison and its message.
    for (Case& c : cases) EXPECT_EQ(ranges_of(std::move(c.paragraphs)), c.want) << c.what;
}

// The field opens in the first section and closes at position 1 of the second section's first
// paragraph, so that paragraph has the range 0 to 1: the body is one story across sections. The
// text box holds a complete field of its own, with positions counted in the box's paragraph.
TEST(TocStyleContext, SpansSectionsAndFindsTextBoxes) {
    tm::Document d = doc_with({para({start("TOC"), sep(), run()})});
    tm::Section second;
    second.blocks.push_back(para({run(), end()}));
    tm::Shape box;
    box.width = box.height = Length{INCH};
    box.blocks.push_back(para({start("TOC"), sep(), run(), end()}));
    second.blocks.push_back(para({tm::Inline::Shape{tm::Box<tm::Shape>(std::move(box))}}));
    d.sections.push_back(std::move(second));
    const TocStyleContext toc = TocStyleContext::build(d);
    const auto& body2 = d.sections[1].blocks;
    ASSERT_TRUE(toc.ranges(*d.sections[0].blocks[0].paragraph()));
    EXPECT_EQ(*toc.ranges(*body2[0].paragraph()), (Ranges{{0, 1}}));
    const auto* inner = body2[1].paragraph()->inlines[0].as<tm::Inline::Shape>();
    const auto* r = toc.ranges(*inner->shape->blocks[0].paragraph());
    // A null has to stop the test here, since the next check reads through r.
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Ranges{{2, 3}}));
    // The text box paragraph is not part of the body story.
    EXPECT_FALSE(toc.ranges(*body2[1].paragraph()));
}

// Position 2 lies between separator and end, position 4 after the end. Both carry the same
// properties, so any difference comes from the position.
TEST(TocStyleContext, PropsDropOnlyTheCharacterStyleInsideAResult) {
    tm::CharProps styled = font_props();
    styled.style = "Hyperlink";
    styled.bold = true;
    const tm::Document d = doc_with({para({start("TOC"), sep(), text("entry", styled), end(), text("after", styled)})});
    const TocStyleContext toc = TocStyleContext::build(d);
    const tm::Paragraph& p = *d.sections[0].blocks[0].paragraph();
    const auto inside = toc.props(p, 2, styled);
    // Dropping the style takes a changed copy, which the result owns; styled itself is left as it
    // was.
    EXPECT_TRUE(inside.owned());
    EXPECT_FALSE(inside.get().style);
    EXPECT_EQ(inside.get().bold, true);
    const auto outside = toc.props(p, 4, styled);
    EXPECT_FALSE(outside.owned());
    // Outside a result the caller's object is passed through, which the equal address shows, so it
    // must outlive the returned value.
    EXPECT_EQ(&outside.get(), &styled);
    const tm::CharProps plain = font_props();
    // With no character style to drop, even a position inside the result needs no copy.
    EXPECT_FALSE(toc.props(p, 2, plain).owned());
}

}  // namespace TAVRINEL_FILE_LOCAL
