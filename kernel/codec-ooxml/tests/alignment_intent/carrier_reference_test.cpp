// What lxml reads of the custom-properties part our writer leaves: the
// source part's own properties and pids kept, the carrier's two after them,
// and a part within 2 MiB when the paragraph rows run out of budget.
#include "alignment_intent/carrier_package.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "references.h"
#include "testing/reference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using styles::Alignment;
namespace fs = std::filesystem;
using offcrypto_test::quote;

// Enough to overrun the part's limit: 2,097,152 bytes over 100,000 paragraphs leaves about 21
// bytes for each, and a token name alone takes 37.
constexpr int LONG_PARAGRAPHS = 100'000;

bool have_lxml() {
    return offcrypto_test::run("/usr/bin/python3 -c 'import lxml' >/dev/null");
}

// The alignment sits in the style alone and the paragraph only refers to it by the map key "Left".
// There is no custom part behind this document, so the writer has to create one.
Document left_style_document() {
    Document doc;
    styles::Style s;
    s.id = s.name = "Left";
    s.para_props.align = Alignment::Left;
    doc.styles.styles.emplace("Left", s);
    Section section;
    Paragraph p;
    p.style = "Left";
    p.inlines.push_back(Inline::Text{"a", {}});
    section.blocks.push_back(std::move(p));
    doc.sections.push_back(std::move(section));
    return doc;
}

// A document read from a file whose custom-properties part has pids 2 to 5.
Document with_source_properties() {
    using namespace carrier_package;
    // The document comes out of the reader instead of being built by hand, so it brings along a
    // source part whose properties the writer has to keep.
    Package package;
    package.body = para("a", "<w:pStyle w:val=\"Left\"/><w:jc w:val=\"left\"/>");
    package.styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Left\"><w:name w:val=\"Left\"/><w:pPr><w:jc w:val=\"left\"/>"
        "</w:pPr></w:style>";
    std::string props;
    // Pid and name go together, 2 with "user2" up to 5 with "user5", which lets the test match
    // them line by line. The ampersand is already an entity because user_property inserts the
    // value raw.
    for (int pid = 2; pid <= 5; ++pid) props += user_property(pid, "user" + std::to_string(pid), "v &amp; w");
    package.custom = declaration(Transport::Utf8) + "<Properties xmlns=\"" + CUSTOM_NS + "\" xmlns:vt=\"" + VT_NS +
                     "\">" + props + "</Properties>";
    auto read = codec_ooxml::docx::read_docx(zip_builder::stored(package.parts()));
    EXPECT_TRUE(read) << (read ? "" : read.error().display());
    // An empty document on failure keeps the caller running; the line count checked later then
    // fails as well.
    return read ? std::move(*read) : Document{};
}

// Every paragraph with its own right alignment, so each wants a carrier row.
Document long_document() {
    Document doc;
    Section section;
    section.blocks.reserve(LONG_PARAGRAPHS);
    for (int i = 0; i < LONG_PARAGRAPHS; ++i) {
        Paragraph p;
        // Even indexes are left and odd ones right, so neighbours differ and an alignment that
        // slipped by one paragraph would show.
        p.props.align = i % 2 ? Alignment::Right : Alignment::Left;
        p.props.bidi = true;
        p.inlines.push_back(Inline::Text{"paragraph " + std::to_string(i), {}});
        section.blocks.push_back(std::move(p));
    }
    doc.sections.push_back(std::move(section));
    return doc;
}

// The map's keys become file names in one scratch folder, and the script reports on the whole
// folder at once, its lines again grouped by file name. A document that could not be written has
// no file, so the caller checks contains before using at.
std::map<std::string, std::vector<std::string>> script_report(const std::map<std::string, Document>& docs) {
    const fs::path dir = offcrypto_test::scratch() / "carrier-set";
    fs::create_directories(dir);
    for (const auto& [name, doc] : docs) {
        auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
        EXPECT_TRUE(bytes) << name;
        if (bytes) offcrypto_test::write_file(dir / name, *bytes);
    }
    return offcrypto_test::folder_report(std::string(TAVRINEL_TEST_DATA) + "/alignment/check_custom.py", dir);
}

