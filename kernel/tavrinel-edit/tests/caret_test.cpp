// Caret moves and selections: grapheme, word, paragraph and story moves,
// across table cells and sections, and the selected paragraphs and text.
#include <gtest/gtest.h>

#include "marker_docs.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using path::PrintTo;
using testing::blocks;
using testing::para;
using testing::table;

path::ContainerPath body(std::uint64_t s = 0) {
    return path::ContainerPath{path::Body{s}, {}};
}
const path::ContainerPath header{path::Header{0, path::HeaderFooterSlot::Default}, {}};
const path::ContainerPath FOOTNOTE{path::Footnote{"1"}, {}};

// One run of text, spaces kept (the token form splits at spaces).
tm::Block plain(std::string s) {
    // An empty string leaves the paragraph without inlines, instead of giving it an empty run.
    tm::Paragraph p;
    if (!s.empty()) p.inlines.push_back(tm::Inline::Text{std::move(s), {}});
    return p;
}

// Section 0: "abc def", a 1x2 table ("x", "y"), "é" written as e + accent;
// section 1: "ab", "a B1 b" (a bookmark marker between two letters), "last".
// A header of two paragraphs and a footnote of one.
Editor sample() {
    tm::Document doc;
    doc.sections.resize(2);
    tm::Paragraph accent;
    // CC 81 is U+0301 in UTF-8, so this text is two code points and its end is offset 2, although
    // it shows as one letter.
    accent.inlines.push_back(tm::Inline::Text{"e\xCC\x81", {}});
    // The table takes block index 1, so the accent paragraph is para(2), and a cell is reached as
    // cell(1, row, column).
    doc.sections[0].blocks = {plain("abc def"), table({{blocks({"x"}), blocks({"y"})}}), tm::Block(accent)};
    doc.sections[1].blocks = blocks({"ab", "a B1 b", "last"});
    doc.sections[0].headers.default_page = blocks({"h1", "h2"});
    doc.footnotes["1"] = blocks({"note"});
    return Editor(std::move(doc));
}

enum class Move { Left, Right, WordLeft, WordRight, ParaUp, ParaDown, DocStart, DocEnd, All };

// Lets one table of cases drive the editor's separate move methods. `extend` has no effect for
// All, since select_all takes no argument.
void perform(Editor& ed, Move m, bool extend) {
    switch (m) {
        case Move::Left:
            return ed.move_left(extend);
        case Move::Right:
            return ed.move_right(extend);
        case Move::WordLeft:
            return ed.move_word_left(extend);
        case Move::WordRight:
            return ed.move_word_right(extend);
        case Move::ParaUp:
            return ed.move_para_up(extend);
        case Move::ParaDown:
            return ed.move_para_down(extend);
        case Move::DocStart:
            return ed.move_doc_start(extend);
        case Move::DocEnd:
            return ed.move_doc_end(extend);
        case Move::All:
            return ed.select_all();
    }
}

