// Workbooks made by make_saved_books.py, read, converted and recalculated:
// each formula gives the value the saving program stores for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "read_to_write.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/formula/address.h"
#include "testing/reference.h"
#include "tools.h"

namespace fs = std::filesystem;
using tavrinel_calc::value::Value;

namespace TAVRINEL_FILE_LOCAL {

// Reduces each value to one string, so a single string comparison tells the kinds apart. Text
// comes back in quotes, so the text "1" cannot pass for the number 1. Whatever is neither number,
// text, boolean nor error falls through to "<empty>".
std::string shown(const Value& v) {
    if (v.is_number()) return tavrinel_calc::coerce::general_text(v.number());
    if (v.is_text()) return "\"" + std::string(v.text_view()) + "\"";
    if (v.is_bool()) return v.boolean() ? "TRUE" : "FALSE";
    if (v.is_error()) return std::string(tavrinel_calc::value::error_text(v.error()));
    return "<empty>";
}

namespace xlsx = tavrinel_calc_xlsx;
namespace cond = tavrinel_calc_xlsx::cond;
using tavrinel_calc_xlsx::style::Line;
using tavrinel_calc_xlsx::style::LineStyle;

// Throws instead of returning an error, so callers get a plain book and a failed read ends the
// test with the message. The name serves that message only. The move matters because *parsed is an
// lvalue and would otherwise be copied.
xlsx::XlsxBook parsed_bytes(std::span<const std::uint8_t> bytes, const std::string& name) {
    auto parsed = xlsx::read_xlsx(bytes);
    if (!parsed) throw std::runtime_error(name + " does not read: " + parsed.error().message);
    return std::move(*parsed);
}

// The file arrives as a std::string, and its bytes are copied into a vector because the reader
// takes a span of std::uint8_t. That vector is a temporary that lives only until parsed_bytes
// returns.
xlsx::XlsxBook parsed(const std::string& name) {
    const std::string bytes = sheet_test::read_file(fs::path(TAVRINEL_TEST_DATA) / "books" / name);
    return parsed_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), name);
}

// The report is checked with EXPECT because ASSERT macros cannot be used in a function that
// returns a value. A conversion that reports something therefore fails the test, yet the cells are
// still calculated and compared. The recalc must come before check reads any value.
tavrinel_calc::book::Workbook opened(const std::string& name) {
    auto converted = xlsx::to_workbook_diagnosed(parsed(name));
    EXPECT_TRUE(converted.report.empty()) << converted.report.display();
    converted.workbook.recalc();
    return std::move(converted.workbook);
}

// One expectation. Only ref and want decide the result, and want must be spelled as shown() prints
// it. The formula is not compared with the one in the book, so a wrong text here would mislead
// only the reader of a failure.
struct Cell {
    const char* ref;
    const char* formula;  // as the book holds it, for the message
    const char* want;
};

// Looks at the first sheet only. A ref that does not parse ends this function through ASSERT,
// leaving the later cells unchecked, while a wrong value lets the loop go on.
void check(const std::string& book, std::span<const Cell> cells) {
    const auto wb = opened(book);
    for (const Cell& c : cells) {
        auto at = tavrinel_calc::ast::parse_cell(c.ref);
        ASSERT_TRUE(at) << c.ref;
        EXPECT_EQ(shown(wb.value(0, at->row.index, at->col.index)), c.want) << book << " " << c.ref << " " << c.formula;
    }
}

