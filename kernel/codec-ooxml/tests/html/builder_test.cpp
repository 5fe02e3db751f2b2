/*
 * Drives the HTML builder directly, with no HTML parsed: each test sets its public state (heading
 * size, emphasis counts, list and table stacks), adds inlines and reads back the blocks it made.
 * Inlines gather in an open paragraph, and a flush moves that paragraph into the innermost block
 * list, so tests flush before they look at a result. Run properties come from the state at the
 * moment text is added, but the paragraph mark's come from the state at the flush. Sizes are
 * checked in EMU, 12700 to the point.
 */
#include "codec-ooxml/html/builder.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using codec_ooxml::html::Builder;
using codec_ooxml::html::NO_ALIGNMENT;

// Appends a run of its own straight to the open paragraph, going round the builder's own add_text
// and its joining of equal runs, so the number of inlines equals the number of calls.
void add_text(Builder& b, const std::string& text) {
    b.para_mut().inlines.emplace_back(Inline::Text{text, b.char_props()});
}

// Looks only in the innermost list, and only at flushed blocks. An index past the end throws, and
// the block must be a paragraph, as the pointer is not checked.
const Paragraph& para(const Builder& b, size_t i) {
    return *b.lists.back().at(i).paragraph();
}

// The second open pushes out the first paragraph although it holds nothing, so an empty paragraph
// is kept as a block. A flush with no paragraph open changes nothing.
TEST(HtmlBuilder, OpenFlushesTheParagraphBefore) {
    Builder b;
    b.open(NO_ALIGNMENT, false);
    b.open(static_cast<uint8_t>(styles::Alignment::Center), false);
    add_text(b, "text");
    b.flush();
    ASSERT_EQ(b.lists[0].size(), 2u);
    EXPECT_TRUE(para(b, 0).inlines.empty());
    EXPECT_FALSE(para(b, 0).props.align);
    EXPECT_EQ(para(b, 1).text(), "text");
    EXPECT_EQ(para(b, 1).props.align, styles::Alignment::Center);
    b.flush();
    EXPECT_EQ(b.lists[0].size(), 2u) << "nothing open, nothing added";
}

TEST(HtmlBuilder, IndentAndSpacing) {
    struct Case {
        size_t lists;
        bool in_table;
        std::optional<int64_t> indent;
        int64_t space;
    };
    // In points, the spacing is 14 (177800 / 12700) outside tables and 0 inside. One list level
    // indents by 36 and two by 54, so the second level adds 18. A table leaves the list indent as
    // it is.
    const Case cases[] = {{0, false, std::nullopt, 177800},
                          {1, false, 457200, 177800},
                          {2, false, 685800, 177800},
                          {0, true, std::nullopt, 0},
                          {2, true, 685800, 0}};
    for (const auto& c : cases) {
        Builder b;
        // Default entries are enough here, as the cases vary only in how deep the lists nest.
        b.list_stack.resize(c.lists);
        if (c.in_table) b.tables.resize(1);
        b.para_mut();  // compact exactly inside a table
        b.flush();
        const Paragraph& p = para(b, 0);
        EXPECT_EQ(p.props.indent_left ? std::optional<int64_t>(p.props.indent_left->emu) : std::nullopt, c.indent);
        EXPECT_FALSE(p.props.indent_right);
        EXPECT_FALSE(p.props.indent_first);
        EXPECT_EQ(p.props.space_before->emu, c.space);
        EXPECT_EQ(p.props.space_after->emu, c.space);
        EXPECT_FALSE(p.props.align) << "para_mut opens without alignment";
    }
}

