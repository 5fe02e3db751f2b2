// Packages we write, read again by our own reader: the same sheets, cells,
// formats, names, tables, side models and kept parts.
//
// Differences the format rules prescribe, and why:
//
// | What                               | Why                                                   |
// |------------------------------------|-------------------------------------------------------|
// | table columns from the header cells | the writer names columns after the header row        |
// | sheet ids                          | always the sheet positions                            |
// | a print area as a defined name      | regenerated from the side model                      |
// | a totals function "none"           | not written, so it reads back as no function          |
// | "=XLOOKUP(...)", "=LET(...)" and the like in a plain cell | read back as "=@XLOOKUP(...)": a plain formula element
// carries no dynamic-array mark, so the conversion intersects it; saving drops the "@" again |
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "packages.h"
#include "read_to_write.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/file_form.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/write/table_part.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"
#include "write_package.h"
#include "written_books.h"

namespace xw = tavrinel_calc_xlsx::write;
namespace compat = tavrinel_calc_xlsx::compat;
using tavrinel_calc::value::Value;

namespace TAVRINEL_FILE_LOCAL {

bool same_value(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) {
        double x = a.number(), y = b.number();
        return std::memcmp(&x, &y, sizeof(double)) == 0;
    }
    return a == b;
}

class ReadBack : public ::testing::TestWithParam<compat::Flavor> {};

TEST_P(ReadBack, EqualBookAndSideModels) {
    auto b = written_books::rich_book(GetParam());
    const auto& wb = b->wb;
    const auto& x = b->extras;
    auto bytes = xw::write_xlsx_with(wb, x);
    auto read = tavrinel_calc_xlsx::read_xlsx(bytes);
    ASSERT_TRUE(read) << read.error();
    const auto& r = *read;

    ASSERT_EQ(r.sheets.size(), wb.sheets.size());
    EXPECT_EQ(r.passthrough.flavor, GetParam());
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
        const auto& sheet = r.sheets[s];
        EXPECT_EQ(sheet.name, wb.sheets[s].name);
        // A totals function "none" is not written, so it comes back as no function.
        auto want = x.layouts[s];
        for (auto& [name, look] : want.table_looks)
            for (auto& [function, label] : look.totals)
                if (function == "none") function.clear();
        EXPECT_TRUE(sheet.layout == want) << "side model of sheet " << s;
        EXPECT_EQ(sheet.layout.comments, x.layouts[s].comments);
        EXPECT_EQ(sheet.layout.cond_formats, x.layouts[s].cond_formats);
        EXPECT_EQ(sheet.layout.validations, x.layouts[s].validations);
        EXPECT_EQ(sheet.layout.hyperlinks, x.layouts[s].hyperlinks);
        EXPECT_EQ(sheet.layout.page_setup, x.layouts[s].page_setup);
        EXPECT_EQ(sheet.layout.merges, x.layouts[s].merges);
        EXPECT_EQ(sheet.layout.autofilter, x.layouts[s].autofilter);
        EXPECT_EQ(sheet.layout.frozen, x.layouts[s].frozen);
        EXPECT_EQ(sheet.layout.hidden, x.layouts[s].hidden);

        std::map<std::pair<std::uint32_t, std::uint32_t>, const tavrinel_calc_xlsx::CellData*> cells;
        for (const auto& c : sheet.cells) cells[{c.row, c.col}] = &c;
        std::size_t written = 0;
        wb.sheets[s].cells.for_each([&](std::uint32_t row, std::uint32_t col, const tavrinel_calc::book::Cell& cell) {
            if (cell.value.is_empty() && !cell.formula) return;
            ++written;
            auto it = cells.find({row, col});
            ASSERT_NE(it, cells.end()) << s << " " << row << " " << col;
            const auto& got = *it->second;
            EXPECT_TRUE(same_value(got.value, cell.value)) << s << " " << row << " " << col;
            if (cell.formula) {
                ASSERT_TRUE(got.formula) << row << " " << col;
                EXPECT_EQ(got.formula->first, xw::file_text(*cell.formula->tree(row, col))) << row << " " << col;
            }
            auto code = x.number_formats.find({s, row, col});
            auto style = x.cell_styles.find({s, row, col});
            ASSERT_LT(got.style, r.cell_styles.size());
            EXPECT_EQ(r.cell_styles[got.style],
                      style == x.cell_styles.end() ? tavrinel_calc_xlsx::style::CellStyle{} : style->second)
                << row << " " << col;
            std::string want_code = code == x.number_formats.end() ? "General" : code->second;
            EXPECT_EQ(r.xf_formats[got.style], want_code) << row << " " << col;
        });
        EXPECT_GE(sheet.cells.size(), written);  // spilled values come back as cells of their own
    }

    std::map<std::string, std::string> names;
    for (const auto& n : r.defined_names) names[n.name] = n.formula;
    EXPECT_EQ(names["Ставка"], "0.2");
    EXPECT_EQ(names["Итог"], "SUM(Данные!$A$2:$A$5)");
    EXPECT_EQ(names["_xlnm.Print_Area"], "'Данные'!$A$1:$D$10");

    ASSERT_EQ(r.tables.size(), 1u);
    EXPECT_EQ(r.tables[0].name, "Продажи");
    EXPECT_EQ(r.tables[0].range, "A1:C6");
    EXPECT_EQ(r.tables[0].columns, xw::table_columns(wb, wb.tables[0]));
    EXPECT_EQ(r.tables[0].totals_rows, 1u);

    bool macros = GetParam() == compat::Flavor::MacroWorkbook || GetParam() == compat::Flavor::MacroTemplate;
    EXPECT_EQ(r.passthrough.code_name, x.passthrough ? x.passthrough->code_name : std::nullopt);
    EXPECT_EQ(bool(r.passthrough.vba_project), macros);
    if (macros && r.passthrough.vba_project)
        EXPECT_EQ(r.passthrough.vba_project->parts, x.passthrough->vba_project->parts);
    EXPECT_FALSE(r.date1904);
}

