// Worksheet and workbook facts that feed the compatibility notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/package/facts.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"

namespace compat = tavrinel_calc_xlsx::compat;
namespace cond = tavrinel_calc_xlsx::cond;
namespace raw = tavrinel_calc_xlsx::raw;
using tavrinel_calc_xlsx::sheet_facts;
using tavrinel_calc_xlsx::workbook_facts;
using tavrinel_calc_xlsx::sheet_layout::SheetLayout;
using Strings = std::vector<std::string>;

namespace TAVRINEL_FILE_LOCAL {

// Repeats the steps that lead to sheet_facts: parse, layout, raw pieces, then conditional formats.
// With keep_conds false the kept rules are never stored in the layout, which stands for a sheet
// whose formats were lost.
compat::SheetFacts facts_of(const std::string& text, bool keep_conds = true) {
    auto root = sheet_test::parse(text);
    SheetLayout layout = SheetLayout::read(root.children);
    // This assignment replaces the whole raw record, so the kept conditional formats have to be
    // stored after it.
    layout.raw = raw::read(text);
    if (keep_conds) layout.raw.conds = cond::read_sheet_rules(root, text, {}, {}, cond::Palette{}).kept;
    return sheet_facts("Лист1", root, text, layout, cond::Palette{});
}

// Takes only what goes inside the worksheet element; tests that choose their own prefixes call
// facts_of with the full text.
compat::SheetFacts facts(const std::string& inner, bool keep_conds = true) {
    return facts_of(sheet_test::worksheet(inner), keep_conds);
}

// Returns the children of the workbook element, not the element itself, since that is what
// workbook_facts walks.
std::vector<tavrinel_xml::Node> workbook(const std::string& inner) {
    auto root =
        sheet_test::parse("<workbook xmlns=\"" + std::string(sheet_test::MAIN_NS) + "\">" + inner + "</workbook>");
    return root.children;
}

// Names are reported without their prefix, once each, in order of first appearance: scenarios,
// oleObjects, scenarios gives two entries. An extLst is not listed, as it has its own field,
// ext_xml.
TEST(SheetFacts, UnknownElements) {
    struct Case {
        const char* text;  // the whole worksheet, so prefixes can be chosen
        Strings want;
    };
    const std::string ns = std::string(sheet_test::MAIN_NS);
    const Case cases[] = {
        {"<worksheet xmlns=\"M\"><sheetPr/><dimension ref=\"A1\"/><sheetViews/><sheetFormatPr/><sheetData/>"
         "<pageMargins/></worksheet>",
         {}},
        {"<worksheet xmlns=\"M\"><sheetData/><scenarios/><oleObjects/><scenarios/></worksheet>",
         {"scenarios", "oleObjects"}},
        {"<s:worksheet xmlns:s=\"M\"><s:sheetData/><s:customSheetViews/><s:extLst/></s:worksheet>",
         {"customSheetViews"}},
        // Known names compare exactly.
        {"<worksheet xmlns=\"M\"><SheetData/><ignoredErrors/><legacyDrawingHF/></worksheet>",
         {"SheetData", "ignoredErrors", "legacyDrawingHF"}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // "M" in quotes is a short form of the main namespace. Each pass replaces the three
        // characters, quotes included, and searches again from the start; the loop ends because
        // the inserted text does not contain the quoted M.
        for (auto at = text.find("\"M\""); at != std::string::npos; at = text.find("\"M\""))
            text.replace(at, 3, "\"" + ns + "\"");
        auto f = facts_of(text);
        EXPECT_EQ(f.unknown_elements, c.want) << c.text;
        EXPECT_EQ(f.name, "Лист1");
        EXPECT_EQ(f.charts, 0u);
        EXPECT_FALSE(f.pictures || f.shapes);
    }
}

TEST(SheetFacts, Outline) {
    struct Case {
        const char* inner;
        bool want;
    };
    // Rows and columns both count, and one outlined row among plain ones is enough. A level of 0
    // is the same as having no attribute.
    const Case cases[] = {
        {"<sheetData><row r=\"1\" outlineLevel=\"0\"/></sheetData>", false},
        {"<sheetData><row r=\"1\" outlineLevel=\"\"/></sheetData>", true},
        {"<sheetData><row r=\"1\"/><row r=\"2\" outlineLevel=\"2\"/></sheetData>", true},
        {"<cols><col min=\"1\" max=\"1\" outlineLevel=\"1\"/></cols><sheetData/>", true},
        {"<cols><col min=\"1\" max=\"1\" outlineLevel=\"0\"/></cols><sheetData/>", false},
        // Only the first sheetData counts.
        {"<sheetData/><sheetData><row r=\"1\" outlineLevel=\"1\"/></sheetData>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(facts(c.inner).outline, c.want) << c.inner;
}

TEST(SheetFacts, ConditionalFormatsAndExtensions) {
    auto plain = facts("<sheetData/>");
    // With no conditional formats at all nothing can be lost, so the flag is true here as well.
    EXPECT_TRUE(plain.conds_kept_raw);
    EXPECT_TRUE(plain.unsupported_conds.empty());
    EXPECT_EQ(plain.ext_xml, std::nullopt);

    const std::string cf =
        "<sheetData/><conditionalFormatting sqref=\"B2:B9\"><cfRule type=\"containsBlanks\" priority=\"1\"/>"
        "</conditionalFormatting>";
    // containsBlanks is a rule the reader does not support. It is listed with its range B2:B9, and
    // the flag stays true because its XML was kept.
    auto kept = facts(cf);
    ASSERT_EQ(kept.unsupported_conds.size(), 1u);
    EXPECT_EQ(kept.unsupported_conds[0].second, "B2:B9");
    EXPECT_TRUE(kept.conds_kept_raw);
    // The same sheet without the kept rules turns the flag false, so the flag depends on the
    // layout and not on the sheet's XML alone.
    auto lost = facts(cf, false);
    EXPECT_FALSE(lost.conds_kept_raw);

    auto ext = facts("<sheetData/><extLst><ext uri=\"{1}\"><a/></ext></extLst>");
    ASSERT_TRUE(ext.ext_xml.has_value());
    EXPECT_NE(ext.ext_xml->find("{1}"), std::string::npos);
}

TEST(WorkbookFacts, Labels) {
    struct Case {
        const char* inner;
        Strings want;
    };
    // Labels do not follow document order: in the last case customWorkbookViews comes first in the
    // XML but second in the result. For iterate, both "1" and "true" switch the label on.
    const Case cases[] = {
        {"", {}},
        {"<calcPr calcMode=\"auto\" iterate=\"false\"/>", {}},
        {"<calcPr calcMode=\"manual\" iterate=\"1\"/>",
         {"Итеративные вычисления (настройка пересчёта)", "Ручной режим пересчёта"}},
        {"<calcPr iterate=\"true\"/>", {"Итеративные вычисления (настройка пересчёта)"}},
        // Only the first calcPr is read.
        {"<calcPr/><calcPr calcMode=\"manual\"/>", {}},
        {"<customWorkbookViews/><fileSharing readOnlyRecommended=\"1\"/><calcPr calcMode=\"manual\"/>",
         {"Пароль на изменение и «только для чтения»", "Пользовательские представления книги",
          "Ручной режим пересчёта"}},
    };
    for (const Case& c : cases) {
        // workbook_facts also writes into the record, so each case starts with a new one.
        compat::Passthrough record;
        EXPECT_EQ(workbook_facts(workbook(c.inner), record), c.want) << c.inner;
    }
}

TEST(WorkbookFacts, CodeNameAndProtection) {
    compat::Passthrough record;
    // Values left from before show which fields a call resets. Without a workbookPr the code name
    // stays "Old", but without a workbookProtection the protection is cleared.
    record.code_name = "Old";
    record.protection = tavrinel_calc_xlsx::protect::WorkbookProtection{};
    workbook_facts(workbook("<bookViews/>"), record);
    EXPECT_EQ(record.code_name, "Old");
    EXPECT_EQ(record.protection, std::nullopt);

    // The same record is used again, so "ЭтаКнига" has to replace "Old". Of the two workbookPr
    // elements the first one counts.
    workbook_facts(workbook("<workbookPr codeName=\"ЭтаКнига\"/><workbookPr codeName=\"Second\"/>"
                            "<workbookProtection lockStructure=\"1\"/>"),
                   record);
    EXPECT_EQ(record.code_name, "ЭтаКнига");
    ASSERT_TRUE(record.protection.has_value());
    EXPECT_TRUE(record.protection->lock_structure);

    // A workbookPr that is present but has no codeName clears the name, unlike a workbook with no
    // workbookPr, which leaves it alone.
    workbook_facts(workbook("<workbookPr date1904=\"1\"/>"), record);
    EXPECT_EQ(record.code_name, std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
