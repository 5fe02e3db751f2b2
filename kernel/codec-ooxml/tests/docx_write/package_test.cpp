// Whole packages: entry order, relationships and their ids, content types,
// sections and where their properties go, headers and footers, settings,
// styles, theme, media and preserved parts.
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/docx_write/parts.h"
#include "codec-ooxml/docx_write/theme.h"
#include "codec-ooxml/docx_write/xml_text.h"
#include "codec-ooxml/package/opc.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;

// Holds the package as opened again from the written bytes, so the checks see what a reader of the
// file would find.
struct Written {
    codec_ooxml::opc::Package package;

    // Names come in the order of the archive, which several tests compare.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : package.archive().entries()) out.push_back(e.name);
        return out;
    }
    // An absent part gives marker text, so a comparison fails and prints the name.
    std::string part(std::string_view name) const {
        auto p = package.part(name);
        if (!p || !*p) return "<missing " + std::string(name) + ">";
        return std::string((*p)->begin(), (*p)->end());
    }
    // The ZIP compression method: 0 is stored, 8 is deflated. An absent entry gives 0xFFFF, so it
    // cannot pass for a stored one.
    uint16_t method(std::string_view name) const {
        for (const auto& e : package.archive().entries())
            if (e.name == name) return e.method;
        return 0xFFFF;
    }
};

Written write(const Document& doc) {
    auto bytes = write_docx_checked(doc);
    // The error is read just when there is one, as the message is built from whichever half of the
    // result is present.
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
    auto p = codec_ooxml::opc::Package::open(std::move(*bytes));
    EXPECT_TRUE(p);
    return Written{std::move(*p)};
}

// Gives the text behind the first match of the opening mark, up to the next closing mark. On
// Id="rId1" with Id=" and a quote the marks lie at 0 and 8, so 8 - 0 - 4 = 4 characters, rId1,
// come back. Without the opening mark the result is empty; without the closing one it runs to the
// end.
std::string between(const std::string& s, std::string_view from, std::string_view to) {
    const size_t a = s.find(from);
    if (a == std::string::npos) return "";
    const size_t b = s.find(to, a + from.size());
    return s.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

// Makes one paragraph with a single run for each text.
std::vector<Block> paragraphs(std::initializer_list<std::string> texts) {
    std::vector<Block> out;
    for (const auto& t : texts) out.push_back(para({text(t)}));
    return out;
}

TEST(WritePackage, NoSectionsGivesOneEmptyParagraphAndTheAlwaysParts) {
    const Written w = write(Document{});
    // The parts come in a fixed order, with the content types first and each part's relationships
    // next to it.
    EXPECT_EQ(w.names(), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                                   "word/_rels/document.xml.rels", "word/styles.xml",
                                                   "word/settings.xml", "word/theme/theme1.xml"}));
    // With no section there is nothing to write as w:sectPr either; the lone w:p keeps the body
    // from being empty.
    EXPECT_EQ(w.part("word/document.xml"), std::string(codec_ooxml::docx_write::DECLARATION) + "<w:document" +
                                               std::string(NAMESPACES) + "><w:body><w:p/></w:body></w:document>");
    EXPECT_EQ(between(w.part("_rels/.rels"), "Id=\"", "\""), "rId1");
    EXPECT_NE(w.part("_rels/.rels").find("relationships/officeDocument\" Target=\"word/document.xml\""),
              std::string::npos);
    EXPECT_EQ(w.part("word/settings.xml"), std::string(codec_ooxml::docx_write::DECLARATION) + "<w:settings" +
                                               std::string(NAMESPACES) +
                                               "><w:defaultTabStop w:val=\"720\"/></w:settings>");
    EXPECT_EQ(w.part("word/styles.xml"),
              std::string(codec_ooxml::docx_write::DECLARATION) + "<w:styles" + std::string(NAMESPACES) +
                  "><w:docDefaults><w:rPrDefault><w:rPr/></w:rPrDefault><w:pPrDefault><w:pPr></w:pPr>"
                  "</w:pPrDefault></w:docDefaults></w:styles>");
    // The Default entries come before the Override entries, and the overrides follow the order of
    // the parts in the archive. The .rels parts need no override because their extension has a
    // default.
    EXPECT_EQ(
        w.part("[Content_Types].xml"),
        std::string(codec_ooxml::docx_write::DECLARATION) +
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/word/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
            "<Override PartName=\"/word/settings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
            "<Override PartName=\"/word/theme/theme1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/></Types>");
}

