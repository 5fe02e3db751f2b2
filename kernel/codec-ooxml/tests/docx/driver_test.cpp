/*
 * Builds small DOCX packages in memory and runs the whole document read on them, from finding the
 * main part to the finished document with its notices. Helpers assemble the relationship, document
 * and settings parts, and the ZIP builder packs them, with padding or a bad checksum where a test
 * needs a large or damaged entry. Tests of the sequence pass in a Recorder, which stands in for
 * the outside steps and logs at which step number they are called. The others compare the
 * resulting document, the exact error text or the notices, which separates faults that end a read
 * from those that are merely reported.
 */
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx/styles.h"

#include "snippets.h"
#include "zip_builder.h"

#include "tavrinel-archive/cfb_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using codec_ooxml::docx::DocxError;
using zip_builder::Bytes;
using Parts = std::vector<std::pair<std::string, std::string>>;

const std::string REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
// Prefix for relationship types: rels() appends a short word such as "settings" to it to form the
// full type.
const std::string T = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Each item is an id, a short type word and a target. Nothing is escaped or checked for
// duplicates, which lets a test give two relationships the same id on purpose.
std::string rels(const std::vector<std::array<std::string, 3>>& items) {
    std::string s = "<Relationships xmlns=\"" + REL_NS + "\">";
    for (const auto& [id, type, target] : items)
        s += "<Relationship Id=\"" + id + "\" Type=\"" + T + type + "\" Target=\"" + target + "\"/>";
    return s + "</Relationships>";
}

std::string document(const std::string& body) {
    return "<w:document" + snippets::NAMESPACES + "><w:body>" + body + "</w:body></w:document>";
}

