/*
 * Checks where place_blocks puts lines and table rows in columns and pages, by running it on small
 * made-up documents. The place helper builds a document, opens a page in a fresh flow, lets a
 * callback alter that flow and then places the blocks. The tests read the result back from the
 * flow's units, pages, notes or page items. Vertical room is given in multiples of a measured line
 * height, so those cases name no font size. Most tests loop over a table of cases whose text
 * labels a failure.
 */
#include "tavrinel-layout/pages/placement.h"

#include <gtest/gtest.h>

#include "model_builder.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_layout::document;
using layout_test::INCH;
using layout_test::PT;
namespace tm = tavrinel_text_model;

Length L(std::int64_t v) {
    return Length{v};
}

// Forces the line count with explicit breaks instead of relying on wrapping: n = 3 gives word,
// break, word, break, word, all in one paragraph.
tm::Block lines(int n, tm::ParaProps props = {}, std::optional<std::string> style = std::nullopt) {
    std::vector<tm::Inline> inlines;
    for (int i = 0; i < n; ++i) {
        if (i > 0) inlines.push_back(layout_test::page_break(tm::BreakType::Line));
        inlines.push_back(layout_test::text("word"));
    }
    tm::Paragraph p = layout_test::para(std::move(inlines), std::move(props));
    p.style = std::move(style);
    return p;
}

// Filled in by place. The document stays here beside the flow, since the blocks being placed are
// the ones inside laid.
struct Placed {
    std::optional<layout_test::Laid> laid;
    Flow flow;
};

// Places the blocks in a fresh flow; `prepare` runs on the open first page.
template <class Prepare>
void place(Placed& out, std::vector<tm::Block> blocks, std::uint16_t columns, Prepare prepare,
           std::optional<std::uint8_t> compat = std::nullopt, bool with_footnote = false) {
    tm::Document d = layout_test::doc_with(blocks);
    if (with_footnote) d.footnotes["1"] = {lines(1)};
    d.settings.compat_mode = compat;
    // The document is moved away here, so footnotes and settings have to be in it before this
    // line.
    out.laid.emplace(std::move(d));
    out.flow.props = out.laid->doc.sections[0].props;
    // Overrides the count copied with the section's properties, and has to come before new_page
    // opens the page.
    out.flow.props.columns = columns;
    out.flow.new_page();
    prepare(out.flow);
    place_blocks(out.laid->ctx, out.flow, out.laid->doc.sections[0].blocks);
}

// Measured by placing a single one-line paragraph. The at(0) throws if nothing was placed, so a
// zero height is not passed on silently.
std::int64_t line_height() {
    Placed p;
    place(p, {lines(1)}, 1, [](Flow&) {});
    return p.flow.units.at(0).height.emu;
}

// Room for `n` and a half lines above the column foot, away from the column top.
auto room_for(double n, bool at_top = false) {
    // With n = 2.5 the cursor sits two and a half line heights above the foot: two lines fit and
    // the third would overrun by half a line. The half keeps cases clear of the exact-fit edge,
    // where truncating to whole units could decide the outcome. The height is measured when the
    // callback runs, in a separate flow.
    return [n, at_top](Flow& f) {
        const std::int64_t h = line_height();
        f.y = L(f.foot().emu - static_cast<std::int64_t>(n * h));
        f.at_column_top = at_top;
    };
}

int in_column(const Flow& flow, std::uint16_t column) {
    int n = 0;
    for (const Unit& u : flow.units) n += u.column == column;
    return n;
}

// The gap is the larger of the two spaces, not their sum: 12 and 6 points give 12, not 18. If the
// second paragraph alone is contextual, its 6 points go but the first one's 12 remain. The gap
// closes when both are contextual and share a style.
TEST(PlaceBlocks, ContextualSpacing) {
    struct Case {
        const char* what;
        bool first_contextual, second_contextual;
        const char* second_style;
        std::int64_t gap;
    } cases[] = {
        {"the larger of after and before", false, false, "A", 12 * PT},
        {"contextual on the second only", false, true, "A", 12 * PT},
        {"contextual on both", true, true, "A", 0},
        {"ignored across styles", true, true, "B", 12 * PT},
    };
    for (const Case& c : cases) {
        tm::ParaProps first, second;
        first.space_after = L(12 * PT);
        first.contextual_spacing = c.first_contextual;
        second.space_before = L(6 * PT);
        second.contextual_spacing = c.second_contextual;
        Placed p;
        place(p, {lines(1, first, "A"), lines(1, second, c.second_style)}, 1, [](Flow&) {});
        ASSERT_EQ(p.flow.units.size(), 2u) << c.what;
        const Unit &a = p.flow.units[0], &b = p.flow.units[1];
        EXPECT_EQ(b.y.emu - (a.y.emu + a.height.emu), c.gap) << c.what;
    }
}

