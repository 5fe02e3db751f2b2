// The auditing tools over a live window: trace arrows level by level, the
// circular-reference finder, the dependency graph, step-by-step evaluation
// and F9, the error check and the watch window.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../frame_harness.h"
#include "tavrinel-vizaza/app/audit/circular.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using tavrinel_vizaza::app::Box;
using tavrinel_vizaza::app::Requests;
using tavrinel_vizaza::app::SheetCell;
namespace cmd = tavrinel_vizaza::app::cmd;
namespace eval_formula = tavrinel_vizaza::eval_formula;
namespace trace = tavrinel_vizaza::trace;
namespace dep_graph = tavrinel_vizaza::app::dep_graph;
namespace error_check = tavrinel_vizaza::app::error_check;

// Positions count from zero: {0, 0, 1, "5"} is B1 of the first sheet. `sheet` indexes the `names`
// given to window(), and `input` is the text as a user would type it, so a leading apostrophe
// makes text and "1,5" uses the decimal comma.
struct Put {
    std::uint32_t sheet, row, col;
    std::string input;
};

// A window with sheets named `names` holding `cells`.
App window(const std::vector<std::string>& names, const std::vector<Put>& cells) {
    // The checks here are EXPECT, not ASSERT: a fatal gtest assertion expands to a plain `return`,
    // which a function returning App cannot compile.
    App a = blank_app();
    EXPECT_TRUE(a.book.rename_sheet(0, names.front()));
    for (std::size_t i = 1; i < names.size(); ++i) EXPECT_TRUE(a.book.add_sheet(names[i]));
    // Every sheet exists before the first cell is written, so a formula on sheet 0 may name a
    // sheet that comes later in `names`. A refused input prints its text, which tells the cases of
    // a table apart.
    for (const Put& p : cells) EXPECT_TRUE(a.book.set_input(p.sheet, p.row, p.col, p.input)) << p.input;
    a.sync_cols();
    return a;
}

// Puts cursor and anchor on the same cell, so a selection left by an earlier step collapses to one
// cell. The order is row, then column: at(a, 0, 2) is C1.
void at(App& a, std::uint32_t row, std::uint32_t col) {
    a.cursor = a.anchor = {row, col};
}

// No notice reads as the empty string, so a test that expects a message fails in the comparison
// instead of dereferencing an empty optional.
std::string notice_of(const App& a) {
    return a.notice ? a.notice->text : "";
}