// The properties are raw XML, and without them the pPr element is left out entirely instead of
// being written empty.
std::string para(const std::string& text, const std::string& ppr = "") {
    return "<w:p>" + (ppr.empty() ? "" : "<w:pPr>" + ppr + "</w:pPr>") + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Must stay below REL_NS and T. Namespace-scope strings in one source file are initialised in
// order of definition, and this call uses both of them.
const std::string PACKAGE_RELS = rels({{"rId1", "officeDocument", "word/document.xml"}});

// The smallest package that reads: package relationships and a main part. Tests that need no
// package relationships, or broken ones, have to list their parts themselves.
Parts basic(const std::string& body, Parts more = {}) {
    Parts p = {{"_rels/.rels", PACKAGE_RELS}, {"word/document.xml", document(body)}};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

// Uses at(), so a document without sections or blocks throws and fails the test instead of reading
// out of bounds.
std::string first_text(const Document& d) {
    return d.sections.at(0).blocks.at(0).paragraph()->text();
}

// Missing and broken are treated differently. Without package relationships, or with a target that
// does not exist, the reader falls back to word/document.xml, but relationships that exist and do
// not parse end the read. In "<a></b>" the opening tag takes bytes 0 to 2, so the mismatched end
// tag is reported at byte 3. The part name can appear twice because an outer layer puts its own
// name before the inner message.
TEST(DocxRead, MainPartChoiceAndErrors) {
    struct Case {
        std::string what;
        Parts parts;
        std::string error;  // empty: reads, and the first paragraph is "main"
    };
    const std::string main = document(para("main"));
    const Case cases[] = {
        {"officeDocument target",
         {{"_rels/.rels", rels({{"r", "officeDocument", "doc/main.xml"}})}, {"doc/main.xml", main}},
         ""},
        {"missing target falls back",
         {{"_rels/.rels", rels({{"r", "officeDocument", "doc/none.xml"}})}, {"word/document.xml", main}},
         ""},
        {"no package relationships", {{"word/document.xml", main}}, ""},
        {"both missing", {{"_rels/.rels", PACKAGE_RELS}}, "нет word/document.xml / no main document part"},
        {"errors name the part read",
         {{"_rels/.rels", rels({{"r", "officeDocument", "doc/main.xml"}})}, {"doc/main.xml", "<a></b>"}},
         "doc/main.xml: XML: закрывающий тег не совпадает / mismatched end tag (байт / byte 3)"},
        {"no body",
         {{"word/document.xml", "<w:document" + snippets::NAMESPACES + "/>"}},
         "word/document.xml: нет w:body / no w:body"},
        {"broken package relationships",
         {{"_rels/.rels", "<a></b>"}, {"word/document.xml", main}},
         "_rels/.rels: _rels/.rels: XML: закрывающий тег не совпадает / mismatched end tag (байт / byte 3)"},
        {"broken main relationships",
         {{"word/document.xml", main}, {"word/_rels/document.xml.rels", "<a></b>"}},
         "word/document.xml: word/_rels/document.xml.rels: XML: закрывающий тег не совпадает / mismatched end tag "
         "(байт / byte 3)"},
    };
    // The result is asserted before it is used on either path, because value and error may each be
    // read only when that side is held.
    for (const Case& c : cases) {
        auto d = codec_ooxml::docx::read_docx(zip_builder::stored(c.parts));
        if (c.error.empty()) {
            ASSERT_TRUE(d) << c.what << ": " << d.error();
            EXPECT_EQ(first_text(*d), "main") << c.what;
        } else {
            ASSERT_FALSE(d) << c.what;
            EXPECT_EQ(d.error().display(), c.error) << c.what;
        }
    }
}

TEST(DocxRead, NotAZipAndCompoundFiles) {
    // A compound file without "EncryptionInfo" (a legacy document renamed)
    // is not asked a password: it fails as not a ZIP through both entries.
    tavrinel_archive::cfb_write::CfbWriter w;
    w.add("WordDocument", std::vector<uint8_t>(600, 7));
    const Bytes legacy = std::move(w).finish();
    // Two layers contribute to this text: the document reader's own wording, then the message of
    // the ZIP layer after the colon.
    const std::string not_zip = "не ZIP / not a ZIP: ZIP: не ZIP-архив / not a ZIP archive";
    EXPECT_EQ(codec_ooxml::docx::read_docx(legacy).error().display(), not_zip);
    EXPECT_EQ(codec_ooxml::docx::read_docx_with_password(legacy, "pw").error().display(), not_zip);
    EXPECT_EQ(codec_ooxml::docx::read_docx(Bytes{}).error().kind, DocxError::Kind::NotZip);
    EXPECT_EQ(codec_ooxml::docx::read_docx(zip_builder::bytes("plain text")).error().display(), not_zip);
}

// Three sections come out of two bodies. The sectPr at the end of the first body closes the
// section with "a", the one inside the paragraph closes the section with "b", and "c" is left for
// a last section that no sectPr describes. That one must get default properties and not inherit
// landscape from the first; its default width of 7772400 is 8.5 inches * 914400.
TEST(DocxRead, BodiesAndTheLastSection) {
    auto d = codec_ooxml::docx::read_docx(zip_builder::stored(
        {{"word/document.xml", "<w:document" + snippets::NAMESPACES + "><w:body>" + para("a") +
                                   "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\" w:orient=\"landscape\"/></w:sectPr>"
                                   "</w:body><w:body>" +
                                   para("b", "<w:sectPr/>") + para("c") + "</w:body></w:document>"}}));
    ASSERT_TRUE(d) << d.error();
    ASSERT_EQ(d->sections.size(), 3u);
    EXPECT_TRUE(d->sections[0].props.landscape);
    EXPECT_EQ(d->sections[1].blocks.size(), 1u);
    EXPECT_EQ(d->sections[2].blocks[0].paragraph()->text(), "c");
    const SectionProps letter;
    EXPECT_EQ(d->sections[2].props, letter);
    EXPECT_EQ(d->sections[2].props.page_width, styles::Length{7772400});
    EXPECT_FALSE(d->sections[2].title_page);
}

// The settings part is reached through the main part's relationships, whose targets are relative
// to word/, so both entries are needed for the settings to take effect.
Parts with_settings(const std::string& settings_children, const std::string& body) {
    return basic(body, {{"word/_rels/document.xml.rels", rels({{"s", "settings", "settings.xml"}})},
                        {"word/settings.xml",
                         "<w:settings" + snippets::NAMESPACES + ">" + settings_children + "</w:settings>"}});
}

// The same "left" in the file becomes Start in mode 12 and Left from 13 upwards. A settings part
// without the mode, and a package without a settings part, both behave like the newer modes.
TEST(DocxRead, CompatibilityModeSetsLogicalAlignment) {
    const std::string left = para("x", "<w:jc w:val=\"left\"/>");
    auto mode = [](int m) {
        return "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"u\" w:val=\"" + std::to_string(m) +
               "\"/></w:compat>";
    };
    const std::pair<std::string, styles::Alignment> cases[] = {
        {mode(12), styles::Alignment::Start}, {mode(13), styles::Alignment::Left}, {mode(14), styles::Alignment::Left},
        {mode(15), styles::Alignment::Left},  {"", styles::Alignment::Left},
    };
    for (const auto& [settings, align] : cases) {
        auto d = codec_ooxml::docx::read_docx(zip_builder::stored(with_settings(settings, left)));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->sections[0].blocks[0].paragraph()->props.align, align) << settings;
    }
    auto none = codec_ooxml::docx::read_docx(zip_builder::stored(basic(left)));
    EXPECT_EQ(none->sections[0].blocks[0].paragraph()->props.align, styles::Alignment::Left);
}

// Records the steps and where each outside call lands.
struct Recorder : codec_ooxml::docx::Steps {
    int current = 0;
    std::vector<int> steps;
    std::vector<std::pair<std::string, int>> calls;
    // Paths that headers_footers appends to the media list, so a test can request media without
    // putting any drawing in the body.
    std::vector<std::string> media_to_add;
    // Stays empty until headers_footers runs, which keeps "never called" distinct from a flag that
    // is false.
    std::optional<bool> even_and_odd;
    std::vector<std::string> targets;
    // An empty string means success; anything else is returned as the error of that step.
    std::string fail_import, fail_attach;

    // The driver has to announce a step before making its calls, or they would be logged under the
    // previous number.
    void begin(int step) override {
        current = step;
        steps.push_back(step);
    }
    void note(std::string what) { calls.emplace_back(std::move(what), current); }
    std::expected<codec_ooxml::properties::Import, std::string> property_import(
        const codec_ooxml::opc::Package&) override {
        note("property_import");
        if (!fail_import.empty()) return std::unexpected(fail_import);
        return codec_ooxml::properties::Import{};
    }
    std::optional<codec_ooxml::alignment_intent::Import> alignment_import(const codec_ooxml::opc::Package&,
                                                                          codec_ooxml::properties::Import&) override {
        note("alignment_import");
        return std::nullopt;
    }
    // Hands back the raw bytes as the text of one paragraph, so a test can tell from the document
    // which chunk was spliced in.
    std::vector<Block> chunk_blocks(std::span<const uint8_t> bytes, std::string_view) override {
        note("chunk_blocks");
        Paragraph p;
        p.inlines.emplace_back(Inline::Text{std::string(bytes.begin(), bytes.end()), {}});
        return {Block(p)};
    }
    // The shared state is sampled at the moment of this call, which shows that the settings were
    // read before headers and footers needed them.
    std::expected<void, codec_ooxml::docx::HeaderFooterOverflow> headers_footers(
        const codec_ooxml::opc::Package&, const std::vector<codec_ooxml::opc::Relationship>&, std::vector<Section>&,
        const std::vector<codec_ooxml::docx::SectRefs>&, std::vector<std::string>& media,
        const codec_ooxml::docx::ThemeColors&, const std::shared_ptr<codec_ooxml::docx::SharedState>& shared) override {
        note("headers_footers");
        even_and_odd = shared->even_and_odd_headers;
        media.insert(media.end(), media_to_add.begin(), media_to_add.end());
        return {};
    }
    codec_ooxml::docx::Notes notes(const codec_ooxml::opc::Package&, const std::string& part, std::string_view,
                                   std::vector<std::string>&, const codec_ooxml::docx::ThemeColors&,
                                   const std::shared_ptr<codec_ooxml::docx::SharedState>&) override {
        note("notes " + part);
        return {};
    }
    // The number of targets becomes part of the logged name, because the driver calls this twice
    // and the two calls would otherwise differ only by step.
    codec_ooxml::docx::KeptParts foreign_parts(const codec_ooxml::opc::Package&, std::string_view,
                                               const std::vector<std::string>& t,
                                               std::span<const codec_ooxml::docx::HeldPart>) override {
        note("foreign_parts " + std::to_string(t.size()));
        return {};
    }
    void install_properties(const codec_ooxml::properties::Import&, Document&) override { note("install_properties"); }
    std::map<std::string, Comment, std::less<>> comments(
        const codec_ooxml::opc::Package&, const std::string& part, const std::vector<codec_ooxml::opc::Relationship>&,
        std::vector<std::string>&, const codec_ooxml::docx::ThemeColors&,
        const std::shared_ptr<codec_ooxml::docx::SharedState>&) override {
        note("comments " + part);
        return {};
    }
    void outline(Document&) override { note("outline"); }
    void restore_alignment(codec_ooxml::alignment_intent::Observations&,
                           const std::optional<codec_ooxml::alignment_intent::Import>&, Document&) override {
        note("restore_alignment");
    }
    std::vector<std::string> foreign_targets(const Document&) override {
        note("foreign_targets");
        return targets;
    }
    void strip_alignment(const std::optional<codec_ooxml::alignment_intent::Import>&, Document&) override {
        note("strip_alignment");
    }
    std::expected<void, std::string> attach_properties(const codec_ooxml::properties::Import&, Document&) override {
        note("attach_properties");
        if (!fail_attach.empty()) return std::unexpected(fail_attach);
        return {};
    }
};

// Footnotes, endnotes and comments have relationships but no parts, which is enough since the
// Recorder overrides never open them. The two chunks share the id "c" to show which one the
// altChunk receives.
Parts full_package() {
    return basic(para("x") + "<w:altChunk r:id=\"c\"/>",
                 {{"word/_rels/document.xml.rels", rels({{"f", "footnotes", "footnotes.xml"},
                                                         {"e", "endnotes", "endnotes.xml"},
                                                         {"k", "comments", "comments.xml"},
                                                         {"c", "aFChunk", "a.html"},
                                                         {"c", "aFChunk", "b.html"}})},
                  {"word/a.html", "first"},
                  {"word/b.html", "second"}});
}

// All 32 steps must be announced once and in order, including those that make no outside call and
// so appear only in r.steps.
TEST(DocxRead, TheStepsRunInOrder) {
    Recorder r;
    r.targets = {"word/embeddings/x.bin"};
    auto read = codec_ooxml::docx::read_docx_with(zip_builder::stored(full_package()), r);
    ASSERT_TRUE(read) << read.error();
    std::vector<int> all;
    for (int i = 1; i <= 32; ++i) all.push_back(i);
    EXPECT_EQ(r.steps, all);
    // Pairs of call and step number, in call order. Both chunks are converted in step 17 although
    // one is used. The foreign parts are fetched first with no targets and again in step 28 with
    // the single target that foreign_targets returned, hence the counts 0 and 1.
    const std::vector<std::pair<std::string, int>> expected = {
        {"property_import", 3},
        {"alignment_import", 8},
        {"chunk_blocks", 17},
        {"chunk_blocks", 17},
        {"headers_footers", 20},
        {"notes word/footnotes.xml", 21},
        {"notes word/endnotes.xml", 21},
        {"foreign_parts 0", 22},
        {"install_properties", 23},
        {"comments word/comments.xml", 24},
        {"outline", 25},
        {"restore_alignment", 26},
        {"foreign_targets", 28},
        {"foreign_parts 1", 28},
        {"strip_alignment", 30},
        {"attach_properties", 31},
    };
    EXPECT_EQ(r.calls, expected);
    // The later chunk of one id is the one spliced in.
    EXPECT_EQ(read->document.sections[0].blocks.at(1).paragraph()->text(), "second");
}

// Document properties are not essential to opening a file, so a failure in reading or in attaching
// them becomes a notice of the same kind, carrying the step's own message, and the document is
// still returned.
TEST(DocxRead, PropertyImportFailuresOpenTheDocumentWithANotice) {
    using codec_ooxml::docx::Notice;
    Recorder fails_import;
    fails_import.fail_import = "bad core";
    auto read = codec_ooxml::docx::read_docx_with(zip_builder::stored(full_package()), fails_import);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->notices, (std::vector<Notice>{{Notice::Kind::PropertiesUnread, {}, "bad core"}}));
    EXPECT_EQ(read->notices[0].text(), "свойства документа / document properties: bad core");
    // A failed read leaves nothing to attach.
    EXPECT_TRUE(std::ranges::none_of(fails_import.calls, [](const auto& c) { return c.first == "attach_properties"; }));
    Recorder fails_attach;
    fails_attach.fail_attach = "digest";
    read = codec_ooxml::docx::read_docx_with(zip_builder::stored(full_package()), fails_attach);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->notices, (std::vector<Notice>{{Notice::Kind::PropertiesUnread, {}, "digest"}}));
}

