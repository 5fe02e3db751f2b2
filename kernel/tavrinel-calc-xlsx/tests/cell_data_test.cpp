// Cell reading: positions, values by type, formulas, what is stored where,
// and the two shared value readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/cells/cell_data.h"

namespace xlsx = tavrinel_calc_xlsx;
using tavrinel_calc::value::ErrorKind;
using tavrinel_calc::value::Text;
using tavrinel_calc::value::Value;
using Tag = xlsx::FormulaKind::Tag;

namespace TAVRINEL_FILE_LOCAL {

// Each entry's text names its index, so a wrong lookup shows in the failure output.
const std::vector<Text> STRINGS = {Text("zero"), Text("one"), Text("two"), Text("three")};

// Shared formulas must be expanded before the cells are read, because read_cells takes the
// expanded set. A failure to expand throws, which keeps it apart from the CellError that tests
// inspect; only errors of read_cells are returned.
std::expected<xlsx::SheetCells, xlsx::CellError> read(const std::string& rows, const std::string& sheet = "Data") {
    auto root = sheet_test::parse(sheet_test::worksheet("<sheetData>" + rows + "</sheetData>"));
    auto formulas = xlsx::shared::expand(root.children);
    if (!formulas) throw std::runtime_error(formulas.error().message);
    xlsx::SheetCells out;
    auto r = xlsx::read_cells(root, sheet, STRINGS, *formulas, out);
    if (!r) return std::unexpected(r.error());
    return out;
}

// The value of the one cell of `<c ...>inner</c>`, or nothing when the cell
// was not stored as a cell.
std::optional<Value> value_of(const std::string& attrs, const std::string& inner) {
    // An address is fixed here, so attrs must not carry its own "r". A failed read also gives
    // nothing, so tests that care about the error call read directly.
    auto r = read("<row r=\"1\"><c r=\"A1\" " + attrs + ">" + inner + "</c></row>");
    if (!r || r->cells.empty()) return std::nullopt;
    return r->cells.front().value;
}

// Zero-based row and column pairs in stored order. They are not sorted, so tests can check
// document order as well as addresses.
std::vector<std::pair<std::uint32_t, std::uint32_t>> positions(const xlsx::SheetCells& s) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const auto& c : s.cells) out.emplace_back(c.row, c.col);
    return out;
}

TEST(CellData, RowPositions) {
    // A row without a usable number follows the one before it: after row 5 (index 4) comes index
    // 5. "0" gives index 0 and restarts the count there, so the "x" row lands on index 1.
    auto r = read(R"(<row r="1"><c><v>1</v></c></row><row><c><v>1</v></c></row><row r="5"><c><v>1</v></c></row>
        <row><c><v>1</v></c></row><row r="0"><c><v>1</v></c></row><row r="x"><c><v>1</v></c></row>)");
    ASSERT_TRUE(r);
    EXPECT_EQ(positions(*r),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 0}, {1, 0}, {4, 0}, {5, 0}, {0, 0}, {1, 0}}));
}

TEST(CellData, ColumnPositions) {
    // The column counter follows the last cell's address while the row stays that of the row
    // element: after D1, the next bare cell is column 4 of row index 1. The foreign element x does
    // not advance it. XFE1 and A1048577 lie just past the grid and take columns 5 and 6.
    auto r = read(R"(<row r="2"><c r="A1"><v>1</v></c><c><v>1</v></c><c r="D1"><v>1</v></c><x/><c><v>1</v></c>
        <c r="XFE1"><v>1</v></c><c r="A1048577"><v>1</v></c><c r="$c$7"><v>1</v></c></row>)");
    ASSERT_TRUE(r);
    // A cell's own address wins over its row's; one that is no address of
    // the grid takes the row and the next column.
    EXPECT_EQ(positions(*r), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                 {0, 0}, {1, 1}, {0, 3}, {1, 4}, {1, 5}, {1, 6}, {6, 2}}));
}