// WordprocessingML keeps a section's properties at its end. For every section but the last they go
// into the w:pPr of its final paragraph; if it ends in a table or has no blocks, an empty
// paragraph is added to carry them. The last section's stand directly in w:body, behind the
// content.
TEST(WritePackage, SectionPropertiesAfterAParagraphAfterATableAndAtTheEnd) {
    Document doc;
    Section ends_in_para;
    ends_in_para.blocks = paragraphs({"a", "b"});
    Section ends_in_table;
    Table t;
    t.rows.push_back(TableRow{});
    ends_in_table.blocks.push_back(t);
    ends_in_table.props.start = SectionStart::Continuous;
    Section empty;
    empty.props.start = SectionStart::OddPage;
    Section last;
    last.blocks = paragraphs({"z"});
    // Landscape adds w:orient and does not swap the sides: the page comes out 643 wide and still
    // 15840 high.
    last.props.landscape = true;
    // A start of 0 is a value like any other and is written; sections that set none have no
    // w:start.
    last.props.page_number_start = 0;
    // Zero columns are written as one.
    last.props.columns = 0;
    last.props.column_separator = true;
    last.title_page = true;
    // 408189 / 635 is about 642.8, which is rounded to 643 rather than cut to 642.
    last.props.page_width = Length{408189};
    doc.sections = {ends_in_para, ends_in_table, empty, last};
    const std::string body = between(write(doc).part("word/document.xml"), "<w:body>", "</w:body>");
    // These are the defaults in twips, 1440 to the inch: a page of 8.5 by 11 inches with margins
    // of one inch. The first three sections share them and differ in w:type alone.
    const std::string plain =
        "<w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
        "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>"
        "<w:cols w:num=\"1\" w:space=\"720\"/>";
    // Changed: texts are marked xml:space="preserve" only when they begin or
    // end with white space.
    EXPECT_EQ(body,
              "<w:p><w:r><w:t>a</w:t></w:r></w:p>"
              "<w:p><w:pPr><w:sectPr><w:type w:val=\"nextPage\"/>" +
                  plain +
                  "</w:sectPr></w:pPr><w:r><w:t>b</w:t></w:r></w:p>"
                  "<w:tbl><w:tblPr></w:tblPr><w:tblGrid></w:tblGrid><w:tr></w:tr></w:tbl>"
                  "<w:p><w:pPr><w:sectPr><w:type w:val=\"continuous\"/>" +
                  plain +
                  "</w:sectPr></w:pPr></w:p>"
                  "<w:p><w:pPr><w:sectPr><w:type w:val=\"oddPage\"/>" +
                  plain +
                  "</w:sectPr></w:pPr></w:p>"
                  "<w:p><w:r><w:t>z</w:t></w:r></w:p>"
                  "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"643\" w:h=\"15840\" "
                  "w:orient=\"landscape\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" "
                  "w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:pgNumType "
                  "w:start=\"0\"/><w:cols w:num=\"1\" w:space=\"720\" w:sep=\"1\"/><w:titlePg/></w:sectPr>");
}

