// A workbook with something of every kind the writer writes, in one of the
// four flavours, for the tests that hand our packages to other programs.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"
#include "tavrinel-calc-xlsx/sheet/validation.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace written_books {

namespace book = tavrinel_calc::book;
namespace xw = tavrinel_calc_xlsx::write;
namespace cond = tavrinel_calc_xlsx::cond;
namespace compat = tavrinel_calc_xlsx::compat;
namespace drawing = tavrinel_calc_xlsx::drawing;
using tavrinel_calc::value::ErrorKind;
using tavrinel_calc::value::Value;
using tavrinel_calc_xlsx::sheet_layout::Merge;
using tavrinel_calc_xlsx::sheet_layout::SheetLayout;

// Children of a worksheet element, in the order the schema fixes, with two loose ends that
// rich_layout ties: dxfId 0 is an index into its dxfs array, and rId1 is looked up in its targets.
// Columns and rows count from 1 here, so min="2" is column B, while the maps filled in code below
// count from 0.
inline constexpr std::string_view SIDE_MODEL =
    R"(<sheetPr><outlinePr summaryBelow="0"/></sheetPr>)"
    R"(<sheetViews><sheetView workbookViewId="0"><pane xSplit="1" ySplit="2" topLeftCell="B3" activePane="bottomRight" state="frozen"/></sheetView></sheetViews>)"
    R"(<sheetFormatPr defaultRowHeight="15"/>)"
    R"(<cols><col min="2" max="2" width="20.7109375" customWidth="1"/><col min="5" max="5" width="9.140625" hidden="1"/></cols>)"
    R"(<sheetData><row r="8" ht="30" customHeight="1"/><row r="9" hidden="1"/></sheetData>)"
    R"(<sheetProtection sheet="1" formatCells="0"/>)"
    R"(<autoFilter ref="J1:K6"><filterColumn colId="1"><customFilters><customFilter operator="greaterThan" val="2"/></customFilters></filterColumn></autoFilter>)"
    R"(<mergeCells count="1"><mergeCell ref="E10:F11"/></mergeCells>)"
    R"(<conditionalFormatting sqref="A2:A5"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>2</formula></cfRule></conditionalFormatting>)"
    R"(<conditionalFormatting sqref="B2:B5"><cfRule type="colorScale" priority="2"><colorScale><cfvo type="min"/><cfvo type="max"/><color rgb="FFFF0000"/><color rgb="FF00FF00"/></colorScale></cfRule></conditionalFormatting>)"
    R"(<dataValidations count="1"><dataValidation type="list" allowBlank="1" showInputMessage="1" sqref="G2:G5"><formula1>"a,b,c"</formula1></dataValidation></dataValidations>)"
    R"(<hyperlinks><hyperlink ref="H2" r:id="rId1"/><hyperlink ref="H3" location="'Данные'!A1" display="back"/></hyperlinks>)"
    R"(<printOptions gridLines="1"/><pageMargins left="0.5" right="0.5" top="1" bottom="1" header="0.3" footer="0.3"/>)"
    R"(<pageSetup orientation="landscape" paperSize="9"/><headerFooter><oddHeader>&amp;CTitle</oddHeader></headerFooter>)"
    R"(<rowBreaks count="1" manualBreakCount="1"><brk id="20" max="16383" man="1"/></rowBreaks>)";

