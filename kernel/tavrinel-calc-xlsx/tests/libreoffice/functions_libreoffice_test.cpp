// Functions over ranges holding errors, texts and logicals beside numbers,
// and approximate lookups over values of several kinds: the rows where
// LibreOffice gives what the saving program gives, computed by our engine
// and by LibreOffice from a flat ODS of the same cells with no results in
// it (one soffice call). Rows LibreOffice answers otherwise stay in the
// engine's own tests: its logicals are numbers (so TRUE meets 1), its
// search finds no text past values of another kind, MODE of a text argument
// is its own error 504 and SUMPRODUCT of two lone cells with a text is 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/format/render.h"
#include "tools.h"

namespace fs = std::filesystem;
using tavrinel_calc::book::Workbook;
using tavrinel_calc::value::Value;

namespace TAVRINEL_FILE_LOCAL {

// Column by column from A1: the lookup rows A1:F2, the lookup column H1:I8,
// the ranges with errors and texts K1:N4.
const std::vector<std::vector<std::string>> COLUMNS = {
    {"1", "r1"},
    {"a", "r2"},
    {"3", "r3"},
    {"TRUE", "r4"},
    {"5", "r5"},
    {"c", "r6"},
    {},
    {"1", "a", "2", "b", "3", "FALSE", "c", "4"},
    {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8"},
    {},
    {"1", "=1/0", "3", "x"},
    {"2", "4", "=NA()", "5"},
    {"1", "2", "3", "4"},
    {"text", "7", "TRUE"},
};

struct Row {
    std::string formula, want;
};

const Row ROWS[] = {
    {"=HLOOKUP(0,A1:F2,2)", "#N/A"},       {"=HLOOKUP(6,A1:F2,2)", "r5"},         {"=HLOOKUP(2,A1:F2,2)", "r1"},
    {"=HLOOKUP(FALSE,A1:F2,2)", "#N/A"},   {"=LOOKUP(1.5,A1:F1,A2:F2)", "r1"},    {"=LOOKUP(9.99E+307,H1:H8)", "4"},
    {"=LOOKUP(2.5,H1:H8)", "2"},           {"=LOOKUP(\"b\",H1:H8)", "b"},         {"=LOOKUP(0,H1:H8)", "#N/A"},
    {"=LOOKUP(3,H1:H8,I1:I8)", "v5"},      {"=VLOOKUP(2.5,H1:I8,2)", "v3"},       {"=MATCH(2.5,H1:H8,1)", "3"},
    {"=MATCH(\"b\",H1:H8)", "4"},          {"=DEVSQ(K1:K3)", "#DIV/0!"},          {"=DEVSQ(M1:M4)", "5"},
    {"=SUMX2MY2(K1:K3,M1:M3)", "#DIV/0!"}, {"=SUMX2MY2(M1:M3,K1:K3)", "#DIV/0!"}, {"=SUMX2PY2(L1:L3,M1:M3)", "#N/A"},
    {"=SUMXMY2(K1:K3,L1:L3)", "#DIV/0!"},  {"=SUMXMY2(M2:M4,L2:L4)", "#N/A"},     {"=SUMPRODUCT(N1:N2,M1:M2)", "14"},
};

std::pair<uint32_t, uint32_t> cell(size_t col, size_t row) {
    return {uint32_t(row), uint32_t(col)};
}

std::string shown(const Value& v) {
    if (v.is_number()) return tavrinel_calc::numfmt::general(v.number());
    if (v.is_text()) return std::string(v.text_view());
    if (v.is_bool()) return v.boolean() ? "TRUE" : "FALSE";
    if (v.is_error()) return std::string(tavrinel_calc::value::error_text(v.error()));
    return "";
}

std::string xml_text(std::string_view s) {
    std::string out;
    for (char c : s) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
    return out;
}

// A typed cell as the flat ODS holds it: numbers and logicals as values,
// formulas in the saving program's syntax, the rest as text.
std::string ods_cell(const std::string& text) {
    if (text.empty()) return "<table:table-cell/>";
    if (text.starts_with('=')) return "<table:table-cell table:formula=\"msoxl:" + xml_text(text) + "\"/>";
    if (text == "TRUE" || text == "FALSE")
        return "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"" +
               std::string(text == "TRUE" ? "true" : "false") + "\"/>";
    if (text.find_first_not_of("0123456789.") == std::string::npos)
        return "<table:table-cell office:value-type=\"float\" office:value=\"" + text + "\"/>";
    return "<table:table-cell office:value-type=\"string\"><text:p>" + xml_text(text) + "</text:p></table:table-cell>";
}

TEST(FunctionsLibreOffice, MixedRangesAndLookupsAgreeWhereTheSavingProgramDoes) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::run("command -v soffice >/dev/null"), "libreoffice-calc-nogui");
    // The formulas go down column P, past every range they read.
    const size_t formula_col = 15;
    const size_t rows = std::max<size_t>(std::size(ROWS), 8);
    std::vector<std::vector<std::string>> grid(rows, std::vector<std::string>(formula_col + 1));
    for (size_t c = 0; c < COLUMNS.size(); ++c)
        for (size_t r = 0; r < COLUMNS[c].size(); ++r) grid[r][c] = COLUMNS[c][r];
    for (size_t r = 0; r < std::size(ROWS); ++r) grid[r][formula_col] = ROWS[r].formula;

    Workbook wb;
    wb.add_sheet("Sheet1");
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c <= formula_col; ++c)
            if (!grid[r][c].empty()) {
                const auto [row, col] = cell(c, r);
                ASSERT_TRUE(wb.set_input(0, row, col, grid[r][c])) << grid[r][c];
            }
    wb.recalc();

    std::string table;
    for (const auto& line : grid) {
        table += "<table:table-row>";
        for (const std::string& text : line) table += ods_cell(text);
        table += "</table:table-row>";
    }
    const fs::path root = sheet_test::scratch() / "functions-libreoffice";
    fs::create_directories(root / "csv");
    sheet_test::write_file(
        root / "functions.fods",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:msoxl=\"http://schemas.microsoft.com/office/excel/formula\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Sheet1\">" +
            table + "</table:table></office:spreadsheet></office:body></office:document>");
    ASSERT_TRUE(sheet_test::run("soffice -env:UserInstallation=file://" + (root / "profile").string() +
                                " --headless --norestore --convert-to csv --outdir " +
                                sheet_test::quote((root / "csv").string()) + " " +
                                sheet_test::quote((root / "functions.fods").string()) + " >/dev/null"))
        << sheet_test::last_stderr();
    std::istringstream csv(sheet_test::read_file(root / "csv" / "functions.csv"));
    std::vector<std::string> theirs;
    for (std::string line; std::getline(csv, line);) {
        std::string field;
        size_t comma = 0;
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i == line.size() || line[i] == ',') {
                if (comma++ == formula_col) break;
                field.clear();
                continue;
            }
            if (line[i] != '"') field += line[i];
        }
        theirs.push_back(comma > formula_col ? field : "");
    }
    ASSERT_GE(theirs.size(), std::size(ROWS));
    for (size_t r = 0; r < std::size(ROWS); ++r) {
        const auto [row, col] = cell(formula_col, r);
        EXPECT_EQ(shown(wb.value(0, row, col)), ROWS[r].want) << "ours: " << ROWS[r].formula;
        EXPECT_EQ(theirs[r], ROWS[r].want) << "LibreOffice: " << ROWS[r].formula;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