// A1:A3 the texts "1", "1.1", "2.99999"; B1:B3 1, 2, 4; C1 empty; D1 "word".
TEST(SavedBooks, AggregatesOverTexts) {
    // For F2 the mean is 7/3 and the squared deviations 16/9, 1/9 and 25/9 add up to 42/9, shown
    // with 15 significant digits. F6 pairs a column with itself, so each difference is 0. F10 sees
    // 1, 2, 4 and once more 1, which makes 1 the only repeated number.
    const Cell cells[] = {
        {"F1", "DEVSQ(A1:A3)", "#NUM!"},
        {"F2", "DEVSQ(B1:B3)", "4.66666666666667"},
        {"F3", "SUMX2MY2(A1:A3,B1:B3)", "#DIV/0!"},
        {"F4", "SUMX2PY2(B1:B3,A1:A3)", "#DIV/0!"},
        {"F5", "SUMXMY2(A1:A3,B1:B3)", "#DIV/0!"},
        {"F6", "SUMXMY2(B1:B3,B1:B3)", "0"},
        {"F7", "MODE(A1:A3)", "#VALUE!"},
        {"F8", "MODE(C1)", "#VALUE!"},
        {"F9", "MODE(D1)", "#VALUE!"},
        {"F10", "MODE(B1:B3,B1)", "1"},
    };
    check("text-aggregates.xlsx", cells);
}

// Table1's own filter lets the East rows (120, 560, 910, 1300) through and
// hides the rest (3400, 7800, 45000, 230000); the row of 910 is hidden by
// hand besides.
TEST(SavedBooks, SubtotalsUnderATablesOwnFilter) {
    // 120 + 560 + 910 + 1300 = 2890. Function 9 drops filtered rows but keeps the one hidden by
    // hand, while 109 drops that too: 2890 - 910 = 1980. The counts 4 and 3 follow the same split.
    // AGGREGATE with option 5 skips hidden rows, and with option 4 it skips none, so D6 equals the
    // plain SUM in D7.
    const Cell cells[] = {
        {"D1", "SUBTOTAL(9,Table1[Sales])", "2890"},    {"D2", "SUBTOTAL(109,Table1[Sales])", "1980"},
        {"D3", "SUBTOTAL(2,Table1[Sales])", "4"},       {"D4", "SUBTOTAL(102,Table1[Sales])", "3"},
        {"D5", "AGGREGATE(9,5,Table1[Sales])", "1980"}, {"D6", "AGGREGATE(9,4,Table1[Sales])", "289090"},
        {"D7", "SUM(Table1[Sales])", "289090"},
    };
    check("table-filter.xlsx", cells);
}

// The data bars of the styled book's first sheet, in rule order.
std::vector<cond::CondKind::DataBar> bars(const xlsx::XlsxBook& book) {
    std::vector<cond::CondKind::DataBar> out;
    // Formats of other kinds make get_if return null and are passed over, so an index into the
    // result counts data bars, not rules. at(0) throws for a book without sheets.
    for (const auto& f : book.sheets.at(0).layout.cond_formats)
        if (const auto* bar = std::get_if<cond::CondKind::DataBar>(&f.kind.v)) out.push_back(*bar);
    return out;
}

