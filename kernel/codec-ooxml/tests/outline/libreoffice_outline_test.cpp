// A DOCX that LibreOffice wrote with chapter numbering on its heading styles
// (and one heading restarting the count) reads with one outline base, and
// every heading's label is the one LibreOffice prints in its own PDF of the
// file. The files come from tests/data/docx/make_libreoffice_outline.sh.

#include "codec-ooxml/docx/docx.h"
#include "references.h"

#include <gtest/gtest.h>

#include <sstream>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;

// One heading as either side reports it: its text without the number, and the label that precedes
// it.
struct Heading {
    std::string text;
    std::string label;
};

// Walks the blocks in document order and descends into table cells, appending to out. The counter
// is passed by reference because each label depends on the headings counted before it.
void headings(const Document& d, const std::vector<Block>& list, numbering::Numberer& counter,
              std::vector<Heading>& out) {
    for (const Block& b : list) {
        if (const Paragraph* p = b.paragraph()) {
            const auto r = d.styles.resolve_para_in(std::nullopt, p->style ? styles::StyleId(*p->style) : std::nullopt,
                                                    nullptr, p->props);
            // Levels are zero-based, so 0 to 8 pass. Skipped paragraphs never reach the counter
            // and so cannot advance it.
            if (!r.outline_level || *r.outline_level > 8 || !r.numbering) continue;
            const auto n = counter.next(d.numbering, r.numbering->num_id, r.numbering->level);
            out.push_back({p->text(), n ? n->label : "(none)"});
        } else if (const Table* t = b.table()) {
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) headings(d, cell.blocks, counter, out);
        }
    }
}

TEST(OutlineLibreOffice, ChapterNumberingReadsWithOneBaseAndItsLabels) {
    const std::filesystem::path data = std::filesystem::path(TAVRINEL_TEST_DATA) / "docx";
    const auto bytes = offcrypto_test::read_file(data / "outline-chapters.docx");
    auto d = codec_ooxml::docx::read_docx(bytes);
    // Fatal on failure, since everything below dereferences d.
    ASSERT_TRUE(d) << d.error().display();

    int bases = 0;
    // Adds one for a num whose outline names that same num as its base; a num that points to
    // another base adds nothing.
    for (const auto& [id, num] : d->numbering.nums) bases += num.outline && num.outline->base == id;
    EXPECT_EQ(bases, 1);

    std::vector<Heading> read;
    // One counter serves every section, so numbering carries on across section boundaries.
    numbering::Numberer counter;
    for (const Section& s : d->sections) headings(*d, s.blocks, counter, read);

    const auto printed_bytes = offcrypto_test::read_file(data / "outline-chapters.txt");
    std::istringstream printed(std::string(printed_bytes.begin(), printed_bytes.end()));
    std::vector<Heading> expected;
    // Whatever precedes the heading text becomes the label, separator included: "2.1 Scope" with
    // heading "Scope" gives "2.1 ". A line holding only the text is passed over, and the break
    // keeps repeated heading texts from adding a line twice.
    for (std::string line; std::getline(printed, line);)
        for (const Heading& h : read)
            if (line.size() > h.text.size() && line.ends_with(h.text)) {
                expected.push_back({h.text, line.substr(0, line.size() - h.text.size())});
                break;
            }
    // Must stop the test on a mismatch, because the loop indexes both vectors by the same i.
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].text, expected[i].text);
        EXPECT_EQ(read[i].label, expected[i].label) << read[i].text;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
