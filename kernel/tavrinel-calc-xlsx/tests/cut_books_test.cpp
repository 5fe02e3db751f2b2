// Workbooks cut short, as a broken download or a full disk leaves them: the
// archive's directory is gone and the parts past the cut with it. What is
// lost must be told, never opened as a sound book with texts gone blank.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "packages.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/write/write.h"
#include "written_books.h"

namespace TAVRINEL_FILE_LOCAL {

namespace fs = std::filesystem;
namespace compat = tavrinel_calc_xlsx::compat;
using package_test::Bytes;
using tavrinel_calc_xlsx::XlsxBook;

// Reads the raw bytes to the end. A file that cannot be opened gives an empty result, which
// WhatACutLosesIsTold rejects before it cuts anything.
Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A length past the end is clamped, so the result is then the whole input.
Bytes prefix(const Bytes& bytes, std::size_t n) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size()))};
}

// Looks only at notices with the code "damaged", so the same words under another code do not count
// as telling the loss.
bool names(const std::vector<compat::Notice>& notices, std::string_view words) {
    return std::ranges::any_of(notices, [&](const compat::Notice& n) {
        return n.code == "damaged" && n.text.find(words) != std::string::npos;
    });
}

const tavrinel_calc_xlsx::SheetData* sheet_named(const XlsxBook& book, std::string_view name) {
    for (const auto& s : book.sheets)
        if (s.name == name) return &s;
    return nullptr;
}

// The text a sheet shows at a cell, or nothing.
std::optional<std::string> text_at(const tavrinel_calc_xlsx::SheetData& sheet, std::uint32_t row, std::uint32_t col) {
    for (const auto& c : sheet.cells)
        if (c.row == row && c.col == col && c.value.is_text()) return std::string(c.value.text().view());
    // A missing cell and a cell that holds something other than text give the same empty answer,
    // so either counts as a lost text for the caller.
    return std::nullopt;
}

// What a cut read may give: a refusal in both languages, or a book whose
// notices say the file is damaged and name every sheet that lost texts and
// every table that is gone.
void expect_sound(const XlsxBook& whole, const Bytes& cut, const std::string& label) {
    auto read = tavrinel_calc_xlsx::read_xlsx(cut);
    if (!read) {
        // The separator stands between the two languages of a message, so its presence is the test
        // for both.
        EXPECT_NE(read.error().message.find(" / "), std::string::npos) << label << ": " << read.error().message;
        return;
    }
    const auto& notices = read->notices;
    // Required of each cut that still opens, even when no text or table turns out to be lost.
    EXPECT_TRUE(names(notices, "cut or damaged")) << label;
    for (const auto& sheet : whole.sheets) {
        const auto* kept = sheet_named(*read, sheet.name);
        for (const auto& c : sheet.cells) {
            // Only plain texts are compared; lost numbers and formula results do not demand a
            // notice here.
            if (!c.value.is_text() || c.formula) continue;
            // When the sheet itself is gone, kept is null and its first plain text already demands
            // a notice that names the sheet.
            if (kept && text_at(*kept, c.row, c.col) == std::string(c.value.text().view())) continue;
            EXPECT_TRUE(names(notices, "«" + sheet.name + "»"))
                << label << ": sheet " << sheet.name << " lost the text of a cell silently";
            // One lost text is enough to require the notice, and the notice is per sheet, so
            // further cells would only repeat the same check.
            break;
        }
    }
    for (const auto& table : whole.tables) {
        if (std::ranges::any_of(read->tables, [&](const auto& t) { return t.name == table.name; })) continue;
        const std::string& owner = whole.sheets[table.sheet].name;
        // A lost table may be told in two ways: as a part missing from the file, or through a
        // notice about the sheet that owned it. The owner is looked up in the whole book, since
        // the cut one may no longer have that sheet.
        EXPECT_TRUE(names(notices, "is missing from the file") || names(notices, "«" + owner + "»"))
            << label << ": table " << table.name << " is gone with no notice";
    }
}

struct Fixture {
    std::string name;
    Bytes bytes;
};

