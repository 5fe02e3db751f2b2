// Workbooks made by make_saved_books.py, read, converted and recalculated:
// each formula gives the value the saving program stores for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/formula/address.h"
#include "tools.h"

namespace fs = std::filesystem;
using tavrinel_calc::value::Value;

namespace TAVRINEL_FILE_LOCAL {

std::string shown(const Value& v) {
    if (v.is_number()) return tavrinel_calc::coerce::general_text(v.number());
    if (v.is_text()) return "\"" + std::string(v.text_view()) + "\"";
    if (v.is_bool()) return v.boolean() ? "TRUE" : "FALSE";
    if (v.is_error()) return std::string(tavrinel_calc::value::error_text(v.error()));
    return "<empty>";
}

tavrinel_calc::book::Workbook opened(const std::string& name) {
    const std::string bytes = sheet_test::read_file(fs::path(TAVRINEL_TEST_DATA) / "books" / name);
    auto parsed = tavrinel_calc_xlsx::read_xlsx(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (!parsed) throw std::runtime_error(name + " does not read: " + parsed.error().message);
    auto converted = tavrinel_calc_xlsx::to_workbook_diagnosed(*parsed);
    EXPECT_TRUE(converted.report.empty()) << converted.report.display();
    converted.workbook.recalc();
    return std::move(converted.workbook);
}

struct Cell {
    const char* ref;
    const char* formula;  // as the book holds it, for the message
    const char* want;
};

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
    const Cell cells[] = {
        {"D1", "SUBTOTAL(9,Table1[Sales])", "2890"},    {"D2", "SUBTOTAL(109,Table1[Sales])", "1980"},
        {"D3", "SUBTOTAL(2,Table1[Sales])", "4"},       {"D4", "SUBTOTAL(102,Table1[Sales])", "3"},
        {"D5", "AGGREGATE(9,5,Table1[Sales])", "1980"}, {"D6", "AGGREGATE(9,4,Table1[Sales])", "289090"},
        {"D7", "SUM(Table1[Sales])", "289090"},
    };
    check("table-filter.xlsx", cells);
}

}  // namespace TAVRINEL_FILE_LOCAL
