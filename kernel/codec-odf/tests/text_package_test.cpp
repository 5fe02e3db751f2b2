// Whole packages from write_odt and write_ott: the body at section level,
// the entries written for what the document holds, and what our reader
// makes of them.
#include <gtest/gtest.h>

#include <functional>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "read_support.h"
#include "write_package_support.h"
#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// EMU in a point, as the model's lengths are counted.
constexpr std::int64_t PT = 12700;

// A section starts a new page unless the caller says otherwise, so the cases name the start only
// where it is continuous.
Section section(std::vector<Block> blocks, SectionStart start = SectionStart::NextPage) {
    Section s;
    s.blocks = std::move(blocks);
    s.props.start = start;
    return s;
}

// Names come in the order the archive lists them, and the tests compare that order too.
std::vector<std::string> entry_names(const std::vector<std::uint8_t>& package) {
    std::vector<std::string> out;
    auto zip = tavrinel_archive::zip::ZipArchive::open(package);
    // ASSERT cannot be used in a function that returns a value, so a package that does not open is
    // recorded as a failure and gives an empty list.
    EXPECT_TRUE(zip.has_value());
    if (zip) {
        for (const auto& e : zip->entries()) out.push_back(e.name);
    }
    return out;
}

// The body inside office:text.
std::string body_of(const std::string& content) {
    auto from = content.find("<office:text>");
    auto to = content.find("</office:text>");
    if (from == std::string::npos || to == std::string::npos) return {};
    // Steps past the opening tag, so the result holds only the children.
    from += std::string_view("<office:text>").size();
    return content.substr(from, to - from);
}

// Joins the words of the paragraphs with single spaces. Blocks that are not paragraphs are passed
// over.
std::string story_words(const std::vector<Block>& story) {
    std::string out;
    for (const Block& b : story) {
        if (const Paragraph* p = b.paragraph()) out += (out.empty() ? "" : " ") + read_support::words(*p);
    }
    return out;
}

Revision insertion(std::string id) {
    Revision r;
    r.kind = RevisionKind::Insert;
    r.id = std::move(id);
    r.author = "Ред";
    return r;
}

// The id is copied, not moved, into the start marker. Braced lists are evaluated from left to
// right, so the end marker still needs it afterwards.
Paragraph inserted(std::string words, std::string id) {
    return para(
        {Inline::RevisionStart{insertion(id)}, text(std::move(words)), Inline::RevisionEnd{RevisionKind::Insert, id}});
}

