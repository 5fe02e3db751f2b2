// The built-in templates: the ids that find a package and those that do
// not, the packages as the program carries them, and our own reader opening
// each as the document its catalogue row names.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "codec-ooxml/docx/docx.h"
#include "tavrinel-write/model/templates.h"

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_write::templates::bytes;
using tavrinel_write::templates::catalogue;

// The committed package of a catalogue row, named by the row.
std::vector<std::uint8_t> committed(std::size_t row) {
    // Rows are zero-based and padded to two digits: row 0 is 00.docx and row 29 is 29.docx.
    char name[16];
    std::snprintf(name, sizeof name, "%02zu.docx", row);
    std::ifstream in(std::string(TAVRINEL_SOURCE_DIR) + "/ui/tavrinel-write/model/templates/" + name, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which the caller has to treat as a
    // failure.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Ties each catalogue row to a file by position, so inserting or moving a row means renumbering
// the packages to match.
TEST(Templates, EveryCatalogueIdGivesItsCommittedPackage) {
    // The fixed count also keeps the loops over the catalogue from passing on an empty one.
    ASSERT_EQ(catalogue().size(), 30u);
    std::set<std::string_view> ids;
    for (std::size_t i = 0; i < catalogue().size(); ++i) {
        const auto& row = catalogue()[i];
        // insert reports false for an id already seen, so a duplicate fails on its second row.
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        const auto found = bytes(row.id);
        ASSERT_TRUE(found) << row.id;
        const auto want = committed(i);
        ASSERT_FALSE(want.empty()) << row.id;
        EXPECT_TRUE(std::ranges::equal(*found, want)) << row.id;
        // Handed out in place, not copied.
        EXPECT_EQ(bytes(row.id)->data(), found->data()) << row.id;
        EXPECT_FALSE(row.title.empty() || row.category.empty() || row.description.empty()) << row.id;
    }
}

// Lookup respects case, spaces and full length. The last case is eight characters long with a NUL
// at the end; a comparison that stopped at the NUL would wrongly accept it as memo-a4.
TEST(Templates, IdsAreExact) {
    struct Case {
        std::string id;
        bool found;
    } cases[] = {
        {"memo-a4", true},
        {"Memo-a4", false},
        {"memo-a4 ", false},
        {" memo-a4", false},
        {"memo", false},
        {"", false},
        {"MEMO-A4", false},
        {"memo-a", false},
        {"claim-a4", true},
        {"reconciliation-act-a4", true},
        {"meeting-notes", true},
        {"meeting-note", false},
        {std::string("memo-a4\0", 8), false},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes(c.id).has_value(), c.found) << '"' << c.id << '"';
}

// An older name has to resolve to the very same bytes as its current id, shown by equal address
// and size, while staying out of the catalogue so that it is not listed as a second template.
TEST(Templates, OlderNamesAreTheirTemplates) {
    const std::pair<const char*, const char*> names[] = {{"meeting-notes", "meeting-minutes"},
                                                         {"technical-spec-a4", "terms-of-reference-a4"}};
    for (const auto& [older, id] : names) {
        const auto given = bytes(older), kept = bytes(id);
        ASSERT_TRUE(given && kept) << older;
        EXPECT_EQ(given->data(), kept->data()) << older;
        EXPECT_EQ(given->size(), kept->size()) << older;
        for (const auto& row : catalogue()) EXPECT_NE(row.id, older);
    }
}

TEST(Templates, PackagesDiffer) {
    std::set<const std::uint8_t*> seen;
    for (const auto& row : catalogue()) EXPECT_TRUE(seen.insert(bytes(row.id)->data()).second) << row.id;
    // Different addresses alone would not rule out equal contents, so one pair is also compared
    // byte by byte.
    EXPECT_FALSE(std::ranges::equal(*bytes("memo-a4"), *bytes("trip-report-a4")));
}

TEST(Templates, OurReaderOpensEachWithoutANotice) {
    for (const auto& row : catalogue()) {
        const auto read = codec_ooxml::docx::read_docx_with_notices(*bytes(row.id));
        ASSERT_TRUE(read) << row.id << ": " << read.error().display();
        // The message is evaluated only when the check fails, and then notices is not empty, so
        // front() is valid.
        EXPECT_TRUE(read->notices.empty()) << row.id << ": " << read->notices.front().text();
        const auto& values = read->document.properties.values;
        ASSERT_TRUE(values && values->title) << row.id;
        EXPECT_EQ(*values->title, row.title) << row.id;
        ASSERT_EQ(read->document.sections.size(), 1u) << row.id;
        // Without this, a package read as a titled page with no content would pass the remaining
        // checks.
        EXPECT_FALSE(read->document.sections[0].blocks.empty()) << row.id;
        // A4 ids end so; the others are on Letter. EMU = twips · 635.
        const bool a4 = row.id.ends_with("-a4");
        const auto& page = read->document.sections[0].props;
        // The order is width, height, top and bottom margin, left and right margin. A twip is
        // 1/1440 inch and an inch is 914400 EMU, hence 635. Letter width is 12240 * 635 = 7772400
        // EMU, or 8.5 inches.
        const std::int64_t twips[] = {a4 ? 11906 : 12240, a4 ? 16838 : 15840, a4 ? 1134 : 1008, a4 ? 1134 : 1440};
        EXPECT_EQ(page.page_width.emu, twips[0] * 635) << row.id;
        EXPECT_EQ(page.page_height.emu, twips[1] * 635) << row.id;
        EXPECT_EQ(page.margin_top.emu, twips[2] * 635) << row.id;
        EXPECT_EQ(page.margin_bottom.emu, twips[2] * 635) << row.id;
        EXPECT_EQ(page.margin_left.emu, twips[3] * 635) << row.id;
        EXPECT_EQ(page.margin_right.emu, twips[3] * 635) << row.id;
        // Half an inch on both paper sizes, so it stays outside the table.
        EXPECT_EQ(page.header_distance.emu, 720 * 635) << row.id;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