// The first book is produced by this library's own writer, the others are read from the test data,
// so cuts fall in archives laid out in different ways.
std::vector<Fixture> fixtures() {
    std::vector<Fixture> out;
    auto rich = written_books::rich_book(compat::Flavor::Workbook);
    out.push_back({"written", tavrinel_calc_xlsx::write::write_xlsx_with(rich->wb, rich->extras)});
    for (const char* name : {"lo-openpyxl.xlsx", "lo-hand.xlsx", "lo-open-writer.xlsx", "repair-shared.xlsx"})
        out.push_back({name, file_bytes(fs::path(TAVRINEL_TEST_DATA) / "books" / name)});
    return out;
}

TEST(CutBooks, WhatACutLosesIsTold) {
    struct Cut {
        int num, den;
    };
    const Cut cuts[] = {{1, 4}, {1, 2}, {3, 4}, {7, 8}, {1, 8}, {5, 8}, {3, 8}};
    for (const Fixture& f : fixtures()) {
        ASSERT_FALSE(f.bytes.empty()) << f.name;
        auto whole = tavrinel_calc_xlsx::read_xlsx(f.bytes);
        // The uncut book is the measure for each cut, so it has to open first.
        ASSERT_TRUE(whole) << f.name << ": " << whole.error().message;
        for (const Cut& c : cuts) {
            // Multiplies before dividing, since num / den alone would be 0 in whole numbers. A
            // file of 1001 bytes cut at 3/8 keeps 3003 / 8 = 375 bytes.
            const std::size_t n = f.bytes.size() * c.num / c.den;
            expect_sound(*whole, prefix(f.bytes, n),
                         f.name + " cut at " + std::to_string(c.num) + "/" + std::to_string(c.den));
        }
    }
}

// A package whose entries stand in the order given, unlike the sorted
// helper, so that a cut can fall inside a chosen part.
Bytes in_order(const package_test::Package& p, const std::vector<std::string>& last) {
    // Parts not named in last are written first, then those in last in the order given. A cut
    // inside the final part thus leaves the ones before it complete.
    tavrinel_archive::zip::ZipWriter w;
    auto add = [&](const std::string& name) {
        const std::string& text = p.parts.at(name);
        if (!w.add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, false))
            throw std::runtime_error("zip: " + name);
    };
    for (const auto& [name, text] : p.parts)
        if (std::ranges::find(last, name) == last.end()) add(name);
    for (const std::string& name : last) add(name);
    return std::move(w).finish();
}

// Finds where an entry starts by its signature and by the name that follows the 30 fixed bytes of
// a local header. Directory records carry a different signature, so they do not match. The loop
// bound keeps both reads inside the bytes.
std::size_t local_header(const Bytes& bytes, std::string_view name) {
    for (std::size_t at = 0; at + 30 + name.size() <= bytes.size(); ++at)
        if (bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 3 && bytes[at + 3] == 4 &&
            std::string_view(reinterpret_cast<const char*>(bytes.data()) + at + 30, name.size()) == name)
            return at;
    throw std::runtime_error("no entry " + std::string(name));
}

constexpr std::string_view STRINGS_REL = "sharedStrings";
// Three strings, so the valid indexes are 0 to 2.
const std::string STRINGS =
    package_test::root_of("sst", "<si><t>first</t></si><si><t>second</t></si><si><t>third</t></si>");
// A1 and C3 point at strings 0 and 2, and B1 is the number 7. Without the strings two texts are
// lost, the first at A1, and one cell remains; the expected notices and cell counts below rest on
// this.
const std::string TWO_TEXTS =
    "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>7</v></c></row>"
    "<row r=\"3\"><c r=\"C3\" t=\"s\"><v>2</v></c></row></sheetData>";

package_test::Package strings_book(std::string_view sheet_inner) {
    auto p = package_test::book(sheet_inner, "", package_test::rel("rId9", STRINGS_REL, "sharedStrings.xml"));
    p.set("xl/sharedStrings.xml", STRINGS);
    return p;
}