// Addresses of every form, each the one cell of row 2: read where "r" names a
// cell of the grid, else at the row's first column.
TEST(CellData, AddressForms) {
    // Letters count in base 26 without a zero: ZZ is 26 * 26 + 26 = 702, so index 701. Lower case
    // and "$" are accepted. A leading zero, a trailing space, letters after the digits or a
    // missing half make the whole address unusable, and the cell falls back to {1, 0}.
    struct Case {
        std::string r;
        std::pair<std::uint32_t, std::uint32_t> at;
    } cases[] = {
        {"A1", {0, 0}},       {"J100000", {99999, 9}}, {"ZZ10", {9, 701}},   {"XFD1048576", {1048575, 16383}},
        {"xfd3", {2, 16383}}, {"bC4", {3, 54}},        {"$B$2", {1, 1}},     {"B$7", {6, 1}},
        {"XFE1", {1, 0}},     {"AAAA1", {1, 0}},       {"A1048577", {1, 0}}, {"A12345678", {1, 0}},
        {"A0", {1, 0}},       {"A01", {1, 0}},         {"B", {1, 0}},        {"7", {1, 0}},
        {"B2 ", {1, 0}},      {"AB1C", {1, 0}},        {"", {1, 0}},         {"A-1", {1, 0}},
    };
    for (const auto& c : cases) {
        auto r = read("<row r=\"2\"><c r=\"" + c.r + "\"><v>1</v></c></row>");
        ASSERT_TRUE(r) << c.r;
        EXPECT_EQ(positions(*r), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{c.at})) << c.r;
    }
}

TEST(CellData, RowCounterStopsAtItsTop) {
    // Row 4294967295 has index 4294967294, and the next row takes the last 32-bit index. The third
    // stays there too: the counter must not wrap to 0, which would put the cell at the top of the
    // sheet.
    auto r = read(R"(<row r="4294967295"><c><v>1</v></c></row><row><c><v>2</v></c></row><row><c><v>3</v></c></row>)");
    ASSERT_TRUE(r);
    EXPECT_EQ(positions(*r), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                 {4294967294u, 0}, {4294967295u, 0}, {4294967295u, 0}}));
}