TEST(CaretMoves, Table) {
    const auto cell_x = body().cell(1, 0, 0).para(0);
    const auto cell_y = body().cell(1, 0, 1).para(0);
    const auto accent = body().para(2);
    struct Case {
        const char* name;
        Selection from;
        Move move;
        bool extend;
        Selection want;
    };
    auto at = [](const path::ParaPath& p, std::uint64_t o) { return Selection::caret(p.at(o)); };
    // The first offset is the anchor and the second the focus, so sel(p0, 5, 2) is a backward
    // range.
    auto sel = [](const path::ParaPath& p, std::uint64_t a, std::uint64_t f) { return Selection{p.at(a), p.at(f)}; };
    const auto p0 = body().para(0);
    const auto s1 = body(1);
    // Offsets count code points, plus one unit per marker. In "a B1 b" the marker lies between 1
    // and 2, so a move right from 1 passes it together with the "b" and lands on 3. Word moves in
    // "abc def" stop at 4, after the space, and at 7. A plain move on a range goes to one of its
    // ends without a further step, whereas an extending one starts from the focus: 2 to 5 becomes
    // 2 to 6. Document moves cross body sections but stay inside a footnote.
    const Case cases[] = {
        {"right by a letter", at(p0, 0), Move::Right, false, at(p0, 1)},
        {"right over letter and accent", at(accent, 0), Move::Right, false, at(accent, 2)},
        {"left over letter and accent", at(accent, 2), Move::Left, false, at(accent, 0)},
        {"right passes the marker with the letter after it", at(s1.para(1), 1), Move::Right, false, at(s1.para(1), 3)},
        {"left passes the marker too", at(s1.para(1), 3), Move::Left, false, at(s1.para(1), 1)},
        {"right at a paragraph end enters the table", at(p0, 7), Move::Right, false, at(cell_x, 0)},
        {"right from the last cell leaves the table", at(cell_y, 1), Move::Right, false, at(accent, 0)},
        {"right crosses into the next section", at(accent, 2), Move::Right, false, at(s1.para(0), 0)},
        {"left crosses back into the previous section", at(s1.para(0), 0), Move::Left, false, at(accent, 2)},
        {"left from a cell's start goes to the cell before", at(cell_y, 0), Move::Left, false, at(cell_x, 1)},
        {"right at the body's end stays", at(s1.para(2), 4), Move::Right, false, at(s1.para(2), 4)},
        {"right collapses to the range end", sel(p0, 2, 5), Move::Right, false, at(p0, 5)},
        {"left collapses to the range start", sel(p0, 2, 5), Move::Left, false, at(p0, 2)},
        {"right collapses a backward range to its end", sel(p0, 5, 2), Move::Right, false, at(p0, 5)},
        {"left collapses a backward range to its start", sel(p0, 5, 2), Move::Left, false, at(p0, 2)},
        {"right extends from the focus", sel(p0, 2, 5), Move::Right, true, sel(p0, 2, 6)},
        {"word right to the next word", at(p0, 0), Move::WordRight, false, at(p0, 4)},
        {"word right to the end", at(p0, 4), Move::WordRight, false, at(p0, 7)},
        {"word right at the end goes on", at(p0, 7), Move::WordRight, false, at(cell_x, 0)},
        {"word left to the word start", at(p0, 7), Move::WordLeft, false, at(p0, 4)},
        {"word left to the first word", at(p0, 4), Move::WordLeft, false, at(p0, 0)},
        {"word left at the start goes back", at(s1.para(0), 0), Move::WordLeft, false, at(accent, 2)},
        {"paragraph up in the middle", at(p0, 3), Move::ParaUp, false, at(p0, 0)},
        {"paragraph up at a start", at(cell_x, 0), Move::ParaUp, false, at(p0, 0)},
        {"paragraph up at the header's start does nothing", at(header.para(0), 0), Move::ParaUp, false,
         at(header.para(0), 0)},
        {"paragraph down", at(p0, 3), Move::ParaDown, false, at(cell_x, 0)},
        {"paragraph down in the last paragraph goes to its end", at(s1.para(2), 1), Move::ParaDown, false,
         at(s1.para(2), 4)},
        {"paragraph down stays in the header", at(header.para(1), 0), Move::ParaDown, false, at(header.para(1), 2)},
        {"document end from section 0", at(p0, 1), Move::DocEnd, false, at(s1.para(2), 4)},
        {"document start from section 1", at(s1.para(2), 1), Move::DocStart, true,
         Selection{s1.para(2).at(1), p0.at(0)}},
        {"document end in a footnote", at(FOOTNOTE.para(0), 0), Move::DocEnd, false, at(FOOTNOTE.para(0), 4)},
        {"select all covers every section", at(s1.para(1), 1), Move::All, false, Selection{p0.at(0), s1.para(2).at(4)}},
        {"select all in the header", at(header.para(1), 1), Move::All, false,
         Selection{header.para(0).at(0), header.para(1).at(2)}},
    };
    for (const auto& c : cases) {
        Editor ed = sample();
        ed.selection = c.from;
        // Both are filled beforehand, so the checks below can tell that the move cleared them.
        ed.typing = tm::CharProps{};
        ed.last_typed = U'q';
        perform(ed, c.move, c.extend);
        EXPECT_EQ(ed.selection, c.want) << c.name;
        // Where the selection is expected to stay, such as a move right at the body's end, nothing
        // is checked about the typing state.
        if (c.from != c.want) {
            EXPECT_FALSE(ed.typing) << c.name << ": a move forgets the typing properties";
            EXPECT_EQ(ed.last_typed, NOTHING_TYPED) << c.name;
        }
        // The selection is not part of what the revision counts, so a move leaves it at 0.
        EXPECT_EQ(ed.revision, 0u) << c.name;
    }
}

TEST(CaretSelection, SetSelectionClampsAndKeepsOneStory) {
    using K = path::PathError::Kind;
    struct Case {
        const char* name;
        path::Pos anchor, focus;
        Result<Selection> want;
    };
    auto s1 = body(1);
    // The anchor decides the story, and a focus from another one is moved to an edge of it. The
    // edge depends on the order: a header lies after the body, so the focus goes to the end, here
    // offset 4 of "last"; the body lies before a footnote, so the focus goes to the footnote's
    // start. Body sections count as one story, so a range from section 0 to section 1 is kept.
    const Case cases[] = {
        {"offset past the end is clamped", body().para(0).at(0), body().para(0).at(50),
         Selection{body().para(0).at(0), body().para(0).at(7)}},
        {"across body sections is one story", body().para(0).at(1), s1.para(1).at(2),
         Selection{body().para(0).at(1), s1.para(1).at(2)}},
        {"a header focus after a body anchor goes to the end of the anchor's section", s1.para(0).at(1),
         header.para(1).at(1), Selection{s1.para(0).at(1), s1.para(2).at(4)}},
        {"a body focus before a footnote anchor goes to the footnote's start", FOOTNOTE.para(0).at(3),
         body().para(0).at(2), Selection{FOOTNOTE.para(0).at(3), FOOTNOTE.para(0).at(0)}},
        {"a table is not a paragraph", body().para(1).at(0), body().para(0).at(0),
         std::unexpected(path::PathError{K::NotParagraph})},
        {"missing root", body().para(0).at(0), body(5).para(0).at(0), std::unexpected(path::PathError{K::NoRoot})},
    };
    for (const auto& c : cases) {
        Editor ed = sample();
        const auto before = ed.selection;
        auto r = ed.set_selection(c.anchor, c.focus);
        if (c.want) {
            ASSERT_TRUE(r) << c.name;
            EXPECT_EQ(ed.selection, *c.want) << c.name;
        } else {
            // A refused call must leave the old selection whole, not with one end already moved.
            EXPECT_EQ(r.error(), c.want.error()) << c.name;
            EXPECT_EQ(ed.selection, before) << c.name;
        }
    }
}