TEST(CutBooks, NoticesNameTheLoss) {
    const compat::Notice recovered = compat::recovered_archive_notice();
    const compat::Notice lost_strings = compat::lost_strings_notice("Sheet1", 2, "A1");
    struct Case {
        std::string name;
        Bytes bytes;
        std::vector<compat::Notice> notices;  // past the audit's own
        std::size_t cells;
    };
    const auto book = strings_book(TWO_TEXTS);
    const Bytes strings_last = in_order(book, {"xl/sharedStrings.xml"});
    const Bytes sheet_last = in_order(book, {"xl/worksheets/sheet1.xml"});
    const Bytes rels_last = in_order(book, {"xl/_rels/workbook.xml.rels"});
    const std::size_t strings_at = local_header(strings_last, "xl/sharedStrings.xml");
    // Cut offsets count from a local header: 30 fixed bytes, then the name, then the text. The
    // strings' name has 20 letters, so 30 + 20 + STRINGS.size() ends right after the text, which
    // holds only while entries are stored uncompressed. For the sheet, whose name has 24 letters,
    // 60 stops six bytes into its text. With the index case, 3 is past the last string and "x" is
    // no number, so two texts are lost, B2 first, and C2 stays.
    std::vector<Case> cases = {
        {"whole", strings_last, {}, 3},
        {"the directory alone cut",
         prefix(strings_last, local_header(strings_last, "xl/sharedStrings.xml") + 30 + 20 + STRINGS.size()),
         {recovered},
         3},
        {"inside the strings",
         prefix(strings_last, strings_at + 40),
         {recovered, compat::lost_part_notice("xl/sharedStrings.xml"), lost_strings},
         1},
        {"at the strings' header",
         prefix(strings_last, strings_at),
         {recovered, compat::lost_part_notice("xl/sharedStrings.xml"), lost_strings},
         1},
        {"inside the sheet",
         prefix(sheet_last, local_header(sheet_last, "xl/worksheets/sheet1.xml") + 60),
         {recovered, compat::lost_sheet_notice("Sheet1")},
         0},
        {"inside the workbook's relationships",
         prefix(rels_last, local_header(rels_last, "xl/_rels/workbook.xml.rels") + 35),
         {recovered, compat::lost_part_notice("xl/_rels/workbook.xml.rels"), compat::lost_sheet_notice("Sheet1")},
         0},
        // Whole archives whose sheet asks for more than the strings hold.
        {"an index past the strings",
         strings_book("<sheetData><row r=\"2\"><c r=\"B2\" t=\"s\"><v>3</v></c><c r=\"C2\" t=\"s\"><v>1</v></c>"
                      "<c r=\"D2\" t=\"s\"><v>x</v></c></row></sheetData>")
             .bytes(),
         {compat::lost_strings_notice("Sheet1", 2, "B2")},
         1},
        {"no strings part", package_test::book(TWO_TEXTS).bytes(), {compat::lost_strings_notice("Sheet1", 2, "A1")}, 1},
        {"a string cell with no value",
         strings_book("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"/></row></sheetData>").bytes(),
         {},
         0},
    };
    for (const Case& c : cases) {
        auto read = tavrinel_calc_xlsx::read_xlsx(c.bytes);
        ASSERT_TRUE(read) << c.name << ": " << read.error().message;
        std::vector<compat::Notice> told;
        for (const auto& n : read->notices)
            if (n.code == "damaged") told.push_back(n);
        // Compares whole lists, so the order of the notices counts: the recovered archive first,
        // then the lost part, then what the sheet lost.
        EXPECT_EQ(told, c.notices) << c.name;
        // The sheet stays listed even when its part or the workbook's relationships are lost; it
        // then has no cells.
        ASSERT_EQ(read->sheets.size(), 1u) << c.name;
        EXPECT_EQ(read->sheets[0].cells.size(), c.cells) << c.name;
    }
}

// The streaming reader and the tree reader count the same cells: a sheet
// the stream does not take (a byte-order mark) is read by the tree.
TEST(CutBooks, BothCellReadersTellLostStrings) {
    // The three bytes in front are the UTF-8 byte-order mark. The book has no strings part, so the
    // tree reader must report the same two lost texts, A1 first, as the "no strings part" case
    // above.
    const std::string sheet = "\xEF\xBB\xBF" + package_test::sheet(TWO_TEXTS);
    auto p = package_test::book();
    p.set("xl/worksheets/sheet1.xml", sheet);
    auto read = tavrinel_calc_xlsx::read_xlsx(p.bytes());
    ASSERT_TRUE(read) << read.error().message;
    // Reading the last notice needs a list that is not empty.
    ASSERT_FALSE(read->notices.empty());
    EXPECT_EQ(read->notices.back(), compat::lost_strings_notice("Sheet1", 2, "A1"));
}

}  // namespace TAVRINEL_FILE_LOCAL