TEST(TextPackageTest, SectionsInTheBody) {
    struct Case {
        std::string name;
        std::function<Document()> make;
        std::string body;
    };
    // Builds a document from sections alone; with an empty list it has no content at all, and the
    // first case shows that the body still needs a paragraph.
    auto doc_of = [](std::vector<Section> sections) {
        Document d;
        d.sections = std::move(sections);
        return d;
    };
    const std::vector<Case> cases = {
        {"no sections is one empty paragraph", [&] { return doc_of({}); }, "<text:p/>"},
        {"a continuous first section still starts page M0",
         [&] { return doc_of({section({para({text("a")})}, SectionStart::Continuous)}); },
         R"(<text:p text:style-name="P1">a</text:p>)"},
        {"a continuous second section is a text section in the running page",
         [&] {
             // The second section is wrapped in text:section because it stays on the running page.
             // Its name counts from 1 by its place in the document, hence "Раздел2" for the first
             // one wrapped.
             return doc_of({section({para({text("a")})}), section({para({text("b")})}, SectionStart::Continuous)});
         },
         R"(<text:p text:style-name="P1">a</text:p>)"
         R"(<text:section text:style-name="Sect1" text:name="Раздел2"><text:p>b</text:p></text:section>)"},
        {"sections alike share a style, columns make another",
         [&] {
             // "b" and "d" have the same properties and share Sect1, while the two columns of "c"
             // need Sect2. The names still run on as 2, 3 and 4.
             Section two = section({para({text("c")})}, SectionStart::Continuous);
             two.props.columns = 2;
             two.props.column_spacing = Length{18 * PT};
             return doc_of({section({para({text("a")})}), section({para({text("b")})}, SectionStart::Continuous), two,
                            section({para({text("d")})}, SectionStart::Continuous)});
         },
         R"(<text:p text:style-name="P1">a</text:p>)"
         R"(<text:section text:style-name="Sect1" text:name="Раздел2"><text:p>b</text:p></text:section>)"
         R"(<text:section text:style-name="Sect2" text:name="Раздел3"><text:p>c</text:p></text:section>)"
         R"(<text:section text:style-name="Sect1" text:name="Раздел4"><text:p>d</text:p></text:section>)"},
        {"a page break before a continuous section makes it a page of its own",
         [&] {
             // The break at the end of "a" becomes the page start of "b": no break is left in the
             // text, and "b" gets the paragraph style P2 instead of a text:section.
             return doc_of({section({para({text("a"), Inline::Break{BreakType::Page, {}}})}),
                            section({para({text("b")})}, SectionStart::Continuous)});
         },
         R"(<text:p text:style-name="P1">a</text:p><text:p text:style-name="P2">b</text:p>)"},
    };
    for (const Case& c : cases) {
        auto parts = write_package::write(c.make());
        EXPECT_EQ(body_of(parts.content), c.body) << c.name << "\n" << parts.content;
    }
    // The cases above look only at the body. This document checks the definitions behind the
    // names: Sect1 with empty properties and Sect2 with the columns, 18pt apart.
    Document d;
    Section two = section({para({text("c")})}, SectionStart::Continuous);
    two.props.columns = 2;
    two.props.column_spacing = Length{18 * PT};
    d.sections = {section({para({text("a")})}), section({para({text("b")})}, SectionStart::Continuous), two};
    auto parts = write_package::write(d);
    EXPECT_TRUE(has(parts.content,
                    R"(<style:style style:name="Sect1" style:family="section">)"
                    R"(<style:section-properties></style:section-properties></style:style>)"
                    R"(<style:style style:name="Sect2" style:family="section"><style:section-properties>)"
                    R"(<style:columns fo:column-count="2" fo:column-gap="18pt"/>)"
                    R"(</style:section-properties></style:style>)"))
        << parts.content;
    // A page section has no element of its own in the body. Its first paragraph's style names the
    // master page, and that is what starts the page.
    EXPECT_TRUE(has(parts.content, R"(<style:style style:name="P1" style:family="paragraph")"
                                   R"( style:master-page-name="M0">)"))
        << parts.content;
}

TEST(TextPackageTest, EntriesFollowWhatTheDocumentHolds) {
    struct Case {
        std::string name;
        std::function<void(Document&)> edit;
        std::vector<std::string> entries;
    };
    // The order is compared as well as the names. The mimetype entry must come first in an ODF
    // package so that the type can be recognised at the front of the file.
    const std::vector<std::string> plain = {"mimetype", "content.xml",  "styles.xml",
                                            "meta.xml", "settings.xml", "META-INF/manifest.xml"};
    const std::vector<Case> cases = {
        {"a plain document", [](Document&) {}, plain},
        {"one compatibility switch",
         [](Document& d) { d.settings.split_page_break_and_paragraph_mark = false; },
         {"mimetype", "content.xml", "styles.xml", "meta.xml", "settings.xml", "VididadoDedude/compatibility.xml",
          "META-INF/manifest.xml"}},
        {"pictures in key order, whether used or not",
         [](Document& d) {
             // The keys are added out of order, yet "a" is named first and takes img.png, leaving
             // 2_img.png to "b". In the third key only the part after the slash is kept and its
             // backslash becomes an underscore: ..\x.jpg gives .._x.jpg.
             d.media["b/img.png"] = {"image/png", {1, 2, 3}};
             d.media["a/img.png"] = {"image/png", {4, 5}};
             d.media["c/..\\x.jpg"] = {"image/jpeg", {6}};
         },
         {"mimetype", "content.xml", "styles.xml", "meta.xml", "settings.xml", "Pictures/img.png", "Pictures/2_img.png",
          "Pictures/.._x.jpg", "META-INF/manifest.xml"}},
        {"properties from DOCX are carried",
         [](Document& d) {
             auto got = properties::DocumentProperties::from_xml(
                 properties::PropertySource::Docx,
                 R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
                 R"( xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>План</dc:title></cp:coreProperties>)");
             // ASSERT returns only from this lambda. The test is marked as failed, but the case
             // goes on with the properties unset.
             ASSERT_TRUE(got.has_value());
             d.properties = *got;
         },
         {"mimetype", "content.xml", "styles.xml", "meta.xml", "Quobrix/document-properties.xml", "settings.xml",
          "META-INF/manifest.xml"}},
    };
    for (const Case& c : cases) {
        Document doc;
        // The paragraph goes in before the edit, so each package has a body, and entries differ
        // only through what the edit adds.
        doc.sections.push_back(section({para({text("x")})}));
        c.edit(doc);
        auto package = codec_odf::write::write_odt(doc);
        EXPECT_EQ(entry_names(package), c.entries) << c.name;
        auto read = codec_odf::read::read_odt(package);
        ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().display();
        // These comparisons run for every case, so a plain document also shows that the reader
        // invents no switch, title or source format.
        EXPECT_EQ(read->document.settings.split_page_break_and_paragraph_mark,
                  doc.settings.split_page_break_and_paragraph_mark)
            << c.name;
        EXPECT_EQ(read->document.properties.values->title, doc.properties.values->title) << c.name;
        EXPECT_EQ(read->document.properties.source_format, doc.properties.source_format) << c.name;
    }
    Document doc;
    doc.settings.split_page_break_and_paragraph_mark = false;
    // The entry is compared whole: only the switch that was set is written, and false is written
    // as 0.
    EXPECT_EQ(write_package::entry(codec_odf::write::write_odt(doc), "VididadoDedude/compatibility.xml"),
              R"(<c:compatibility xmlns:c="urn:tavrineloffice:compatibility:v1" version="1">)"
              R"(<c:splitPgBreakAndParaMark val="0"/></c:compatibility>)");
}