TEST(CellData, ValuesByType) {
    // Numbers, string indexes and booleans are trimmed, while "str" text keeps its spaces. The
    // string table has four entries, so index 4 is out of range and gives no cell. Booleans are
    // true for "1" or "true" in any case and false for other text. Error names ignore case, and an
    // unknown one becomes ErrorKind::Value. An inline string is read from "is", not from "v".
    struct Case {
        std::string attrs, inner;
        std::optional<Value> value;  // nothing: the cell is not stored
    } cases[] = {
        {"", "<v>12.5</v>", Value(12.5)},
        {"t=\"n\"", "<v> -0 </v>", Value(0.0)},
        {"", "<v>0.0000</v>", Value(0.0)},
        {"", "<v>0e5</v>", Value(0.0)},
        {"", "<v></v>", std::nullopt},
        {"", "<v>   </v>", std::nullopt},
        {"", "", std::nullopt},
        {"t=\"s\"", "<v> 3 </v>", Value(STRINGS[3])},
        {"t=\"s\"", "<v>+1</v>", Value(STRINGS[1])},
        {"t=\"s\"", "<v>-1</v>", std::nullopt},
        {"t=\"s\"", "<v>abc</v>", std::nullopt},
        {"t=\"s\"", "<v>4</v>", std::nullopt},
        {"t=\"str\"", "<v>  padded  </v>", Value::text("  padded  ")},
        {"t=\"inlineStr\"", "<is><t>in</t><r><t>line</t></r></is>", Value::text("inline")},
        {"t=\"inlineStr\"", "<v>ignored</v>", std::nullopt},
        {"t=\"b\"", "<v>TRUE</v>", Value::boolean(true)},
        {"t=\"b\"", "<v>True</v>", Value::boolean(true)},
        {"t=\"b\"", "<v> 1 </v>", Value::boolean(true)},
        {"t=\"b\"", "<v>yes</v>", Value::boolean(false)},
        {"t=\"b\"", "<v>0</v>", Value::boolean(false)},
        {"t=\"e\"", "<v>#n/a</v>", Value(ErrorKind::NA)},
        {"t=\"e\"", "<v>#DIV/0!</v>", Value(ErrorKind::Div0)},
        {"t=\"e\"", "<v>#OOPS</v>", Value(ErrorKind::Value)},
        {"t=\"d\"", "<v>2024-03-15T00:00:00</v>", std::nullopt},
        {"t=\"d\"", "<v>45000</v>", Value(45000.0)},
        {"t=\"d\"", "<v>inf</v>", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(value_of(c.attrs, c.inner), c.value) << c.attrs << " " << c.inner;
}

TEST(CellData, NumberFaultsNameTheCell) {
    // Three reasons are kept apart: malformed text, a result that is not finite, and a nonzero
    // number too small for a double. Both 1e-400 and 0.0001e-400 must be reported as too small
    // instead of quietly becoming zero.
    struct Case {
        std::string v, why;
    } cases[] = {
        {"12,5", "неверная запись числа"},
        {"1e400", "NaN, бесконечность или переполнение"},
        {"inf", "NaN, бесконечность или переполнение"},
        {"-NaN", "NaN, бесконечность или переполнение"},
        {"1e-400", "слишком малое ненулевое число"},
        {"0.0001e-400", "слишком малое ненулевое число"},
        {"1..2", "неверная запись числа"},
    };
    for (const auto& c : cases) {
        auto r = read("<row r=\"3\"><c r=\"B3\"><v>" + c.v + "</v></c></row>");
        ASSERT_FALSE(r) << c.v;
        // The whole message is compared, so a change of wording or of the address form must be
        // made here too.
        EXPECT_EQ(r.error().message, "'Data'!B3: недопустимое числовое значение XLSX (" + c.why + ")") << c.v;
    }
    // The sheet name goes in as it stands.
    auto quoted = read(R"(<row><c><v>x</v></c></row>)", "O'Neil");
    // Neither the row nor the cell has an address, so the A1 in the message comes from the
    // position counters.
    ASSERT_FALSE(quoted);
    EXPECT_EQ(quoted.error().message, "'O'Neil'!A1: недопустимое числовое значение XLSX (неверная запись числа)");
}

TEST(CellData, NumericValue) {
    using R = std::expected<std::optional<double>, std::string_view>;
    struct Case {
        std::string text;
        R value;
    } cases[] = {
        {"", std::nullopt},
        {" \t", std::nullopt},
        {"1", 1.0},
        {"+.5", 0.5},
        {"5.", 5.0},
        {"-2E3", -2000.0},
        {"0e-999", 0.0},
        {"\u00a07\u2003", 7.0},
        {".", std::unexpected("неверная запись числа")},
        {"1e", std::unexpected("неверная запись числа")},
        {"0x10", std::unexpected("неверная запись числа")},
        {"Infinity", std::unexpected("NaN, бесконечность или переполнение")},
    };
    for (const auto& c : cases) EXPECT_EQ(xlsx::numeric_value(c.text), c.value) << c.text;
}

TEST(CellData, Formulas) {
    // G1 has no formula text of its own: it gets F1's formula moved one column right, so A1+1
    // becomes B1+1. A blank formula and a data table leave only the cached value, an array formula
    // is kept even when empty, and the unknown type "odd" is read as a normal formula.
    auto r = read(R"(<row r="1">
        <c r="A1"><f>SUM(B1:B3)</f><v>6</v></c>
        <c r="B1"><f>   </f><v>1</v></c>
        <c r="C1"><f t="array" ref="C1:C2">B1:B2*2</f></c>
        <c r="D1"><f t="array"></f></c>
        <c r="E1"><f t="dataTable" ref="E1:E2" dt2D="0" r1="A1"/><v>4</v></c>
        <c r="F1"><f t="shared" ref="F1:G1" si="0">A1+1</f><v>7</v></c>
        <c r="G1"><f t="shared" si="0"/></c>
        <c r="H1"><f t="odd">1+1</f></c>
      </row>)");
    ASSERT_TRUE(r);
    using F = xlsx::CellFormula;
    std::vector<F> formulas;
    // All eight cells are stored, with a value, a formula or both, so the list lines up with A1 to
    // H1.
    for (const auto& c : r->cells) formulas.push_back(c.formula);
    EXPECT_EQ(formulas, (std::vector<F>{
                            F{{"SUM(B1:B3)", {Tag::Normal, ""}}},
                            std::nullopt,
                            F{{"B1:B2*2", {Tag::Array, "C1:C2"}}},
                            F{{"", {Tag::Array, ""}}},
                            std::nullopt,
                            F{{"A1+1", {Tag::Shared, ""}}},
                            F{{"B1+1", {Tag::Shared, ""}}},
                            F{{"1+1", {Tag::Normal, ""}}},
                        }));
    // A formula cell without a cached value keeps an empty value.
    EXPECT_TRUE(r->cells[2].value.is_empty());
}

// The formula sits behind a pointer: copies must not share it, and equal
// cells compare equal whether or not they are the same record.
TEST(CellData, FormulaCopiesAndComparisons) {
    using F = xlsx::CellFormula;
    const F shared{{"A1+1", {Tag::Shared, ""}}};
    // Equality has to look through the pointer at text, kind and array area. The last case differs
    // only in the area, A1:A2 against A1:A3.
    struct Case {
        const char* what;
        F a, b;
        bool equal;
    } cases[] = {
        {"both without", std::nullopt, F(), true},
        {"one without", F{{"1", {}}}, std::nullopt, false},
        {"same text and kind", F{{"1", {}}}, F{{"1", {}}}, true},
        {"other text", F{{"1", {}}}, F{{"2", {}}}, false},
        {"other kind", shared, F{{"A1+1", {}}}, false},
        {"other array area", F{{"B1", {Tag::Array, "A1:A2"}}}, F{{"B1", {Tag::Array, "A1:A3"}}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;

    xlsx::CellData a;
    a.formula = {"SUM(B1:B3)", {}};
    xlsx::CellData b = a;
    EXPECT_EQ(a, b);
    // Changing the copy would change a's formula as well if the two shared one record.
    b.formula->first = "SUM(B1:B4)";
    EXPECT_EQ(a.formula->first, "SUM(B1:B3)");
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(b.formula->first, "SUM(B1:B3)");
    // Going through a reference makes source and target one object; an assignment that dropped the
    // old formula before copying would lose the text.
    const xlsx::CellData& same = b;
    b = same;  // a self-assignment keeps the formula
    EXPECT_EQ(b.formula->first, "SUM(B1:B3)");
    b.formula = std::nullopt;
    EXPECT_FALSE(b.formula);
    EXPECT_TRUE(a.formula);
}

TEST(CellData, StoringAndStyles) {
    // A1 and D1 have a style but no content, so they become styled blanks; B1 has neither and
    // leaves no trace. The unreadable style "x" falls back to 0, while "+4" is read as 4.
    auto r = read(R"(<row r="1">
        <c r="A1" s="3"/><c r="B1"/><c r="C1" s="x"><v>1</v></c><c r="D1" s="2" cm="1"/>
        <c r="E1" cm="1"><f>SEQUENCE(3)</f></c><c r="E1" s="+4"><v>2</v></c>
      </row>)");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->styled_blanks, (std::vector<xlsx::StyledBlank>{{0, 0, 3}, {0, 3, 2}}));
    // Stops the test here on a wrong count, since the checks below index the cells directly.
    ASSERT_EQ(r->cells.size(), 3u);
    EXPECT_EQ(r->cells[0].style, 0u);
    // Two cells at one address are both kept, in document order.
    EXPECT_EQ(r->cells[1].col, 4u);
    EXPECT_TRUE(r->cells[1].dynamic);
    EXPECT_EQ(r->cells[2].col, 4u);
    EXPECT_EQ(r->cells[2].style, 4u);
    // D1 also carries "cm" but has no formula or value, so only the first E1 is counted.
    EXPECT_EQ(r->dynamic_cells, 1u);
}

TEST(CellData, StringItems) {
    // Runs are joined, and phonetic text is left out. An _xHHHH_ escape is decoded once, and
    // reading goes on after it: _x005F_ gives "_", and the following "x0041_" is plain text, so
    // the result is "_x0041_" and not "A". A cut escape or a lone surrogate such as _xD800_ stays
    // as written.
    struct Case {
        std::string item, text;
    } cases[] = {
        {"<si><r><t>Ab</t></r><r><rPr><b/></rPr><t>cd</t></r><rPh sb=\"0\" eb=\"1\"><t>xy</t></rPh></si>", "Abcd"},
        {"<si><t xml:space=\"preserve\"> a </t><phoneticPr fontId=\"1\"/></si>", " a "},
        {"<si><t>_x0001_</t></si>", "\x01"},
        {"<si><t>_x005F_x0041_</t></si>", "_x0041_"},
        {"<si><t>_x0041__x0042_</t></si>", "AB"},
        {"<si><t>cut _x00</t></si>", "cut _x00"},
        {"<si><t>_xD800_</t></si>", "_xD800_"},
        {"<si/>", ""},
    };
    for (const auto& c : cases) {
        // The item is wrapped in a root with the main namespace, so that the lookup of "x:si" can
        // find it.
        auto root = sheet_test::parse("<sst xmlns=\"" + std::string(sheet_test::MAIN_NS) + "\">" + c.item + "</sst>");
        ASSERT_NE(root.child("x:si"), nullptr);
        EXPECT_EQ(xlsx::string_item(*root.child("x:si")), c.text) << c.item;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