// Headers and footers are numbered through all sections by one count, and that number serves for
// the file name and for the relationship id: h1 is 1, the empty first-page header 2, f1 3, h2 4
// and the even footer 5.
TEST(WritePackage, HeadersAndFootersShareOneCounterAndListTheirReferences) {
    Document doc;
    Section a;
    a.headers.default_page = paragraphs({"h1"});
    // A list that is set but empty still makes a header: it gets a part with no content and a
    // reference, unlike a header that is not set.
    a.headers.first_page = std::vector<Block>{};
    a.footers.default_page = paragraphs({"f1"});
    a.props.page_number_format = numbering::NumFormat::UpperRoman;
    Section b;
    b.headers.default_page = paragraphs({"h2"});
    Inline::Picture pic;
    pic.media = "word/media/p.png";
    // The picture makes this footer the one part among the five that needs relationships of its
    // own.
    b.footers.even_page = std::vector<Block>{para({pic})};
    doc.sections = {a, b};
    doc.media["word/media/p.png"] = Media{"image/png", {1, 2, 3}};
    const Written w = write(doc);
    // The relationships of footer5 stand right before it, and the other headers and footers have
    // none. Media close the archive.
    EXPECT_EQ(w.names(), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                                   "word/_rels/document.xml.rels", "word/header1.xml",
                                                   "word/header2.xml", "word/footer3.xml", "word/header4.xml",
                                                   "word/_rels/footer5.xml.rels", "word/footer5.xml", "word/styles.xml",
                                                   "word/settings.xml", "word/theme/theme1.xml", "word/media/p.png"}));
    EXPECT_EQ(w.part("word/header2.xml"),
              std::string(codec_ooxml::docx_write::DECLARATION) + "<w:hdr" + std::string(NAMESPACES) + "></w:hdr>");
    const std::string body = w.part("word/document.xml");
    // The references come first in w:sectPr, headers before footers, with w:type behind them.
    EXPECT_NE(body.find("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:headerReference "
                        "w:type=\"first\" r:id=\"rId2\"/><w:footerReference w:type=\"default\" r:id=\"rId3\"/>"
                        "<w:type w:val=\"nextPage\"/>"),
              std::string::npos);
    EXPECT_NE(body.find("<w:pgNumType w:fmt=\"upperRoman\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId4\"/><w:footerReference "
                        "w:type=\"even\" r:id=\"rId5\"/>"),
              std::string::npos);
    // Ids are counted anew in each part: the footer's picture is rId1 here, while rId1 in the main
    // document is a header.
    EXPECT_NE(w.part("word/_rels/footer5.xml.rels").find("Id=\"rId1\" "), std::string::npos);
    // An even-page footer is enough to switch on w:evenAndOddHeaders for the whole document.
    EXPECT_NE(w.part("word/settings.xml").find("<w:defaultTabStop w:val=\"720\"/><w:evenAndOddHeaders/>"),
              std::string::npos);
    // PNG is stored as it is.
    EXPECT_EQ(w.method("word/media/p.png"), 0);
}

TEST(WritePackage, MainRelationshipIdsRunHeadersThenBodyThenTheRest) {
    Document doc;
    Section s;
    s.headers.default_page = paragraphs({"h"});
    s.headers.even_page = paragraphs({"e"});
    Inline::Picture pic;
    // This picture is in the body, so its relationship belongs to the main document.
    pic.media = "word/media/i.jpeg";
    s.blocks.push_back(para({pic}));
    doc.sections = {s};
    doc.media["word/media/i.jpeg"] = Media{"image/jpeg", {0xFF, 0xD8}};
    const std::string rels = write(doc).part("word/_rels/document.xml.rels");
    std::vector<std::string> ids;
    // The search looks for Id=" and the id starts 4 characters behind the match.
    for (size_t at = rels.find("Id=\""); at != std::string::npos; at = rels.find("Id=\"", at + 1))
        ids.push_back(rels.substr(at + 4, rels.find('"', at + 4) - at - 4));
    // The two headers take rId1 and rId2, and the body's picture is counted in a series of its
    // own, rIdB1. The parts that follow go on at rId4, not rId3, as the picture holds the third
    // place in the list.
    EXPECT_EQ(ids, (std::vector<std::string>{"rId1", "rId2", "rIdB1", "rId4", "rId5", "rId6"}));
    EXPECT_NE(rels.find("Id=\"rIdB1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                        "image\" Target=\"media/i.jpeg\""),
              std::string::npos);
    EXPECT_NE(rels.find("Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                        "styles\" Target=\"styles.xml\""),
              std::string::npos);
}