// Through the conversion as well: the engine's workbook read from our package
// holds the same values, formulas, names and tables, and the per-cell maps
// the same formats and styles.
TEST_P(ReadBack, EqualWorkbookThroughTheConversion) {
    auto b = written_books::rich_book(GetParam());
    const auto& wb = b->wb;
    const auto& x = b->extras;
    auto read = tavrinel_calc_xlsx::read_xlsx(xw::write_xlsx_with(wb, x));
    ASSERT_TRUE(read) << read.error();
    auto converted = tavrinel_calc_xlsx::import::to_workbook_checked(*read);
    ASSERT_TRUE(converted) << converted.error().display();
    auto& got = *converted;
    got.recalc();
    ASSERT_EQ(got.sheets.size(), wb.sheets.size());
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
        EXPECT_EQ(got.sheets[s].name, wb.sheets[s].name);
        wb.sheets[s].cells.for_each([&](std::uint32_t row, std::uint32_t col, const tavrinel_calc::book::Cell& cell) {
            EXPECT_TRUE(same_value(got.value(s, row, col), cell.value)) << s << " " << row << " " << col;
            auto want = wb.formula(s, row, col);
            // A plain formula of a function that may give an array comes
            // back implicitly intersected, as files without dynamic-array
            // marks mean it; the next save drops the "@" again.
            auto back = got.formula(s, row, col);
            if (want && back && back->starts_with("=@") && !want->starts_with("=@")) back->erase(1, 1);
            EXPECT_EQ(back, want) << s << " " << row << " " << col;
        });
    }
    ASSERT_EQ(got.names.size(), wb.names.size() + 1);  // and the print area the side model gives
    for (const auto& n : wb.names) {
        bool found = false;
        for (const auto& g : got.names)
            if (g.name == n.name && g.scope == n.scope)
                found = tavrinel_calc::print::print(*g.expr) == tavrinel_calc::print::print(*n.expr);
        EXPECT_TRUE(found) << n.name;
    }
    ASSERT_EQ(got.tables.size(), 1u);
    EXPECT_EQ(got.tables[0].name, wb.tables[0].name);
    EXPECT_EQ(got.tables[0].area, wb.tables[0].area);
    EXPECT_EQ(got.tables[0].columns, xw::table_columns(wb, wb.tables[0]));
    auto formats = tavrinel_calc_xlsx::cell_formats(*read);
    for (const auto& [place, code] : x.number_formats) {
        auto [s, row, col] = place;
        tavrinel_calc_xlsx::CellKey key{s, row, col};
        auto f = formats.find(key);
        EXPECT_EQ(f == formats.end() ? std::string() : f->second, code) << row << " " << col;
    }
    auto styles = tavrinel_calc_xlsx::cell_style_map(*read);
    for (const auto& [place, style] : x.cell_styles) {
        auto [s, row, col] = place;
        tavrinel_calc_xlsx::CellKey key{s, row, col};
        auto found = styles.find(key);
        EXPECT_EQ(found == styles.end() ? tavrinel_calc_xlsx::style::CellStyle() : found->second, style)
            << row << " " << col;
    }
}