// Each call goes one level further back and appends to the same list, so the arrow indices below
// depend on the calls before them: 0 and 1 come from the first, 2 from the second.
TEST(TraceArrows, PrecedentsLevelByLevel) {
    App a = window({"Лист1", "Лист2"}, {{0, 0, 0, "=B1+Лист2!A1"}, {0, 0, 1, "=C1*2"}, {0, 0, 2, "5"}, {1, 0, 0, "1"}});
    at(a, 0, 0);
    EXPECT_EQ(a.trace_precedents(), 2u);
    ASSERT_TRUE(a.traces);
    // The first four numbers are the source range as two corners, the last two the formula's cell:
    // B1 to B1, pointing at A1. The arrow from Лист2 has no box on this sheet, so it carries a
    // single cell.
    EXPECT_EQ(a.traces->arrows[0], trace::Trace(trace::SameSheet{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(a.traces->arrows[1], trace::Trace(trace::OtherSheet{0, 0}));
    // The second time goes on from B1, a formula the first level reached.
    EXPECT_EQ(a.trace_precedents(), 1u);
    EXPECT_EQ(a.traces->arrows[2], trace::Trace(trace::SameSheet{0, 2, 0, 2, 0, 1}));
    // C1 holds no formula: nothing further, and the command says so.
    Requests r;
    // The direct call only returns a count; the notice is raised by running the command, so the
    // third level goes through run().
    a.run(cmd::TracePrecedents{}, r);
    EXPECT_EQ(notice_of(a), trace::NO_MORE_PRECEDENTS);
}

// The length of `counts` sets how often the trace is repeated, and each entry is the number of
// arrows that repetition adds. {1, 0} therefore means one arrow, then nothing further.
TEST(TraceArrows, Rules) {
    struct Case {
        std::string name;
        std::vector<Put> cells;
        std::uint32_t row, col;
        std::vector<std::size_t> counts;  // each repetition's count
    };
    // In the whole-column case A4 holds a formula inside A:A, yet the second count is 0: the
    // column gets its arrow, but the formulas in it are not followed.
    const std::vector<Case> cases = {
        {"no formula", {{0, 0, 0, "5"}}, 0, 0, {0, 0}},
        {"whole column: an arrow, no further level", {{0, 0, 1, "=SUM(A:A)"}, {0, 3, 0, "=1"}}, 0, 1, {1, 0}},
        {"defined name only", {{0, 0, 0, "=Итого*2"}}, 0, 0, {0}},
        {"a repeated reference is one arrow", {{0, 0, 0, "=B1+B1"}}, 0, 0, {1, 0}},
    };
    for (const Case& c : cases) {
        // A fresh window for each case: arrows accumulate in the App, and those of an earlier case
        // would change the counts.
        App a = window({"Лист1"}, c.cells);
        at(a, c.row, c.col);
        std::vector<std::size_t> got;
        for (std::size_t i = 0; i < c.counts.size(); ++i) got.push_back(a.trace_precedents());
        EXPECT_EQ(got, c.counts) << c.name;
    }
}

// Five cells, of which four read A1 of the first sheet, but only unqualified references on the
// same sheet count as dependents. The formula on Лист2 gets no arrow either, which is why the
// first count is 2.
TEST(TraceArrows, DependentsAndTheSheetRule) {
    App a = window(
        {"Лист1", "Лист2"},
        {{0, 0, 0, "1"}, {0, 1, 0, "=A1+1"}, {0, 2, 0, "=A2*A1"}, {0, 3, 0, "=Лист1!A1"}, {1, 0, 0, "=Лист1!A1"}});
    at(a, 0, 0);
    // A2 and A3 use A1; A4 names its own sheet, which is never matched.
    EXPECT_EQ(a.trace_dependents(), 2u);
    EXPECT_EQ(a.trace_dependents(), 1u);  // A3 from A2: the A3 arrow from A1 is already there
    a.switch_sheet(1);
    at(a, 0, 0);
    EXPECT_EQ(a.trace_precedents(), 1u);
    // The set of arrows belongs to one sheet. Tracing on Лист2 starts a new set with `sheet` 1
    // instead of adding to the three arrows of Лист1.
    EXPECT_EQ(a.traces->sheet, 1u);
    EXPECT_EQ(a.traces->arrows.size(), 1u);  // the other sheet's arrows went
    a.remove_arrows();
    // Removing arrows resets the optional itself, so "no arrows" is an absent set and not an empty
    // one.
    EXPECT_FALSE(a.traces);
}

// The alpha of canvas pixel (x, y).
std::uint8_t alpha_at(const tavrinel_raster::pixmap::Pixmap& canvas, std::uint32_t x, std::uint32_t y) {
    // Pixels lie row by row, four bytes each with alpha last. For (11, 10) on a canvas 64 wide the
    // index is (10 * 64 + 11) * 4 + 3 = 2607. Widening y first keeps the product in size_t.
    return canvas.data()[(std::size_t{y} * canvas.width() + x) * 4 + 3];
}

TEST(TraceArrows, ArrowDrawsNothingUnderOnePixelAndOnlyAHeadUpToEight) {
    struct Case {
        float length;
        bool shaft;  // a dash near the start
        bool head;   // ink just before the tip
    };
    for (const Case c : {Case{0.5f, false, false}, Case{6.0f, false, true}, Case{40.0f, true, true}}) {
        // A new canvas for each length, so ink left by one arrow is never read as part of the
        // next.
        auto canvas = *tavrinel_raster::pixmap::Pixmap::create(64, 64);
        tavrinel_ui::paint::Icons icons;
        tavrinel_ui::paint::MaskCache masks;
        tavrinel_ui::paint::Painter p{{}, canvas, frame_test::fonts(), icons, masks, 1};
        trace::arrow(p, 10, 10, 10 + c.length, 10);
        // The column just before the tip: length 40 ends at 50 and gives 49, length 6 gives 15.
        // Length 0.5 truncates to 10 and gives 9, which the max() below moves back to the arrow's
        // start.
        const auto tip = static_cast<std::uint32_t>(10 + c.length) - 1;
        EXPECT_EQ(c.length >= 1 && alpha_at(canvas, std::max(tip, 10u), 10) != 0, c.head) << c.length;
        EXPECT_EQ(alpha_at(canvas, 11, 10) != 0 && c.length > 8, c.shaft) << c.length;
    }
}

TEST(TraceArrows, DrawnOverTheGrid) {
    App a = window({"Лист1"}, {{0, 0, 0, "1"}, {0, 5, 4, "=A1"}});
    frame_test::Window w(std::move(a));
    // A frame runs before the trace and another after it: the arrows are state of the App and
    // reach the pixels only when the next frame paints.
    w.frame();
    at(w.app, 5, 4);
    ASSERT_EQ(w.app.trace_precedents(), 1u);
    w.frame();
    const Box from = w.app.cell_box(0, 0), to = w.app.cell_box(5, 4);
    // A point two thirds along the line from A1's centre to E6's.
    const float x = from.x + from.width / 2 + (to.x + to.width / 2 - from.x - from.width / 2) * 2 / 3;
    // The point is interpolated between the two cell centres rather than written as fixed pixels,
    // so the test holds for other row heights and column widths.
    const float y = from.y + from.height / 2 + (to.y + to.height / 2 - from.y - from.height / 2) * 2 / 3;
    const std::uint32_t px = w.pixel(x, y);
    EXPECT_LT(px >> 24, 0x80u) << std::hex << px;  // the arrow's blue, not the white sheet
    w.app.remove_arrows();
    w.frame();
    // The same pixel without arrows is plain white, so the dark value read above came from the
    // arrow and not from a cell's contents or a grid line.
    EXPECT_EQ(w.pixel(x, y), 0xFFFFFFFFu);
}

// `want` is ordered by sheet, then row, then column, and the comparison is exact. `status` is what
// the status text reads while the first sheet is active; nullopt means there is no text at all.
TEST(CircularFinder, EdgeCases) {
    struct Case {
        std::string name;
        std::vector<std::string> sheets;
        std::vector<Put> cells;
        std::vector<SheetCell> want;
        std::optional<std::string> status;  // on the first sheet
    };
    // The status names a cell only when the cycle touches the active sheet: the loop in B3 of
    // Лист2 gives the bare words without an address. References to a missing sheet or to an empty
    // cell beyond the used range end the walk and are no cycle.
    const std::vector<Case> cases = {
        {"pair", {"Лист1"}, {{0, 0, 0, "=B1"}, {0, 0, 1, "=A1"}}, {{0, 0, 0}, {0, 0, 1}}, "Циклические ссылки: A1"},
        {"self", {"Лист1"}, {{0, 0, 0, "=A1+1"}}, {{0, 0, 0}}, "Циклические ссылки: A1"},
        {"across sheets in another case",
         {"Лист1", "Лист2"},
         {{0, 0, 0, "=лист2!A1"}, {1, 0, 0, "=ЛИСТ1!A1"}},
         {{0, 0, 0}, {1, 0, 0}},
         "Циклические ссылки: A1"},
        {"missing sheet", {"Лист1"}, {{0, 0, 0, "=Нет!A1"}}, {}, std::nullopt},
        {"through a range",
         {"Лист1"},
         {{0, 0, 0, "=SUM(A1:A3)"}, {0, 1, 0, "2"}},
         {{0, 0, 0}},
         "Циклические ссылки: A1"},
        {"beyond the used range", {"Лист1"}, {{0, 0, 0, "=Z99"}}, {}, std::nullopt},
        {"only on another sheet", {"Лист1", "Лист2"}, {{1, 2, 1, "=B3"}}, {{1, 2, 1}}, "Циклические ссылки"},
        {"a chain", {"Лист1"}, {{0, 0, 0, "=A2"}, {0, 1, 0, "=A3"}, {0, 2, 0, "1"}}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        App a = window(c.sheets, c.cells);
        // One scan fills both `cycle_cells` and `new_cycle`; the status is then derived from the
        // cells found, so it has to be read after the scan.
        a.scan_circular();
        EXPECT_EQ(a.cycle_cells, c.want) << c.name;
        EXPECT_EQ(a.new_cycle, !c.want.empty()) << c.name;
        EXPECT_EQ(a.circular_status(), c.status) << c.name;
    }
}

TEST(CircularFinder, TheFrameFindsANewCycleAndDropsABrokenOne) {
    App a = window({"Лист1"}, {{0, 0, 0, "=B1"}, {0, 0, 1, "5"}});
    // The first scan sets the baseline. Without it the later check could not show that the cycle
    // came from the edit.
    a.scan_circular();
    EXPECT_TRUE(a.cycle_cells.empty());
    // input_cell returns an error text or nothing, so false here means the edit was accepted.
    ASSERT_FALSE(a.input_cell(0, 1, "=A1"));
    // An edit moves `edit_revision` away from the revision the last scan saw. That difference is
    // how stale cycle results can be told from current ones.
    EXPECT_NE(a.edit_revision, a.cycles_revision);
    a.check_cycles_after_edits();
    EXPECT_EQ(a.cycle_cells, (std::vector<SheetCell>{{0, 0, 0}, {0, 0, 1}}));
    EXPECT_TRUE(a.new_cycle);
    // The flag stays up until someone clears it. Cleared by hand here, it shows that the next
    // check, which finds the cycle broken, does not raise it again.
    a.new_cycle = false;
    ASSERT_FALSE(a.input_cell(0, 1, "7"));
    a.check_cycles_after_edits();
    EXPECT_TRUE(a.cycle_cells.empty());
    EXPECT_FALSE(a.new_cycle);
}

TEST(CircularFinder, ListCommand) {
    App a = window({"Лист1"}, {{0, 0, 0, "1"}});
    a.scan_circular();
    a.open_circular_list(1000);
    EXPECT_FALSE(a.circular_list);
    EXPECT_EQ(notice_of(a), "Циклических ссылок нет");
    // The argument is the current time: opened at 1000, the notice runs out at 5000, so it stays
    // for 4000.
    EXPECT_EQ(a.notice->expires, 5000u);
    // This write goes to the workbook directly, so the test scans again itself before asking for
    // the list, which opens only when the last scan found a cycle.
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "=A1"));
    a.scan_circular();
    a.open_circular_list(1000);
    EXPECT_TRUE(a.circular_list);
}

TEST(CircularFinder, HundredThousandCellRingWithoutExhaustingTheStack) {
    App a = window({"Лист1"}, {});
    constexpr std::uint32_t N = 100'000;
    {
        auto batch = a.book.batch();
        // Row r, counted from zero, reads the next row counted from one: r = 0 holds =A2+1 and the
        // last, r = 99,999, wraps round to =A1+1. The modulo is what closes the ring.
        for (std::uint32_t r = 0; r < N; ++r)
            ASSERT_TRUE(a.book.set_input(0, r, 0, "=A" + std::to_string((r + 1) % N + 1) + "+1"));
        ASSERT_TRUE(batch.end());
    }
    // A1 alone is given as the start, and every cell of the ring comes back, so exactly N nodes
    // still fit the limit.
    EXPECT_EQ(a.find_cycles({{0, 0, 0}}).size(), N);
    // One more cell: the node limit cuts the ring, and nothing is reported.
    ASSERT_TRUE(a.book.set_input(0, N - 1, 0, "=A" + std::to_string(N + 1) + "+1"));
    // Now A100000 reads A100001, which reads A1: a ring of 100,001 cells. A search that is cut
    // short must not name some of them as a cycle, so the answer is empty.
    ASSERT_TRUE(a.book.set_input(0, N, 0, "=A1+1"));
    EXPECT_TRUE(a.find_cycles({{0, 0, 0}}).empty());
}

// The finder a large book's open runs beside the window: each reference of
// several cells is one node however many formulas read it.
TEST(CircularFinder, RangesReadByManyFormulasAndCyclesOfEverySize) {
    namespace circular = tavrinel_vizaza::circular;
    using Cells = std::vector<circular::FormulaCell>;
    struct Case {
        std::string name;
        std::vector<std::string> sheets;
        std::vector<Put> cells;
        Cells want;
    };
    std::vector<Put> ring7, shared_range, product;
    // The same wrap as in the large ring: r = 6 gives (6 + 1) % 7 + 1 = 1, so A7 reads A1.
    for (std::uint32_t r = 0; r < 7; ++r) ring7.push_back({0, r, 0, "=A" + std::to_string((r + 1) % 7 + 1) + "*2"});
    // Fifty formulas read A1:A10, and A5 reads B3 of them: only A5 and B3 are on the cycle.
    for (std::uint32_t r = 0; r < 50; ++r) shared_range.push_back({0, r, 1, "=SUM($A$1:$A$10)"});
    shared_range.push_back({0, 4, 0, "=B3"});
    // A product of matrices, S = M × M, whose M!C2 reads S!C3.
    constexpr std::uint32_t SIDE = 40;
    for (std::uint32_t r = 0; r < SIDE; ++r)
        for (std::uint32_t c = 0; c < SIDE; ++c) {
            const std::string col = tavrinel_vizaza::grid::col_name(c), row = std::to_string(r + 1);
            product.push_back({0, r, c, std::to_string((r * 7 + c * 3) % 10)});
            // Each formula multiplies one row of M by one column, 1×40 by 40×1, so its result is a
            // single number. A to AN are the 40 columns, and the 1,600 formulas share just 40 row
            // and 40 column ranges.
            product.push_back({1, r, c, "=MMULT(M!A" + row + ":AN" + row + ",M!" + col + "1:" + col + "40)"});
        }
    // Pushed after the loops so that it replaces the number 3 they put in M!C2. S!C3 reads the
    // column M!C1:C40, which holds C2, and that closes the loop. The other formulas over column C
    // also read C2, but nothing leads back to them.
    product.push_back({0, 1, 2, "=S!C3"});
    const std::vector<Case> cases = {
        {"self", {"Лист1"}, {{0, 0, 0, "=A1+1"}}, {{0, 0, 0}}},
        {"a range holding its own formula", {"Лист1"}, {{0, 0, 0, "=SUM(A1:C3)"}, {0, 2, 2, "4"}}, {{0, 0, 0}}},
        {"pair", {"Лист1"}, {{0, 0, 0, "=B1"}, {0, 0, 1, "=A1"}}, {{0, 0, 0}, {0, 0, 1}}},
        {"three across sheets",
         {"А", "Б"},
         {{0, 0, 0, "=Б!A1"}, {1, 0, 0, "=А!B2"}, {0, 1, 1, "=A1"}},
         {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}}},
        {"seven", {"Лист1"}, ring7, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}, {0, 6, 0}}},
        {"a range many formulas read", {"Лист1"}, shared_range, {{0, 2, 1}, {0, 4, 0}}},
        {"the same range without the way back",
         {"Лист1"},
         {{0, 0, 1, "=SUM(A1:A3)"}, {0, 1, 1, "=SUM(A1:A3)"}, {0, 1, 0, "=C1"}, {0, 0, 2, "7"}},
         {}},
        {"a matrix product", {"M", "S"}, product, {{0, 1, 2}, {1, 2, 2}}},
        {"a chain into a cycle", {"Лист1"}, {{0, 0, 0, "=A2"}, {0, 1, 0, "=A3"}, {0, 2, 0, "=A3"}}, {{0, 2, 0}}},
    };
    for (const Case& c : cases) {
        App a = window(c.sheets, c.cells);
        // All formula cells are starts, unlike the ring test, which starts from one cell. Cells
        // that only lead into a cycle are therefore visited too and must stay out of the answer,
        // as A1 and A2 do in the last case.
        const auto all = circular::formula_cells(a.book, circular::BACKGROUND_SCAN_CELLS);
        EXPECT_EQ(circular::find_cycles(a.book, all, circular::BACKGROUND_MAX_NODES), c.want) << c.name;
        // The flag is set before the search begins. A stopped search answers with nothing even in
        // the cases that do hold a cycle, so a caller cannot take an empty list from a stopped run
        // as "no cycles".
        std::atomic<bool> stop{true};
        EXPECT_TRUE(circular::find_cycles(a.book, all, circular::BACKGROUND_MAX_NODES, &stop).empty()) << c.name;
    }
}