TEST(DocxRead, StylesPastTheCapOpenWithANotice) {
    using codec_ooxml::docx::Notice;
    std::string styles = "<w:styles" + snippets::NAMESPACES + ">";
    // The loop includes the bound on purpose and writes MAX_STYLES + 1 styles, one past the cap.
    // The ids are distinct, so the surplus is cut by the cap and not by merging duplicates.
    for (std::size_t i = 0; i <= codec_ooxml::docx::MAX_STYLES; ++i)
        styles += "<w:style w:styleId=\"s" + std::to_string(i) + "\"/>";
    styles += "</w:styles>";
    const Parts p = basic(para("x"), {{"word/_rels/document.xml.rels", rels({{"s", "styles", "styles.xml"}})},
                                      {"word/styles.xml", styles}});
    const auto read = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(p));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->document.styles.styles.size(), codec_ooxml::docx::MAX_STYLES);
    EXPECT_EQ(read->notices, (std::vector<Notice>{{Notice::Kind::StylesLeftOut, "word/styles.xml"}}));
    EXPECT_NE(read->notices[0].text().find(" / styles past the 16,384th in word/styles.xml not read"),
              std::string::npos);
}

// The element alone switches the flag on, and just the exact lower-case words "off", "0" and
// "false" switch it off. Any other value shown, such as "OFF" or "no", counts as on.
TEST(DocxRead, EvenAndOddHeadersFlag) {
    const std::pair<std::string, bool> cases[] = {
        {"<w:evenAndOddHeaders/>", true},
        {"<w:evenAndOddHeaders w:val=\"off\"/>", false},
        {"<w:evenAndOddHeaders w:val=\"0\"/>", false},
        {"<w:evenAndOddHeaders w:val=\"false\"/>", false},
        {"<w:evenAndOddHeaders w:val=\"OFF\"/>", true},
        {"<w:evenAndOddHeaders w:val=\"no\"/>", true},
        {"", false},
    };
    for (const auto& [settings, flag] : cases) {
        Recorder r;
        ASSERT_TRUE(codec_ooxml::docx::read_docx_with(zip_builder::stored(with_settings(settings, para("x"))), r));
        // The comparison is with an optional, so it also fails if headers_footers was never
        // called, even where false is expected.
        EXPECT_EQ(r.even_and_odd, flag) << settings;
    }
}

