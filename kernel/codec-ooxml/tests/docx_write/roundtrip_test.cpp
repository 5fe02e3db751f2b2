// What our own DOCX reader makes of what we write: the fixture set and a
// seeded random set read back to their models, but for the losses below.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/package/opc.h"
#include "fixture_set.h"
#include "projection.h"
#include "random_model.h"
#include "references.h"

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

std::string part_text(const std::vector<uint8_t>& bytes, std::string_view name) {
    auto p = codec_ooxml::opc::Package::open(std::vector<uint8_t>(bytes));
    if (!p) return "<no package>";
    auto bytes_of = p->part(name);
    if (!bytes_of || !*bytes_of) return "<missing " + std::string(name) + ">";
    return std::string((*bytes_of)->begin(), (*bytes_of)->end());
}

// A symbol with no Unicode reading keeps its code and, as the face of its
// character, the font it was read with; it is written back as that font's
// w:sym, and reads back the same.
TEST(WriteRoundTrip, SymbolsKeepTheirFont) {
    const auto bytes = offcrypto_test::test_data("../corpus/data/hw-symbol-fonts.docx");
    auto read = codec_ooxml::docx::read_docx(bytes);
    ASSERT_TRUE(read) << read.error().display();
    std::vector<std::pair<std::string, std::string>> symbols;
    std::string texts;
    for (const tavrinel_text_model::Paragraph* p : read->paragraphs())
        for (const Inline& i : p->inlines)
            if (const auto* t = i.as<Inline::Text>()) {
                const std::string font = t->props.fonts ? t->props.fonts->ascii.value_or("") : "";
                if (font != "Verdana")
                    symbols.emplace_back(font, t->text);
                else
                    texts += t->text;
            }
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Wingdings 2", "\uF052\uF0A3\uF097"}, {"Wingdings 3", "\uF075\uF066"}, {"Webdings", "\uF061\uF034"}};
    EXPECT_EQ(symbols, want);
    EXPECT_EQ(texts, "Boxes  done.Arrows  and ");
    auto saved = write_docx_checked(*read);
    ASSERT_TRUE(saved);
    const std::string document = part_text(*saved, "word/document.xml");
    for (const char* sym :
         {R"(<w:sym w:font="Wingdings 2" w:char="F052"/>)", R"(<w:sym w:font="Wingdings 2" w:char="F097"/>)",
          R"(<w:sym w:font="Wingdings 3" w:char="F075"/>)", R"(<w:sym w:font="Webdings" w:char="F034"/>)"})
        EXPECT_TRUE(document.contains(sym)) << sym << " in " << document;
    auto again = codec_ooxml::docx::read_docx(*saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->sections, read->sections);
}

// A shape type defined by a text box that is written back as a DrawingML
// anchor is carried by the later kept group that names it, once, ahead of
// the group's shapes; a group that defines its own types takes none.
TEST(WriteRoundTrip, AKeptGroupCarriesTheShapeTypesItNames) {
    const auto bytes = offcrypto_test::test_data("../corpus/data/hw-vml-after-anchors.docx");
    auto read = codec_ooxml::docx::read_docx(bytes);
    ASSERT_TRUE(read) << read.error().display();
    auto saved = write_docx_checked(*read);
    ASSERT_TRUE(saved);
    const std::string document = part_text(*saved, "word/document.xml");
    const std::string_view type = "<v:shapetype id=\"_x0000_t202\"";
    EXPECT_EQ(document.find(type), document.rfind(type)) << document;
    const size_t defined = document.find(type), group = document.find("<v:group");
    ASSERT_NE(defined, std::string::npos) << document;
    ASSERT_NE(group, std::string::npos);
    EXPECT_LT(defined, group);
    EXPECT_GT(defined, document.find("First box"));
    EXPECT_LT(defined, document.find("Group box one"));
    // Read again, the group keeps the one definition it has.
    auto again = codec_ooxml::docx::read_docx(*saved);
    ASSERT_TRUE(again);
    auto twice = write_docx_checked(*again);
    ASSERT_TRUE(twice);
    const std::string second = part_text(*twice, "word/document.xml");
    EXPECT_EQ(second.find(type), second.rfind(type));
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