// A chain far deeper than a thread's stack would take as calls, on a thread
// of the default size as the open's scan runs.
TEST(CircularFinder, ADeepChainOnAThreadOfItsOwn) {
    namespace circular = tavrinel_vizaza::circular;
    constexpr std::uint32_t N = 400'000;
    App a = window({"Лист1"}, {});
    {
        auto batch = a.book.batch();
        // The loop stops one row short: it links A1 to A2 and so on up to the last row, which the
        // line after it points back at A1.
        for (std::uint32_t r = 0; r + 1 < N; ++r) ASSERT_TRUE(a.book.set_input(0, r, 0, "=A" + std::to_string(r + 2)));
        ASSERT_TRUE(a.book.set_input(0, N - 1, 0, "=A1"));
        ASSERT_TRUE(batch.end());
    }
    // Both start at the opposite of what is expected, so a thread that stored nothing would fail
    // the checks at the end.
    std::size_t ring = 0, chain = 1;
    // The lambda holds references to the book and to the locals. Joining at once keeps them alive
    // for the thread and keeps this thread off the book until the search is done.
    std::thread([&] {
        ring = circular::find_cycles(a.book, {{0, 0, 0}}, circular::BACKGROUND_MAX_NODES).size();
    }).join();
    // A constant in the last cell turns the ring into an open chain of the same depth, so the
    // second search goes just as deep and must come back empty.
    ASSERT_TRUE(a.book.set_input(0, N - 1, 0, "1"));
    std::thread([&] {
        chain = circular::find_cycles(a.book, {{0, 0, 0}}, circular::BACKGROUND_MAX_NODES).size();
    }).join();
    EXPECT_EQ(ring, N);
    EXPECT_EQ(chain, 0u);
}

