#include <gtest/gtest.h>

#include "import_print.h"
#include "tavrinel-calc-xlsx/convert/cells.h"
#include "tavrinel-calc-xlsx/file_form.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"

namespace book = tavrinel_calc::book;
namespace convert = tavrinel_calc_xlsx::convert;
namespace import = tavrinel_calc_xlsx::import;
namespace ast = tavrinel_calc::ast;
using tavrinel_calc::value::Value;
using tavrinel_calc_xlsx::CellData;
using tavrinel_calc_xlsx::FormulaKind;

namespace TAVRINEL_FILE_LOCAL {

CellData value_cell(std::uint32_t row, std::uint32_t col, Value v) {
    CellData c;
    c.row = row;
    c.col = col;
    c.value = std::move(v);
    return c;
}

CellData formula_cell(std::uint32_t row, std::uint32_t col, std::string text, Value cached = Value(),
                      FormulaKind kind = {}, bool dynamic = false) {
    CellData c = value_cell(row, col, std::move(cached));
    c.formula = {std::move(text), std::move(kind)};
    c.dynamic = dynamic;
    return c;
}

FormulaKind array(std::string ref) {
    return FormulaKind{FormulaKind::Tag::Array, std::move(ref)};
}

struct Converted {
    book::Workbook wb;
    import::Report report;
    explicit Converted(std::vector<CellData> cells, std::string sheet = "S", bool keep_stored = false) {
        wb.add_sheet(sheet);
        convert::store_cells(wb, 0, sheet, cells, report, keep_stored);
    }
    bool holds(std::uint32_t r, std::uint32_t c) const { return wb.sheets[0].cells.find(r, c) != nullptr; }
};

TEST(ConvertCells, ArrayRangesCoverTheirCells) {
    struct Case {
        const char* ref;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> covered;
        book::Extent extent;
    } cases[] = {
        {"A1:B2", {{0, 1}, {1, 0}, {1, 1}}, {2, 2}},
        {"B2:A1", {{0, 1}, {1, 0}, {1, 1}}, {2, 2}},
        {"$A$1:$B$2", {{0, 1}, {1, 0}, {1, 1}}, {2, 2}},
        {"A1", {}, {1, 1}},
        {"", {}, {1, 1}},
        {"A1:B", {}, {1, 1}},
    };
    for (const auto& k : cases) {
        std::vector<CellData> cells = {formula_cell(0, 0, "C1:D2*2", Value(2.0), array(k.ref))};
        cells.push_back(value_cell(0, 1, Value(4.0)));
        cells.push_back(value_cell(1, 0, Value(6.0)));
        cells.push_back(formula_cell(1, 1, "C1+1", Value(8.0)));  // its own formula, inside the range
        Converted c(cells);
        EXPECT_TRUE(c.report.empty()) << k.ref;
        const book::Formula* f = c.wb.formula_at(0, 0, 0);
        ASSERT_TRUE(f) << k.ref;
        EXPECT_EQ(f->array, k.extent) << k.ref;
        for (auto [r, col] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {1, 0}, {1, 1}}) {
            bool is_covered = std::find(k.covered.begin(), k.covered.end(), std::pair{r, col}) != k.covered.end();
            EXPECT_EQ(c.holds(r, col), !is_covered) << k.ref << " " << r << "," << col;
        }
    }
}

