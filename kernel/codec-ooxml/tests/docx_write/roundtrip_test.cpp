// What our own DOCX reader makes of what we write: the fixture set and a
// seeded random set read back to their models, but for the losses below.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "fixture_set.h"
#include "projection.h"
#include "random_model.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;

// Losses, each with its reason (the projection leaves out or rewrites these):
// | written                                      | read back                          | why | | a change id that is not
// a decimal number     | a number above the largest         | the attribute is a decimal number    | | a length that is
// not whole twips             | the nearest whole twip             | every twips attribute is an integer  | | a size
// that is not whole half-points         | the nearest half-point             | w:sz counts half-points              |
// | a highlight of any colour                    | the nearest of the 16 named ones   | w:highlight takes names only |
// | a typeface or tooltip of only characters XML | none                               | they are left out, and an empty
// | |   cannot carry                               |                                    |   value reads as none | | a
// section ending in a table, or empty        | one more, empty paragraph          | its properties need a paragraph |
// | unpaired markers                             | (repaired before writing)          | they have no reading to come
// back to | | media no picture refers to                   | not loaded (the reader's choice)   | |
void expect_same_content(const Document& doc, const std::string& what) {
    auto bytes = write_docx_checked(doc);
    ASSERT_TRUE(bytes) << what;
    auto back = codec_ooxml::docx::read_docx(*bytes);
    ASSERT_TRUE(back) << what << ": " << back.error().display();
    const auto want = project(doc, true), got = project(*back);
    if (got == want) return;
    size_t k = 0;
    while (k < got.size() && k < want.size() && got[k] == want[k]) ++k;
    ADD_FAILURE() << what << ", line " << k << ": read back " << (k < got.size() ? py_repr(got[k]) : "(end)")
                  << ", written " << (k < want.size() ? py_repr(want[k]) : "(end)") << ", after "
                  << (k > 0 ? py_repr(want[k - 1]) : "");
}

TEST(WriteRoundTrip, FixturesReadBackToTheirContent) {
    for (const auto& [name, doc] : fixture_set()) expect_same_content(doc, name);
}

TEST(WriteRoundTrip, RandomModelsReadBackToTheirContent) {
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        Document doc = RandomModel(seed).document();
        // Unpaired markers have no reading to come back to.
        doc.repair_markers();
        expect_same_content(doc, "seed " + std::to_string(seed));
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