TEST(HtmlBuilder, TrailingSpacesOfTheLastText) {
    // Only ordinary spaces at the very end are removed: a no-break space, a tab and inner spaces
    // stay. Text of nothing but spaces becomes empty, yet its run remains in the paragraph.
    const std::pair<std::string, std::string> cases[] = {
        {"end   ", "end"}, {"nbsp\u00a0", "nbsp\u00a0"}, {"tab\t", "tab\t"}, {"   ", ""}, {"in  side", "in  side"}};
    for (const auto& [in, out] : cases) {
        Builder b;
        add_text(b, in);
        b.flush();
        ASSERT_EQ(para(b, 0).inlines.size(), 1u) << "an emptied text stays";
        EXPECT_EQ(para(b, 0).inlines[0].as<Inline::Text>()->text, out);
    }
    Builder b;
    add_text(b, "before ");
    b.para_mut().inlines.emplace_back(Inline::Break{});
    b.flush();
    EXPECT_EQ(para(b, 0).inlines[0].as<Inline::Text>()->text, "before ") << "only a final text is trimmed";
}

// An inline state and the run properties it gives.
struct PropsCase {
    // Half-points: 36 is 18 pt, or 228600 EMU. With no heading the size is 12 pt, or 152400 EMU.
    std::optional<uint32_t> heading;
    // Counts rather than flags: any value above zero turns the property on, so 2 and 1 give the
    // same result.
    uint32_t bold, italic, underline;
    int64_t size;
    bool is_bold;
};

TEST(HtmlBuilder, CharProps) {
    using Case = PropsCase;
    // The second case has a bold count of 0 and still expects bold, which comes from the heading
    // alone.
    const Case cases[] = {{std::nullopt, 0, 0, 0, 152400, false},
                          {36, 0, 0, 0, 228600, true},
                          {std::nullopt, 2, 1, 0, 152400, true},
                          {std::nullopt, 0, 0, 3, 152400, false}};
    for (const auto& c : cases) {
        Builder b;
        b.heading_size = c.heading, b.bold = c.bold, b.italic = c.italic, b.underline = c.underline;
        const CharProps p = b.char_props();
        ASSERT_TRUE(p.fonts);
        EXPECT_EQ(p.fonts->ascii, "Times New Roman");
        EXPECT_EQ(p.fonts->high_ansi, "Times New Roman");
        EXPECT_EQ(p.fonts->complex, "Times New Roman");
        EXPECT_FALSE(p.fonts->east_asian);
        EXPECT_FALSE(p.fonts->theme);
        EXPECT_EQ(p.size->emu, c.size);
        EXPECT_EQ(p.bold, c.is_bold);
        EXPECT_EQ(p.italic, c.italic > 0);
        EXPECT_EQ(p.underline, c.underline > 0);
        EXPECT_FALSE(p.color);
    }
}

TEST(HtmlBuilder, CharPropsFollowEachStateChange) {
    using Step = PropsCase;
    // One builder walks the states in turn, back to the first, so no state's
    // properties may linger into the next.
    const Step steps[] = {{std::nullopt, 0, 0, 0, 152400, false},
                          {std::nullopt, 1, 0, 0, 152400, true},
                          {std::nullopt, 1, 2, 0, 152400, true},
                          {36, 1, 2, 0, 228600, true},
                          {36, 0, 0, 1, 228600, true},
                          {std::nullopt, 0, 0, 1, 152400, false},
                          {std::nullopt, 0, 0, 0, 152400, false}};
    Builder b;
    for (const auto& s : steps) {
        // All four values change before the properties are read, so one step can switch several at
        // once, as from the fourth state to the fifth, where bold and italic end and underline
        // begins.
        b.heading_size = s.heading, b.bold = s.bold, b.italic = s.italic, b.underline = s.underline;
        const CharProps& p = b.char_props();
        EXPECT_EQ(p.size->emu, s.size);
        EXPECT_EQ(p.bold, s.is_bold);
        EXPECT_EQ(p.italic, s.italic > 0);
        EXPECT_EQ(p.underline, s.underline > 0);
        ASSERT_TRUE(p.fonts);
        EXPECT_EQ(p.fonts->ascii, "Times New Roman");
    }
}