TEST(ConvertCells, StoringRules) {
    struct Case {
        const char* what;
        CellData cell;
        bool stored;        // a formula is stored
        bool implicit;      // its tree is wrapped in the implicit intersection
        const char* issue;  // the message, or nothing
        bool cached;        // the cell keeps its cached value
    } cases[] = {
        {"a range alone is intersected", formula_cell(5, 0, "A1:A3", Value(1.0)), true, true, nullptr, false},
        {"a dynamic one is not", formula_cell(5, 0, "A1:A3", Value(1.0), {}, true), true, false, nullptr, false},
        {"an explicit @ stays as written", formula_cell(5, 0, "@A1:A3", Value(1.0)), true, true, nullptr, false},
        {"a single value stays as parsed", formula_cell(5, 0, "SUM(A1:A3)", Value(1.0)), true, false, nullptr, false},
        {"a union of references", formula_cell(5, 0, "SUM((A1,B1))", Value(1.0)), true, false, nullptr, false},
        {"a union of values is stored and reported", formula_cell(5, 0, "SUM((1,2))", Value(3.0)), true, false,
         "запятая объединяет ссылки, а здесь значения; десятичный разделитель XLSX — точка", false},
        {"a top-level list is no union in a cell", formula_cell(5, 0, "A1,B1", Value(1.0)), false, false,
         "лишние символы / unexpected trailing input (позиция 2)", true},
        {"an unparsed formula keeps its value", formula_cell(5, 0, "SUM(", Value(7.0)), false, false,
         "ожидалось значение / expected a value (позиция 1)", true},
        {"an unparsed array formula too", formula_cell(5, 0, "SUM(", Value(7.0), array("A6:B7")), false, false,
         "ожидалось значение / expected a value (позиция 1)", true},
        {"an unparsed dynamic formula too", formula_cell(5, 0, "1+", Value(7.0), {}, true), false, false,
         "ожидалось значение / expected a value (позиция 2)", true},
    };
    for (const auto& k : cases) {
        Converted c({k.cell});
        const book::Formula* f = c.wb.formula_at(0, 5, 0);
        EXPECT_EQ(f != nullptr, k.stored) << k.what;
        if (f) EXPECT_EQ(f->tree(5, 0)->is<ast::Expr::Implicit>(), k.implicit) << k.what;
        if (k.issue) {
            ASSERT_EQ(c.report.issues.size(), 1u) << k.what;
            EXPECT_EQ(c.report.issues[0], (import::Issue{k.cell.formula->first, k.issue, import::CellPlace{"S", 5, 0}}))
                << k.what;
        } else {
            EXPECT_TRUE(c.report.empty()) << k.what;
        }
        if (k.cached) EXPECT_EQ(c.wb.value(0, 5, 0), k.cell.value) << k.what;
    }
}

TEST(ConvertCells, ValuesAndIssuesInDocumentOrder) {
    Converted c(
        {formula_cell(3, 2, "1+", Value(1.0)), value_cell(0, 0, Value::text("x")), formula_cell(0, 2, "SUM((1,A1))"),
         value_cell(2, 1, Value::boolean(true)), value_cell(2, 2, tavrinel_calc::value::ErrorKind::Div0)},
        "O'Neil");
    ASSERT_EQ(c.report.issues.size(), 2u);
    EXPECT_EQ(c.report.issues[0].place(), "'O''Neil'!C4");
    EXPECT_EQ(c.report.issues[1].place(), "'O''Neil'!C1");
    EXPECT_EQ(c.wb.value(0, 0, 0), Value::text("x"));
    EXPECT_EQ(c.wb.value(0, 2, 1), Value::boolean(true));
    EXPECT_EQ(c.wb.value(0, 2, 2), Value(tavrinel_calc::value::ErrorKind::Div0));
}