// Media are taken in the order of their names, and the first one with a given extension settles
// its Default. The extension is compared in lower case, so a.PNG comes before b.png and gives png
// the type image/x-first.
TEST(WritePackage, MediaDefaultsFirstByNameAndOverridesForNamesWithoutExtension) {
    Document doc;
    doc.media["word/media/a.PNG"] = Media{"image/x-first", {1}};
    doc.media["word/media/b.png"] = Media{"image/png", {2}};
    // A long run of equal bytes leaves plenty to compress, so the deflate method below is a
    // meaningful result.
    doc.media["word/media/c.emf"] = Media{"image/x-emf", std::vector<uint8_t>(4096, 0)};
    doc.media["word/media/noext"] = Media{"image/gif", {3}};
    // The dot is in the folder's name, not in the file's, so this one has no extension and needs
    // an Override.
    doc.media["word/media.d/blob"] = Media{"application/octet-stream", {4}};
    // The package has its own Default for xml already, which stands; the type given here is not
    // written.
    doc.media["word/media/d.xml"] = Media{"text/x-ignored", {5}};
    const Written w = write(doc);
    const std::string types = w.part("[Content_Types].xml");
    // Defaults are sorted by extension behind the two fixed ones, so emf comes before png although
    // a.PNG is the first name.
    EXPECT_NE(types.find("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                         "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/>"
                         "<Default Extension=\"png\" ContentType=\"image/x-first\"/>"
                         "<Override PartName=\"/word/document.xml\""),
              std::string::npos)
        << types;
    // Changed: these were Defaults with "d/blob" and "word/media/noext" as extensions.
    EXPECT_NE(types.find("<Override PartName=\"/word/media.d/blob\" ContentType=\"application/octet-stream\"/>"
                         "<Override PartName=\"/word/media/noext\" ContentType=\"image/gif\"/></Types>"),
              std::string::npos)
        << types;
    EXPECT_EQ(types.find("text/x-ignored"), std::string::npos);
    EXPECT_EQ(w.method("word/media/b.png"), 0);
    // Stored like the PNG, though there is no extension to tell the kind by.
    EXPECT_EQ(w.method("word/media/noext"), 0);
    EXPECT_EQ(w.method("word/media/c.emf"), 8);
}