// Takes the side model through the reader's own functions, so its fields hold what a read gives.
// Conditional rules, validations and hyperlinks are read by separate calls, since they lean on
// styles or link targets kept outside the worksheet markup. The print area and the comments are
// not in the markup at all and are set by hand.
inline SheetLayout rich_layout() {
    std::string text = sheet_test::worksheet(SIDE_MODEL);
    auto root = sheet_test::parse(text);
    SheetLayout l = SheetLayout::read(root.children);
    l.raw = tavrinel_calc_xlsx::raw::read(text);
    cond::DiffStyle red;
    red.fill_color = cond::Color{0xFF0000};
    cond::DiffStyle dxfs[] = {red};
    l.cond_formats = cond::read_sheet_rules(root, text, dxfs, {}, cond::Palette{}).rules;
    l.validations = tavrinel_calc_xlsx::validation::read_validations(root);
    // The ampersand in the address has to be escaped when written and come back single.
    std::pair<std::string, std::string> targets[] = {{"rId1", "https://example.org/a?b=1&c=2"}};
    l.hyperlinks = tavrinel_calc_xlsx::validation::read_hyperlinks(root, targets);
    // First row, first column, last row, last column, counted from 0 and inclusive: A1:D10.
    l.page_setup.print_area = Merge{0, 0, 9, 3};
    l.comments[{0, 1}] = {"Автор", "первая\nзаметка"};
    // The key is row, then column, so this is B1 and the next one D5. Between them the texts carry
    // a line break, markup characters and a vertical tab, which XML 1.0 does not allow as a raw
    // character.
    l.comments[{4, 3}] = {"b", "tab\x0bhere <&>"};
    return l;
}

// The extras point at sheets by position and at cells by sheet, row and column, so they fit only
// the workbook beside them.
struct Book {
    book::Workbook wb;
    xw::XlsxExtras extras;
};

