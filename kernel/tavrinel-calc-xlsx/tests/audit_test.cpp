/*
 * Checks the notices that tell a user which features of a workbook are kept on saving and which
 * are lost. compat::audit gets the package bytes, a record of what is passed through, facts for
 * each sheet, workbook labels and the set of claimed parts; most tests vary one of these and leave
 * the rest empty. Notices are compared whole, as text, code and kept flag, and usually as a full
 * list, so wording and order are both fixed. The last tests feed damaged or very large packages.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../../codec-ooxml/tests/zip_builder.h"
#include "packages.h"
#include "tavrinel-archive/cfb_write.h"
#include "tavrinel-calc-xlsx/package/audit.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace package_test;
namespace compat = tavrinel_calc_xlsx::compat;
namespace drawing = tavrinel_calc_xlsx::drawing;
using compat::Notice;

// Holds nothing but the content types, so a test that uses it sees only notices that come from the
// record, the sheets or the labels.
const Bytes EMPTY_PACKAGE = Package{}.set("[Content_Types].xml", "<Types/>").bytes();

// Moves the package to the back and gives it a default, so that a test names only the inputs it is
// about.
std::vector<Notice> audit(const compat::Passthrough& record, std::vector<compat::SheetFacts> sheets = {},
                          std::vector<std::string> labels = {}, const Bytes& package = EMPTY_PACKAGE,
                          const compat::PartSet& claimed = {}) {
    return compat::audit(package, record, sheets, labels, claimed);
}

// Makes parts p0, p1 and so on with the given numbers of bytes. Only the sizes and the group's
// name matter to these tests, so the content is filler.
drawing::SharedDrawing group(std::string name, std::vector<std::size_t> sizes) {
    drawing::Drawing d{std::move(name), {}};
    for (std::size_t i = 0; i < sizes.size(); ++i)
        d.parts.push_back({"p" + std::to_string(i), std::vector<std::uint8_t>(sizes[i], 'x'), "t"});
    return std::make_shared<const drawing::Drawing>(std::move(d));
}

TEST(Audit, MacroProjectCountWordAndSize) {
    struct Case {
        std::vector<std::string> modules;
        std::vector<std::size_t> sizes;
        std::string text;
    };
    auto names = [](std::size_t n) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < n; ++i) out.push_back("M" + std::to_string(i));
        return out;
    };
    auto listed = [](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += (i ? ", M" : "M") + std::to_string(i);
        return out;
    };
    // The size is the sum of the parts rounded up to whole kilobytes: 2048 + 1 bytes give 3, and
    // no parts give 0. An empty module list still counts as one module. The counts 1, 21, 2, 22,
    // 5, 11 and 112 cover the Russian plural forms, where 11 and 112 do not follow their last
    // digit.
    const Case cases[] = {
        {{}, {1}, "Макросы VBA — 1 модуль (1 КБ)"},
        {{}, {1024}, "Макросы VBA — 1 модуль (1 КБ)"},
        {{}, {1025}, "Макросы VBA — 1 модуль (2 КБ)"},
        {{}, {2048}, "Макросы VBA — 1 модуль (2 КБ)"},
        {{}, {2048, 1}, "Макросы VBA — 1 модуль (3 КБ)"},
        {{}, {}, "Макросы VBA — 1 модуль (0 КБ)"},
        {{"Module1"}, {10}, "Макросы VBA — 1 модуль: Module1 (1 КБ)"},
        {names(2), {10}, "Макросы VBA — 2 модуля: " + listed(2) + " (1 КБ)"},
        {names(5), {10}, "Макросы VBA — 5 модулей: " + listed(5) + " (1 КБ)"},
        {names(11), {10}, "Макросы VBA — 11 модулей: " + listed(11) + " (1 КБ)"},
        {names(21), {10}, "Макросы VBA — 21 модуль: " + listed(21) + " (1 КБ)"},
        {names(22), {10}, "Макросы VBA — 22 модуля: " + listed(22) + " (1 КБ)"},
        {names(112), {10}, "Макросы VBA — 112 модулей: " + listed(112) + " (1 КБ)"},
    };
    for (const Case& c : cases) {
        compat::Passthrough record;
        record.vba_project = group("xl/vbaProject.bin", c.sizes);
        record.modules = c.modules;
        const auto notices = audit(record);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], (Notice{c.text, "macros", false}));
    }
}

TEST(Audit, ModuleNamesFromTheProjectStorage) {
    tavrinel_archive::cfb_write::CfbWriter w;
    // Mixes module streams with the project's own bookkeeping streams and with names that start
    // with a control character. Only the modules may come back, and the second Module1 adds no
    // second entry.
    for (std::string_view name :
         {"dir", "PROJECT", "PROJECTwm", "PROJECTlk", "_VBA_PROJECT", "_VBA_PROJECT_CUR", "__SRP_0", "Module1",
          "ThisWorkbook", "\x05SummaryInformation", "\x01Ole", "\x03Obj", "Лист1", "Module1"})
        w.add(name, {1, 2, 3});
    const Bytes storage = std::move(w).finish();
    EXPECT_EQ(compat::vba_modules(storage), (std::vector<std::string>{"Module1", "ThisWorkbook", "Лист1"}));
    // Bytes that are not a compound file give an empty list, not a failure.
    EXPECT_TRUE(compat::vba_modules(Bytes{1, 2, 3}).empty());
}

TEST(Audit, SheetPrefixLowersTheFirstLetterUnlessTheSecondIsCapital) {
    // УФ keeps its capital because the second letter is a capital as well, and a lone A is left
    // alone too. Ё and Ǆ show that lowering works on whole characters beyond ASCII, not on bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"Диаграммы", "Лист «Отчёт»: диаграммы"},
        {"УФ правила", "Лист «Отчёт»: УФ правила"},
        {"Ёлка", "Лист «Отчёт»: ёлка"},
        {"Ǆa", "Лист «Отчёт»: ǆa"},
        {"A", "Лист «Отчёт»: A"},
        {"", "Лист «Отчёт»: "},
        {"Sparklines", "Лист «Отчёт»: sparklines"},
    };
    for (const auto& [sentence, text] : cases) EXPECT_EQ(compat::sheet_prefixed("Отчёт", sentence), text) << sentence;
}

TEST(Audit, SheetNoticesInOrder) {
    compat::SheetFacts f;
    f.name = "Отчёт";
    f.charts = 2;
    f.shapes = true;
    f.pictures = true;
    // Four rules with three distinct labels: the text names each label once, in sorted order, and
    // lists only the first three areas, so D4 does not appear.
    f.unsupported_conds = {{"b", "A1"}, {"a", "B2"}, {"b", "C3"}, {"c", "D4"}};
    f.conds_kept_raw = true;
    f.ext_xml = "<extLst><x14:sparklineGroup/><x14:slicerList/></extLst>";
    f.outline = true;
    f.dynamic_formulas = 3;
    // picture and oleObjects get notices of their own after the general one. Known names in the
    // general notice are translated, while myElement appears as it stands.
    f.unknown_elements = {"oleObjects", "sortState", "dataConsolidate", "myElement", "picture"};
    const std::string p = "Лист «Отчёт»: ";
    const std::vector<Notice> expected = {
        {p + "диаграммы (2) — сохраняются как есть, без правок; в окне не видны, при печати — заместитель", "charts",
         true},
        {p + "фигуры, группы и надписи — сохраняются как есть, без правок; в окне не видны, при печати — заместитель",
         "shapes", true},
        {p + "картинки — сохраняются как есть; в окне пока не видны, при печати видны", "pictures", true},
        {p + "условное форматирование «a», «b», «c» (A1 B2 C3) — сохраняется сырым XML, в окне не отображается", "cond",
         true},
        {p + "спарклайны, срезы — сохраняются сырым XML, в окне не отображаются; при вставке строк их адреса не "
             "сдвигаются",
         "ext", true},
        {p + "группировка строк и столбцов — сохранится, в окне — поля структуры (Данные → Структура)", "outline",
         true},
        {p + "формулы динамических массивов (3) — сохранятся как формулы массива (Ctrl+Shift+Enter)", "dynamic", false},
        {p + "прочие настройки листа: состояние сортировки, параметры консолидации, myElement — не сохранится",
         "elements", false},
        {p + "фоновый рисунок листа — не сохранится", "images", false},
        {p + "внедрённые объекты (OLE) — не сохранится", "ole", false},
    };
    EXPECT_EQ(audit({}, {f}), expected);

    // Starts again from empty facts, so nothing set above carries over. With conds_kept_raw false
    // the same kind of rule is reported as lost, and an extension list without a known marker gets
    // the general label.
    f = compat::SheetFacts{.name = "S"};
    f.unsupported_conds = {{"dataBar", "A1:A9"}};
    f.conds_kept_raw = false;
    f.ext_xml = "<extLst/>";
    EXPECT_EQ(audit({}, {f}),
              (std::vector<Notice>{
                  {"Лист «S»: условное форматирование «dataBar» (A1:A9) — не сохранится", "cond", false},
                  {"Лист «S»: расширения Excel 2010+ — сохраняются сырым XML, в окне не отображаются; при вставке "
                   "строк их адреса не сдвигаются",
                   "ext", true}}));
}

TEST(Audit, ExtensionLabelsByMarker) {
    // Markers are looked up as plain, case-sensitive text, so these strings need not be XML and
    // SparklineGroup matches none. The combined case lists its markers in a different order from
    // the expected labels, which shows that the output order is fixed.
    const std::pair<std::string, std::string> cases[] = {
        {"conditionalFormatting", "правила УФ Excel 2010"},
        {"dataValidation", "проверки данных со ссылками на другие листы"},
        {"slicer", "срезы"},
        {"slicer sparklineGroup dataValidation conditionalFormatting",
         "спарклайны, правила УФ Excel 2010, проверки данных со ссылками на другие листы, срезы"},
        {"SparklineGroup", "расширения Excel 2010+"},
    };
    for (const auto& [ext, labels] : cases) {
        const auto notices = audit({}, {compat::SheetFacts{.name = "S", .ext_xml = ext}});
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, "Лист «S»: " + labels +
                                       " — сохраняются сырым XML, в окне не отображаются; при вставке строк их "
                                       "адреса не сдвигаются");
    }
}

TEST(Audit, WorkbookLabelsAndExternalLinks) {
    compat::Passthrough record;
    // The group has no parts, so the count must come from its name: split at the bars,
    // a.xml||b.xml| has two pieces that are not empty.
    record.external_links = group("a.xml||b.xml|", {});
    const auto notices = audit(record, {}, {"Ручной режим пересчёта", "Пользовательские представления книги"});
    EXPECT_EQ(notices, (std::vector<Notice>{
                           {"Ручной режим пересчёта — не сохранится", "workbook", false},
                           {"Пользовательские представления книги — не сохранится", "workbook", false},
                           {"Связи с другими книгами (2) — сохраняются как есть; формулы показывают сохранённые в "
                            "файле значения, они не обновляются",
                            "external", true},
                       }));
}

// Builds a package from name and text pairs. The types string goes inside the Types element, so a
// test can declare the content type of a part.
Bytes parts_package(std::vector<std::pair<std::string, std::string>> parts, std::string types = "") {
    Package p;
    p.set("[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" + types + "</Types>");
    for (auto& [name, text] : parts) p.set(name, text);
    return p.bytes();
}

TEST(Audit, UnclaimedPartsByKind) {
    // Declares sheet9.xml as a worksheet, which is why the case that contains it expects no notice
    // although nothing claims the part.
    const std::string sheet_type =
        "<Override PartName=\"/xl/worksheets/sheet9.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    struct Case {
        std::vector<std::pair<std::string, std::string>> parts;
        std::vector<Notice> expected;
    };
    // Has a note marker in both spellings, self-closed and with an end tag. A drawing made up of
    // notes alone must not be reported.
    const std::string comment_shapes =
        "<xml><v:shape><x:ClientData ObjectType=\"Note\"/></v:shape>"
        "<x:ClientData ObjectType=\"Note\"></x:ClientData></xml>";
    // One part of a kind gives a plain text, and several add their number, as in (2 ч.). A legacy
    // drawing is reported once it holds an object that is not a note, and also when its ObjectType
    // value is cut short. Relationship parts and folder entries are passed over, whatever the case
    // of their names. Without a macro record, vbaProject.bin is reported as lost.
    const Case cases[] = {
        {{{"xl/printerSettings/printerSettings1.bin", "x"}},
         {{"Настройки принтера из Excel — не сохранится", "printer", false}}},
        {{{"xl/printerSettings/printerSettings1.bin", "x"}, {"xl/printerSettings/printerSettings2.bin", "x"}},
         {{"Настройки принтера из Excel (2 ч.) — не сохранится", "printer", false}}},
        {{{"xl/media/image1.png", "x"}},
         {{"Картинки вне рисунков листа (фон, колонтитулы) — не сохранится", "images", false}}},
        {{{"xl/drawings/vmlDrawing1.vml", comment_shapes}}, {}},
        {{{"xl/drawings/vmlDrawing1.vml", "<xml>no shapes</xml>"}}, {}},
        {{{"xl/drawings/vmlDrawing1.vml", comment_shapes + "<x:ClientData ObjectType=\"Button\"/>"}},
         {{"Старые рисунки VML (кнопки, рисунки колонтитулов) — не сохранится", "vml", false}}},
        {{{"xl/drawings/vmlDrawing1.vml", "ObjectType=\""}},
         {{"Старые рисунки VML (кнопки, рисунки колонтитулов) — не сохранится", "vml", false}}},
        {{{"xl/metadata.xml", "x"}},
         {{"Метаданные динамических массивов и данных в ячейках — не сохранится", "dynamic", false}}},
        {{{"customXml/item1.xml", "x"}, {"customXml/itemProps1.xml", "x"}},
         {{"Пользовательские XML-данные (2 ч.) — не сохранится", "customxml", false}}},
        {{{"xl/worksheets/sheet9.xml", "x"}, {"XL/_RELS/WORKBOOK.XML.RELS", "x"}, {"xl/folder/", ""}}, {}},
        {{{"xl/calcChain.xml", "x"}, {"xl/vbaProject.bin", "x"}, {"xl/weird.bin", "x"}},
         {{"Макросы VBA — не сохранится", "macros", false},
          {"Прочие части пакета (2 ч.) — не сохранится", "parts", false}}},
    };
    for (const Case& c : cases) {
        const Bytes package = parts_package(c.parts, sheet_type);
        EXPECT_EQ(audit({}, {}, {}, package), c.expected) << c.parts[0].first;
    }
}

TEST(Audit, PartNoticesGiveWayToFeaturesAlreadyReportedNotKept) {
    // Each part here already has an answer elsewhere: the sheet facts report dynamic formulas and
    // legacyDrawingHF, the record holds the macro project, and Claimed.bin is in the claimed set
    // under a name of different case. The result therefore has each code once and no notice about
    // other parts.
    const Bytes package = parts_package({{"xl/metadata.xml", "x"},
                                         {"xl/drawings/vmlDrawing1.vml", "ObjectType=\"Button\""},
                                         {"xl/vbaProject.bin", "x"},
                                         {"XL/Claimed.bin", "x"}});
    compat::SheetFacts f{.name = "S", .dynamic_formulas = 1, .unknown_elements = {"legacyDrawingHF"}};
    compat::Passthrough record;
    record.vba_project = group("xl/vbaProject.bin", {5});
    const auto notices = audit(record, {f}, {}, package, {"xl/claimed.bin"});
    std::vector<std::string_view> codes;
    for (const auto& n : notices) codes.push_back(n.code);
    EXPECT_EQ(codes, (std::vector<std::string_view>{"macros", "dynamic", "vml"}));

    // A kept "cond" notice does not hold back anything; only not-kept ones do.
    const auto kept =
        audit({}, {compat::SheetFacts{.name = "S", .outline = true}}, {}, parts_package({{"xl/x/outline.bin", "x"}}));
    // The first notice is the sheet's outline; the part, despite the word in its name, is still
    // counted among the other parts.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].code, "parts");
}

TEST(Audit, DamagedDirectoryIsScannedThroughLocalHeaders) {
    // 22 bytes is the length of that record when it has no comment. Without it a reader cannot
    // locate the central directory, yet the printer settings must still be found.
    Bytes package = parts_package({{"xl/printerSettings/printerSettings1.bin", "x"}});
    // Cut the end of central directory record away.
    package.resize(package.size() - 22);
    EXPECT_EQ(audit({}, {}, {}, package),
              (std::vector<Notice>{{"Настройки принтера из Excel — не сохранится", "printer", false}}));
    // With nothing that resembles an entry the audit returns an empty list.
    EXPECT_TRUE(audit({}, {}, {}, Bytes{1, 2, 3}).empty());
}

TEST(Audit, FlavourIsAnExactMatch) {
    // The same type in capitals is not recognised and falls back to Workbook.
    EXPECT_EQ(compat::flavor_from_content_type("application/vnd.ms-excel.sheet.macroEnabled.main+xml"),
              compat::Flavor::MacroWorkbook);
    EXPECT_EQ(compat::flavor_from_content_type("APPLICATION/VND.MS-EXCEL.SHEET.MACROENABLED.MAIN+XML"),
              compat::Flavor::Workbook);
}

TEST(Audit, ReadXlsxNamesPartsWhoseChecksumDoesNotMatch) {
    Package p = book("<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData>");
    Bytes bytes = p.bytes();
    // Flip one stored CRC byte of the worksheet in both headers.
    const std::string name = "xl/worksheets/sheet1.xml";
    // Looks at each offset for a header signature, read as a little-endian number. A local header
    // has its CRC at 14 and its name at 30, a central one at 16 and 46. Both copies are changed
    // alike, so the headers agree with each other and only the data disagrees with them.
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
        const std::uint32_t sig = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
        std::size_t crc = 0, name_at = 0;
        if (sig == 0x04034b50)
            crc = at + 14, name_at = at + 30;
        else if (sig == 0x02014b50)
            crc = at + 16, name_at = at + 46;
        else
            continue;
        // The length test has to come first, because a match of the signature near the end would
        // otherwise build iterators past the buffer.
        if (name_at + name.size() <= bytes.size() &&
            std::string(bytes.begin() + name_at, bytes.begin() + name_at + name.size()) == name)
            bytes[crc] ^= 0xFF;
    }
    auto read = tavrinel_calc_xlsx::read_xlsx(bytes);
    ASSERT_TRUE(read) << read.error().message;
    // A wrong checksum does not stop the reading: the cell is still there, and the damage is told
    // by the last notice.
    EXPECT_EQ(read->sheets[0].cells.size(), 1u);
    ASSERT_FALSE(read->notices.empty());
    EXPECT_EQ(read->notices.back(), compat::damaged_part_notice("xl/worksheets/sheet1.xml"));
    // The untouched package gives no notices, so the one above comes from the changed checksum
    // alone.
    EXPECT_TRUE(tavrinel_calc_xlsx::read_xlsx(p.bytes())->notices.empty());
}

// Legacy drawings are read for the check under one budget for the whole
// package, so many large ones cannot multiply the inflation work: of five
// drawings of 64 MiB with a button each, the fifth is past the budget and
// left out like any entry that cannot be read.
TEST(Audit, LegacyDrawingsShareOneExtractionBudget) {
    const std::string marker = "<x:ClientData ObjectType=\"Button\"/>";
    std::vector<zip_builder::Entry> entries;
    entries.push_back({.name = "[Content_Types].xml", .data = {'<', 'T', '/', '>'}});
    // The marker comes first and spaces fill the entry up to exactly 64 MiB, which compresses to
    // very little. Four entries make 256 MiB and a fifth would make 320.
    for (int i = 1; i <= 5; ++i)
        entries.push_back({.name = "xl/drawings/vmlDrawing" + std::to_string(i) + ".vml",
                           .data = zip_builder::Bytes(marker.begin(), marker.end()),
                           .zeros = (std::uint64_t{64} << 20) - marker.size(),
                           .fill = ' '});
    const auto notices = audit({}, {}, {}, zip_builder::build(entries));
    // The count of 4 shows that the fifth drawing was not examined, and that leaving it out does
    // not add a notice of its own.
    EXPECT_EQ(notices, (std::vector<Notice>{{"Старые рисунки VML (кнопки, рисунки колонтитулов) (4 ч.) — не сохранится",
                                             "vml", false}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
