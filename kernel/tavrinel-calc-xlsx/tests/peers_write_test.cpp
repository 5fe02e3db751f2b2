// What we write, read by an independent reader: tests/data/wrap_and_read.py
// wraps our worksheet and styles parts into a minimal package and prints what
// openpyxl reads back.
//
// Differences from the written model that the format rules prescribe:
//
// | What                                   | Why it does not come back            |
// |----------------------------------------|--------------------------------------|
// | tint, indexed and automatic colours    | the reader takes rgb and theme only  |
// | data-bar lengths, gradient, showValue  | not modelled, dropped on reading     |
// | other dxf parts (borders, numFmt, ...) | not modelled, dropped on reading     |
// | unmodelled page attributes             | firstPageNumber, pageOrder, alignWithMargins and the like are dropped |
// | priorities                             | renumbered from 1 without gaps, kept rules in their source rank |
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/print.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"
#include "tools.h"

namespace cond = tavrinel_calc_xlsx::cond;
namespace print = tavrinel_calc_xlsx::print;
namespace raw = tavrinel_calc_xlsx::raw;
using cond::CondFormat;
using cond::CondKind;
using cond::Point;
using tavrinel_calc_xlsx::sheet_layout::Merge;

namespace TAVRINEL_FILE_LOCAL {

// Writes ten modelled rules, one kept rule and a page setup to XML and compares what openpyxl
// reads back with a fixed table. rule() places each format on the first nine rows of its own
// column. rules_xml() must run before the styles part is put together, because its callback
// collects the differential formats that part lists. Both parts go to scratch files, the script
// prints key=value lines, and lines() turns them into a map for one comparison.
CondFormat rule(std::uint32_t col, CondKind kind, cond::DiffStyle style = {}) {
    CondFormat f;
    // First row, first column, last row, last column, all zero-based: col 7 gives H1:H9.
    f.areas = {{0, col, 8, col}};
    f.kind = std::move(kind);
    f.style = style;
    return f;
}

Point pct(double v) {
    return Point{Point::Percent{v}};
}

// Splits at the first equals sign only, since values contain more of them:
// rule.1.formula0=LEN(TRIM(K1))=0 gives the key rule.1.formula0 and the value LEN(TRIM(K1))=0.
// Lines without the sign are ignored, and a repeated key keeps its last value.
std::map<std::string, std::string> lines(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

TEST(PeersWrite, OpenpyxlReadsWhatWeWrite) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_xmllint() && sheet_test::have_python_module("openpyxl"),
                               "xmllint (libxml2-utils) and python3-openpyxl");
    using Op = cond::CellOp;
    // Built apart from the list because rule() has no parameter for the stop flag.
    CondFormat stop = rule(7, CondKind{CondKind::Expression{"$A1>0"}}, {std::nullopt, 0xFFC7CE, false, false});
    stop.stop_if_true = true;
    // List order decides the rank in the output. The columns run 0 to 9 in the same order, so a
    // rule's place can be told from its column.
    std::vector<CondFormat> rules{
        rule(0, CondKind{CondKind::CellIs{Op::Between, "1", "10"}}, {0x9C0006, std::nullopt, true, false}),
        rule(1, CondKind{CondKind::ContainsText{"ok"}}, {std::nullopt, 0xFFC7CE, false, false}),
        rule(2, CondKind{CondKind::DuplicateValues{}}, {std::nullopt, std::nullopt, false, true}),
        rule(3, CondKind{CondKind::ColorScale{{{Point{Point::Min{}}, 0xF8696B},
                                               {Point{Point::Percentile{50}}, 0xFFEB84},
                                               {Point{Point::Max{}}, 0x63BE7B}}}}),
        rule(4, CondKind{CondKind::DataBar{Point{Point::Num{1}}, pct(90), 0x638EC6, {}}}),
        rule(5, CondKind{CondKind::Top10{true, true, 5}}, {0x9C0006, std::nullopt, true, false}),
        rule(6, CondKind{CondKind::AboveAverage{true, true, 2}}, {0x9C0006, std::nullopt, true, false}),
        stop,
        rule(8, CondKind{CondKind::IconSet{"3Arrows", {pct(0), pct(33), pct(67)}, true, true}}),
        rule(9, CondKind{CondKind::TimePeriod{"today"}}, {0x9C0006, std::nullopt, true, false}),
    };
    // Sits in column K, clear of the modelled rules. Its dxfId="0" refers to the dxf text carried
    // beside it, not to the styles part, and the last 0 is its rank in the source, which puts it
    // ahead of the others.
    std::vector<raw::RawCond> kept{
        {{{0, 10, 8, 10}},
         {{"<cfRule type=\"containsBlanks\" dxfId=\"0\"><formula>LEN(TRIM(K1))=0</formula></cfRule>",
           "<dxf><font><b/></font></dxf>", 0}}}};
    std::vector<std::string> dxfs;
    // Called with either the raw text of a kept dxf or a pointer to a modelled style. Both are
    // brought to text, and the returned index is the position in the styles part that the written
    // rule refers to.
    std::string cf = cond::rules_xml(rules, kept, [&](const cond::Dxf& d) {
        std::string text = std::holds_alternative<std::string_view>(d.v)
                               ? std::string(std::get<std::string_view>(d.v))
                               : cond::dxf_xml(*std::get<const cond::DiffStyle*>(d.v));
        // Equal texts share an entry: the bold dark-red style of columns 0, 5, 6 and 9 is stored
        // once. The counter has to be std::size_t, because both returns of the lambda must deduce
        // to the same type.
        for (std::size_t k = 0; k < dxfs.size(); ++k) {
            if (dxfs[k] == text) return k;
        }
        dxfs.push_back(text);
        return dxfs.size() - 1;
    });