// Fills the workbook first and the extras after it. Throws std::runtime_error when a formula or a
// name is refused, so no test runs on a book that lacks part of its content.
inline std::unique_ptr<Book> rich_book(compat::Flavor flavor, bool with_comments = true) {
    auto b = std::make_unique<Book>();
    book::Workbook& wb = b->wb;
    wb.add_sheet("Данные");
    wb.add_sheet("Скрытый");
    wb.add_sheet("Third");
    // Enters a formula on the first sheet, with row and column from 0: f(1, 2, ...) is C2.
    auto f = [&](std::uint32_t r, std::uint32_t c, std::string_view text) {
        if (!wb.set_formula(0, r, c, text)) throw std::runtime_error("formula does not enter: " + std::string(text));
    };
    wb.set_value(0, 0, 0, Value::text("Число"));
    wb.set_value(0, 0, 1, Value::text("Текст"));
    wb.set_value(0, 0, 2, Value::text("Формула"));
    wb.set_value(0, 1, 0, Value(1.5));
    // The sum is 0.30000000000000004, not 0.3, so a writer that rounds to 15 digits changes the
    // value.
    wb.set_value(0, 2, 0, Value(0.1 + 0.2));
    wb.set_value(0, 3, 0, Value(1e21));
    wb.set_value(0, 4, 0, Value(-2.0));
    wb.set_value(0, 1, 1, Value::text(" a"));
    // Looks like a character code but is plain text. Written as it stands, it would read back as
    // "A".
    wb.set_value(0, 2, 1, Value::text("_x0041_"));
    // The literal is split because a hex escape takes every hex digit that follows: "\x01ctl"
    // would begin with the single character 0x1C.
    wb.set_value(0, 3, 1,
                 Value::text("\x01"
                             "ctl"));
    wb.set_value(0, 4, 1, Value::text("<&>\""));
    f(1, 2, "=A2*2");
    f(2, 2, "=XLOOKUP(-2,A2:A5,A2:A5,\"none\")");
    f(3, 2, "=LET(x,2,x*3)");
    f(4, 2, "=CONCAT(\"a\",\"b\")");
    f(5, 0, "=SUM(A2:A5)");
    wb.set_value(0, 5, 1, Value::text("Итого"));
    wb.set_value(0, 0, 3, Value::boolean(true));
    wb.set_value(0, 1, 3, Value(ErrorKind::NA));
    f(2, 3, "=1/0");
    // Spills 1, 2, 3 down F1:F3, so F2 and F3 must stay free of other content.
    f(0, 5, "=SORT({3;1;2})");
    f(0, 6, "=LAMBDA(x,x+1)(2)");
    f(0, 8, "=TEXTJOIN(\",\",TRUE,\"a\",\"b\")");
    f(0, 9, "=IFS(FALSE,1,TRUE,2)");
    f(1, 9, "=MAXIFS(A2:A3,A2:A3,\">1\")");
    wb.set_value(0, 0, 10, Value(45000.0));
    wb.set_value(1, 0, 0, Value(42.0));
    wb.set_value(2, 2, 2, Value::text("three"));
    // A1:C6 on the first sheet, with one header row and one totals row. The column list stays
    // empty because the names come from the header cells A1:C1. Row 6 already holds the SUM and
    // its label.
    wb.add_table({"Продажи", 0, {0, 0, 0, 5, 2}, 1, 1, {}});
    if (!wb.define_name("Ставка", std::nullopt, "0.2") ||
        !wb.define_name("Итог", std::nullopt, "SUM('Данные'!$A$2:$A$5)"))
        throw std::runtime_error("names do not enter");
    // Runs after all cells, names and the table are in, so the formula results saved are those of
    // the finished book.
    wb.recalc();

    xw::XlsxExtras& x = b->extras;
    x.flavor = flavor;
    // One layout for each of the three sheets, matched by position.
    x.layouts.resize(3);
    x.layouts[0] = rich_layout();
    x.layouts[1].hidden = true;
    x.layouts[2].comments[{0, 0}] = {"c", "on the third sheet"};
    tavrinel_calc_xlsx::sheet_layout::TableLook look;
    // One pair of function and label for each table column: A6 sums, B6 shows a label, C6 has
    // "none".
    look.totals = {{"sum", ""}, {"", "Итого"}, {"none", ""}};
    // The key is the table name in lower case, "продажи" for "Продажи", which is also how the
    // layout read back must hold it.
    x.layouts[0].table_looks["продажи"] = look;
    x.number_formats[{0, 1, 0}] = "0.00";
    x.number_formats[{0, 2, 0}] = "0.000%";
    x.number_formats[{0, 3, 0}] = "#,##0.00";
    // With the C++ escapes undone the code is yyyy\-mm\-dd. It makes the 45000 in K1 show as
    // 2023-03-15.
    x.number_formats[{0, 0, 10}] = "yyyy\\-mm\\-dd";
    tavrinel_calc_xlsx::style::CellStyle bold, fill, framed, unlocked;
    bold.bold = true;
    fill.fill = 0xFF0000;
    framed.borders[3] = {tavrinel_calc_xlsx::style::LineStyle::Double, 0x0000FF};
    framed.halign = tavrinel_calc_xlsx::style::HAlign::Center;
    framed.wrap = true;
    unlocked.unlocked = true;
    x.cell_styles[{0, 0, 0}] = bold;
    x.cell_styles[{0, 0, 1}] = fill;
    x.cell_styles[{0, 0, 2}] = framed;
    x.cell_styles[{0, 0, 3}] = unlocked;
    x.cell_styles[{0, 7, 7}] = bold;  // H8: a style alone
    // The other two flavours leave passthrough empty, and the tests expect no code name and no
    // macro project from them.
    if (flavor == compat::Flavor::MacroWorkbook || flavor == compat::Flavor::MacroTemplate) {
        x.passthrough.emplace();
        x.passthrough->flavor = flavor;
        x.passthrough->code_name = "ЭтаКнига";
        std::string bin = "not a real project";
        // The bytes are arbitrary text, enough to check that the part is carried over unchanged.
        // They cannot be run as macros.
        x.passthrough->vba_project = std::make_shared<const drawing::Drawing>(drawing::Drawing{
            "xl/vbaProject.bin",
            {{"xl/vbaProject.bin", {bin.begin(), bin.end()}, "application/vnd.ms-office.vbaProject"}}});
    }
    // Done last, so that it drops the comments of the first and the third sheet alike.
    if (!with_comments)
        for (auto& l : x.layouts) l.comments.clear();
    return b;
}

}  // namespace written_books