INSTANTIATE_TEST_SUITE_P(Flavours, ReadBack,
                         ::testing::Values(compat::Flavor::Workbook, compat::Flavor::MacroWorkbook,
                                           compat::Flavor::Template, compat::Flavor::MacroTemplate));

// The checked write reads every part it made back before it answers: the
// same bytes as the plain write when all of them parse, and a refusal naming
// the part, in both languages, when one does not.
TEST(ReadBack, CheckedWriteRefusesAPartItsReaderRefuses) {
    struct Case {
        const char* what;
        std::optional<std::string> ext;  // kept verbatim in the first rule
        const char* failure;             // nothing: the write succeeds
    };
    const Case cases[] = {
        {"as read", std::nullopt, nullptr},
        {"well-formed kept markup", "<extLst><ext uri=\"u\"/></extLst>", nullptr},
        {"unclosed kept markup", "<extLst><ext uri=\"u\">", "xl/worksheets/sheet1.xml"},
        {"stray end tag", "</cfRule></conditionalFormatting><x>", "xl/worksheets/sheet1.xml"},
    };
    for (const Case& c : cases) {
        auto b = written_books::rich_book(compat::Flavor::Workbook);
        auto& rules = b->extras.layouts.at(0).cond_formats;
        ASSERT_FALSE(rules.empty());
        if (c.ext) rules[0].ext = *c.ext;
        auto checked = xw::write_xlsx_checked(b->wb, b->extras);
        if (c.failure == nullptr) {
            ASSERT_TRUE(checked) << c.what << ": " << checked.error();
            EXPECT_EQ(*checked, xw::write_xlsx_with(b->wb, b->extras)) << c.what;
            continue;
        }
        ASSERT_FALSE(checked) << c.what;
        EXPECT_NE(checked.error().find(std::string("часть ") + c.failure + " записана с ошибкой"), std::string::npos)
            << checked.error();
        EXPECT_NE(checked.error().find(std::string("part ") + c.failure + " was written malformed"), std::string::npos)
            << checked.error();
    }
}

TEST(ReadBack, DatesOf1904AndTheDefaultFontAndTheme) {
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("S");
    wb.set_date_system(tavrinel_calc::date::DateSystem::Date1904);
    wb.set_value(0, 0, 0, Value(1.0));
    xw::XlsxExtras x;
    x.default_font = std::pair{std::string("Arial Cyr"), 1050u};
    std::string theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"t\"/>";
    x.theme = std::vector<std::uint8_t>(theme.begin(), theme.end());
    x.doc_props = {
        {"core",
         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\"/>"}};
    auto read = tavrinel_calc_xlsx::read_xlsx(xw::write_xlsx_with(wb, x));
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->date1904);
    EXPECT_EQ(read->default_font, x.default_font);
    EXPECT_EQ(read->theme_xml, x.theme);
    ASSERT_EQ(read->doc_props.size(), 1u);
    EXPECT_EQ(read->doc_props[0].kind, "core");
    EXPECT_EQ(std::string(read->doc_props[0].bytes.begin(), read->doc_props[0].bytes.end()), x.doc_props[0].second);
}