    print::PageSetup page;
    page.landscape = true;
    page.paper_size = 9;
    page.fit = std::pair{2u, 3u};
    page.grid_lines = page.headings = page.horizontal_centered = true;
    // Six different values, so two margins swapped in writing cannot go unnoticed.
    page.margins = print::Margins{0.5, 0.6, 1.1, 1.2, 0.4, 0.35};
    page.header_footer.odd_header = "&LLeft&CPage &P&RRight";
    page.header_footer.odd_footer = "&CF";
    page.header_footer.even_header = "&CEven";
    page.header_footer.first_footer = "&RFirst";
    // Even-page and first-page texts take effect only with these flags set.
    page.header_footer.different_first = page.header_footer.different_odd_even = true;

    // The worksheet schema fixes the order of elements: sheet properties, data, conditional
    // formats, page settings, breaks. The fit-to-page switch belongs to the properties at the
    // front, so it is written by hand here and is not part of what follows the data.
    std::string sheet = sheet_test::worksheet("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><sheetData/>" + cf +
                                              page.tail_xml() + raw::breaks_xml({10, 20}, {3}));
    // The smallest set of fonts, fills, borders and cell formats around the dxfs. The count is
    // read here, after the callback has seen the rules; building this string earlier would give
    // too small a number.
    std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"" +
        std::string(sheet_test::MAIN_NS) +
        "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/>"
        "<bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
        "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf "
        "numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><dxfs count=\"" +
        std::to_string(dxfs.size()) + "\">";
    // Must keep the order of collection, since the rules already hold indices into it.
    for (const auto& d : dxfs) styles += d;
    styles += "</dxfs></styleSheet>";