TEST(TextPackageTest, FramesReferToThePicturePaths) {
    Document doc;
    doc.media["a/img.png"] = {"image/png", {1}};
    doc.media["b/img.png"] = {"image/png", {2}};
    Inline::Picture pic;
    // Both keys end in the same file name, so the frame must refer to the renamed entry,
    // Pictures/2_img.png. A link built from the key alone would show the other picture.
    pic.media = "b/img.png";
    pic.width = pic.height = Length{10 * PT};
    doc.sections.push_back(section({para({pic})}));
    auto parts = write_package::write(doc);
    EXPECT_TRUE(has(parts.content, R"(xlink:href="Pictures/2_img.png")")) << parts.content;
    auto read = codec_odf::read::read_odt(parts.package);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    // Only the pictures a frame shows are read.
    ASSERT_EQ(read->document.media.size(), 1u);
    // The single byte 2 tells the picture of "b" from that of "a", whatever key the reader gave
    // it.
    EXPECT_EQ(read->document.media.begin()->second.data, std::vector<std::uint8_t>{2});
}

// The setting follows the changes that reached the file, not those the document holds.
TEST(TextPackageTest, ShowChangesWhenAChangeWasWritten) {
    struct Case {
        std::string name;
        std::function<void(Section&)> edit;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"no change", [](Section&) {}, false},
        {"a change in the body", [](Section& s) { s.blocks.push_back(inserted("new", "1")); }, true},
        {"a change in a header only",
         [](Section& s) { s.headers.default_page = std::vector<Block>{inserted("h", "2")}; }, true},
        {"a change in a first-page footer not written",
         [](Section& s) { s.footers.first_page = std::vector<Block>{inserted("f", "3")}; }, false},
    };
    for (const Case& c : cases) {
        Document doc;
        // The title-page flag stays unset, so the first-page footer of the last case is not
        // written, and its change must not switch the setting on.
        doc.sections.push_back(section({para({text("x")})}));
        c.edit(doc.sections[0]);
        auto settings = write_package::entry(codec_odf::write::write_odt(doc), "settings.xml");
        // The item is matched together with its value, so a setting written as false and one left
        // out both count as not shown.
        EXPECT_EQ(has(settings, R"(<config:config-item config:name="ShowChanges" config:type="boolean">true)"), c.shown)
            << c.name;
    }
}

// A document that needs every optional entry.
Document full_document() {
    // Each call must build an equal document, because the template test compares its own copy with
    // a second one.
    Document doc;
    doc.media["m/img.png"] = {"image/png", std::vector<std::uint8_t>(300, 9)};
    doc.settings.suppress_spacing_before_after_page_break = true;
    auto got = properties::DocumentProperties::from_xml(
        properties::PropertySource::Docx,
        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
        R"( xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>T</dc:title></cp:coreProperties>)");
    // A failed parse raises nothing here, but the properties entry would then be missing and the
    // caller's count of nine entries would fail.
    if (got) doc.properties = *got;
    // The break stands in the middle of the story, with an empty paragraph after it, and a
    // continuous and a page-starting section follow, so the body holds more than plain text.
    Section s = section({para({text("a"), Inline::Break{BreakType::Page, {}}}), para({})});
    s.headers.default_page = std::vector<Block>{inserted("h", "1")};
    doc.sections.push_back(s);
    doc.sections.push_back(section({para({text("b")})}, SectionStart::Continuous));
    doc.sections.push_back(section({para({text("c")})}));
    return doc;
}