// A preserved part that has the name of a generated part or of a media file is left out silently,
// and the package is still written. Names are matched without regard to case, as in
// WORD/Styles.xml against word/styles.xml.
TEST(WritePackage, PreservedPartsLoseToGeneratedPartsAndMediaAndRegisterTheirRelationships) {
    Document doc;
    doc.media["word/media/x.png"] = Media{"image/png", {1}};
    // The fields are the content type, the bytes, the part that refers to this one, and the kind
    // of that relationship. The last two are empty for a part that no relationship is to be
    // written for.
    doc.raw_parts["WORD/Styles.xml"] = RawPart{"application/xml", {'s'}, "word/document.xml", "styles"};
    doc.raw_parts["word/MEDIA/x.png"] = RawPart{"image/png", {'m'}, "", ""};
    doc.raw_parts["customXml/item1.xml"] =
        RawPart{"application/xml", {'<', 'a', '/', '>'}, "word/document.xml", "customXml"};
    // A preserved .rels part is copied as an entry, but gets no Override, because the rels
    // extension has a Default.
    doc.raw_parts["customXml/_rels/item1.xml.rels"] = RawPart{"application/xml", {'r'}, "", ""};
    // An empty content type means that no Override is written; the relationship from the document
    // is still registered.
    doc.raw_parts["word/webSettings.xml"] = RawPart{"", {'w'}, "word/document.xml", "webSettings"};
    const Written w = write(doc);
    const auto names = w.names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "WORD/Styles.xml"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "word/MEDIA/x.png"), 0);
    // The generated part starts with the XML declaration; the preserved one would start with 's'.
    EXPECT_EQ(w.part("word/styles.xml").substr(0, 5), "<?xml");
    // Preserved parts come after the generated ones and before media, sorted by name: "_rels"
    // precedes "item1" because '_' is less than 'i' in ASCII.
    const std::vector<std::string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"customXml/_rels/item1.xml.rels", "customXml/item1.xml",
                                              "word/webSettings.xml", "word/media/x.png"}));
    const std::string types = w.part("[Content_Types].xml");
    EXPECT_NE(types.find("<Override PartName=\"/customXml/item1.xml\" ContentType=\"application/xml\"/>"),
              std::string::npos);
    EXPECT_EQ(types.find("item1.xml.rels"), std::string::npos);
    EXPECT_EQ(types.find("webSettings"), std::string::npos);
    const std::string rels = w.part("word/_rels/document.xml.rels");
    // Targets are relative to the word folder, so a part outside it needs the climb and one inside
    // loses the prefix.
    EXPECT_NE(rels.find("Target=\"../customXml/item1.xml\""), std::string::npos);
    EXPECT_NE(rels.find("Target=\"webSettings.xml\""), std::string::npos);
}

// The prefix is compared with regard to case: "Word/" is not "word/", so that path climbs out
// instead of being stripped.
TEST(WriteFromWord, StripsTheWordFolderOrClimbsOutOfIt) {
    EXPECT_EQ(from_word("word/media/a.png"), "media/a.png");
    EXPECT_EQ(from_word("docProps/core.xml"), "../docProps/core.xml");
    EXPECT_EQ(from_word("Word/x.xml"), "../Word/x.xml");
}

// Many settings have three states. Unset writes nothing, true writes the bare element, and false
// writes it with w:val="0", which differs from leaving it out. The tab stop is the exception: it
// is written in each case, 720 by default.
TEST(WriteSettings, WritesOnlyWhatIsSetWithCompatInSchemaOrder) {
    struct Case {
        DocSettings s;
        // Whether even pages differ is told by the caller, since it follows from the headers and
        // footers and is no field of the settings.
        bool even;
        std::string inner;
    } cases[] = {
        {DocSettings{}, false, "<w:defaultTabStop w:val=\"720\"/>"},
        {[] {
             DocSettings s;
             s.compat_mode = 15;
             return s;
         }(),
         false,
         "<w:defaultTabStop w:val=\"720\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
         "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"},
        {[] {
             DocSettings s;
             // False has to be written out, so a w:compat appears for this one flag.
             s.split_page_break_and_paragraph_mark = false;
             return s;
         }(),
         false, "<w:defaultTabStop w:val=\"720\"/><w:compat><w:splitPgBreakAndParaMark w:val=\"0\"/></w:compat>"},
        // Changed: w:compatSetting came first and the flags in another order.
        {[] {
             // Sets most fields at once to pin the order: the tab stop, hyphenation, even pages,
             // the endnote format, then w:compat with its flags before w:compatSetting. The tab of
             // 952 is about 1.499 twips and so rounds to 1.
             DocSettings s;
             s.default_tab = Length{952};
             s.auto_hyphenation = false;
             s.endnote_format = numbering::NumFormat::LowerRoman;
             s.compat_mode = 12;
             s.do_not_use_html_auto_spacing = true;
             s.suppress_spacing_before_after_page_break = true;
             s.split_page_break_and_paragraph_mark = true;
             return s;
         }(),
         true,
         "<w:defaultTabStop w:val=\"1\"/><w:autoHyphenation w:val=\"0\"/><w:evenAndOddHeaders/><w:endnotePr>"
         "<w:numFmt w:val=\"lowerRoman\"/></w:endnotePr><w:compat><w:suppressSpBfAfterPgBrk/>"
         "<w:doNotUseHTMLParagraphAutoSpacing/><w:splitPgBreakAndParaMark/><w:compatSetting "
         "w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"12\"/>"
         "</w:compat>"},
        {[] {
             DocSettings s;
             s.auto_hyphenation = true;
             return s;
         }(),
         false, "<w:defaultTabStop w:val=\"720\"/><w:autoHyphenation/>"},
        // A page colour is shown by other programs only when the settings ask.
        {[] {
             DocSettings s;
             // The colour's value does not appear in the settings; it just brings in the flag.
             s.page_color = 0xFFFFCC;
             return s;
         }(),
         false, "<w:displayBackgroundShape/><w:defaultTabStop w:val=\"720\"/>"},
        // Saved while tracking, the file opens tracking (after the page
        // colour's flag, before the tab stop, in the schema's order).
        {[] {
             DocSettings s;
             s.page_color = 0xFFFFCC;
             s.track_changes = true;
             return s;
         }(),
         false, "<w:displayBackgroundShape/><w:trackRevisions/><w:defaultTabStop w:val=\"720\"/>"},
    };
    for (const auto& c : cases) {
        Document doc;
        doc.settings = c.s;
        EXPECT_EQ(settings_xml(doc, c.even), std::string(codec_ooxml::docx_write::DECLARATION) + "<w:settings" +
                                                 std::string(NAMESPACES) + ">" + c.inner + "</w:settings>");
    }
}