TEST(DependencyGraph, EdgeCases) {
    App a = window({"Лист1", "Лист2"}, {{0, 0, 0, "5"},
                                        {0, 0, 1, "=A1+A1"},
                                        {0, 0, 2, "=SUM(A1:A10)"},
                                        {0, 4, 0, "3"},
                                        {0, 0, 3, "=лист2!B2+Нет!A1"},
                                        {1, 1, 1, "=Лист1!D1"},
                                        {0, 9, 9, "x"}});
    // Node stores the sheet last, while the tests write it first as in Put. Going through this
    // helper keeps the two orders from being mixed up: node(0, 0, 1, 0, 1) is B1 of the first
    // sheet.
    const auto node = [](std::uint32_t sheet, std::uint32_t r0, std::uint32_t c0, std::uint32_t r1, std::uint32_t c1) {
        return dep_graph::Node{r0, c0, r1, c1, sheet};
    };
    EXPECT_TRUE(a.active_dep_graph().precedents.empty());  // hidden: empty
    a.toggle_dep_graph();
    // A1: no formula, but B1 and C1 use it; C1's range maps A5 too.
    at(a, 0, 0);
    auto g = a.active_dep_graph();
    EXPECT_TRUE(g.precedents.empty());
    // The graph is computed for the cell under the cursor at the moment of the call, so every
    // check moves the cursor first and then asks again.
    EXPECT_EQ(g.dependents, (std::vector<dep_graph::Node>{node(0, 0, 1, 0, 1), node(0, 0, 2, 0, 2)}));
    at(a, 4, 0);
    EXPECT_EQ(a.active_dep_graph().dependents, (std::vector<dep_graph::Node>{node(0, 0, 2, 0, 2)}));
    // =A1+A1 is one node; the range gets no second level.
    at(a, 0, 1);
    EXPECT_EQ(a.active_dep_graph().precedents, (std::vector<dep_graph::Node>{node(0, 0, 0, 0, 0)}));
    at(a, 0, 2);
    g = a.active_dep_graph();
    // A range stays one node with two corners, here A1 to A10, and is not split into its ten
    // cells.
    EXPECT_EQ(g.precedents, (std::vector<dep_graph::Node>{node(0, 0, 0, 9, 0)}));
    EXPECT_TRUE(g.second_precedents.empty());
    // Another letter case finds Лист2, a misspelt name gives nothing; the
    // mutual pair lists the root among its second precedents only.
    at(a, 0, 3);
    g = a.active_dep_graph();
    EXPECT_EQ(g.precedents, (std::vector<dep_graph::Node>{node(1, 1, 1, 1, 1)}));
    ASSERT_EQ(g.second_precedents.size(), 1u);
    EXPECT_EQ(g.second_precedents[0].first, node(0, 0, 3, 0, 3));
    EXPECT_EQ(g.dependents, (std::vector<dep_graph::Node>{node(1, 1, 1, 1, 1)}));
    EXPECT_TRUE(g.second_dependents.empty());
    // A new dependent shows after an edit.
    ASSERT_FALSE(a.input_cell(5, 5, "=A1*3"));
    at(a, 0, 0);
    // B1, C1 and now F6 (row 5, column 5). Nothing is reopened or refreshed by hand: the edit
    // alone has to make the graph look at the formulas again.
    EXPECT_EQ(a.active_dep_graph().dependents.size(), 3u);
}