// Bold is switched on after the text and before the flush, so the mark is bold while the run keeps
// the plain properties it was added with.
TEST(HtmlBuilder, MarkTakesTheStateAtTheEnd) {
    Builder b;
    add_text(b, "x");
    b.bold = 1;
    b.flush();
    EXPECT_EQ(para(b, 0).mark.bold, true);
    EXPECT_EQ(para(b, 0).inlines[0].as<Inline::Text>()->props.bold, false);
}

TEST(HtmlBuilder, FlushGoesToTheInnermostList) {
    Builder b;
    add_text(b, "body");
    b.flush();
    // A second list on the stack takes the flushed paragraphs from here on, and the outer list
    // must keep its single block.
    b.lists.emplace_back();
    add_text(b, "cell");
    b.flush();
    ASSERT_EQ(b.lists.size(), 2u);
    EXPECT_EQ(b.lists[0].size(), 1u);
    ASSERT_EQ(b.lists[1].size(), 1u);
    EXPECT_EQ(b.lists[1][0].paragraph()->text(), "cell");
}

// Runs join when their resulting properties are equal, even if the states behind them differ. A
// heading of 24 half-points is 12 pt and bold, the same as bold body text, so those two texts make
// one run. Only the last run is considered: plain, bold, plain stays three.
TEST(HtmlBuilder, TextJoinsTheLastRunOfEqualProperties) {
    struct State {
        std::optional<uint32_t> heading;
        uint32_t bold;
    };
    struct Case {
        std::vector<State> states;  // one text "x" added in each
        size_t runs;
    } cases[] = {
        {{{std::nullopt, 0}, {std::nullopt, 0}}, 1},
        {{{std::nullopt, 0}, {std::nullopt, 1}}, 2},
        {{{std::nullopt, 0}, {std::nullopt, 1}, {std::nullopt, 0}}, 3},
        // A heading is bold anyway, and a 12 pt heading has the body size.
        {{{36, 0}, {36, 1}}, 1},
        {{{24, 0}, {std::nullopt, 1}}, 1},
        {{{24, 0}, {std::nullopt, 0}}, 2},
    };
    for (const auto& c : cases) {
        Builder b;
        for (const State& s : c.states) {
            b.heading_size = s.heading, b.bold = s.bold;
            b.add_text("x");
        }
        b.flush();
        const Paragraph& p = para(b, 0);
        ASSERT_EQ(p.inlines.size(), c.runs) << c.states.size();
        std::string all;
        for (const auto& in : p.inlines) all += in.as<Inline::Text>()->text;
        // However the runs were joined, no text may be lost: one "x" for each state.
        EXPECT_EQ(all, std::string(c.states.size(), 'x'));
    }
}

// The first two texts share their properties and become one run, "a b", whose inner space survives
// because the trimming at the flush reaches only the final text, "c ". The break stands as an
// inline between the runs, so the text after it starts a new one.
TEST(HtmlBuilder, BreaksEndRunsAndStartWords) {
    Builder b;
    EXPECT_FALSE(b.has_inlines());
    b.add_text("a ");
    EXPECT_TRUE(b.has_inlines());
    EXPECT_TRUE(b.at_word_start()) << "after a space";
    b.add_text("b");
    EXPECT_FALSE(b.at_word_start());
    b.add_break();
    EXPECT_TRUE(b.at_word_start()) << "after a line break";
    b.add_text("c ");
    b.flush();
    const Paragraph& p = para(b, 0);
    ASSERT_EQ(p.inlines.size(), 3u);
    EXPECT_EQ(p.inlines[0].as<Inline::Text>()->text, "a b");
    EXPECT_EQ(p.inlines[1].as<Inline::Break>()->props, CharProps{}) << "a break takes no run properties";
    EXPECT_EQ(p.inlines[2].as<Inline::Text>()->text, "c") << "the final space trimmed";
}

}  // namespace TAVRINEL_FILE_LOCAL