// Looks at the frame the writer puts around a style: type, default mark, id, name, links to other
// styles, then its properties, each group left out when empty. The defaults are the exception and
// are written in any case.
TEST(WriteStyles, FrameAroundEachStyle) {
    Document doc;
    Style chr;
    // Id and name both land in attributes, so their quotes and ampersands have to be escaped.
    chr.id = "Q\"&";
    chr.name = "N&\"";
    chr.kind = StyleKind::Character;
    Style table;
    table.id = "T";
    table.name = "Table";
    table.kind = StyleKind::Table;
    table.is_default = true;
    // One margin of four is set, 635 units or 1 twip, and w:tblCellMar gets that one side alone.
    table.cell_margins = CellMargins{Length{635}, std::nullopt, std::nullopt, std::nullopt};
    table.cant_split = false;
    // The value w:jc gets is "both"; an element in the zq namespace beside it records that the
    // alignment was a distributed one.
    table.para_props.align = Alignment::Distribute;
    Style base;
    base.id = "Base";
    base.name = "Base";
    // Rtl sets neither alignment nor direction itself, so both have to be found through based_on.
    base.para_props.align = Alignment::Start;
    base.para_props.bidi = true;
    Style rtl;
    rtl.id = "Rtl";
    rtl.name = "Rtl";
    rtl.based_on = "Base";
    rtl.next = "Rtl";
    rtl.char_props.bold = true;
    doc.styles.styles = {{chr.id, chr}, {"T", table}, {"Base", base}, {"Rtl", rtl}};
    // 127000 units are 10 points at 12700 each, and w:sz counts half-points, hence 20.
    doc.styles.char_defaults.size = Length{127000};
    // A spacing of zero is still a set value and must not be dropped.
    doc.styles.para_defaults.space_after = Length{0};
    const std::string xml = styles_xml(doc);
    EXPECT_NE(xml.find("<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"20\"/></w:rPr></w:rPrDefault><w:pPrDefault>"
                       "<w:pPr><w:spacing w:after=\"0\"/></w:pPr></w:pPrDefault></w:docDefaults>"),
              std::string::npos);
    EXPECT_NE(xml.find("<w:style w:type=\"character\" w:styleId=\"Q&quot;&amp;\"><w:name w:val=\"N&amp;&quot;\"/>"
                       "</w:style>"),
              std::string::npos);
    // Properties of the paragraph, the table and the row follow in that order, and cant_split, set
    // to false, is written as 0.
    EXPECT_NE(xml.find("<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"T\"><w:name w:val=\"Table\"/><w:pPr>"
                       "<w:jc w:val=\"both\"/><zq:alignment value=\"distributed-table\" token=\"B\"/></w:pPr>"
                       "<w:tblPr><w:tblCellMar><w:top w:w=\"1\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:trPr>"
                       "<w:cantSplit w:val=\"0\"/></w:trPr></w:style>"),
              std::string::npos);
    // A right-to-left style without its own alignment carries the inherited one.
    EXPECT_NE(xml.find("<w:style w:type=\"paragraph\" w:styleId=\"Rtl\"><w:name w:val=\"Rtl\"/><w:basedOn "
                       "w:val=\"Base\"/><w:next w:val=\"Rtl\"/><w:pPr><w:jc w:val=\"start\"/><zq:alignment "
                       "value=\"inherited\" token=\"S\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"),
              std::string::npos)
        << xml;
    // The kept alignment uses a prefix outside WordprocessingML, so a successful parse also shows
    // that the result stays well-formed XML.
    EXPECT_TRUE(codec_ooxml::xml::parse(xml).has_value());
}