// What the styled book holds beside its cells, as read and as read again
// after our writer wrote it back.
void check_styled(const xlsx::XlsxBook& book, const std::string& what) {
    // The same checks run on two books, and the trace says which of them failed. An ASSERT here
    // leaves only this function, so the caller still goes on to its next step.
    SCOPED_TRACE(what);
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_FALSE(book.sheets[0].layout.show_gridlines);
    EXPECT_TRUE(book.sheets[1].layout.show_gridlines);
    // The title row's height is the file's, not fixed.
    EXPECT_EQ(book.sheets[0].layout.row_heights.find(0)->second, 15);
    EXPECT_EQ(book.sheets[0].layout.custom_row_heights.find(0), book.sheets[0].layout.custom_row_heights.end());

    // The look-up gives a null pointer for an unknown name, so the ASSERT has to precede the first
    // dereference.
    const auto* style = book.passthrough.table_styles.find("GreenHeader");
    ASSERT_NE(style, nullptr);
    ASSERT_EQ(style->elements.size(), 3u);
    const auto* whole = style->element("wholeTable");
    const auto* header = style->element("headerRow");
    const auto* stripe = style->element("firstRowStripe");
    // All three elements must be present before their fields are read below.
    ASSERT_TRUE(whole && header && stripe);
    EXPECT_EQ(whole->rules[2], (Line{LineStyle::Thin, 0xBFBFBF}));
    EXPECT_EQ(whole->rules[3], (Line{LineStyle::Thin, 0xBFBFBF}));
    EXPECT_EQ(header->look.fill_color, 0xFFFFFFu);
    EXPECT_TRUE(header->look.bold);
    EXPECT_EQ(header->rules[3], (Line{LineStyle::Medium, 0x4472C4}));
    // The header sets rule 3 but leaves rule 2 at the default Line, although the whole-table
    // element has a line there. Elements are thus expected as the file states them, not merged
    // with each other.
    EXPECT_EQ(header->rules[2], Line{});
    EXPECT_EQ(stripe->look.fill_color, 0xDDEBF7u);
    EXPECT_FALSE(stripe->look.font_color);

    const auto found = bars(book);
    // Stops before found[1] could be read out of range. The two bars differ in colour and look, so
    // a swapped order fails as well.
    ASSERT_EQ(found.size(), 2u);
    // The plain rule the extension completes, then the extension's own.
    EXPECT_EQ(found[0].color, 0x638EC6u);
    EXPECT_EQ(found[0].look, (cond::BarLook{0xC00000, 0x000000, false, cond::BarAxis::Automatic}));
    EXPECT_EQ(found[1].color, 0x63BE7Bu);
    EXPECT_EQ(found[1].look, (cond::BarLook{0xFF0000, 0x000000, true, cond::BarAxis::Middle}));
    EXPECT_EQ(found[1].min, cond::Point{cond::Point::Min{}});
    EXPECT_EQ(found[1].max, cond::Point{cond::Point::Max{}});
}

// The book is checked straight after reading first, so if only the second check fails, the loss
// lies on the way out or back in. make takes the book apart into a workbook and the extras, and
// the writer needs both.
TEST(SavedBooks, StyledBookKeepsItsViewTableStylesAndBars) {
    const xlsx::XlsxBook read = parsed("styled.xlsx");
    check_styled(read, "as read");
    tavrinel_calc::book::Workbook wb;
    xlsx::write::XlsxExtras extras;
    read_to_write::make(read, wb, extras);
    const auto bytes = xlsx::write::write_xlsx_with(wb, extras);
    check_styled(parsed_bytes(bytes, "written"), "written back");
}

namespace layout = tavrinel_calc_xlsx::sheet_layout;

// The filter columns of the filter-buttons book: the table's hidden Region
// button, its icon filter on Sales and its hidden Team button over a value
// list; the second sheet's hidden Age button.
void check_filter_columns(const xlsx::XlsxBook& book, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(book.sheets.size(), 2u);
    const layout::TableLook* look = book.sheets[0].layout.table_look("Table1");
    // The order inside the condition matters: look may be null and is tested before its filter is
    // touched.
    ASSERT_TRUE(look && look->filter);
    const layout::AutoFilter& table = *look->filter;
    // Keys are column offsets within the filter: 0 is Region, 1 Sales and 2 Team. Each of them has
    // an entry here, two for a hidden button and one for the icon filter.
    EXPECT_EQ(table.extras.size(), 3u);
    EXPECT_TRUE(table.button_hidden(0));
    EXPECT_FALSE(table.button_hidden(1));
    EXPECT_TRUE(table.button_hidden(2));
    // Guards the at(1) below, which would throw for a missing key.
    ASSERT_TRUE(table.extras.contains(1));
    EXPECT_EQ(table.extras.at(1).icon, (layout::IconFilter{"3Arrows", 2}));
    // Column 2 has a hidden button and a value list at once, so its facts are spread over extras
    // and values.
    EXPECT_EQ(table.values.at(2), std::vector<std::string>{"Blue"});
    EXPECT_TRUE(table.conditions.empty());
    const auto& sheet = book.sheets[1].layout.autofilter;
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->extras.size(), 1u);
    EXPECT_TRUE(sheet->button_hidden(1));
}