TEST(Evaluation, StepsToTheResultAndLeavesTheWorkbookAsItWas) {
    App a = window({"Лист1", "Лист2"}, {{0, 0, 0, "2"},
                                        {0, 1, 0, "3"},
                                        {0, 2, 0, "4"},
                                        {0, 0, 1, "1,5"},
                                        {1, 0, 0, "10"},
                                        {0, 0, 2, "=B1+SUM(A1:A3)*Лист2!A1"}});
    // Taken before the dialog opens. Evaluating must leave both the workbook's generation and the
    // undo history where they were, or looking at a formula would count as an edit.
    const std::uint64_t generation = a.book.generation();
    const std::size_t steps = a.undo.size();
    at(a, 0, 2);
    ASSERT_TRUE(a.open_eval_dialog());
    std::vector<std::string> texts;
    while (!a.eval_dialog->finished) {
        ASSERT_TRUE(a.eval_step());
        texts.push_back(a.eval_dialog->formula);
        // Four steps are expected, so the bound of ten only matters for a dialog that never
        // finishes: it ends the loop with a failure instead of hanging.
        ASSERT_LT(texts.size(), 10u);
    }
    // One operand or operation per step: B1 becomes 1,5, Лист2!A1 becomes 10, the sum 2 + 3 + 4
    // becomes 9, and 1,5 + 9 * 10 gives 91,5. The dialog shows the localized function name and
    // decimal comma although the cell was entered with SUM.
    EXPECT_EQ(texts, (std::vector<std::string>{"1,5+СУММ(A1:A3)*Лист2!A1", "1,5+СУММ(A1:A3)*10", "1,5+9*10", "91,5"}));
    EXPECT_EQ(a.book.generation(), generation);
    EXPECT_EQ(a.undo.size(), steps);
    EXPECT_EQ(a.book.input(0, eval_formula::SPARE_ROW, eval_formula::SPARE_COL), "");
    // A finished dialog starts again from the cell's formula.
    ASSERT_TRUE(a.eval_step());
    EXPECT_FALSE(a.eval_dialog->finished);
    EXPECT_EQ(a.eval_dialog->formula, "B1+СУММ(A1:A3)*Лист2!A1");
}