TEST(WriteTheme, FontSchemeFromTheDocumentAndFixedLineWidths) {
    ThemeFonts none;
    // Fonts that are not set keep their elements with an empty typeface, so both font groups are
    // complete even for a document without theme fonts.
    const std::string empty = theme_xml(none);
    EXPECT_NE(empty.find("<a:majorFont><a:latin typeface=\"\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
                         "</a:majorFont><a:minorFont><a:latin typeface=\"\"/><a:ea typeface=\"\"/><a:cs "
                         "typeface=\"\"/></a:minorFont>"),
              std::string::npos);
    // The three line widths are half a point, one point and one and a half points at 12700 units
    // to the point, and do not depend on the document.
    EXPECT_NE(empty.find("<a:ln w=\"6350\" "), std::string::npos);
    EXPECT_NE(empty.find("<a:ln w=\"12700\" "), std::string::npos);
    EXPECT_NE(empty.find("<a:ln w=\"19050\" "), std::string::npos);
    EXPECT_TRUE(codec_ooxml::xml::parse(empty).has_value());
    ThemeFonts f;
    // Setting the minor Latin font leaves the major one empty: the two groups are filled
    // independently.
    f.minor_latin = "A&B";
    // A font for a script follows the three fixed elements of its group.
    f.major_scripts = {{"Jpan", "MS \"Mincho\""}};
    const std::string set = theme_xml(f);
    EXPECT_NE(set.find("<a:cs typeface=\"\"/><a:font script=\"Jpan\" typeface=\"MS &quot;Mincho&quot;\"/>"
                       "</a:majorFont><a:minorFont><a:latin typeface=\"A&amp;B\"/>"),
              std::string::npos);
}

// The archive's refusal names the entry it refused, whichever of the batch.
TEST(WritePackage, MediaNamedLikeAGeneratedPartIsRefusedByName) {
    // Unlike a preserved part, a media file that collides is not dropped: the document refers to
    // it by name, so the whole write fails.
    for (const std::string name : {"word/styles.xml", "word/theme/theme1.xml"}) {
        Document doc;
        // This file is in order and comes first by name, so an error that just named the first of
        // the batch would be caught.
        doc.media["word/media/a.png"] = Media{"image/png", {1}};
        doc.media[name] = Media{"image/png", {2}};
        auto out = write_docx_checked(doc);
        ASSERT_FALSE(out) << name;
        // The archive's own reason is bilingual, and the outer message quotes it whole in each of
        // its two halves.
        const std::string why = name + ": имя записи повторяется / duplicate entry name";
        EXPECT_EQ(out.error(), "запись " + name + " не добавлена в пакет: " + why + " / entry " + name +
                                   " could not be added: " + why);
    }
}