// A break may not leave a single line on either side. With 5 lines and room for 4, filling the
// column would send one line on alone, so 3 stay and 2 move. With 3 lines no split leaves two on
// each side, so all move. At an empty column's top moving gains nothing, so a single line may
// stay.
TEST(PlaceBlocks, WidowsAndOrphans) {
    struct Case {
        const char* what;
        int lines;
        double room;
        bool at_top, widow, keep;
        int first_column;
    } cases[] = {
        {"3 lines, room for 2: all move", 3, 2.5, false, true, false, 0},
        {"5 lines, room for 4: 3 stay", 5, 4.5, false, true, false, 3},
        {"2 lines, room for 1: both move", 2, 1.5, false, true, false, 0},
        {"room for one line: the paragraph moves", 6, 1.5, false, true, false, 0},
        {"one line stays at an empty column's top", 6, 1.5, true, true, false, 1},
        {"everything fits", 4, 4.5, false, true, false, 4},
        {"without widow control the room is filled", 3, 2.5, false, false, false, 2},
        {"kept lines move together", 3, 2.5, false, false, true, 0},
    };
    for (const Case& c : cases) {
        tm::ParaProps props;
        props.widow_control = c.widow;
        props.keep_lines = c.keep;
        Placed p;
        // Two columns let moved lines land in column 1 of the same page, where they can still be
        // counted.
        place(p, {lines(c.lines, props)}, 2, room_for(c.room, c.at_top));
        EXPECT_EQ(in_column(p.flow, 0), c.first_column) << c.what;
        // The sum catches a line that was lost or placed twice, which the first column's count
        // alone would miss.
        EXPECT_EQ(in_column(p.flow, 0) + in_column(p.flow, 1), c.lines) << c.what;
    }
}

// A heading needs its own line plus two of the body, so 3 lines overrun room for 2.5 and fit in
// 3.5. For the chain of 20, the 16 measured lines fit in 17.5 although the whole chain does not,
// so it starts where it is; at 15.5 even those 16 overrun and it moves.
TEST(PlaceBlocks, KeepWithNextChains) {
    struct Case {
        const char* what;
        int chain;  // keep-with-next one-line paragraphs before the body
        double room;
        bool at_top;
        bool heading_moves;
    } cases[] = {
        {"heading and two lines do not fit", 1, 2.5, false, true},
        {"heading and two lines fit", 1, 3.5, false, false},
        {"never a move at a column top", 1, 2.5, true, false},
        {"only 16 of a chain of 20 are measured", 20, 17.5, false, false},
        {"a chain whose first 16 do not fit moves", 20, 15.5, false, true},
    };
    for (const Case& c : cases) {
        tm::ParaProps keep;
        keep.keep_next = true;
        std::vector<tm::Block> blocks;
        for (int i = 0; i < c.chain; ++i) blocks.push_back(lines(1, keep));
        blocks.push_back(lines(5));
        Placed p;
        place(p, blocks, 2, room_for(c.room, c.at_top));
        ASSERT_FALSE(p.flow.units.empty()) << c.what;
        // Looks at the first heading alone; where the rest of the chain ends up is not asserted.
        EXPECT_EQ(p.flow.units.front().column, c.heading_moves ? 1 : 0) << c.what;
    }
}

TEST(PlaceBlocks, BreakBeforeAtAColumnTop) {
    tm::ParaProps breaking;
    breaking.page_break_before = true;
    Placed first;
    place(first, {lines(1, breaking), lines(1, breaking)}, 1, [](Flow&) {});
    // Finished pages are counted here and the open one is not, so one entry means a single page
    // turn. The first paragraph's break does nothing because it already stands at a column top.
    EXPECT_EQ(first.flow.pages.size(), 1u) << "only the second paragraph opens a page";
    EXPECT_EQ(first.flow.page_starts.size(), 2u);
}