TEST(DocxRead, ThemeColoursAndTheFirstThemeOnly) {
    const std::string theme = "<a:theme" + snippets::NAMESPACES +
                              "><a:themeElements><a:clrScheme><a:accent1><a:srgbClr val=\"123456\"/></a:accent1>"
                              "</a:clrScheme><a:fontScheme><a:majorFont><a:latin typeface=\"Major\"/></a:majorFont>"
                              "</a:fontScheme></a:themeElements></a:theme>";
    // The theme part is present in both packages and only the relationships vary, so a difference
    // in the result comes from which relationship was followed.
    auto read_with = [&](const std::string& rel_items_xml) {
        Parts p = basic(para("x"), {{"word/_rels/document.xml.rels", rel_items_xml}, {"word/theme/theme1.xml", theme}});
        return codec_ooxml::docx::read_docx(zip_builder::stored(p));
    };
    auto one = read_with(rels({{"t", "theme", "theme/theme1.xml"}}));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->styles.theme_fonts.major_latin, "Major");
    // The first theme relationship points to a missing part. The reader does not move on to the
    // second one, even though its part exists: the read succeeds without a major font.
    auto second_ignored = read_with(rels({{"t", "theme", "theme/missing.xml"}, {"u", "theme", "theme/theme1.xml"}}));
    ASSERT_TRUE(second_ignored);
    EXPECT_EQ(second_ignored->styles.theme_fonts.major_latin, std::nullopt);
}