// The properties are carried over from the source XML, and their export can refuse the document.
// Its message must reach the caller of write_docx_checked.
TEST(WritePackage, PropertyExportErrorsPassThrough) {
    Document doc;
    doc.properties.source_format = tavrinel_text_model::properties::PropertySource::Docx;
    const std::string core =
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
        "metadata/core-properties\"/>";
    // The source is held as shared, constant bytes, copied here out of the string.
    doc.properties.source = std::make_shared<const Bytes>(core.begin(), core.end());
    // The name equals docProps/core.xml but for case, which is enough for a conflict with the
    // property part.
    doc.media["DOCPROPS/core.xml"] = Media{"image/png", {1}};
    auto out = write_docx_checked(doc);
    ASSERT_FALSE(out);
    // The fixed beginning of the message is compared, as the detail behind it is not what this
    // test is about.
    EXPECT_NE(out.error().find("Property part conflicts with unrelated document data: "), std::string::npos)
        << out.error();
}

TEST(WritePackage, KeptXmlHasItsNamespacesDeclaredOnThePartRoot) {
    Foreign ink;
    // The sample covers each way a prefix can stand to the root: mc is bound there already, w14,
    // wp14 and v are not, and w is bound here to a different URI.
    ink.xml =
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" "
        "xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\" xmlns:v=\"urn:v\" "
        "xmlns:w=\"urn:other\"><mc:Choice Requires=\"w14\"><w14:contentPart wp14:editId=\"1\"/></mc:Choice>"
        "<mc:Fallback><v:shape w:x=\"1\"/></mc:Fallback></mc:AlternateContent>";
    Foreign plain;
    // The prefix and its URI are the ones the root has, so nothing needs adding and the header's
    // root stays as it was.
    plain.xml = "<w:sdt xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
    Document doc;
    doc.sections.resize(1);
    // The same XML stands twice in the paragraph to show that its prefixes are still declared
    // once.
    doc.sections[0].blocks.push_back(para({Inline::Foreign{ink}, Inline::Foreign{ink}}));
    doc.sections[0].headers.default_page = std::vector<Block>{para({Inline::Foreign{plain}})};
    doc.comments["1"].blocks.push_back(para({Inline::Foreign{ink}}));
    const Written w = write(doc);
    const std::string body = w.part("word/document.xml");
    // Those the root lacks are added once each, the later Word versions'
    // named ignorable; a prefix the root binds to another URI is left to
    // the kept XML's own declaration.
    std::string root(NAMESPACES);
    // The expected root is made from the shared constant by widening its list of ignorable
    // prefixes. The v prefix is declared but stays out of that list.
    const std::string listed = "mc:Ignorable=\"zq\"";
    root.replace(root.find(listed), listed.size(), "mc:Ignorable=\"zq w14 wp14\"");
    // The new declarations follow the shared ones in the order w14, wp14, v, and w is not among
    // them.
    EXPECT_EQ(between(body, "<w:document", ">"),
              root +
                  " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
                  " xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\""
                  " xmlns:v=\"urn:v\"");
    EXPECT_TRUE(codec_ooxml::xml::parse(body));
    EXPECT_EQ(between(w.part("word/header1.xml"), "<w:hdr", ">"), std::string(NAMESPACES));
    // The comments part declares w14 already: it is only named.
    const std::string comments = between(w.part("word/comments.xml"), "<w:comments", ">");
    EXPECT_NE(comments.find(" mc:Ignorable=\"zq w14 wp14\""), std::string::npos) << comments;
    // Equal first and last positions mean that there is no second declaration, which would make
    // the XML ill-formed.
    EXPECT_EQ(comments.find("xmlns:w14="), comments.rfind("xmlns:w14=")) << comments;
    EXPECT_TRUE(codec_ooxml::xml::parse(w.part("word/comments.xml")));
}

}  // namespace TAVRINEL_FILE_LOCAL