// Takes a read book through the full writing path and returns the new file's bytes, ready for
// parsed_bytes or for a file on disk.
std::vector<std::uint8_t> written_back(const xlsx::XlsxBook& read) {
    tavrinel_calc::book::Workbook wb;
    xlsx::write::XlsxExtras extras;
    read_to_write::make(read, wb, extras);
    return xlsx::write::write_xlsx_with(wb, extras);
}

TEST(SavedBooks, HiddenFilterButtonsAndIconFiltersAreKept) {
    const xlsx::XlsxBook read = parsed("filter-buttons.xlsx");
    check_filter_columns(read, "as read");
    check_filter_columns(parsed_bytes(written_back(read), "written"), "written back");
}

// A column inserted inside the filter moves the hidden button with its
// column; one before the filter moves the whole filter.
TEST(SavedBooks, HiddenFilterButtonsFollowTheirColumns) {
    xlsx::XlsxBook read = parsed("filter-buttons.xlsx");
    auto& plain = read.sheets[1].layout;
    // A positive count inserts and a negative one deletes. Inserting one column at 1 stretches the
    // filter's right edge to column 3 and moves the hidden button from offset 1 to 2.
    plain.restructure(false, 1, 1, "Plain");
    ASSERT_TRUE(plain.autofilter);
    EXPECT_EQ(plain.autofilter->area, (layout::Merge{0, 0, 3, 3}));
    EXPECT_FALSE(plain.autofilter->button_hidden(1));
    EXPECT_TRUE(plain.autofilter->button_hidden(2));
    // Two columns inserted at 0 shift the area from columns 0 to 3 to columns 2 to 5. The button
    // keeps offset 2, since offsets count from the filter's left edge.
    plain.restructure(false, 0, 2, "Plain");
    EXPECT_EQ(plain.autofilter->area, (layout::Merge{0, 2, 3, 5}));
    EXPECT_TRUE(plain.autofilter->button_hidden(2));
    // The hidden button now stands in sheet column 2 + 2 = 4. Deleting that column must take its
    // entry along, not hand it to the column that moves into its place.
    plain.restructure(false, 4, -1, "Plain");
    EXPECT_TRUE(plain.autofilter->extras.empty());
    const auto again = parsed_bytes(written_back(read), "written");
    ASSERT_TRUE(again.sheets[1].layout.autofilter);
    EXPECT_TRUE(again.sheets[1].layout.autofilter->extras.empty());
}

// openpyxl reads from our copy the filter columns it reads from the original.
TEST(SavedBooks, OpenpyxlReadsTheKeptFilterColumns) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3-openpyxl");
    const auto copy = sheet_test::scratch() / "filter-buttons-copy.xlsx";
    const auto bytes = written_back(parsed("filter-buttons.xlsx"));
    sheet_test::write_file(copy, std::string(bytes.begin(), bytes.end()));
    const auto facts = sheet_test::scratch() / "filter-columns.txt";
    // The command's output goes to the facts file through the shell's redirection, so the paths
    // are quoted. On failure the script's error output becomes the message.
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("filter_columns.py")) + " " +
                                sheet_test::quote(copy.string()) + " >" + sheet_test::quote(facts.string())))
        << sheet_test::last_stderr();
    // The whole text is compared, including line order and the final newline. Column 2 carries
    // both its hidden button and its value Blue on one line.
    EXPECT_EQ(sheet_test::read_file(facts),
              "Table1 0 hidden\nTable1 1 icon 3Arrows 2\nTable1 2 hidden Blue\nPlain 1 hidden\n");
}

}  // namespace TAVRINEL_FILE_LOCAL