    std::string errors;
    // Checked before the script runs, so that broken XML is reported with its text and not as a
    // failure inside the reader.
    ASSERT_TRUE(sheet_test::well_formed(sheet, errors)) << errors << sheet;
    ASSERT_TRUE(sheet_test::well_formed(styles, errors)) << errors << styles;
    auto sheet_path = sheet_test::scratch() / "ours-sheet.xml";
    auto styles_path = sheet_test::scratch() / "ours-styles.xml";
    sheet_test::write_file(sheet_path, sheet);
    sheet_test::write_file(styles_path, styles);
    auto out_path = sheet_test::scratch() / "read.txt";
    // Arguments are the two parts and the package to create; the script's standard output is
    // redirected into the file read next.
    ASSERT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("wrap_and_read.py")) + " " +
                                sheet_test::quote(sheet_path.string()) + " " + sheet_test::quote(styles_path.string()) +
                                " " + sheet_test::quote((sheet_test::scratch() / "ours.xlsx").string()) + " > " +
                                sheet_test::quote(out_path.string())))
        << sheet_test::last_stderr();
    auto got = lines(sheet_test::read_file(out_path));
    // After the kept rule, column n comes back as rule n+2, so column 0 is rule.2 and column 9 is
    // rule.11. Colours gain an opaque alpha: 0x9C0006 returns as FF9C0006, and b:- is bold without
    // a colour. The model holds only the text ok and the period today; the formulas of rules 3 and
    // 11 are built on writing from the first cell of the area, B1 and J1. The one print option
    // left unset shows as None.
    std::map<std::string, std::string> want{
        // The kept rule stood first in its source and keeps rank 1.
        {"rule.1.sqref", "K1:K9"},
        {"rule.1.type", "containsBlanks"},
        {"rule.1.formula0", "LEN(TRIM(K1))=0"},
        {"rule.1.font", "b:-"},
        {"rule.2.sqref", "A1:A9"},
        {"rule.2.type", "cellIs"},
        {"rule.2.operator", "between"},
        {"rule.2.formula0", "1"},
        {"rule.2.formula1", "10"},
        {"rule.2.font", "b:FF9C0006"},
        {"rule.3.sqref", "B1:B9"},
        {"rule.3.type", "containsText"},
        {"rule.3.operator", "containsText"},
        {"rule.3.formula0", "NOT(ISERROR(SEARCH(\"ok\",B1)))"},
        {"rule.3.text", "ok"},
        {"rule.3.fill", "FFFFC7CE"},
        {"rule.4.sqref", "C1:C9"},
        {"rule.4.type", "duplicateValues"},
        {"rule.4.font", "i:-"},
        {"rule.5.sqref", "D1:D9"},
        {"rule.5.type", "colorScale"},
        {"rule.5.cfvo", "min percentile:50.0 max"},
        {"rule.5.colors", "FFF8696B FFFFEB84 FF63BE7B"},
        {"rule.6.sqref", "E1:E9"},
        {"rule.6.type", "dataBar"},
        {"rule.6.cfvo", "num:1.0 percent:90.0"},
        {"rule.6.colors", "FF638EC6"},
        {"rule.7.sqref", "F1:F9"},
        {"rule.7.type", "top10"},
        {"rule.7.rank", "5"},
        {"rule.7.percent", "True"},
        {"rule.7.bottom", "True"},
        {"rule.7.font", "b:FF9C0006"},
        {"rule.8.sqref", "G1:G9"},
        {"rule.8.type", "aboveAverage"},
        {"rule.8.aboveAverage", "False"},
        {"rule.8.equalAverage", "True"},
        {"rule.8.stdDev", "2"},
        {"rule.8.font", "b:FF9C0006"},
        {"rule.9.sqref", "H1:H9"},
        {"rule.9.type", "expression"},
        {"rule.9.formula0", "$A1>0"},
        {"rule.9.stopIfTrue", "True"},
        {"rule.9.fill", "FFFFC7CE"},
        {"rule.10.sqref", "I1:I9"},
        {"rule.10.type", "iconSet"},
        {"rule.10.iconSet", "3Arrows reverse=True showValue=False"},
        {"rule.10.cfvo", "percent:0.0 percent:33.0 percent:67.0"},
        {"rule.11.sqref", "J1:J9"},
        {"rule.11.type", "timePeriod"},
        {"rule.11.formula0", "FLOOR(J1,1)=TODAY()"},
        {"rule.11.timePeriod", "today"},
        {"rule.11.font", "b:FF9C0006"},
        {"margins", "0.5 0.6 1.1 1.2 0.4 0.35"},
        {"setup", "landscape 9 None 2 3"},
        {"fitToPage", "True"},
        {"options", "True True True None"},
        {"oddHeader", "Left|Page &P|Right"},
        {"oddFooter", "None|F|None"},
        {"evenHeader", "None|Even|None"},
        {"firstFooter", "None|None|First"},
        {"differentFirst", "True differentOddEven=True"},
        {"rowBreaks", "10 20"},
        {"colBreaks", "3"},
    };
    // Compares whole maps, so a line the reader prints beyond the table fails just as a missing
    // one does.
    EXPECT_EQ(got, want);
}

}  // namespace TAVRINEL_FILE_LOCAL
