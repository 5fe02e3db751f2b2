// The workbook's snapshot bytes, their reader's refusals, and the checks a
// received workbook passes before use.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "engine_fixture.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/functions/registry.h"

using namespace engine_test;
using tavrinel_calc::book::Extent;
using tavrinel_calc::book::FormulaState;
using tavrinel_calc::graph::Area;
using tavrinel_calc::graph::CellKey;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

namespace TAVRINEL_FILE_LOCAL {

// decode() yields either a Workbook or a WireError, and reading alone doesn't prepare a workbook
// for calculation. The tests that calculate a decoded workbook call accept_snapshot() on it first,
// since that step checks the limits and rebuilds what the bytes don't carry in usable form.
Bytes encode(const Workbook& wb) {
    return tavrinel_wire::encode(wb);
}
auto decode(const Bytes& b) {
    return tavrinel_wire::decode<Workbook>(b);
}

// Spaces are skipped between bytes, not inside them, so each byte must be written as two adjacent
// digits. An empty string gives no bytes, which the refusal rows use to delete without inserting
// anything.
Bytes hex(std::string_view s) {
    Bytes out;
    // The condition amounts to i < s.size(). Trailing spaces can still carry i to the end inside
    // the body, so the end is tested again after the skip.
    for (std::size_t i = 0; i + 1 < s.size() + 1;) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        out.push_back(std::uint8_t(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

// The one-sheet example: S!A1 holds 1, S!B1 the formula =A1, calculated.
constexpr std::string_view EXAMPLE =
    "00 01 01 53 02 00 00 01 00 00 00 00 00 00 F0 3F 00 00 01 01 00 00 00 00 00 00 F0 3F 01 "
    "05 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 F0 3F 00 00 00 00 00 00 00 00 00 00 00";

Workbook example() {
    Workbook wb;
    wb.add_sheet("S");
    wb.set_value(0, 0, 0, Value(1.0));
    EXPECT_TRUE(wb.set_formula(0, 0, 1, "=A1"));
    wb.recalc();
    return wb;
}

// An empty workbook is seven zero bytes. For the example, both directions are pinned: the bytes
// are compared with the fixed text, then read back and written again, so a reader and writer that
// changed together would still fail on the fixed text.
TEST(Snapshot, WorkedExampleBytes) {
    EXPECT_EQ(encode(Workbook()), hex("00 00 00 00 00 00 00"));
    Bytes bytes = encode(example());
    EXPECT_EQ(bytes, hex(EXAMPLE));
    auto back = decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(encode(*back), bytes);
}

// A failed ASSERT leaves only this helper, so a loop over several inputs goes on to the next one
// after a failure.
void expect_error(const Bytes& b, WireError want, const char* what) {
    auto got = decode(b);
    ASSERT_FALSE(got) << what;
    EXPECT_EQ(got.error(), want) << what << ": " << got.error().display();
}

// Each row edits the example's bytes at one offset.
TEST(Snapshot, ReaderRefusals) {
    // The offsets in the rows count bytes of this 60-byte example. For instance, 7 is the value
    // tag of A1, 8 to 15 its number, 16 its formula flag, and 32 and 34 the row and column of the
    // reference in B1. Any change to the layout moves them, and every row after the change must be
    // recounted.
    const Bytes base = hex(EXAMPLE);
    // Varints carry seven bits a byte, lowest first. So 80 80 40 is 64 * 16384 = 1,048,576, the
    // zero-based index of row 1,048,577, and 80 80 01 is 16,384, one past the last column. Nine
    // bytes carry 63 bits, which leaves room for a single bit in the tenth; a 2 there would be bit
    // 64.
    struct Row {
        const char* what;
        std::size_t at;    // offset replaced
        std::size_t drop;  // bytes removed there
        const char* put;   // bytes put in their place
        WireError want;
    } rows[] = {
        {"date system 2", 0, 1, "02", WireError::invalid("variant")},
        {"value tag 6", 7, 1, "06", WireError::invalid("variant")},
        {"formula present 2", 16, 1, "02", WireError::invalid("option")},
        {"formula state 3", 51, 1, "03", WireError::invalid("variant")},
        {"sheet count past the input", 1, 1, "7F", WireError::limit("length")},
        {"name not UTF-8", 3, 1, "FF", WireError::invalid("utf-8")},
        {"u32 row of 2^32", 5, 1, "80 80 80 80 10", WireError::invalid("u32")},
        {"tenth varint byte 2", 5, 1, "80 80 80 80 80 80 80 80 80 02", WireError::invalid("varint")},
        {"an error kind 14", 7, 9, "04 0E", WireError::invalid("variant")},
        {"a logical byte 2", 7, 9, "03 02", WireError::invalid("bool")},
        {"cut inside a number", 10, 60, "", WireError::truncated()},
        {"one byte more", 60, 0, "00", WireError::trailing()},
        {"a reference to row 1,048,577", 32, 1, "80 80 40", WireError::invalid("reference")},
        {"a reference to column 16,385", 34, 1, "80 80 01", WireError::invalid("reference")},
        {"an area to row 2^32 - 1", 36, 1, "FF FF FF FF 0F", WireError::invalid("reference")},
    };
    for (const Row& r : rows) {
        Bytes b = base;
        Bytes put = hex(r.put);
        // The end of the cut is clamped to the input. The row that drops 60 bytes at offset 10
        // would otherwise reach 70 in a 60-byte vector; clamped, it leaves ten bytes, the last two
        // of them the start of an eight-byte number.
        b.erase(b.begin() + std::ptrdiff_t(r.at), b.begin() + std::ptrdiff_t(std::min(r.at + r.drop, b.size())));
        b.insert(b.begin() + std::ptrdiff_t(r.at), put.begin(), put.end());
        expect_error(b, r.want, r.what);
    }
}

// References at the sheet's last row and column read; the saved fuzz input
// whose reference names row 89,478,611 (once a 715 MB allocation) is refused.
TEST(Snapshot, ReferencesStayOnTheSheet) {
    Bytes last = hex(EXAMPLE);
    // These are the largest indexes that fit: FF FF 3F is 127 + 127 * 128 + 63 * 16384 =
    // 1,048,575, and FF 7F is 127 + 127 * 128 = 16,383.
    Bytes row = hex("FF FF 3F"), col = hex("FF 7F");
    // The column at offset 34 is replaced before the row at 32. In the other order the three-byte
    // row would push the column to offset 36, and the edit at 34 would hit the row's last byte.
    last.erase(last.begin() + 34, last.begin() + 35);
    last.insert(last.begin() + 34, col.begin(), col.end());
    last.erase(last.begin() + 32, last.begin() + 33);
    last.insert(last.begin() + 32, row.begin(), row.end());
    auto wb = decode(last);
    ASSERT_TRUE(wb.has_value()) << wb.error().display();
    ASSERT_TRUE(wb->accept_snapshot().has_value());
    // The zero-based pair (1,048,575, 16,383) comes back as text in the one-based A1 form, which
    // shows that the edited bytes were the reference's own row and column.
    EXPECT_EQ(wb->formula(0, 0, 1).value_or(""), "=XFD1048576");

    std::ifstream in(std::string(TAVRINEL_TEST_DATA) + "/../../fuzz/regressions/snapshot/reference-beyond-the-sheet",
                     std::ios::binary);
    // Without this check a missing file would read as zero bytes, and the failure below would
    // point at the reader instead of the path.
    ASSERT_TRUE(in.good());
    Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expect_error(saved, WireError::invalid("reference"), "saved input");
}

// A cell (0, 0) holding an array of the given shape and elements.
Bytes array_book(std::string_view shape_and_elements) {
    // The prefix is date system 0, one sheet named S, one cell at (0, 0) and value tag 5 for an
    // array. The caller supplies rows, columns, element count and the elements. The first closing
    // zero says that the cell has no formula; the others are the empty remaining parts of the
    // sheet and workbook.
    return hex("00 01 01 53 01 00 00 05 " + std::string(shape_and_elements) + " 00 00 00 00 00 00 00 00 00");
}

TEST(Snapshot, ArrayShapesAndDepth) {
    // One row, two columns and two elements: the number 1.0 (tag 01 and eight bytes) and an empty
    // value (tag 00). The count is stored beside the shape, so the two can disagree, as they do in
    // the 2x3 case that has five elements.
    ASSERT_TRUE(decode(array_book("01 02 02 01 00 00 00 00 00 00 F0 3F 00")));
    expect_error(array_book("02 03 05 00 00 00 00 00"), WireError::invalid("array shape"), "2x3 with 5");
    expect_error(array_book("00 01 00"), WireError::invalid("array shape"), "0 rows");
    // Arrays in arrays: each level raises the depth twice.
    std::string nested;
    for (int i = 0; i < 300; ++i) nested += "01 01 01 05 ";
    // The innermost array holds an empty value, so the nesting is well formed throughout and only
    // its depth can cause the refusal.
    nested += "01 01 01 00";
    expect_error(array_book(nested), WireError::limit("depth"), "nested arrays");
}

// Both workbooks receive the same entries in opposite orders, so equal bytes mean that the
// writer's output doesn't depend on the order of insertion.
TEST(Snapshot, SpillOrderDoesNotChangeTheBytes) {
    Workbook a, b;
    for (Workbook* wb : {&a, &b}) wb->add_sheet("S");
    std::vector<std::pair<CellKey, Area>> entries;
    // The column is i, so the 50 keys are distinct. Multiplying by 7 modulo 50 scatters the rows
    // (0, 7, 14 and so on), so that key order differs from both insertion orders.
    for (std::uint32_t i = 0; i < 50; ++i) entries.push_back({{0, i * 7 % 50, i}, {0, i, 0, i + 1, 1}});
    for (const auto& e : entries) a.spills.insert(e);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) b.spills.insert(*it);
    for (std::uint32_t i = 0; i < 20; ++i) {
        a.sheets[0].spill_anchors[tavrinel_calc::book::pack(i, 1)] = tavrinel_calc::book::pack(0, 0);
        // Counting down from 19 gives b the same 20 anchors that a gets counting up.
        b.sheets[0].spill_anchors[tavrinel_calc::book::pack(19 - i, 1)] = tavrinel_calc::book::pack(0, 0);
    }
    EXPECT_EQ(encode(a), encode(b));
}

// Random workbooks of every record kind encode, decode and encode again to
// the same bytes.
Workbook random_book(std::mt19937& rng) {
    // Gives 0 to n - 1, so n must be positive. The draws come from the caller's generator, and
    // adding or removing one changes all workbooks drawn after it.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    Workbook wb;
    if (pick(2)) wb.set_date_system(tavrinel_calc::date::DateSystem::Date1904);
    int sheets = 1 + pick(3);
    for (int s = 0; s < sheets; ++s) wb.add_sheet("S" + std::to_string(s));
    // Several formulas name things that don't exist when they are entered: N, table T and the
    // external book are added after the loop, S0 may be the only sheet, and no sheet is called
    // Sheet2. Entry has to accept them all, because each set_formula is expected to succeed.
    const char* formulas[] = {"=A1+1", "={1,2;3,4}",    "=\"t\"&B2", "=Sheet2!A1:B3", "=S0!A1*2",  "=N+1",
                              "=1/0",  "=LET(x,2,x*x)", "=T[c]",     "=[1]S!A1",      "=SUM(A:A)", "=-B2%"};
    for (int i = 0; i < 30; ++i) {
        std::size_t s = std::size_t(pick(sheets));
        std::uint32_t r = std::uint32_t(pick(40)), c = std::uint32_t(pick(8));
        // Draws 3 and 4 both fall to the default, so about two cells in five get a formula. A
        // later draw may land on an occupied cell and replace its content.
        switch (pick(5)) {
            case 0:
                wb.set_value(s, r, c, Value(double(pick(1000)) / 7));
                // Division by 7 mostly gives fractions with no exact binary form, so the round
                // trip covers numbers that use their full precision.
                break;
            case 1:
                wb.set_value(s, r, c, Value::text("x" + std::to_string(pick(9))));
                break;
            case 2:
                wb.set_value(s, r, c, Value::boolean(pick(2)));
                break;
            default:
                // The bound 12 is the length of the formulas array and must change with it.
                EXPECT_TRUE(wb.set_formula(s, r, c, formulas[pick(12)]));
        }
    }
    EXPECT_TRUE(wb.define_name("N", std::nullopt, "=S0!$A$1"));
    // The table takes rows 50 to 53, below the 40 rows that the loop fills, so the random cells
    // never fall inside it.
    wb.add_table({"T", 0, {0, 50, 0, 53, 1}, 1, 1, {"c", "d"}});
    wb.set_external_books({{"C:\\x\\Book.xlsx", {{"S", {{{0, 0}, Value(3.0)}, {{2, 1}, Value::text("e")}}}}}});
    wb.set_row_visibility(0, {1, 5, 9}, {5});
    // About half the workbooks stay uncalculated, so snapshots with formulas still waiting are
    // covered as well as finished ones.
    if (pick(2)) wb.recalc();
    return wb;
}

TEST(Snapshot, RandomWorkbooksRoundTrip) {
    std::mt19937 rng(24);
    for (int i = 0; i < 40; ++i) {
        Workbook wb = random_book(rng);
        Bytes bytes = encode(wb);
        auto back = decode(bytes);
        ASSERT_TRUE(back) << back.error().display();
        EXPECT_EQ(encode(*back), bytes);
        EXPECT_TRUE(back->accept_snapshot());
        // Acceptance must find the same cells waiting for calculation as the sender had, whether
        // or not the sender had recalculated.
        EXPECT_EQ(back->dirty, wb.dirty);
        // However acceptance holds the formulas, they are written as they came.
        EXPECT_EQ(encode(*back), bytes);
    }
}

// Bounded mutation: flipped, inserted and removed bytes of valid snapshots
// give a reader error, an acceptance message or a usable workbook; never a
// crash, and never an allocation out of proportion to the input.
TEST(Snapshot, MutatedSnapshotsFailCleanly) {
    std::mt19937 rng(2024);
    // The short example is kept among six random workbooks because a mutation is far more likely
    // to hit its structure than one byte among many cells.
    std::vector<Bytes> seeds{hex(EXAMPLE)};
    for (int i = 0; i < 6; ++i) seeds.push_back(encode(random_book(rng)));
    for (int i = 0; i < 3000; ++i) {
        Bytes b = seeds[rng() % seeds.size()];
        // Between one and four edits are made. Erasing can empty the vector, and the test for that
        // keeps the modulo by b.size() below from dividing by zero.
        for (int m = 1 + int(rng() % 4); m > 0 && !b.empty(); --m) {
            std::size_t at = rng() % b.size();
            switch (rng() % 4) {
                case 0:
                    b[at] ^= std::uint8_t(1u << (rng() % 8));
                    break;
                case 1:
                    b[at] = std::uint8_t(rng());
                    break;
                case 2:
                    b.insert(b.begin() + std::ptrdiff_t(at), std::uint8_t(rng()));
                    break;
                default:
                    b.erase(b.begin() + std::ptrdiff_t(at));
                    break;
            }
        }
        auto wb = decode(b);
        if (!wb) continue;
        // Only an accepted workbook is calculated. Reaching the end of the loop shows that what
        // passes both stages can be recalculated without a crash.
        if (wb->accept_snapshot()) wb->recalc();
    }
}

// A checked snapshot: each row breaks one invariant of a valid workbook.
TEST(Acceptance, MessagesInOrder) {
    // spoil is a plain function pointer, so the lambdas capture nothing and act only on the
    // workbook passed to them.
    struct Row {
        const char* what;
        void (*spoil)(Workbook&);
        const char* message;  // nullptr: accepted
    } rows[] = {
        {"cell at row 1,048,576", [](Workbook& w) { w.sheets[0].cells.set(1'048'576, 0, {}); },
         "ячейка за пределом листа / cell out of bounds"},
        {"cell at the last row and column", [](Workbook& w) { w.sheets[0].cells.set(1'048'575, 16'383, {}); }, nullptr},
        {"cell at row 2,000,000", [](Workbook& w) { w.sheets[1].cells.set(2'000'000, 0, {}); },
         "ячейка за пределом листа / cell out of bounds"},
        {"spill 3x2 over a 2x3 result",
         [](Workbook& w) {
             // A1 holds a result of 2 rows by 3 columns, so the swapped extent has the right area
             // but the wrong shape.
             w.formula_at(0, 0, 0)->spill = Extent{3, 2};
         },
         "разлив не совпадает с результатом / spill does not match the result"},
        {"spill over a number",
         [](Workbook& w) {
             w.formula_at(0, 5, 0)->spill = Extent{1, 1};
         },
         "разлив не совпадает с результатом / spill does not match the result"},
        {"legacy array of 4096x4096",
         [](Workbook& w) {
             // 4096 * 4096 = 16,777,216 cells is the largest product accepted here; the next row
             // adds one column, giving 16,781,312, and is refused.
             w.formula_at(0, 5, 0)->array = Extent{4096, 4096};
         },
         nullptr},
        {"legacy array of 4096x4097",
         [](Workbook& w) {
             w.formula_at(0, 5, 0)->array = Extent{4096, 4097};
         },
         "формула массива больше предела / array formula too large"},
        {"spill of 1 column at the last column",
         [](Workbook& w) {
             // The copied cell brings its 2x3 result along, so the spill agrees with the result
             // and only the sheet's edge can fail: three columns from 16,383 would end at 16,385.
             w.sheets[0].cells.set(0, 16'383, tavrinel_calc::book::Cell(*w.sheets[0].cells.find(0, 0)));
             w.formula_at(0, 0, 16'383)->spill = Extent{2, 3};
         },
         "разлив за пределом листа / spill out of bounds"},
        {"array of 0 rows",
         [](Workbook& w) {
             w.formula_at(0, 5, 0)->array = Extent{0, 1};
         },
         "разлив за пределом листа / spill out of bounds"},
        {"spill anchor past the sheet",
         [](Workbook& w) { w.sheets[0].spill_anchors[tavrinel_calc::book::pack(1, 16'384)] = 0; },
         "разлив за пределом листа / spill out of bounds"},
        {"hidden row past the sheet", [](Workbook& w) { w.sheets[1].hidden_rows.insert(1'048'576); },
         "строка за пределом листа / row out of bounds"},
        {"filtered row past the sheet", [](Workbook& w) { w.sheets[0].filtered_rows.insert(1'048'576); },
         "строка за пределом листа / row out of bounds"},
        {"name scoped to sheet 2 of 2", [](Workbook& w) { w.names[0].scope = 2; },
         "имя ссылается на нет листа / a name scope out of range"},
        {"name scoped to sheet 1 of 2", [](Workbook& w) { w.names[0].scope = 1; }, nullptr},
        {"table sheet differs from its area's", [](Workbook& w) { w.tables[0].sheet = 1; },
         "таблица вне листа / a table out of range"},
        {"table area upside down", [](Workbook& w) { w.tables[0].area.row1 = 20; },
         "таблица вне листа / a table out of range"},
        {"table past the last column", [](Workbook& w) { w.tables[0].area.col2 = 16'384; },
         "таблица вне листа / a table out of range"},
        {"bad cell and bad name scope: the cell first",
         [](Workbook& w) {
             // The names are spoiled before the cells, yet the cell message is expected, so the
             // order comes from acceptance and not from the order of the edits.
             w.names[0].scope = 5;
             w.sheets[1].cells.set(1'048'576, 0, {});
         },
         "ячейка за пределом листа / cell out of bounds"},
    };
    for (const Row& r : rows) {
        // A new workbook is built for each row, so one row's damage can't reach the next.
        Book b;
        b.wb.add_sheet("Two");
        b.set("A1", "={1,2,3;4,5,6}");
        b.set("A6", "=1");
        ASSERT_TRUE(b.wb.define_name("N", std::nullopt, "=1"));
        b.wb.add_table({"T", 0, {0, 10, 0, 12, 1}, 1, 0, {"a", "b"}});
        b.recalc();
        // The trip through bytes gives a workbook in the state that acceptance meets after a real
        // read.
        auto decoded = decode(encode(b.wb));
        ASSERT_TRUE(decoded);
        Workbook& w = *decoded;
        r.spoil(w);
        // Taken after the damage, so the last comparison shows that a refusal leaves the
        // workbook's encoded content as it was, with no partial repair.
        Bytes before = encode(w);
        auto ok = w.accept_snapshot();
        if (!r.message) {
            EXPECT_TRUE(ok) << r.what << ": " << (ok ? "" : ok.error());
            continue;
        }
        ASSERT_FALSE(ok) << r.what;
        EXPECT_EQ(ok.error(), r.message) << r.what;
        EXPECT_EQ(encode(w), before) << r.what;
    }
}

TEST(Acceptance, RepairsAndRebuilds) {
    Book b;
    b.wb.add_sheet("Two");
    b.set("A1", "=1");
    b.set("A2", "=A1+1");
    b.set("A3", "=A2+1");
    b.recalc();
    auto decoded = decode(encode(b.wb));
    ASSERT_TRUE(decoded);
    Workbook& w = *decoded;
    // Two entries can't be kept: sheet 7 of a two-sheet workbook, and row index 1,048,576, one
    // past the last. Unlike a cell out of bounds, these are dropped and don't cause a refusal.
    w.circular = {{0, 0, 0}, {7, 0, 0}, {1, 2, 3}, {0, 1'048'576, 0}};
    // The first area runs from row 3 up to row 1 and the last is keyed to a missing sheet 9, so
    // only the middle entry survives.
    w.spills = {{{0, 1, 1}, {0, 3, 0, 1, 0}}, {{0, 2, 2}, {0, 2, 2, 3, 3}}, {{9, 0, 0}, {0, 0, 0, 0, 0}}};
    w.formula_at(0, 1, 0)->state = FormulaState::Pending;
    w.formula_at(0, 2, 0)->state = FormulaState::InProgress;
    // A raised cancel flag is planted to show that acceptance discards it, so it can't act on the
    // later calculation.
    w.cancel = std::make_shared<std::atomic<bool>>(true);
    ASSERT_TRUE(w.accept_snapshot());
    EXPECT_EQ(w.circular, (std::vector<CellKey>{{0, 0, 0}, {1, 2, 3}}));
    ASSERT_EQ(w.spills.size(), 1u);
    EXPECT_TRUE(w.spills.contains({0, 2, 2}));
    EXPECT_FALSE(w.cancel);
    EXPECT_FALSE(w.range_cache);
    // A formula received in progress is computed again rather than read as a cycle.
    EXPECT_EQ(w.dirty.sorted(), (std::vector<CellKey>{{0, 1, 0}, {0, 2, 0}}));
    // 10 in A1 gives 11 in A2 and 12 in A3, so both waiting formulas must have been calculated,
    // and in that order.
    w.set_value(0, 0, 0, Value(10.0));
    w.recalc();
    EXPECT_EQ(show(w.value(0, 2, 0)), "12");
}

// Received formulas take the offset form typed entry gives them, one tree
// down a filled column, so that a row inserted above leaves them alone.
TEST(Acceptance, FilledRangesTakeOffsetForm) {
    Book b;
    for (int r = 1; r <= 20; ++r) {
        b.set("A" + std::to_string(r), std::to_string(r));
        b.set("B" + std::to_string(r), "=A" + std::to_string(r) + "*2");
    }
    b.set("C1", "=SUM(B1:B20)");
    b.set("D1", "=$A$1+A2");
    b.set("E1", "=LET(x,A1,x*3)");
    b.recalc();
    const Bytes bytes = encode(b.wb);
    auto back = decode(bytes);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->accept_snapshot());
    EXPECT_EQ(encode(*back), bytes);
    // The cell is looked up on each call, so calls made after the row insertion see the cells at
    // their new places.
    auto at = [&](std::uint32_t r, std::uint32_t c) { return back->formula_at(0, r, c); };
    EXPECT_TRUE(at(0, 1)->offsets);
    // B1 and B20 multiply the cell to their left by 2, so in offset form they are the same
    // expression.
    EXPECT_EQ(at(0, 1)->expr, at(19, 1)->expr);
    // The formula mixes an absolute and a relative reference and still takes the offset form.
    EXPECT_TRUE(at(0, 3)->offsets);
    EXPECT_FALSE(at(0, 4)->offsets);  // LET evaluates a tree of its own
    ASSERT_TRUE(back->insert_rows(0, 0, 1));
    // The typed workbook goes through the same edits as the received one, and serves as the
    // expected result at the end.
    ASSERT_TRUE(b.wb.insert_rows(0, 0, 1));
    // Row 0 has moved to row 1. Done straight after the insertion, before any recalculation, means
    // that the shifted formulas kept their values.
    EXPECT_EQ(at(1, 1)->state, FormulaState::Done);
    EXPECT_EQ(at(1, 2)->state, FormulaState::Done);
    // After the insertion, row index 5 holds the former A5 with its value 5. Replacing it by 100
    // adds 95 * 2 = 190 to the sum 2 * 210 = 420, which gives 610.
    back->set_value(0, 5, 0, Value(100.0));
    b.wb.set_value(0, 5, 0, Value(100.0));
    back->recalc();
    b.recalc();
    EXPECT_EQ(encode(*back), encode(b.wb));
    EXPECT_EQ(show(back->value(0, 1, 2)), "610");
}

// A call id past the function table cannot come from this program: the
// reader refuses it before anything evaluates it.
TEST(Acceptance, UnknownFunctionIdIsRefused) {
    Book b;
    b.set("A1", "=ABS(1)");
    Bytes bytes = encode(b.wb);
    auto id = tavrinel_calc::functions::id_of("ABS");
    // An id below 128 takes a single varint byte. The seven-byte pattern and the offset 6 used
    // below depend on that.
    ASSERT_TRUE(id && *id < 128);
    // Expr::Call, the name "ABS", the id present and its varint.
    Bytes call = {8, 3, 'A', 'B', 'S', 1, std::uint8_t(*id)};
    auto it = std::search(bytes.begin(), bytes.end(), call.begin(), call.end());
    ASSERT_NE(it, bytes.end());
    std::size_t at = std::size_t(it - bytes.begin()) + 6;
    bytes[at] = 0xE8;  // 1000 as a varint: E8 07
    bytes.insert(bytes.begin() + std::ptrdiff_t(at) + 1, 0x07);
    expect_error(bytes, WireError::invalid("function"), "id 1000");
    ASSERT_LT(1000u, 65'536u);
    // Together with the line above, this shows that 1000 fits in 16 bits but lies past the table,
    // so the refusal is about the table's size and not the width of the number.
    ASSERT_GT(1000u, tavrinel_calc::functions::FUNCTION_COUNT);
}

}  // namespace TAVRINEL_FILE_LOCAL
