// Seeded random models and the DOCX fixtures as our DOCX reader reads them,
// written by the body writers and read back by our ODF reader.
//
// What comes back differs in ways the formats prescribe, not compared here:
// style ids are the reader's "odt:" forms; a paragraph's direct formatting
// and its table style come back folded into one automatic style; white space
// comes back as ODF collapses it (the writer encodes every space, so words
// and spaces survive); note ids are renumbered; field instruction texts and
// foreign content other than object previews are not written; the cells a
// vertical merge covers hold nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "codec-ooxml/docx/docx.h"
#include "read_support.h"
#include "write_package_support.h"
#include "write_random_model.h"
#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// Each body paragraph's text runs with their bold and italic, joined.
std::vector<std::string> runs_of(const Document& doc) {
    std::vector<std::string> out;
    for (const auto* p : doc.paragraphs()) {
        std::string line;
        for (const Inline& in : p->inlines) {
            if (const auto* t = in.as<Inline::Text>()) {
                for (char c : t->text) {
                    line += c;
                    if (c != ' ') {
                        line += t->props.bold.value_or(false) ? "B" : "";
                        line += t->props.italic.value_or(false) ? "I" : "";
                    }
                }
            }
            if (in.as<Inline::Tab>()) line += "\t";
            if (const auto* b = in.as<Inline::Break>(); b && b->kind == BreakType::Line) line += "\n";
        }
        out.push_back(line);
    }
    return out;
}

// Body paragraph words; a vertically merged cell's continuation is written
// as a covered cell, which holds nothing, so its paragraphs are left out.
void kept_words(const std::vector<Block>& blocks, std::vector<std::string>& out) {
    for (const Block& b : blocks) {
        if (const auto* p = b.paragraph()) {
            out.push_back(read_support::words(*p));
            continue;
        }
        for (const auto& row : b.table()->rows) {
            for (const auto& cell : row.cells) {
                if (cell.vmerge != VMerge::Continue) kept_words(cell.blocks, out);
            }
        }
    }
}

std::vector<std::string> labels(const Document& doc) {
    read_support::Read r;
    r.doc = doc;
    return read_support::labels(r);
}

TEST(RandomRoundTripTest, RunsLabelsAndTablesComeBack) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        Document doc = write_fixtures::random_document(seed);
        auto parts = write_package::write(doc);
        auto read = read_support::drive(parts.package);
        ASSERT_TRUE(read.has_value()) << "seed " << seed << ": " << read.error().message;
        EXPECT_EQ(runs_of(read->doc), runs_of(doc)) << "seed " << seed;
        EXPECT_EQ(read_support::labels(*read), labels(doc)) << "seed " << seed;
        ASSERT_EQ(read->doc.sections.size(), 1u);
        ASSERT_EQ(read->doc.sections[0].blocks.size(), doc.sections[0].blocks.size()) << "seed " << seed;
    }
}

TEST(DocxFixtureRoundTripTest, WordsNotesAndCommentsComeBack) {
    const std::filesystem::path data = std::filesystem::path(TAVRINEL_TEST_DATA) / "../../../codec-ooxml/tests/data";
    std::size_t files = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(data);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const auto& entry = *it;
        // The compatibility scan's packages are single odd constructs, not documents.
        if (entry.is_directory() && entry.path().filename() == "compat") {
            it.disable_recursion_pending();
            continue;
        }
        if (entry.path().extension() != ".docx") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto doc = codec_ooxml::docx::read_docx(bytes);
        if (!doc) continue;  // encrypted and damaged fixtures
        ++files;
        auto parts = write_package::write(*doc);
        auto read = read_support::drive(parts.package);
        ASSERT_TRUE(read.has_value()) << entry.path() << ": " << read.error().message;
        std::vector<std::string> got, want;
        for (const auto* p : read->doc.paragraphs()) got.push_back(read_support::words(*p));
        for (const auto& section : doc->sections) kept_words(section.blocks, want);
        EXPECT_EQ(got, want) << entry.path();
        EXPECT_EQ(read->doc.comments.size(), doc->comments.size()) << entry.path();
        EXPECT_EQ(read->doc.footnotes.size() + read->doc.endnotes.size(), doc->footnotes.size() + doc->endnotes.size())
            << entry.path();
    }
    EXPECT_GT(files, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