// The first read asks for two halves, which add up to exactly the limit. The repeated a.png must
// count once, or b.jpeg would no longer fit, and the missing part is skipped without a notice. In
// the second read the one byte of c.gif comes first, so 1 + HALF + HALF is one byte too many and
// b.jpeg is left out by name.
TEST(DocxRead, MediaAreLoadedOnceUpToTheTotal) {
    constexpr uint64_t HALF = codec_ooxml::docx::MAX_MEDIA_BYTES / 2;
    std::vector<zip_builder::Entry> entries = {
        {.name = "word/document.xml", .data = zip_builder::bytes(document(para("x")))},
        {.name = "word/media/a.png", .data = {}, .zeros = HALF},
        {.name = "word/media/b.jpeg", .data = {}, .zeros = HALF},
        {.name = "word/media/c.gif", .data = zip_builder::bytes("c")},
    };
    const Bytes package = zip_builder::build(entries);
    Recorder exactly;
    exactly.media_to_add = {"word/media/a.png", "word/media/a.png", "word/media/b.jpeg", "word/media/missing.png"};
    auto full = codec_ooxml::docx::read_docx_with(package, exactly);
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->document.media.size(), 2u);
    EXPECT_EQ(full->document.media.at("word/media/b.jpeg").content_type, "image/jpeg");
    EXPECT_TRUE(full->notices.empty());
    Recorder over;
    over.media_to_add = {"word/media/c.gif", "word/media/a.png", "word/media/b.jpeg", "word/media/c.gif"};
    // Drops the media of the first read before the second begins, so that two sets near the total
    // limit are not in memory together. The checks on the first document have to come before this.
    full.value().document = {};
    auto cut = codec_ooxml::docx::read_docx_with(package, over);
    ASSERT_TRUE(cut) << cut.error();
    EXPECT_EQ(cut->document.media.size(), 2u);
    EXPECT_FALSE(cut->document.media.contains("word/media/b.jpeg"));
    const std::vector<codec_ooxml::docx::Notice> left_out = {
        {codec_ooxml::docx::Notice::Kind::MediaLeftOut, "word/media/b.jpeg"}};
    EXPECT_EQ(cut->notices, left_out);
    EXPECT_EQ(cut->notices[0].text(),
              "рисунок word/media/b.jpeg не загружен: превышен общий предел 512 МиБ / picture "
              "word/media/b.jpeg not loaded: over the 512 MiB total");
}

