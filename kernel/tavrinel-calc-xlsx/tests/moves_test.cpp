/*
 * Checks where merges, comments, validations, conditional formats and filters of a sheet end up
 * when rows, columns or blocks of cells are inserted or deleted. Tables first fix the rule for a
 * single span through move_area, then the effects of restructure for whole lines and shift_band
 * for a block. The random test makes the same edit in the engine and in the side model and
 * compares positions through numbered marker cells. Indexes are zero-based and both ends of an
 * area are included.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc/book/book.h"

namespace sl = tavrinel_calc_xlsx::sheet_layout;
namespace validation = tavrinel_calc_xlsx::validation;
using sl::Merge;

namespace TAVRINEL_FILE_LOCAL {

// Takes the two rows first, while Merge is filled as first row, first column, last row, last
// column. Columns default to 0, as the row cases do not depend on them.
Merge rows(std::uint32_t first, std::uint32_t last, std::uint32_t c1 = 0, std::uint32_t c2 = 0) {
    return {first, c1, last, c2};
}

TEST(SpanRule, RowsTable) {
    struct Case {
        // Positive inserts that many lines, negative deletes them.
        std::int64_t count;
        Merge in;
        std::optional<Merge> out;
    } cases[] = {
        // Three rows inserted at 5.
        {3, rows(2, 4), rows(2, 4)},
        {3, rows(4, 6), rows(4, 9)},
        {3, rows(5, 5), rows(8, 8)},
        {3, rows(1'048'574, 1'048'575), rows(1'048'575, 1'048'575)},
        // Three rows deleted at 5 (band 5 to 7).
        {-3, rows(5, 7), std::nullopt},
        {-3, rows(4, 6), rows(4, 4)},
        {-3, rows(6, 9), rows(5, 6)},
        {-3, rows(8, 8), rows(5, 5)},
        {-3, rows(2, 3), rows(2, 3)},
    };
    // Each end of a span moves by itself. With three rows inserted at 5, 4..6 keeps its start and
    // ends at 9. With 5 to 7 deleted, 6..9 loses 6 and 7, and the remaining 8 and 9 move up to 5
    // and 6. An insertion clamps at row 1,048,575, which can squeeze two rows into one.
    for (const auto& c : cases) {
        auto got = validation::move_area(c.in, true, 5, c.count);
        EXPECT_EQ(got, c.out) << c.count << " " << c.in.first_row << ".." << c.in.last_row;
    }
}

TEST(SpanRule, DeletionPastTheEnd) {
    // 100,000 rows deleted at 1,000,000 reach past the last row.
    EXPECT_EQ(validation::move_area(rows(1'000'000, 1'000'010), true, 1'000'000, -100'000), std::nullopt);
    // The deleted band takes everything from 1,000,000 on, so the span is cut to the last row
    // before it, 999,999.
    EXPECT_EQ(validation::move_area(rows(999'990, 1'048'575), true, 1'000'000, -100'000), rows(999'990, 999'999));
    EXPECT_EQ(validation::move_area(rows(5, 10), true, 1'000'000, -100'000), rows(5, 10));
    // An edit of columns leaves row bounds alone, and the other way round.
    EXPECT_EQ(validation::move_area({5, 1, 9, 2}, false, 0, 3), (Merge{5, 4, 9, 5}));
    // The flag picks the axis: rows 5 and 9 become 8 and 12, columns 1 and 2 stay.
    EXPECT_EQ(validation::move_area({5, 1, 9, 2}, true, 0, 3), (Merge{8, 1, 12, 2}));
}

TEST(Restructure, MergesAndComments) {
    struct Case {
        const char* what;
        bool rows;
        std::uint32_t at;
        std::int64_t count;
        std::vector<Merge> merges;
        // A merge survives only while it covers more than one cell. Deleting row 1 leaves a 2 by 2
        // merge as two cells side by side, but leaves a 2 by 1 merge as one cell, which is
        // dropped. Clamping at the last row has the same effect: two columns still make a merge,
        // one column does not. The last case edits far from both merges, and the single-cell one
        // goes all the same.
        std::vector<Merge> kept;
    } cases[] = {
        {"delete row 1, two columns", true, 1, -1, {{0, 0, 1, 1}}, {{0, 0, 0, 1}}},
        {"delete row 1, one column", true, 1, -1, {{0, 0, 1, 0}}, {}},
        {"delete row 1, wholly inside", true, 1, -1, {{1, 0, 1, 3}}, {}},
        {"insert 5 at 0, clamped, two columns",
         true,
         0,
         5,
         {{1'048'574, 0, 1'048'575, 1}},
         {{1'048'575, 0, 1'048'575, 1}}},
        {"insert 5 at 0, clamped, one column", true, 0, 5, {{1'048'574, 0, 1'048'575, 0}}, {}},
        {"a single cell goes on any edit", false, 100, 1, {{0, 0, 0, 0}, {0, 0, 1, 1}}, {{0, 0, 1, 1}}},
    };
    for (const auto& c : cases) {
        sl::SheetLayout s;
        s.merges = c.merges;
        s.restructure(c.rows, c.at, c.count, "Sheet1");
        EXPECT_EQ(s.merges, c.kept) << c.what;
    }

    sl::SheetLayout s;
    s.comments[{10, 0}] = {"", "ten"};
    s.comments[{20, 0}] = {"", "twenty"};
    s.comments[{4, 0}] = {"", "four"};
    // Rows 5 to 14 go, and the comment at row 10 with them. The one at row 20 moves up ten and
    // takes that very place, so the removed comment must not block or overwrite it.
    s.restructure(true, 5, -10, "Sheet1");
    EXPECT_EQ(s.comments, (std::map<sl::Cell, tavrinel_calc_xlsx::comments::Comment>{{{4, 0}, {"", "four"}},
                                                                                     {{10, 0}, {"", "twenty"}}}));

    sl::SheetLayout edge;
    edge.comments[{1'048'574, 2}] = {"", "earlier"};
    edge.comments[{1'048'575, 2}] = {"", "later"};
    // Row 1,048,574 moves to 1,048,575, while the comment already there is clamped in place. Both
    // want one cell, and the one that came from the later row wins.
    edge.restructure(true, 0, 1, "Sheet1");
    ASSERT_EQ(edge.comments.size(), 1u);
    EXPECT_EQ(edge.comments.begin()->second.text, "later");
}

TEST(Restructure, AutofilterKeys) {
    auto make = [] {
        sl::SheetLayout s;
        sl::AutoFilter f;
        // The filter spans columns 3 to 8. Its keys are offsets from the first column, so keys 0,
        // 1 and 2 stand for columns 3, 4 and 5.
        f.area = {0, 3, 20, 8};
        for (std::uint32_t k : {0u, 1u, 2u}) f.values[k] = {std::to_string(k)};
        f.dates[2] = {{2024, 1, 0}};
        f.conditions[1] = tavrinel_calc_xlsx::filter::ColumnCond{
            tavrinel_calc_xlsx::filter::ColumnCond::Dynamic{tavrinel_calc_xlsx::filter::DynKind{0}}};
        s.autofilter = f;
        return s;
    };
    using Keys = std::vector<std::uint32_t>;
    auto keys = [](const auto& m) {
        Keys k;
        for (const auto& [key, v] : m) k.push_back(key);
        return k;
    };
    struct Case {
        const char* what;
        std::uint32_t at;
        std::int64_t count;
        Merge area;
        Keys values;
        Keys dates;
        Keys conditions;
    } cases[] = {
        {"delete columns 3 and 4", 3, -2, {0, 3, 20, 6}, {0}, {0}, {}},
        {"insert 2 at 0", 0, 2, {0, 5, 20, 10}, {0, 1, 2}, {2}, {1}},
        {"insert 1 at 4", 4, 1, {0, 3, 20, 9}, {0, 2, 3}, {3}, {2}},
    };
    // Keys follow their columns, not their old numbers. Deleting columns 3 and 4 removes keys 0
    // and 1, the condition included, and column 5 becomes column 3, so key 2 and its date turn
    // into key 0. Inserting before the area moves the area and leaves the offsets alone. Inserting
    // at 4, inside it, widens the area to column 9 and turns keys 1 and 2 into 2 and 3.
    for (const auto& c : cases) {
        auto s = make();
        s.restructure(false, c.at, c.count, "Sheet1");
        ASSERT_TRUE(s.autofilter) << c.what;
        EXPECT_EQ(s.autofilter->area, c.area) << c.what;
        EXPECT_EQ(keys(s.autofilter->values), c.values) << c.what;
        EXPECT_EQ(keys(s.autofilter->dates), c.dates) << c.what;
        EXPECT_EQ(keys(s.autofilter->conditions), c.conditions) << c.what;
    }
    auto rows_only = make();
    // A row edit moves only the area's rows; the keys count columns and stay.
    rows_only.restructure(true, 0, 3, "Sheet1");
    EXPECT_EQ(rows_only.autofilter->area, (Merge{3, 3, 23, 8}));
    EXPECT_EQ(keys(rows_only.autofilter->values), (Keys{0, 1, 2}));
    auto gone = make();
    // Columns 0 to 19 cover the whole area, so the filter itself goes.
    gone.restructure(false, 0, -20, "Sheet1");
    EXPECT_FALSE(gone.autofilter);
}

TEST(ShiftBand, CrossBandTable) {
    sl::SheetLayout s;
    s.comments[{6, 3}] = {"", "in"};
    s.comments[{6, 5}] = {"", "out"};
    s.merges = {{6, 2, 7, 3}, {6, 2, 7, 5}};
    validation::Validation v;
    v.areas = {{6, 3, 6, 3}};
    s.validations.push_back(v);
    // Moves cells from row 5 down by two, but only in columns 2 to 4. The comment in column 5
    // stays, and so does the second merge, which reaches past column 4: an area moves only if it
    // fits wholly inside the band.
    s.shift_band(true, 5, 2, 2, 4);
    EXPECT_EQ(s.comments.count({8, 3}), 1u);
    EXPECT_EQ(s.comments.count({6, 5}), 1u);
    EXPECT_EQ(s.merges, (std::vector<Merge>{{8, 2, 9, 3}, {6, 2, 7, 5}}));
    ASSERT_EQ(s.validations.size(), 1u);
    EXPECT_EQ(s.validations[0].areas, (std::vector<Merge>{{8, 3, 8, 3}}));

    sl::SheetLayout d;
    validation::Validation gone, clipped;
    gone.areas = {{5, 1, 6, 1}};
    clipped.areas = {{4, 1, 8, 1}};
    d.validations = {gone, clipped};
    tavrinel_calc_xlsx::cond::CondFormat cf;
    cf.areas = {{5, 1, 6, 1}};
    d.cond_formats.push_back(cf);
    tavrinel_calc_xlsx::raw::RawCond rc;
    // One area will be clipped and the other lies wholly in the deleted rows, so the entry must
    // survive with a single area.
    rc.sqref = {{4, 1, 8, 1}, {5, 2, 5, 2}};
    d.raw.conds.push_back(rc);
    // Deletes rows 5 and 6. Of rows 4 to 8, row 4 stays and 7 and 8 move up to 5 and 6, giving
    // 4..6. An item left with no areas is removed altogether.
    d.shift_band(true, 5, -2, 0, 9);
    ASSERT_EQ(d.validations.size(), 1u);
    EXPECT_EQ(d.validations[0].areas, (std::vector<Merge>{{4, 1, 6, 1}}));
    EXPECT_TRUE(d.cond_formats.empty());
    ASSERT_EQ(d.raw.conds.size(), 1u);
    EXPECT_EQ(d.raw.conds[0].sqref, (std::vector<Merge>{{4, 1, 6, 1}}));
}

// Random edits against the engine's own: marker values placed in the
// corner cells of every item must end where the item's corners end.
// Left out, as the side model's rules prescribe: items pushed past the last
// row or column (clamped here, dropped by the engine: coordinates stay far
// from the edges), merges reduced to one cell (dropped), comments landing on
// one cell (the later one kept), areas with a deleted corner (clipped to
// the edge of the deleted band), and areas of a block shift that reach
// partly outside its cross band (they stay; the engine moves the cells
// inside).
TEST(Moves, AgreeWithTheEngine) {
    // The fixed seed makes a failing round repeat with the same standard library; the
    // distribution's results may differ between libraries.
    std::mt19937 rng(20261219);
    auto pick = [&](std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
    };
    enum Item { MergeItem, ValidationItem, CondItem, RawItem };
    for (int round = 0; round < 300; ++round) {
        tavrinel_calc::book::Workbook wb;
        wb.add_sheet("Sheet1");
        std::map<sl::Cell, double> markers;
        double next = 1;
        auto mark = [&](std::uint32_t r, std::uint32_t c) {
            // A cell holds one number, so items sharing a corner share its marker. Overwriting it
            // would lose the earlier number and break the lookup by value.
            if (!markers.count({r, c})) markers[{r, c}] = next++;
        };
        std::vector<std::pair<Item, Merge>> items;
        sl::SheetLayout comments_only;
        for (int i = 0; i < 12; ++i) {
            std::uint32_t r1 = pick(0, 30), c1 = pick(0, 30);
            Merge m{r1, c1, r1 + pick(0, 6), c1 + pick(0, 6)};
            mark(m.first_row, m.first_col);
            mark(m.last_row, m.last_col);
            items.emplace_back(Item(i % 4), m);
            std::uint32_t r = pick(0, 40), c = pick(0, 40);
            // The text records the cell of origin, which is read back after the edit to find the
            // matching marker.
            comments_only.comments[{r, c}] = {"", std::to_string(r) + "," + std::to_string(c)};
            mark(r, c);
        }
        sl::AutoFilter af;
        af.area = {pick(0, 10), pick(0, 10), 0, 0};
        af.area.last_row = af.area.first_row + 5;
        af.area.last_col = af.area.first_col + 8;
        // Each value list holds its own old key as text, so a key can be traced after renumbering.
        // Only the first row of the area gets markers.
        for (std::uint32_t k = 0; k <= 8; k += 2) {
            af.values[k] = {std::to_string(k)};
            mark(af.area.first_row, af.area.first_col + k);
        }
        comments_only.autofilter = af;
        for (const auto& [cell, m] : markers) wb.set_value(0, cell.first, cell.second, tavrinel_calc::value::Value(m));

        // Kinds 0 to 3 insert rows, delete rows, insert columns and delete columns; kind 4 shifts
        // a block, with axis and direction drawn at random.
        int kind = int(pick(0, 4));
        std::uint32_t at = pick(0, 35), n = pick(1, 4), lo = pick(0, 20), hi = lo + pick(0, 20);
        bool on_rows = kind < 2;
        std::int64_t count = kind == 1 || kind == 3 ? -std::int64_t(n) : std::int64_t(n);
        if (kind == 4) {
            on_rows = pick(0, 1) == 1;
            if (pick(0, 1)) count = -count;
        }
        // Must describe the same edit as the engine calls below, with deletion given as a negative
        // count here and as a plain number to the engine's row and column calls.
        auto edit = [&](sl::SheetLayout& s) {
            if (kind == 4)
                s.shift_band(on_rows, at, count, lo, hi);
            else
                s.restructure(on_rows, at, count, "Sheet1");
        };
        if (kind == 0) wb.insert_rows(0, at, n);
        if (kind == 1) wb.delete_rows(0, at, n);
        if (kind == 2) wb.insert_cols(0, at, n);
        if (kind == 3) wb.delete_cols(0, at, n);
        if (kind == 4) wb.shift_cells(0, on_rows, at, count, lo, hi);

        // Indexed by marker number, so a marker missing here was deleted by the edit.
        std::map<double, sl::Cell> landed;
        wb.sheets[0].cells.for_each([&](std::uint32_t r, std::uint32_t c, const auto& cell) {
            if (cell.value.is_number()) landed[cell.value.number()] = {r, c};
        });
        auto where = [&](std::uint32_t r, std::uint32_t c) -> std::optional<sl::Cell> {
            // at() throws for a cell that was never marked, so a mistake in the setup cannot pass
            // for a deleted cell.
            auto it = landed.find(markers.at({r, c}));
            if (it == landed.end()) return std::nullopt;
            return it->second;
        };
        std::string what = "round " + std::to_string(round) + " kind " + std::to_string(kind) + " rows " +
                           std::to_string(on_rows) + " at " + std::to_string(at) + " count " + std::to_string(count) +
                           " band " + std::to_string(lo) + ".." + std::to_string(hi);

        for (const auto& [item, m] : items) {
            // Each item is edited in a layout of its own, so whatever is left is at index 0 and an
            // empty list means it was dropped.
            sl::SheetLayout one;
            std::optional<Merge> after;
            switch (item) {
                case MergeItem:
                    one.merges = {m};
                    edit(one);
                    if (!one.merges.empty()) after = one.merges[0];
                    break;
                case ValidationItem:
                    one.validations.resize(1);
                    one.validations[0].areas = {m};
                    edit(one);
                    if (!one.validations.empty()) after = one.validations[0].areas[0];
                    break;
                case CondItem:
                    one.cond_formats.resize(1);
                    one.cond_formats[0].areas = {m};
                    edit(one);
                    if (!one.cond_formats.empty()) after = one.cond_formats[0].areas[0];
                    break;
                case RawItem:
                    one.raw.conds.resize(1);
                    one.raw.conds[0].sqref = {m};
                    edit(one);
                    if (!one.raw.conds.empty()) after = one.raw.conds[0].sqref[0];
                    break;
            }
            auto first = where(m.first_row, m.first_col), last = where(m.last_row, m.last_col);
            if (!first || !last) continue;
            if (kind == 4) {
                // a and b are the item's extent across the direction of the shift: columns when
                // rows move, rows when columns move. With a band of 5 to 10, an extent of 6..8 or
                // 12..14 is compared and 3..6 is skipped.
                std::uint32_t a = on_rows ? m.first_col : m.first_row, b = on_rows ? m.last_col : m.last_row;
                bool inside = lo <= a && b <= hi, outside = b < lo || a > hi;
                if (!inside && !outside) continue;
            }
            // Also true of a merge drawn as a single cell from the start, since both random
            // extents can be 0.
            if (item == MergeItem && *first == *last) {
                EXPECT_FALSE(after) << what;
                continue;
            }
            ASSERT_TRUE(after) << what << " item " << int(item);
            EXPECT_EQ(*after, (Merge{first->first, first->second, last->first, last->second}))
                << what << " item " << int(item);
        }

        edit(comments_only);
        // Comments in deleted cells are already gone from the map, so this follows the survivors
        // back to their origin. One that outlived its cell has no marker and fails the assertion.
        for (const auto& [cell, comment] : comments_only.comments) {
            auto comma = comment.text.find(',');
            auto w = where(std::uint32_t(std::stoul(comment.text.substr(0, comma))),
                           std::uint32_t(std::stoul(comment.text.substr(comma + 1))));
            ASSERT_TRUE(w) << what << " comment from " << comment.text;
            EXPECT_EQ(*w, cell) << what << " comment from " << comment.text;
        }
        if (kind == 2 || kind == 3) {
            if (!comments_only.autofilter) continue;
            const auto& f = *comments_only.autofilter;
            for (const auto& [key, texts] : f.values) {
                std::uint32_t old_key = std::uint32_t(std::stoul(texts[0]));
                auto w = where(af.area.first_row, af.area.first_col + old_key);
                ASSERT_TRUE(w) << what << " filter key " << old_key;
                // The marker's column must equal the new first column plus the new key. For an
                // area starting at column 3, key 4 marks column 7; two columns inserted at 5 put
                // the marker at 9 and leave the start at 3, so the key must be 6.
                EXPECT_EQ(w->second, f.area.first_col + key) << what << " filter key " << old_key;
            }
        }
    }
}

// Changed: conditional formats, modelled and kept, follow whole-line edits
// like every other area; one wholly in a deleted band goes.
TEST(Restructure, ConditionalFormatAreas) {
    sl::SheetLayout s;
    tavrinel_calc_xlsx::cond::CondFormat kept, gone;
    kept.areas = {{4, 0, 6, 0}};
    gone.areas = {{2, 0, 2, 3}};
    s.cond_formats = {kept, gone};
    tavrinel_calc_xlsx::raw::RawCond rc;
    rc.sqref = {{2, 0, 2, 0}, {9, 1, 9, 1}};
    s.raw.conds.push_back(rc);
    // Row 2 goes, so rows 4..6 become 3..5. The raw entry loses its first area and keeps the
    // second, moved from row 9 to 8.
    s.restructure(true, 2, -1, "Sheet1");
    ASSERT_EQ(s.cond_formats.size(), 1u);
    EXPECT_EQ(s.cond_formats[0].areas, (std::vector<Merge>{{3, 0, 5, 0}}));
    EXPECT_EQ(s.raw.conds[0].sqref, (std::vector<Merge>{{8, 1, 8, 1}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
