// Links as other programs take them: an unstyled run inside a w:hyperlink
// carries a look-less character style (without one, some programs keep the
// target but make no link of the text when they print or export it), and our
// own reader reads that style away again, so the model comes back unchanged.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/package/opc.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;

// The bytes are copied into the package because the caller still needs them for read_docx
// afterwards. A failure comes back as marker text in angle brackets, so a search for wanted XML
// misses and the assertion prints the marker.
std::string part(const std::vector<uint8_t>& bytes, std::string_view name) {
    auto p = codec_ooxml::opc::Package::open(std::vector<uint8_t>(bytes));
    if (!p) return "<no package>";
    auto bytes_of = p->part(name);
    // Two layers are checked: the lookup itself may fail, or it may succeed and hold nothing.
    if (!bytes_of || !*bytes_of) return "<missing " + std::string(name) + ">";
    return std::string((*bytes_of)->begin(), (*bytes_of)->end());
}

// Counts matches that do not overlap, as each search resumes behind the whole match: "aa" in
// "aaaa" gives 2. The text looked for must not be empty, since its length is the step.
size_t count(const std::string& s, std::string_view what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

Inline url(std::string target, std::string tooltip = "") {
    return Inline::LinkStart{LinkTarget{LinkTarget::Kind::Url, std::move(target)}, std::move(tooltip)};
}

Inline bookmark_link(std::string name) {
    return Inline::LinkStart{LinkTarget{LinkTarget::Kind::Bookmark, std::move(name)}, ""};
}

Style character_style(std::string id, std::string name, CharProps props = {}) {
    Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = StyleKind::Character;
    s.char_props = std::move(props);
    return s;
}

CharProps bold() {
    CharProps p;
    p.bold = true;
    return p;
}

// With no style given, the run has none of its own, which is the state in which the writer adds
// the link style.
CharProps italic_in(std::optional<std::string> style = std::nullopt) {
    CharProps p;
    p.italic = true;
    p.style = std::move(style);
    return p;
}

CharProps styled(std::string style) {
    CharProps p;
    p.style = std::move(style);
    return p;
}

// The inlines serve twice: they are what is written, and what the reader must give back.
struct LinkCase {
    std::string what;
    std::vector<Inline> inlines;
    std::vector<Style> styles;
    // In document.xml, and the look-less style's definition in styles.xml
    // (empty: none is written).
    std::vector<std::string> body_has;
    std::string look;
    // Empty leaves the relationships unchecked.
    std::string rels_has = "";
};

TEST(WriteLinks, RunsCarryALinkStyleAndReadBackAsWritten) {
    // This runs from behind w:name to the closing tag with no w:pPr or w:rPr between, so a match
    // shows that the style sets no formatting.
    const std::string look_of = "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>";
    // An address goes through a relationship: w:hyperlink holds r:id, and the target stands in the
    // rels part with its ampersand escaped. A bookmark is named in w:anchor and needs no
    // relationship. Where the sheet has its own italic Hyperlink, the unstyled run gets Hyperlink2
    // and the run that asked for Hyperlink keeps it; one shared name would make the plain link
    // italic.
    const std::vector<LinkCase> cases = {
        {"an external address",
         {text("Go "), url("https://example.org/a?b=1&c=2"), text("there"), Inline::LinkEnd{}},
         {},
         {"<w:hyperlink r:id=\"rIdB1\" w:history=\"1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"
          "<w:t>there</w:t></w:r></w:hyperlink>"},
         "Hyperlink",
         "<Relationship Id=\"rIdB1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "hyperlink\" Target=\"https://example.org/a?b=1&amp;c=2\" TargetMode=\"External\"/>"},
        {"a bookmark in the document",
         {Inline::BookmarkStart{0, "top_1"}, text("Top"), Inline::BookmarkEnd{0}, text(" "), bookmark_link("top_1"),
          text("back"), Inline::LinkEnd{}},
         {},
         {"<w:hyperlink w:anchor=\"top_1\" w:history=\"1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"
          "<w:t>back</w:t></w:r></w:hyperlink>"},
         "Hyperlink"},
        {"display text other than the address, with a tooltip",
         {url("https://example.org/", "tip"), text("Our site"), Inline::LinkEnd{}},
         {},
         {"<w:hyperlink r:id=\"rIdB1\" w:tooltip=\"tip\" w:history=\"1\"><w:r><w:rPr><w:rStyle "
          "w:val=\"Hyperlink\"/></w:rPr><w:t>Our site</w:t></w:r></w:hyperlink>"},
         "Hyperlink"},
        {"formatted runs keep their formatting beside the style",
         {url("https://example.org/"), text("bold ", bold()), text("italic", italic_in()), Inline::LinkEnd{}},
         {},
         {"<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:b/></w:rPr><w:t xml:space=\"preserve\">bold </w:t>",
          "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:i/></w:rPr><w:t>italic</w:t>"},
         "Hyperlink"},
        {"a run with a style of its own keeps it, and no link style is needed",
         {url("https://example.org/"), text("stressed", italic_in("Emphasis")), Inline::LinkEnd{}},
         {character_style("Emphasis", "Emphasis", italic_in())},
         {"<w:r><w:rPr><w:rStyle w:val=\"Emphasis\"/><w:i/></w:rPr><w:t>stressed</w:t>"},
         ""},
        {"a sheet with a Hyperlink style of its own: the link style takes the next free name",
         {url("https://example.org/"), text("plain"), Inline::LinkEnd{}, text(" and "), url("https://example.org/b"),
          text("blue", styled("Hyperlink")), Inline::LinkEnd{}},
         {character_style("Hyperlink", "Hyperlink", italic_in())},
         {"<w:rStyle w:val=\"Hyperlink2\"/></w:rPr><w:t>plain</w:t>",
          "<w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>blue</w:t>"},
         "Hyperlink2"},
        {"text outside a link gets no style", {text("no link here")}, {}, {"<w:r><w:t>no link here</w:t></w:r>"}, ""},
    };
    for (const LinkCase& c : cases) {
        Document doc;
        for (const Style& s : c.styles) doc.styles.styles.emplace(s.id, s);
        Section section;
        section.blocks.push_back(para(c.inlines));
        doc.sections.push_back(std::move(section));

        auto bytes = write_docx_checked(doc);
        // ASSERT ends the whole test here, because the steps below dereference the bytes.
        ASSERT_TRUE(bytes) << c.what;
        const std::string body = part(*bytes, "word/document.xml");
        for (const std::string& want : c.body_has)
            EXPECT_NE(body.find(want), std::string::npos) << c.what << "\n" << body;
        if (!c.rels_has.empty())
            EXPECT_NE(part(*bytes, "word/_rels/document.xml.rels").find(c.rels_has), std::string::npos) << c.what;
        const std::string styles = part(*bytes, "word/styles.xml");
        // A case with an empty look must not gain the style. In the others it stands exactly once,
        // however many runs use it: the bold and the italic run of one link share a single
        // Hyperlink definition.
        if (c.look.empty()) {
            EXPECT_EQ(styles.find(look_of), std::string::npos) << c.what << "\n" << styles;
        } else {
            EXPECT_EQ(count(styles, look_of), 1u) << c.what << "\n" << styles;
            EXPECT_NE(styles.find("<w:style w:type=\"character\" w:styleId=\"" + c.look + "\"><w:name w:val=\"" +
                                  c.look + "\"/>" + look_of),
                      std::string::npos)
                << c.what << "\n"
                << styles;
        }

        auto back = codec_ooxml::docx::read_docx(*bytes);
        ASSERT_TRUE(back) << c.what << ": " << back.error().display();
        // The added style has to be gone after reading, while the sheet's own styles stay, even
        // one that is itself called Hyperlink.
        EXPECT_EQ(back->styles.styles, doc.styles.styles) << c.what;
        ASSERT_FALSE(back->sections.empty()) << c.what;
        ASSERT_FALSE(back->sections[0].blocks.empty()) << c.what;
        // The pointer is tested before use, since a block may be something other than a paragraph.
        const auto* p = back->sections[0].blocks[0].paragraph();
        ASSERT_TRUE(p) << c.what;
        // The list that was written is also the expected result, so the reader has to drop the
        // added link style yet keep a run's own one, such as Emphasis.
        EXPECT_EQ(p->inlines, c.inlines) << c.what;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