TEST(CaretSelection, WordAndParagraphAtAPosition) {
    Editor ed(tm::Document{});
    // The blocks are put in after the editor was built, so memo.learn has to follow. Indexing here
    // relies on a default Document already having a section.
    ed.doc.sections[0].blocks = {plain("abc def"), plain("")};
    ed.memo.learn(ed.doc);
    struct Case {
        std::uint64_t block, offset;
        bool word;
        std::uint64_t from, to;
    };
    // A word takes its trailing space: offset 1 in "abc def" selects 0 to 4. Offset 7 has no
    // character after it and selects the last word, 4 to 7. An empty paragraph gives the empty
    // range 0 to 0, and `word` false selects the whole paragraph, 0 to 7.
    const Case cases[] = {
        {0, 5, true, 4, 7}, {0, 1, true, 0, 4}, {0, 7, true, 4, 7}, {1, 0, true, 0, 0}, {0, 3, false, 0, 7}};
    for (const auto& c : cases) {
        auto pos = body().para(c.block).at(c.offset);
        ASSERT_TRUE(c.word ? ed.select_word_at(pos) : ed.select_paragraph_at(pos));
        EXPECT_EQ(ed.selection, (Selection{body().para(c.block).at(c.from), body().para(c.block).at(c.to)}))
            << c.block << ":" << c.offset;
    }
    // Block 7 does not exist, which has to come back as a failure and not as a clamped position.
    EXPECT_FALSE(ed.select_word_at(body().para(7).at(0)));
}

TEST(CaretSelection, SelectedParagraphsAndText) {
    tm::Document doc;
    doc.sections.resize(2);
    // The table is block 2 with rows of unequal length, two cells and then one, so the walk must
    // go by each row's own cells.
    doc.sections[0].blocks = {para("alpha"), para("beta"), table({{blocks({"c1"}), blocks({"c2"})}, {blocks({"c3"})}}),
                              para("L gamma /L")};
    doc.sections[1].blocks = blocks({"delta"});
    Editor ed(std::move(doc));
    using E = SelectedPara;
    auto cell = [](std::uint64_t r, std::uint64_t c) { return body().cell(2, r, c).para(0); };
    struct Case {
        const char* name;
        Selection sel;
        std::vector<E> want;
        std::string text;
    };
    // An entry gives a paragraph, its selected offsets and a flag that is true when the selection
    // runs on past the paragraph's end. A flagged entry adds a line feed to the text, so ending at
    // offset 0 of the next paragraph still gives one. Markers take an offset but yield no text: in
    // "L gamma /L" offsets 0 to 2 give "g", and 6 to 7, the end marker, give nothing. A caret
    // yields one entry with an empty range.
    const Case cases[] = {
        {"a caret", Selection::caret(body().para(1).at(2)), {{body().para(1), 2, 2, false}}, ""},
        {"three paragraphs",
         Selection{body().para(0).at(3), body().para(3).at(2)},
         {{body().para(0), 3, 5, true},
          {body().para(1), 0, 4, true},
          {cell(0, 0), 0, 2, true},
          {cell(0, 1), 0, 2, true},
          {cell(1, 0), 0, 2, true},
          {body().para(3), 0, 2, false}},
         "ha\nbeta\nc1\nc2\nc3\ng"},
        {"backwards across sections",
         Selection{body(1).para(0).at(2), body().para(3).at(6)},
         {{body().para(3), 6, 7, true}, {body(1).para(0), 0, 2, false}},
         "\nde"},
        {"ending at a paragraph start",
         Selection{body().para(0).at(5), body().para(1).at(0)},
         {{body().para(0), 5, 5, true}, {body().para(1), 0, 0, false}},
         "\n"},
    };
    for (const auto& c : cases) {
        // Assigned directly, so a backward selection reaches both queries as given, and they must
        // put it in document order themselves.
        ed.selection = c.sel;
        EXPECT_EQ(ed.selected_paragraphs(), c.want) << c.name;
        EXPECT_EQ(ed.selected_text(), c.text) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