TEST(Evaluation, ValuesWrittenBack) {
    struct Case {
        std::string formula;
        std::string want;  // the finished text
    };
    // Each value goes back into the text in a form a formula can hold. A string gets its quotes
    // again with the inner ones doubled, so он "да"! ends as "он ""да""!". An error takes over the
    // whole result, and the empty C9 counts as 0.
    const std::vector<Case> cases = {
        {"=1=1", "ИСТИНА"},    {"=1=2", "ЛОЖЬ"}, {"=\"он \"\"да\"\"\"&\"!\"", "\"он \"\"да\"\"!\""},
        {"=1/0+5", "#ДЕЛ/0!"}, {"=C9", "0"},     {"=12,5", "12,5"},
    };
    for (const Case& c : cases) {
        App a = window({"Лист1"}, {{0, 0, 0, c.formula}});
        at(a, 0, 0);
        ASSERT_TRUE(a.open_eval_dialog()) << c.formula;
        for (int i = 0; i < 10 && !a.eval_dialog->finished; ++i) ASSERT_TRUE(a.eval_step()) << c.formula;
        EXPECT_EQ(a.eval_dialog->formula, c.want) << c.formula;
    }
}

TEST(Evaluation, RefusalsAndF9) {
    App a = window({"Лист1"}, {{0, 0, 0, "5"}, {0, 1, 0, "7"}});
    at(a, 0, 0);
    // The refusal comes back as the error of the result and leaves `eval_dialog` unset, so no
    // half-open dialog remains.
    EXPECT_EQ(a.open_eval_dialog().error(), "В ячейке нет формулы");
    EXPECT_FALSE(a.eval_dialog);
    // F9 with the caret only: everything after "=".
    a.cell_editor = edit::Editor::make({0, 2, 0}, "=A1+A2*2", false);
    // A caret in the middle selects nothing, so its place does not matter: A1+A2*2 is 5 + 7 * 2 =
    // 19, and the equals sign stays.
    a.cell_editor->caret = 3;
    EXPECT_FALSE(a.eval_in_editor());
    EXPECT_EQ(a.cell_editor->text, "=19");
    // A selection: only that piece, "=" never part of it.
    a.cell_editor = edit::Editor::make({0, 2, 0}, "=A1+A2*2", false);
    a.cell_editor->anchor = 0;
    a.cell_editor->caret = 3;
    EXPECT_FALSE(a.eval_in_editor());
    EXPECT_EQ(a.cell_editor->text, "=5+A2*2");
    // The selection covered "=A1", but only A1 was replaced, by 5. The caret ends right behind the
    // new value, at offset 2 in "=5+A2*2".
    EXPECT_EQ(a.cell_editor->caret, 2u);
    a.cell_editor = edit::Editor::make({0, 2, 0}, "текст", false);
    EXPECT_EQ(a.eval_in_editor(), "F9 вычисляет часть формулы: начните ввод со знака «=»");
    // A piece the kernel refuses leaves the text as it was.
    a.cell_editor = edit::Editor::make({0, 2, 0}, "=SUM(", false);
    a.cell_editor->caret = 5;
    EXPECT_TRUE(a.eval_in_editor());
    EXPECT_EQ(a.cell_editor->text, "=SUM(");
}