TEST(AlignmentCarrierReference, LxmlReadsThePartWithItsOwnPropertiesKept) {
    TAVRINEL_REQUIRE_REFERENCE(have_lxml(), "python3-lxml");
    const std::string fmtid = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
    const auto report = script_report({{"new.docx", left_style_document()},
                                       {"carried.docx", with_source_properties()},
                                       {"long.docx", long_document()}});
    ASSERT_TRUE(report.contains("new.docx"));
    const auto& created = report.at("new.docx");
    // Five lines: the size, two properties, the catalogue and the tokens. The count is asserted
    // first because the indexes below rely on it.
    ASSERT_EQ(created.size(), 5u) << testing::PrintToString(created);
    EXPECT_EQ(created[1], "property QuobrixAlignmentIntentV1 2 " + fmtid);
    EXPECT_EQ(created[2], "property QuobrixAlignmentCatalogV1 3 " + fmtid);
    EXPECT_EQ(created[3], "catalogue 1");
    EXPECT_EQ(created[4], "tokens 1 0 0");

    ASSERT_TRUE(report.contains("carried.docx"));
    const auto& carried = report.at("carried.docx");
    ASSERT_EQ(carried.size(), 9u) << testing::PrintToString(carried);
    for (int pid = 2; pid <= 5; ++pid)
        EXPECT_EQ(carried[static_cast<size_t>(pid - 1)],
                  "property user" + std::to_string(pid) + " " + std::to_string(pid) + " " + fmtid);
    // The carrier takes the next free pids after the highest in the source, 5, hence 6 and 7.
    EXPECT_EQ(carried[5], "property QuobrixAlignmentIntentV1 6 " + fmtid);
    EXPECT_EQ(carried[6], "property QuobrixAlignmentCatalogV1 7 " + fmtid);

    // The budget runs out: the part stays within 2 MiB, the first paragraphs
    // keep their carriers and every later one goes without.
    ASSERT_TRUE(report.contains("long.docx"));
    const auto& long_report = report.at("long.docx");
    ASSERT_EQ(long_report.size(), 5u) << testing::PrintToString(long_report);
    // Five characters of label come before the number here, and ten, "catalogue ", before the row
    // count below.
    const size_t size = std::stoul(long_report[0].substr(5));
    EXPECT_LE(size, 2'097'152u);
    // A lower bound as well: above 2,093,056 bytes the writer has really used up its budget and
    // has not given up early.
    EXPECT_GT(size, 2'097'152u - 4'096u);
    const int rows = std::stoi(long_report[3].substr(10));
    EXPECT_GT(rows, 1'000);
    EXPECT_LT(rows, LONG_PARAGRAPHS);
    // There are as many tokens as rows, and with n rows the last number is n - 1, just as the
    // single row of new.docx ends in 0.
    EXPECT_EQ(long_report[4], "tokens " + std::to_string(rows) + " 0 " + std::to_string(rows - 1));
}

// Needs no Python. Since only some of the paragraphs get a row, the others must come back with the
// right alignment without one.
TEST(AlignmentCarrierReference, TheLongDocumentReadsBackWithEveryAlignment) {
    const Document doc = long_document();
    const auto bytes = codec_ooxml::docx_write::write_docx_checked(doc);
    ASSERT_TRUE(bytes);
    const auto back = codec_ooxml::docx::read_docx(*bytes);
    ASSERT_TRUE(back) << back.error().display();
    const auto paragraphs = back->paragraphs();
    ASSERT_EQ(paragraphs.size(), static_cast<size_t>(LONG_PARAGRAPHS));
    for (int i = 0; i < LONG_PARAGRAPHS; ++i) {
        ASSERT_EQ(paragraphs[static_cast<size_t>(i)]->props.align, i % 2 ? Alignment::Right : Alignment::Left) << i;
        // The source document has no bookmarks, so any found here would be a token the reader
        // failed to take out.
        for (const auto& in : paragraphs[static_cast<size_t>(i)]->inlines)
            ASSERT_EQ(in.as<Inline::BookmarkStart>(), nullptr) << i;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