TEST(PlaceBlocks, SpaceBeforeAfterAMove) {
    tm::ParaProps spaced;
    spaced.space_before = L(24 * PT);
    tm::ParaProps breaking = spaced;
    breaking.page_break_before = true;
    struct Case {
        const char* what;
        tm::ParaProps second;
        std::optional<std::uint8_t> compat;
        std::int64_t top;
    } cases[] = {
        {"dropped after an automatic break", spaced, 15, 914400},
        {"dropped after an explicit break", breaking, 15, 914400},
        {"kept after an explicit break in older documents", breaking, 14, 914400 + 24 * PT},
    };
    for (const Case& c : cases) {
        Placed p;
        const bool automatic = !c.second.page_break_before.value_or(false);
        // Room for 1.5 lines makes the second paragraph overflow by itself. The explicit cases get
        // room for 10, so that only the break can cause the move.
        place(p, {lines(1), lines(1, c.second)}, 1, automatic ? room_for(1.5) : room_for(10), c.compat);
        ASSERT_EQ(p.flow.pages.size(), 1u) << c.what;
        EXPECT_EQ(p.flow.units.back().y.emu, c.top) << c.what;
    }
}

tm::Block table(tm::TableAlign align, std::int64_t grid_width) {
    tm::Table t;
    t.grid = {L(grid_width)};
    t.align = align;
    tm::TableCell cell;
    cell.blocks = {lines(1)};
    tm::TableRow row;
    row.cells = {cell};
    t.rows = {row};
    return t;
}

// Searches the open page only. The -1 means no text was found, which the caller must rule out
// before using the value as a base.
std::int64_t first_text_x(const Flow& flow) {
    for (const PageItem& item : flow.page->items)
        if (const auto* m = std::get_if<TextMap>(&item)) return m->x.emu;
    return -1;
}

TEST(PlaceBlocks, TableOffsets) {
    Placed left;
    place(
        left, {table(tm::TableAlign::Left, 2 * INCH)}, 1, [](Flow&) {}, 15);
    // Shifts are taken against a left-aligned table in mode 15, so the page margin and cell margin
    // cancel out. Centring a grid of 1828801 in a column of 5943600 leaves 4114799, and half of
    // that, 2057399.5, rounds to 2057400.
    const std::int64_t base = first_text_x(left.flow);
    ASSERT_GE(base, 0);
    struct Case {
        const char* what;
        tm::TableAlign align;
        std::int64_t grid;
        std::optional<std::uint8_t> compat;
        std::int64_t shift;
    } cases[] = {
        {"centred, rounded half away from zero", tm::TableAlign::Center, 2 * INCH + 1, 15, 2057400},
        {"right", tm::TableAlign::Right, 2 * INCH, 15, 5943600 - 2 * INCH},
        {"left in compatibility mode 14 hangs out by the cell margin", tm::TableAlign::Left, 2 * INCH, 14, -68580},
    };
    for (const Case& c : cases) {
        Placed p;
        place(
            p, {table(c.align, c.grid)}, 1, [](Flow&) {}, c.compat);
        EXPECT_EQ(first_text_x(p.flow) - base, c.shift) << c.what;
    }
}

// In the last case the band starts 2.5 lines down. Two lines end above it, while the third would
// span 2 to 3 lines and so drops to the band's bottom at two inches.
TEST(PlaceBlocks, LinesSkipBandsInTheColumn) {
    const std::int64_t h = line_height();
    struct Case {
        const char* what;
        std::int64_t left, right, top_lines, bottom;  // the band's top in lines below the body top
        std::vector<std::int64_t> ys;                 // of the three lines, from the body top
    } cases[] = {
        {"a band over the start pushes every line below it",
         0,
         8000000,
         0,
         2 * INCH,
         {2 * INCH, 2 * INCH + h, 2 * INCH + 2 * h}},
        {"a band beside the column is ignored", 7000000, 8000000, 0, 2 * INCH, {0, h, 2 * h}},
        {"a band lower down limits the run, then is skipped", 0, 8000000, 2, 2 * INCH, {0, h, 2 * INCH}},
    };
    for (const Case& c : cases) {
        Placed p;
        place(p, {lines(3)}, 1, [&](Flow& f) {
            const std::int64_t top = f.body_top.emu;
            f.band_exclusions.push_back({L(c.left), L(c.right), L(top + c.top_lines * h + h / 2), L(top + c.bottom)});
            // The half-line offset is meant for bands lower down; a band over the start has to
            // begin exactly at the body top.
            if (c.top_lines == 0) f.band_exclusions.back().top = L(top);
        });
        std::vector<std::int64_t> ys;
        for (const Unit& u : p.flow.units) ys.push_back(u.y.emu - p.flow.body_top.emu);
        EXPECT_EQ(ys, c.ys) << c.what;
    }
}