// A wrong checksum does not end the read: the content is used as it stands and the part is named
// in a notice. The undamaged package at the end shows that the notice is not raised for every
// read.
TEST(DocxRead, DamagedPartsComeBackAsNotices) {
    const Bytes package = zip_builder::build(
        {{.name = "word/document.xml", .data = zip_builder::bytes(document(para("x"))), .bad_crc = true}});
    auto read = codec_ooxml::docx::read_docx_with_notices(package);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(first_text(read->document), "x");
    ASSERT_EQ(read->notices.size(), 1u);
    EXPECT_EQ(read->notices[0],
              (codec_ooxml::docx::Notice{codec_ooxml::docx::Notice::Kind::DamagedPart, "word/document.xml"}));
    EXPECT_TRUE(codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(basic(para("x"))))->notices.empty());
}

TEST(DocxRead, CapsEndTheReadWithTheirTexts) {
    // One byte over the part cap; the texts nest as the layers compose them.
    const Bytes over = zip_builder::build(
        {{.name = "word/document.xml", .data = {}, .zeros = codec_ooxml::opc::Package::PART_CAP + 1}});
    EXPECT_EQ(codec_ooxml::docx::read_docx(over).error().display(),
              "word/document.xml: word/document.xml: word/document.xml: запись больше предела / entry too large");
    // Damaged parts read twice use up the total budget before the main
    // part's relationships are read.
    constexpr uint64_t QUARTER = codec_ooxml::opc::Package::PART_CAP - 4096;
    // The padding is spaces and not zero bytes, because whitespace after the root element is still
    // well-formed XML. The first two parts must parse, so that the read gets as far as the
    // relationships and fails there on the total and not on syntax.
    const Bytes budget = zip_builder::build({
        {.name = "_rels/.rels",
         .data = zip_builder::bytes(PACKAGE_RELS),
         .zeros = QUARTER,
         .fill = ' ',
         .bad_crc = true},
        {.name = "word/document.xml",
         .data = zip_builder::bytes(document(para("x"))),
         .zeros = QUARTER,
         .fill = ' ',
         .bad_crc = true},
        {.name = "word/_rels/document.xml.rels", .data = zip_builder::bytes(rels({})), .zeros = 65536, .fill = ' '},
    });
    EXPECT_EQ(codec_ooxml::docx::read_docx(budget).error().display(),
              "word/document.xml: word/_rels/document.xml.rels: word/_rels/document.xml.rels: распакованный архив "
              "больше общего предела / archive unpacks beyond the total budget");
}

}  // namespace TAVRINEL_FILE_LOCAL
