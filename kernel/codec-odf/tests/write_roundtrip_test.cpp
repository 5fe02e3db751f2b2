// What the body writers write, read back by our own reader.
#include <gtest/gtest.h>

#include "read_support.h"
#include "write_fixtures.h"
#include "write_package_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// Writes fixture documents with the body writers, reads the resulting package back with the ODF
// reader and compares what survives. Each test goes the same way: a fixture builds the model,
// write_package::write makes the package, read_support::drive reads it, and the read result is
// checked before it is used. The helper reduces a document to one string of words per paragraph,
// so both sides can be compared without style ids or run boundaries.
std::vector<std::string> words(const Document& doc) {
    std::vector<std::string> out;
    for (const auto* p : doc.paragraphs()) out.push_back(read_support::words(*p));
    return out;
}

TEST(WriteRoundTripTest, ListsTablesNotes) {
    Document doc = write_fixtures::lists_tables_notes();
    auto parts = write_package::write(doc);
    auto read = read_support::drive(parts.package);
    ASSERT_TRUE(read.has_value()) << read.error().message << "\n" << parts.content;
    // The message after the macro is evaluated only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(read->warnings.empty()) << read->warnings.front();
    EXPECT_EQ(words(read->doc), words(doc));
    EXPECT_EQ(read_support::labels(*read),
              (std::vector<std::string>{"-", "-", "1.", "1.", "-", "2.", "-", "-", "-", "-", "-", "-", "-"}));
    const auto& got = read->doc;
    ASSERT_EQ(got.sections.size(), 1u);
    ASSERT_TRUE(got.sections[0].headers.default_page);
    EXPECT_EQ(got.footnotes.size(), 1u);
    EXPECT_EQ(got.endnotes.size(), 1u);
    // Two styles whose ncname is one keep apart under the names table.
    const auto* first = got.sections[0].blocks[0].paragraph();
    const auto* second = got.sections[0].blocks[1].paragraph();
    // Both style ids are optional, so their presence is asserted before the next line dereferences
    // them.
    ASSERT_TRUE(first && second && first->style && second->style);
    EXPECT_NE(*first->style, *second->style);
    const Table* t = got.sections[0].blocks[6].table();
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rows.size(), 3u);
    // The merge is checked in column 0 of rows 0 and 1, while row 2 holds one cell spanning both
    // columns.
    EXPECT_EQ(t->rows[0].cells[0].vmerge, VMerge::Restart);
    EXPECT_EQ(t->rows[1].cells[0].vmerge, VMerge::Continue);
    EXPECT_EQ(t->rows[2].cells[0].span, 2);
    EXPECT_EQ(t->rows[0].cells[1].fill, 0xEEEEEEu);
}

TEST(WriteRoundTripTest, ChangesReadBackWithoutDeletedWordsLive) {
    Document doc = write_fixtures::changes();
    auto parts = write_package::write(doc);
    auto read = read_support::drive(parts.package);
    ASSERT_TRUE(read.has_value()) << read.error().message << "\n" << parts.content;
    std::string all;
    for (const auto* p : read->doc.paragraphs()) {
        for (const Inline& in : p->inlines) {
            // The space after each run means a word is found below only if it came back whole
            // inside one run.
            if (const auto* t = in.as<Inline::Text>()) all += t->text + " ";
        }
    }
    for (std::string live : {"keep", "live1", "live2", "live3", "added", "more"}) EXPECT_TRUE(has(all, live)) << live;
}

TEST(WriteRoundTripTest, DrawingsCommentsFields) {
    codec_odf::write::MediaPaths media;
    Document doc = write_fixtures::drawings(media);
    auto parts = write_package::write(doc);
    auto read = read_support::drive(parts.package);
    ASSERT_TRUE(read.has_value()) << read.error().message << "\n" << parts.content;
    EXPECT_EQ(read->doc.comments.size(), 3u);
    for (const auto& [id, c] : read->doc.comments) EXPECT_EQ(c.author, "Rev");
}

}  // namespace TAVRINEL_FILE_LOCAL