TEST(TextPackageTest, TemplateDiffersInMimetypeAndManifestRootOnly) {
    const Document doc = full_document();
    auto odt = codec_odf::write::write_odt(doc);
    auto ott = codec_odf::write::write_ott(doc);
    auto names = entry_names(odt);
    ASSERT_EQ(names, entry_names(ott));
    // Six entries of a plain document, plus the picture, the compatibility switch and the document
    // properties. The count makes sure that the loop below compares the optional ones too.
    ASSERT_EQ(names.size(), 9u);
    for (const std::string& name : names) {
        std::string a = write_package::entry(odt, name), b = write_package::entry(ott, name);
        if (name == "mimetype") {
            EXPECT_EQ(a, "application/vnd.oasis.opendocument.text");
            EXPECT_EQ(b, "application/vnd.oasis.opendocument.text-template");
        } else if (name == "META-INF/manifest.xml") {
            // Removes the 9 characters of "-template" at the first place it occurs, which makes a
            // template's manifest equal to a document's. A second occurrence would remain and fail
            // the comparison; a document's manifest passes through unchanged.
            auto root = [](std::string s) {
                auto at = s.find("opendocument.text-template");
                if (at != std::string::npos) s.erase(at + std::string_view("opendocument.text").size(), 9);
                return s;
            };
            // Without this check the next one would also pass if the template's manifest had been
            // written as a document's.
            EXPECT_NE(a, b);
            EXPECT_EQ(root(a), root(b));
        } else {
            EXPECT_EQ(a, b) << name;
        }
    }
    // The reader must tell the two apart, since their other entries are equal.
    EXPECT_FALSE(codec_odf::read::read_odt(odt)->template_);
    EXPECT_TRUE(codec_odf::read::read_odt(ott)->template_);
    // Writing changes nothing in the caller's document.
    EXPECT_EQ(doc, full_document());
}

TEST(TextPackageTest, PageSectionsReadBack) {
    Document doc;
    // The two sections differ in size, orientation, columns and stories, so a layout or story
    // attached to the wrong one shows up. Lengths are whole points, which lets them be compared
    // exactly after the round trip.
    Section a = section({para({text("one")})});
    a.props.page_width = Length{420 * PT};
    a.props.page_height = Length{595 * PT};
    a.headers.default_page = std::vector<Block>{para({text("head")})};
    Section b = section({para({text("two")})});
    b.props.page_width = Length{842 * PT};
    b.props.page_height = Length{595 * PT};
    b.props.landscape = true;
    b.props.columns = 2;
    b.props.column_spacing = Length{24 * PT};
    b.footers.even_page = std::vector<Block>{para({text("even foot")})};
    doc.sections = {a, b};
    auto parts = write_package::write(doc);
    auto read = codec_odf::read::read_odt(parts.package);
    ASSERT_TRUE(read.has_value()) << read.error().display();
    const auto& got = read->document.sections;
    // The count comes first, since the indexing below does not check it.
    ASSERT_EQ(got.size(), 2u) << parts.styles;
    EXPECT_EQ(got[0].props.page_width, a.props.page_width);
    EXPECT_EQ(got[0].props.page_height, a.props.page_height);
    EXPECT_FALSE(got[0].props.landscape);
    // The story is optional and is taken out on the next line, so it must be present before the
    // words are compared.
    ASSERT_TRUE(got[0].headers.default_page);
    EXPECT_EQ(story_words(*got[0].headers.default_page), "head");
    EXPECT_EQ(got[1].props.page_width, b.props.page_width);
    EXPECT_TRUE(got[1].props.landscape);
    EXPECT_EQ(got[1].props.columns, 2);
    EXPECT_EQ(got[1].props.column_spacing, b.props.column_spacing);
    // The even-page footer travels as a left footer in the master page and must come back as an
    // even-page story, not as the default one.
    ASSERT_TRUE(got[1].footers.even_page);
    EXPECT_EQ(story_words(*got[1].footers.even_page), "even foot");
}

}  // namespace TAVRINEL_FILE_LOCAL