TEST(PlaceBlocks, HeaderRowMovesWithTheFirstBodyRow) {
    tm::Block t = table(tm::TableAlign::Left, 2 * INCH);
    tm::Table& model = *t.table();
    // The row is copied before the flag is set, so that only the first of the two becomes a
    // header.
    model.rows.push_back(model.rows.front());
    model.rows.front().header = true;
    struct Case {
        const char* what;
        double room;
        std::uint16_t header_column;
    } cases[] = {
        {"only the header fits: both move", 1.5, 1},
        {"both fit: both stay", 2.5, 0},
    };
    for (const Case& c : cases) {
        Placed p;
        place(p, {t}, 2, room_for(c.room), 15);
        ASSERT_EQ(p.flow.units.size(), 2u) << c.what;
        EXPECT_EQ(p.flow.units[0].column, c.header_column) << c.what;
        EXPECT_EQ(p.flow.units[1].column, c.header_column) << c.what;
    }
}

// The document holds the footnote in every case, but it takes room only when the line refers to
// it. At 1.5 lines the text fits by itself, yet the half line left cannot hold the note, so line
// and note go to the next column together.
TEST(PlaceBlocks, FootnoteRoomMovesTheLine) {
    struct Case {
        const char* what;
        bool note;
        double room;
        std::uint16_t column;
    } cases[] = {
        {"a plain line fits", false, 1.5, 0},
        {"its note and the separator do not", true, 1.5, 1},
        {"room for both", true, 4.5, 0},
    };
    for (const Case& c : cases) {
        std::vector<tm::Inline> inlines = {layout_test::text("word")};
        if (c.note) inlines.push_back(tm::Inline::NoteRef{"1", layout_test::font_props(), false, false});
        const auto room = room_for(c.room);
        Placed p;
        place(
            p, {layout_test::para(std::move(inlines))}, 2,
            [&](Flow& f) {
                f.note_separator = L(152400);
                room(f);
            },
            std::nullopt, true);
        ASSERT_EQ(p.flow.units.size(), 1u) << c.what;
        EXPECT_EQ(p.flow.units[0].column, c.column) << c.what;
        EXPECT_EQ(p.flow.notes.size(), c.note ? 1u : 0u) << c.what;
    }
}

// The heights 1 to 4 serve as labels for the order. Notes come out cell by cell and slice by
// slice, and a slice's own note (2) precedes those of the row nested in it (3).
TEST(PlaceBlocks, RowNotesCollectNestedRows) {
    RowBox inner;
    CellBox inner_cell;
    inner_cell.slices = {CellSlice{std::vector<PageItem>{}, {NoteBox{{}, L(3)}}, {}, {}, {}}};
    inner.cells = {inner_cell};
    RowBox row;
    CellBox a, b;
    a.slices = {CellSlice{std::vector<PageItem>{}, {NoteBox{{}, L(1)}}, {}, {}, {}},
                CellSlice{NestedRow{inner, nullptr}, {NoteBox{{}, L(2)}}, {}, {}, {}}};
    b.slices = {CellSlice{std::vector<PageItem>{}, {NoteBox{{}, L(4)}}, {}, {}, {}}};
    row.cells = {a, b};
    std::vector<std::int64_t> heights;
    for (const NoteBox& n : row_notes(row)) heights.push_back(n.height.emu);
    EXPECT_EQ(heights, (std::vector<std::int64_t>{1, 2, 3, 4}));
}

}  // namespace TAVRINEL_FILE_LOCAL