// Changed: a cell the file places past the last row or column is not
// handed to the workbook, which could never save it.
TEST(ConvertCells, CellsPastTheGridAreLeftOut) {
    Converted c({value_cell(1'048'576, 0, Value(1.0)), value_cell(0, 16'384, Value(1.0)),
                 formula_cell(4'000'000'000u, 3, "1+"), value_cell(1'048'575, 16'383, Value(2.0))});
    EXPECT_TRUE(c.report.empty());
    EXPECT_EQ(c.wb.sheets[0].cells.size(), 1u);
    EXPECT_EQ(c.wb.value(0, 1'048'575, 16'383), Value(2.0));
}

// Changed: covered cells are held as the array's range, so one formula over
// the whole sheet costs one rectangle instead of a set entry per cell.
TEST(ConvertCells, AWholeSheetArrayIsOneRectangle) {
    std::vector<CellData> cells = {formula_cell(0, 0, "1", Value(1.0), array("A1:XFD1048576")),
                                   value_cell(1'048'575, 16'383, Value(1.0)), value_cell(7, 7, Value(1.0))};
    convert::CoveredAreas covered(cells);
    EXPECT_FALSE(covered.covers(0, 0));
    EXPECT_TRUE(covered.covers(1'048'575, 16'383));
    Converted c(cells);
    EXPECT_EQ(c.wb.sheets[0].cells.size(), 1u);
    // Past the legacy cap the engine keeps the anchor alone.
    EXPECT_EQ(c.wb.formula_at(0, 0, 0)->array, (book::Extent{1, 1}));
}

TEST(ConvertCells, CoveredAreasAgreeWithCells) {
    // Overlapping, nested and far-apart ranges against a plain cell test.
    std::vector<CellData> cells = {
        formula_cell(0, 0, "1", {}, array("A1:C3")),   formula_cell(1, 1, "1", {}, array("B2:E2")),
        formula_cell(9, 0, "1", {}, array("A10:A20")), formula_cell(2, 4, "1", {}, array("E3:F12")),
        formula_cell(30, 3, "1", {}, array("D31")),
    };
    convert::CoveredAreas covered(cells);
    for (std::uint32_t r = 0; r < 40; ++r)
        for (std::uint32_t col = 0; col < 8; ++col) {
            bool expect = false;
            for (const CellData& a : cells) {
                auto area = tavrinel_calc_xlsx::sheet_layout::parse_area(a.formula->second.array_ref);
                if (area->contains(r, col) && !(a.row == r && a.col == col)) expect = true;
            }
            EXPECT_EQ(covered.covers(r, col), expect) << r << "," << col;
        }
}

// Formulas entered as a batch still leave a cell the file gives twice as
// its later entry says, whatever the two entries are.
TEST(ConvertCells, ACellGivenTwiceEndsAsItsLaterEntry) {
    struct Case {
        const char* what;
        std::vector<CellData> cells;
        std::optional<bool> implicit;  // none: no formula
        Value value;                   // after recalculation
    } cases[] = {
        {"formula then value", {formula_cell(0, 0, "1+1"), value_cell(0, 0, Value(5.0))}, std::nullopt, Value(5.0)},
        {"value then formula", {value_cell(0, 0, Value(5.0)), formula_cell(0, 0, "2+2")}, false, Value(4.0)},
        {"plain then intersected",
         {formula_cell(0, 0, "1+1"), value_cell(0, 1, Value(7.0)), formula_cell(0, 0, "B1:B3")},
         true,
         Value(7.0)},
        {"intersected then plain", {formula_cell(0, 0, "B2:B3"), formula_cell(0, 0, "3+3")}, false, Value(6.0)},
        {"formula then an unparsed one",
         {formula_cell(0, 0, "1+1"), formula_cell(0, 0, "1+", Value(9.0))},
         std::nullopt,
         Value(9.0)},
        {"rows out of order",
         {formula_cell(3, 0, "1"), formula_cell(0, 0, "A4*2"), value_cell(3, 0, Value(8.0))},
         false,
         Value(16.0)},
    };
    for (const auto& k : cases) {
        Converted c(k.cells);
        c.wb.recalc();
        const book::Formula* f = c.wb.formula_at(0, 0, 0);
        EXPECT_EQ(f != nullptr, k.implicit.has_value()) << k.what;
        if (f && k.implicit) EXPECT_EQ(f->tree(0, 0)->is<ast::Expr::Implicit>(), *k.implicit) << k.what;
        EXPECT_EQ(c.wb.value(0, 0, 0), k.value) << k.what;
    }
}

// With the stored values kept, a formula shows what the file stores until it
// is computed, and computing gives its own value.
TEST(ConvertCells, StoredValuesShowUntilTheFormulasAreComputed) {
    struct Case {
        const char* what;
        std::vector<CellData> cells;
        Value stored;    // before recalculation
        Value computed;  // after
    } cases[] = {
        {"a number", {formula_cell(0, 0, "2*3", Value(99.0))}, Value(99.0), Value(6.0)},
        {"a text", {formula_cell(0, 0, "\"a\"&\"b\"", Value::text("old"))}, Value::text("old"), Value::text("ab")},
        {"nothing stored", {formula_cell(0, 0, "1+1")}, Value(), Value(2.0)},
        {"given twice, the later entry's",
         {formula_cell(0, 0, "1+1", Value(5.0)), formula_cell(0, 0, "2+2", Value(7.0))},
         Value(7.0),
         Value(4.0)},
        {"a formula then a value",
         {formula_cell(0, 0, "1+1", Value(5.0)), value_cell(0, 0, Value(8.0))},
         Value(8.0),
         Value(8.0)},
    };
    for (const auto& k : cases) {
        Converted c(k.cells, "S", true);
        EXPECT_EQ(c.wb.value(0, 0, 0), k.stored) << k.what;
        c.wb.recalc();
        EXPECT_EQ(c.wb.value(0, 0, 0), k.computed) << k.what;
        // Without them the cell shows nothing until computed.
        Converted plain(k.cells);
        if (plain.wb.formula_at(0, 0, 0)) EXPECT_EQ(plain.wb.value(0, 0, 0), Value()) << k.what;
    }
}

// A formula saved without dynamic arrays narrows each range in a place that
// takes one value to the formula's own row or column before the operation.
TEST(ConvertCells, LegacyFormulasNarrowEachRangeOperand) {
    using tavrinel_calc::value::ErrorKind;
    const Value value_error(ErrorKind::Value);
    // A1:A3 = 1, 2, 3; B1:B3 = 10, 20, 30; D1:F1 = 100, 200, 300;
    // C7 = 5, G7:J7 = 1, 2, 3, 4; A12 = "a", B12 = "b".
    std::vector<CellData> data = {
        value_cell(0, 0, Value(1.0)),        value_cell(1, 0, Value(2.0)),   value_cell(2, 0, Value(3.0)),
        value_cell(0, 1, Value(10.0)),       value_cell(1, 1, Value(20.0)),  value_cell(2, 1, Value(30.0)),
        value_cell(0, 3, Value(100.0)),      value_cell(0, 4, Value(200.0)), value_cell(0, 5, Value(300.0)),
        value_cell(6, 2, Value(5.0)),        value_cell(6, 6, Value(1.0)),   value_cell(6, 7, Value(2.0)),
        value_cell(6, 8, Value(3.0)),        value_cell(6, 9, Value(4.0)),   value_cell(11, 0, Value::text("a")),
        value_cell(11, 1, Value::text("b")),
    };
    struct Case {
        std::uint32_t row, col;
        const char* formula;
        Value want;
    } cases[] = {
        {1, 2, "A1:A3*10", Value(20.0)},                         // inside the rows
        {4, 2, "A1:A3*10", value_error},                         // below them
        {0, 2, "A1:A3*10", Value(10.0)},                         // first row
        {2, 2, "A1:A3*10", Value(30.0)},                         // last row
        {10, 10, "C7+G7:J7", value_error},                       // column K beside the columns
        {7, 7, "C7+G7:J7", Value(7.0)},                          // column H inside them
        {7, 8, "G7:J7*2", Value(6.0)},                           // column I
        {11, 2, R"(A:A&"/"&B:B)", Value::text("a/b")},           // whole columns
        {0, 2, "A1:A3+B1:B3", Value(11.0)},                      // two ranges, each narrowed
        {2, 2, "A1:A3*B1:B3", Value(90.0)},                      //
        {3, 2, "A1:A3+1", value_error},                          // just past the rows
        {1, 2, "-A1:A3", Value(-2.0)},                           // a prefix operator
        {1, 2, "A1:A3%", Value(0.02)},                           // a postfix one
        {1, 2, "A1:A3^2", Value(4.0)},                           //
        {1, 2, "(A1:A3)*10", Value(20.0)},                       // in parentheses
        {1, 2, "$A$1:$A$3*10", Value(20.0)},                     // absolute
        {1, 2, "A1:A3=2", Value::boolean(true)},                 //
        {1, 2, R"(A1:A3&"")", Value::text("2")},                 //
        {4, 2, R"(A1:A3&"")", value_error},                      //
        {1, 2, "A1:B3*1", value_error},                          // two columns: no single cell
        {1, 4, "D1:F1*2", Value(400.0)},                         // a row range above, column E
        {1, 6, "D1:F1*2", value_error},                          // column G, beside it
        {1, 2, "A1:A3", Value(2.0)},                             // a range alone
        {1, 2, "ABS(A1:A3)", Value(2.0)},                        // a function of one value
        {4, 2, "ABS(A1:A3)", value_error},                       //
        {1, 2, R"(LEN(A1:A3&"ab"))", Value(3.0)},                //
        {1, 2, R"(CONCATENATE(A1:A3,"x"))", Value::text("2x")},  //
        {1, 2, R"(IF(A1:A3>1,"y","n"))", Value::text("y")},      // a condition
        {0, 2, R"(IF(A1:A3>1,"y","n"))", Value::text("n")},      //
        {1, 2, "SUM(A1:A3)", Value(6.0)},                        // ranges given to functions that take them
        {1, 2, "SUM(A1:A3)+A1:A3", Value(8.0)},                  //
        {1, 2, "SUM(A1:A3)*A1:A3", Value(12.0)},                 //
        {1, 2, "SUMPRODUCT(A1:A3*10)", Value(60.0)},             // arrays stay arrays
        {1, 2, "SUMPRODUCT(A1:A3,B1:B3)", Value(140.0)},         //
        {1, 2, "INDEX(A1:A3,3)", Value(3.0)},                    //
        {1, 2, "INDEX(A1:A3,3)*A1:A3", Value(6.0)},              //
        {1, 2, "MATCH(2,A1:A3,0)", Value(2.0)},                  //
        {1, 2, "VLOOKUP(2,A1:B3,2,FALSE)", Value(20.0)},         //
        {1, 2, R"(COUNTIF(A1:A3,">1"))", Value(2.0)},            //
        {1, 2, "ROWS(A1:A3)*1", Value(3.0)},                     //
        {1, 2, "{1,2,3}*10", Value(10.0)},                       // a constant array: its first element
        {1, 2, "SUM({1,2,3}*10)", Value(60.0)},                  //
        // A reference-taking argument reads the range's first cell, not the
        // one in the formula's row or column.
        {4, 2, "N(A1:A3)", Value(1.0)},                   // below the rows
        {1, 2, "N(A1:A3)", Value(1.0)},                   // inside them
        {1, 2, "N(A1:A3)+A1:A3", Value(3.0)},             // beside a narrowed operand
        {1, 2, "T(A12:B12)", Value::text("a")},           //
        {1, 2, "T(A1:A3)", Value::text("")},              // a number is no text
        {1, 2, "SUMPRODUCT(A12,A1)", value_error},        // text in a one-cell range
        {1, 2, "SUMPRODUCT(A12:B12,A1:B1)", Value(0.0)},  // in a larger range it counts as zero
    };
    for (const auto& k : cases) {
        std::vector<CellData> cells = data;
        cells.push_back(formula_cell(k.row, k.col, k.formula));
        std::sort(cells.begin(), cells.end(), [](const CellData& a, const CellData& b) {
            return std::pair(a.row, a.col) < std::pair(b.row, b.col);
        });
        Converted c(cells);
        ASSERT_TRUE(c.report.empty()) << k.formula;
        c.wb.recalc();
        EXPECT_EQ(c.wb.value(0, k.row, k.col), k.want) << k.formula << " at " << k.row << "," << k.col;
        // Saved as it was read, and shown with one "@" in front at most.
        book::ExprPtr tree = c.wb.formula_at(0, k.row, k.col)->tree(k.row, k.col);
        const ast::Expr* e = tree.get();
        if (auto* at = e->as<ast::Expr::Implicit>()) e = at->operand.get();
        EXPECT_EQ(tavrinel_calc_xlsx::write::file_text(*e), k.formula);
        std::string shown = tavrinel_calc::print::print(*tree);
        EXPECT_EQ(shown.find('@', 1), std::string::npos) << shown;
    }
}

// Dynamic and array formulas compute over whole ranges as before.
TEST(ConvertCells, DynamicAndArrayFormulasAreNotNarrowed) {
    std::vector<CellData> cells = {value_cell(0, 0, Value(1.0)), value_cell(1, 0, Value(2.0)),
                                   value_cell(2, 0, Value(3.0))};
    cells.push_back(formula_cell(1, 2, "SUM(A1:A3*10)", Value(), array("C2")));
    cells.push_back(formula_cell(1, 3, "A1:A3*10", Value(), {}, true));
    Converted c(cells);
    c.wb.recalc();
    EXPECT_EQ(c.wb.value(0, 1, 2), Value(60.0));
    EXPECT_EQ(c.wb.value(0, 1, 3), Value(10.0));  // the spill's first cell
    EXPECT_EQ(c.wb.value(0, 3, 3), Value(30.0));
}

}  // namespace TAVRINEL_FILE_LOCAL