TEST(ErrorCheck, Findings) {
    App a = window({"Лист1"}, {{0, 0, 0, "'12,5"},
                               {0, 0, 1, "'   "},
                               {0, 1, 0, "=1/0"},
                               {0, 1, 1, "#ДЕЛ/0!"},
                               {0, 2, 0, "'abc"},
                               {0, 3, 2, "'7"}});
    // The findings come row by row. A1 and C4 are text that reads as a number and A2 is a formula
    // with an error; blanks, ordinary text and an error value typed as a constant in B2 are not
    // reported.
    const auto found = a.find_errors();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], (error_check::Found{0, 0, error_check::NumberAsText{}}));
    EXPECT_EQ(found[1], (error_check::Found{1, 0, error_check::FormulaError{"#ДЕЛ/0!"}}));
    EXPECT_EQ(found[2], (error_check::Found{3, 2, error_check::NumberAsText{}}));
    // Opening at a cell after the last finding wraps to the first.
    at(a, 5, 5);
    ASSERT_TRUE(a.open_error_check());
    EXPECT_EQ(a.error_check_state->current, 0u);
    EXPECT_EQ(a.cursor, (app::Cell{0, 0}));
    // B2 lies between the second finding, A2, and the third, C4. The check opens at the next
    // finding in row order, so index 2 is current.
    at(a, 1, 1);
    ASSERT_TRUE(a.open_error_check());
    EXPECT_EQ(a.error_check_state->current, 2u);
    App clean = window({"Лист1"}, {{0, 0, 0, "1"}});
    EXPECT_EQ(clean.open_error_check().error(), "Проверка ошибок завершена: ошибок на листе нет");
}

TEST(ErrorCheck, ListsAThousand) {
    App a = window({"Лист1"}, {});
    {
        auto batch = a.book.batch();
        // One more error than the list takes: 1,001 cells fail and the result stops at 1,000.
        for (std::uint32_t r = 0; r < 1001; ++r) ASSERT_TRUE(a.book.set_input(0, r, 0, "=1/0"));
        ASSERT_TRUE(batch.end());
    }
    EXPECT_EQ(a.find_errors().size(), 1000u);
}

TEST(WatchWindow, AddsSelectionsAndMergedRanges) {
    App a = window({"Лист1"}, {});
    // Merged ranges are kept by sheet index. The cursor stands on one cell of a block two rows by
    // two columns, and all four cells are added.
    a.merges[0] = {grid::Range{2, 2, 3, 3}};
    at(a, 2, 2);
    EXPECT_EQ(a.add_watch(), 4u);  // the whole merged range
    ASSERT_TRUE(a.watch_window);
    EXPECT_EQ(a.watch_window->selected, 3u);
    // `selected` had followed the last cell added. Moving it to 1 shows that an add that finds
    // only known cells leaves the selection alone.
    a.watch_window->selected = 1;
    EXPECT_EQ(a.add_watch(), 0u);  // the same again adds nothing
    EXPECT_EQ(a.watch_window->selected, 1u);
    // Rows 10 to 110 inclusive make 101 cells. The cap drops the last one, so the list ends with
    // row 109.
    a.cursor = {110, 0};
    a.anchor = {10, 0};
    EXPECT_EQ(a.add_watch(), 100u);  // 101 new cells: the first 100
    EXPECT_EQ(a.watch_window->items.back(), (app::watch::Watched{0, 109, 0}));
    a.toggle_watch();
    EXPECT_FALSE(a.watch_window);
}

TEST(Auditing, CommandsReachTheirTools) {
    App a = window({"Лист1"}, {{0, 0, 0, "=B1"}, {0, 0, 1, "=A1"}});
    at(a, 0, 0);
    Requests r;
    a.run(cmd::ToggleWatchWindow{}, r);
    EXPECT_TRUE(a.watch_window);
    a.run(cmd::DependencyGraph{}, r);
    EXPECT_TRUE(a.dep_graph_state);
    a.run(cmd::EvaluateFormula{}, r);
    EXPECT_TRUE(a.eval_dialog);
    // The list command shows what the last scan found and otherwise gives a notice, so the scan
    // has to come before it.
    a.scan_circular();
    a.run(cmd::CircularReferences{}, r);
    EXPECT_TRUE(a.circular_list);
    a.run(cmd::TraceDependents{}, r);
    EXPECT_TRUE(a.traces);
    a.run(cmd::RemoveArrows{}, r);
    EXPECT_FALSE(a.traces);
    a.run(cmd::OpenErrorCheck{}, r);
    // The two cells form a cycle, and still the error check reports none: circular references
    // belong to their own finder.
    EXPECT_EQ(notice_of(a), "Проверка ошибок завершена: ошибок на листе нет");
}