// A sheet name of another script unquoted in a name, as the file wrote it, is
// taken; a name that still fails to parse is reported, never refuses the
// book, and is saved as the file gave it.
TEST(ReadBack, NamesTheEngineDoesNotTakeAreKeptVerbatim) {
    auto p = package_test::book("<sheetData><row r=\"1\"><c r=\"A1\"><v>4</v></c></row></sheetData>",
                                "<definedNames><definedName name=\"Good\">Sheet・1!$A$1:$A$9</definedName>"
                                "<definedName name=\"Bad\" hidden=\"1\">Sheet、1!$A$1</definedName>"
                                "<definedName name=\"Local\" localSheetId=\"0\">SUM(</definedName></definedNames>");
    auto& wbx = p.parts["xl/workbook.xml"];
    wbx.replace(wbx.find("Sheet1"), 6, "Sheet・1");
    auto read = tavrinel_calc_xlsx::read_xlsx(p.bytes());
    ASSERT_TRUE(read) << read.error();
    auto converted = tavrinel_calc_xlsx::to_workbook_diagnosed(*read);
    ASSERT_EQ(converted.report.issues.size(), 2u) << converted.report.display();
    ASSERT_EQ(converted.workbook.names.size(), 1u);
    EXPECT_EQ(converted.workbook.names[0].name, "Good");

    tavrinel_calc::book::Workbook wb;
    xw::XlsxExtras x;
    read_to_write::make(*read, wb, x);
    auto out = write_test::unpack(xw::write_xlsx_with(wb, x));
    const std::string& names = out["xl/workbook.xml"];
    EXPECT_NE(names.find("<definedName name=\"Good\">Sheet・1!$A$1:$A$9</definedName>"), std::string::npos) << names;
    EXPECT_NE(names.find("<definedName name=\"Bad\" hidden=\"1\">Sheet、1!$A$1</definedName>"), std::string::npos)
        << names;
    EXPECT_NE(names.find("<definedName name=\"Local\" localSheetId=\"0\">SUM(</definedName>"), std::string::npos)
        << names;
    auto again = tavrinel_calc_xlsx::read_xlsx(xw::write_xlsx_with(wb, x));
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->defined_names, read->defined_names);
}

// A typed formula within the typed cap whose sheet names print quoted is
// saved longer than that cap; the saved book reads it back.
TEST(ReadBack, AFormulaPrintedPastTheTypedCapReadsBack) {
    tavrinel_calc::book::Workbook wb;
    wb.add_sheet("S");
    wb.add_sheet("et3");
    std::string typed = "et3!A1";
    while (typed.size() + 7 <= tavrinel_calc::parser::MAX_FORMULA_LENGTH) typed += "+et3!A1";
    wb.set_value(1, 0, 0, Value(2.0));
    ASSERT_TRUE(wb.set_formula(0, 0, 0, typed));
    wb.recalc();
    const auto printed = wb.formula(0, 0, 0);
    ASSERT_TRUE(printed);
    ASSERT_GT(printed->size(), tavrinel_calc::parser::MAX_FORMULA_LENGTH + 1);

    auto read = tavrinel_calc_xlsx::read_xlsx(xw::write_xlsx_with(wb, xw::XlsxExtras{}));
    ASSERT_TRUE(read) << read.error();
    auto converted = tavrinel_calc_xlsx::to_workbook_diagnosed(*read);
    EXPECT_TRUE(converted.report.empty()) << converted.report.display();
    converted.workbook.recalc();
    EXPECT_EQ(converted.workbook.formula(0, 0, 0), printed);
    EXPECT_EQ(converted.workbook.value(0, 0, 0), Value(2.0 * double(typed.size() + 1) / 7));
}

}  // namespace TAVRINEL_FILE_LOCAL