TEST(AuditingHostile, LongNestedAndUnbalancedFormulas) {
    std::string nested = "=";
    for (int i = 0; i < 1000; ++i) nested += "(";
    nested += "A2";
    // Each closing piece adds one, so the text is A2 inside a thousand brackets, +1 after each
    // level.
    for (int i = 0; i < 1000; ++i) nested += "+1)";
    std::string many = "=";
    // Ten thousand references but just fifty different cells, A1 to A50 of Лист2, so repeats far
    // outnumber the targets.
    for (int i = 0; i < 10'000; ++i) many += (i ? "+" : "") + std::string("Лист2!A") + std::to_string(i % 50 + 1);
    struct Case {
        std::string name;
        std::string formula;
    };
    const std::vector<Case> cases = {
        {"1,000 nested brackets", nested},
        {"10,000 sheet-qualified references", many},
        {"unbalanced quote", "=\"A1+(B1" + std::string(8000, 'x')},
        {"unbalanced apostrophe", "='Лист2!A1+'" + std::string(8000, '\'') + "!B1"},
    };
    for (const Case& c : cases) {
        App a = window({"Лист1", "Лист2"}, {{0, 1, 0, "5"}});
        // The kernel may refuse what it cannot parse; the tools read the text either way.
        const bool stored = a.book.set_input(0, 0, 0, c.formula).has_value();
        if (!stored) {
            // What the kernel refuses an imported file may still hold: the text rules alone.
            (void)trace::formula_refs(c.formula);
            // next_step works on the text without the equals sign, and its two offsets count from
            // the start of `walk`.
            std::string walk = c.formula.substr(1);
            for (int i = 0; i < 300; ++i) {
                const auto step = tavrinel_vizaza::eval_formula::next_step(walk);
                // The walk ends when no step is left or when the step is the whole text. Otherwise
                // each piece is replaced by "1", which shortens the formula as a real evaluation
                // would, up to 300 times.
                if (!step || (step->first == 0 && step->second == walk.size())) break;
                walk.replace(step->first, step->second - step->first, "1");
            }
            std::printf("%s: refused by the kernel, text rules only\n", c.name.c_str());
            continue;
        }
        at(a, 0, 0);
        (void)a.trace_precedents();
        (void)a.trace_dependents();
        a.scan_circular();
        a.toggle_dep_graph();
        (void)a.active_dep_graph();
        // Read back from the workbook instead of using c.formula, since the book need not return
        // the text exactly as it was given.
        const std::string before = a.book.input(0, 0, 0);
        if (a.open_eval_dialog()) {
            for (int i = 0; i < 3000 && !a.eval_dialog->finished; ++i)
                if (!a.eval_step()) break;
        }
        EXPECT_EQ(a.book.input(0, 0, 0), before) << c.name;
        EXPECT_EQ(a.book.input(0, eval_formula::SPARE_ROW, eval_formula::SPARE_COL), "") << c.name;
    }
}

TEST(AuditingHostile, PunctuationInASheetName) {
    // The name contains "!" itself, so splitting a reference at the first exclamation mark would
    // cut it short. It has no apostrophe, so it can be put between apostrophes without doubling
    // anything.
    const std::string name = "a!@#$%^&()-_=+{};.,~`\"<>«»№ 1";
    App a = window({"Лист1", name}, {{1, 0, 0, "=Лист1!A1"}});
    std::string quoted;
    for (const char ch : name) quoted += ch;
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "='" + quoted + "'!A1+1"));
    a.scan_circular();
    EXPECT_EQ(a.cycle_cells, (std::vector<SheetCell>{{0, 0, 0}, {1, 0, 0}}));
    const auto refs = tavrinel_vizaza::circular::refs_with_sheets(a.book.input(0, 0, 0));
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].sheet, name);
}

TEST(AuditingHostile, VolatileSpillingAndRefusedPiecesLeaveTheWorkbook) {
    struct Case {
        std::string piece;
        bool ok;
    };
    const std::vector<Case> cases = {{"RAND()", true}, {"SEQUENCE(3)", true}, {"SUM(", false}, {"1+", false}};
    for (const Case& c : cases) {
        App a = window({"Лист1"}, {{0, 0, 0, "=RAND()"}, {0, 1, 0, "4"}});
        // RAND() gives a new number on every recalculation, so an unchanged text proves that
        // evaluating a piece did not recalculate the sheet.
        const std::string shown = a.book.text(0, 0, 0);
        const auto generation = a.book.generation();
        const auto value = a.eval_piece(0, c.piece);
        EXPECT_EQ(value.has_value(), c.ok) << c.piece << ": " << (value ? *value : value.error());
        EXPECT_EQ(a.book.text(0, 0, 0), shown) << c.piece;  // no recalculation came through
        EXPECT_EQ(a.book.generation(), generation) << c.piece;
        EXPECT_EQ(a.book.input(0, eval_formula::SPARE_ROW, eval_formula::SPARE_COL), "") << c.piece;
        // The cell above the spare one is checked as well, and SEQUENCE(3), whose result takes
        // more than one cell, must leave both empty.
        EXPECT_EQ(a.book.input(0, eval_formula::SPARE_ROW - 1, eval_formula::SPARE_COL), "") << c.piece;
    }
}

TEST(AuditingHostile, FullScanSkipsASheetBeyondItsBudget) {
    App a = window({"Лист1", "Лист2"}, {{1, 0, 0, "=A1"}});
    {
        auto batch = a.book.batch();
        // 200,001 cells in the first sheet's used range: more than the scan reads.
        for (std::uint32_t r = 0; r < 200'001; r += 1000)
            ASSERT_TRUE(a.book.set_input(0, r, 0, "=A" + std::to_string(r + 1)));
        ASSERT_TRUE(a.book.set_input(0, 200'000, 0, "=A200001"));
        ASSERT_TRUE(batch.end());
    }
    // Only every thousandth row is filled, each cell reading itself, so a scan of the first sheet
    // would have found cycles. The budget counts the used range, 200,001 rows of one column, not
    // the filled cells.
    a.scan_circular();
    // The first sheet is skipped whole; the second still has its self-reference.
    EXPECT_EQ(a.cycle_cells, (std::vector<SheetCell>{{1, 0, 0}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
