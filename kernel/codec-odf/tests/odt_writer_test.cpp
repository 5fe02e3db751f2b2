// The package side of an ODT save: the normalised copy, picture names,
// meta.xml and the carrier read back by our reader, settings, manifest and
// the entry order; python3 zipfile, xmllint and odfpy check the package.
#include "codec-odf/package/odt_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "codec-odf/package/metadata.h"
#include "codec-odf/package/odt_reader.h"
#include "reference_support.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-text-model/properties/property_updates.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace tm = tavrinel_text_model;
namespace props = tavrinel_text_model::properties;
using namespace codec_odf::write;
using tm::Block;
using tm::Inline;

Inline text(std::string t) {
    return Inline::Text{std::move(t), {}};
}
Inline page() {
    return Inline::Break{tm::BreakType::Page, {}};
}
Inline line_break() {
    return Inline::Break{tm::BreakType::Line, {}};
}
// A marker without text of its own. The folding cases put it between a page break and the edge of
// a paragraph, to show that the search for a break looks past it and that it is kept.
Inline bookmark_end() {
    return Inline::BookmarkEnd{1};
}
// Called with no argument this gives a paragraph without inlines, which the cases below use as the
// empty paragraph.
Block para(std::vector<Inline> inlines = {}) {
    tm::Paragraph p;
    p.inlines = std::move(inlines);
    return p;
}
tm::Section section(std::vector<Block> blocks, tm::SectionStart start = tm::SectionStart::NextPage) {
    tm::Section s;
    s.blocks = std::move(blocks);
    s.props.start = start;
    return s;
}

constexpr auto CONTINUOUS = tm::SectionStart::Continuous;
constexpr auto NEW_PAGE = tm::SectionStart::NextPage;

TEST(NormalisedTest, Table) {
    // make is a function and not a ready document because it runs twice per case: once for the
    // input, and once more to prove that the input was left alone. expect edits a copy of the
    // input into the wanted result, so an empty expect says that nothing may change.
    struct Case {
        std::string name;
        std::function<tm::Document()> make;
        std::function<void(tm::Document&)> expect;
    };
    // The second section is continuous unless a case says otherwise. A folded break then shows as
    // its start turning from Continuous to NextPage. The cases that pass NEW_PAGE have no break to
    // fold and look at the paragraphs in front of such a start.
    auto two = [](std::vector<Block> first, std::vector<Block> second, tm::SectionStart start = CONTINUOUS) {
        tm::Document d;
        d.sections = {section(std::move(first)), section(std::move(second), start)};
        return d;
    };
    const std::vector<Case> cases = {
        {"trailing page break past markers and blank runs folds",
         [&] {
             // The inlines are text, break, bookmark end and blank run. Seen from the end, the
             // last two are passed over and the break counts as the last thing in the section.
             return two({para({text("a"), page(), bookmark_end(), text(" \t")})}, {para({text("b")})});
         },
         [](tm::Document& d) {
             // Index 1 is the break. The bookmark end and the blank run that the search skipped
             // must stay, so just one inline goes.
             d.sections[0].blocks[0].paragraph()->inlines.erase(d.sections[0].blocks[0].paragraph()->inlines.begin() +
                                                                1);
             d.sections[1].props.start = NEW_PAGE;
         }},
        {"text after the break keeps it",
         [&] {
             // The text after the break belongs to the new page. Turning the break into the next
             // section's start would pull "a" back in front of it.
             return two({para({page(), text("a")})}, {para({text("b")})});
         },
         [](tm::Document&) {}},
        {"a line break is no page break",
         [&] {
             return two({para({text("a"), line_break()})}, {para({text("b")})});
         },
         [](tm::Document&) {}},
        {"page break before the first paragraph folds",
         [&] {
             auto d = two({para({text("a")})}, {para({text("b")})});
             d.sections[1].blocks[0].paragraph()->props.page_break_before = true;
             return d;
         },
         [](tm::Document& d) {
             // The fold leaves the property unset and not false. The next case shows that an
             // explicit false is a value of its own which must survive.
             d.sections[1].blocks[0].paragraph()->props.page_break_before.reset();
             d.sections[1].props.start = NEW_PAGE;
         }},
        {"page break before set to false stays",
         [&] {
             auto d = two({para({text("a")})}, {para({text("b")})});
             // The property holds a value here but asks for no break. Code that tested just
             // whether it is set would fold this and start the section on a new page.
             d.sections[1].blocks[0].paragraph()->props.page_break_before = false;
             return d;
         },
         [](tm::Document&) {}},
        {"leading page break past markers folds",
         [&] {
             // The same fold from the other side: the break opens the second section, with a
             // bookmark end before it. The break goes, and the marker and "b" stay in order.
             return two({para({text("a")})}, {para({bookmark_end(), page(), text("b")})});
         },
         [](tm::Document& d) {
             d.sections[1].blocks[0].paragraph()->inlines = {bookmark_end(), text("b")};
             d.sections[1].props.start = NEW_PAGE;
         }},
        {"a blank run before a leading break stops the search",
         [&] {
             // The two searches are not symmetrical. A blank run is skipped at the end of a
             // section, as in the first case, but at the start of one it counts as content, so the
             // break behind it stays a break.
             return two({para({text("a")})}, {para({text(" "), page()})});
         },
         [](tm::Document&) {}},
        // An empty paragraph is content, whatever follows it; it once went
        // before a page start.
        {"an empty last paragraph before a page start stays",
         [&] {
             return two({para({text("a")}), para()}, {para({text("b")})}, NEW_PAGE);
         },
         [](tm::Document&) {}},
        {"so does the only block", [&] { return two({para()}, {para({text("b")})}, NEW_PAGE); }, [](tm::Document&) {}},
        {"nor a framed one",
         [&] {
             auto d = two({para({text("a")}), para()}, {para({text("b")})}, NEW_PAGE);
             d.sections[0].blocks[1].paragraph()->props.frame = tm::styles::Frame{};
             return d;
         },
         [](tm::Document&) {}},
        {"nor before a continuous section",
         [&] {
             return two({para({text("a")}), para()}, {para({text("b")})});
         },
         [](tm::Document&) {}},
        {"a folded break makes the empty paragraph before go too",
         [&] {
             // The last paragraph holds a page break and nothing else. Once the break is folded
             // the paragraph would be left empty, so it goes as a whole and the first section
             // keeps one block. A paragraph that was empty from the start stays, as the cases
             // above show.
             return two({para({text("a")}), para({page()})}, {para({text("b")})});
         },
         [](tm::Document& d) {
             d.sections[0].blocks.pop_back();
             d.sections[1].props.start = NEW_PAGE;
         }},
        {"a continuous first section stays",
         [&] {
             tm::Document d;
             // With one section there is no following start to carry the break and no section
             // before it, so both the break and the Continuous start stay.
             d.sections = {section({para({page()})}, CONTINUOUS)};
             return d;
         },
         [](tm::Document&) {}},
    };
    for (const Case& c : cases) {
        const tm::Document original = c.make();
        // The expected document starts as a copy of the input, so the comparison covers the whole
        // document and not just the fields that expect touches. A stray change elsewhere fails the
        // case.
        tm::Document expected = original;
        c.expect(expected);
        tm::Document got = normalised(original);
        EXPECT_EQ(got, expected) << c.name;
        // The input is compared with a fresh build, so a fold that wrote through to the caller's
        // document would show here.
        EXPECT_EQ(original, c.make()) << c.name;
    }
}

TEST(PicturePathsTest, NamesAreSafeAndDistinct) {
    // The media map below is sorted by key, so a case must list its keys in ascending order for
    // the paths to line up with them.
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::string> paths;  // in key order
    };
    // The name is what follows the last slash. A backslash does not split it and turns into an
    // underscore, as do control characters, spaces and letters outside ASCII, one underscore per
    // character: the three Cyrillic letters and the space in the ninth case take seven bytes and
    // give four underscores. An empty name, "." and ".." become "image".
    const std::vector<Case> cases = {
        {{"a/img.png", "b/img.png", "c/img.png"}, {"Pictures/img.png", "Pictures/2_img.png", "Pictures/3_img.png"}},
        {{"img.png"}, {"Pictures/img.png"}},
        {{"..\\..\\evil.dll"}, {"Pictures/.._.._evil.dll"}},
        {{"a/.."}, {"Pictures/image"}},
        {{"a/."}, {"Pictures/image"}},
        {{"media/"}, {"Pictures/image"}},
        {{""}, {"Pictures/image"}},
        {{"m/x\x01y\x7f.png"}, {"Pictures/x_y_.png"}},
        {{"m/Рис 1.png"}, {"Pictures/____1.png"}},
        {{"a/x y.png", "b/x_y.png"}, {"Pictures/x_y.png", "Pictures/2_x_y.png"}},
        {{"a/2_i.png", "b/i.png", "c/i.png"}, {"Pictures/2_i.png", "Pictures/i.png", "Pictures/3_i.png"}},
    };
    // Names are compared after cleaning, so "x y.png" and "x_y.png" clash and the second gets
    // "2_". A numbered name can be taken as well: with 2_i.png and i.png already given out, the
    // third key tries i.png, then 2_i.png, and ends with 3_i.png.
    for (const Case& c : cases) {
        std::map<std::string, tm::Media, std::less<>> media;
        // The media type is the same throughout and the bytes are empty, so the paths can depend
        // on the keys alone. The fallback name "image" gets no extension from the type.
        for (const std::string& k : c.keys) media[k] = tm::Media{"image/png", {}};
        auto got = picture_paths(media);
        std::vector<std::string> paths;
        for (const auto& [key, path] : got) paths.push_back(path);
        EXPECT_EQ(paths, c.paths) << c.keys.front();
    }
}

// The DOCX property part from which the metadata tests and sample_parts start. The first metadata
// test expects this title back, so the two must be changed together.
const std::string CORE =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/")"
    R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>План</dc:title>)"
    R"(<dc:creator>Борис</dc:creator><dc:identifier>urn:x:1</dc:identifier>)"
    R"(<dcterms:created xsi:type="dcterms:W3CDTF">2024-03-01T10:00:00Z</dcterms:created></cp:coreProperties>)";

// The helper returns a value, and ASSERT macros work only in functions returning void, so a failed
// parse is recorded with EXPECT and default properties are returned. The streamed error() is
// evaluated only when the expectation fails, so a good result is never asked for its error.
props::DocumentProperties from(props::PropertySource format, std::string_view bytes) {
    auto got = props::DocumentProperties::from_xml(format, bytes);
    EXPECT_TRUE(got.has_value()) << got.error();
    return got ? *got : props::DocumentProperties{};
}

// What the reader makes of the meta.xml and carrier we write.
codec_odf::metadata::Read reread(const MetaParts& parts) {
    auto got = codec_odf::metadata::read(parts.meta, parts.carrier);
    EXPECT_TRUE(got.has_value()) << got.error();
    return got ? *got : codec_odf::metadata::Read{};
}

TEST(MetaPartsTest, CarrierOnlyForAnotherSource) {
    // Properties that were never read from a file have no foreign source to carry along.
    EXPECT_FALSE(meta_parts(props::DocumentProperties{}).carrier);
    // The DOCX properties are written as meta.xml and read back as ODF. Saving those again needs
    // no carrier, since their source is now the same kind of part as the one being written.
    auto own = from(props::PropertySource::Odf, meta_parts(from(props::PropertySource::Docx, CORE)).meta);
    EXPECT_FALSE(meta_parts(own).carrier);

    auto docx = from(props::PropertySource::Docx, CORE);
    MetaParts parts = meta_parts(docx);
    // This has to be an ASSERT, because the next check dereferences the carrier.
    ASSERT_TRUE(parts.carrier.has_value());
    // The comparison stops right after the opening quote of binding. Its value and the encoded
    // body are not spelled out here; reading the parts back covers them.
    EXPECT_TRUE(parts.carrier->starts_with(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:property-source "
        "xmlns:p=\"urn:quobrix:document-properties:1\" version=\"2\" format=\"docx\" encoding=\"base64\" binding=\""))
        << *parts.carrier;
    auto back = reread(parts);
    EXPECT_FALSE(back.stale_carrier);
    EXPECT_EQ(back.properties.source_format, props::PropertySource::Docx);
    // The carried part must come back equal to the one read at first, not merely yield the same
    // title.
    EXPECT_EQ(*back.properties.source, *docx.source);
    EXPECT_EQ(back.properties.values->title, "План");
}

// A document opened from DOCX, its title edited, saved and opened again
// shows the edited title, from the patched carried part.
TEST(MetaPartsTest, EditedTitleSurvivesTheSave) {
    props::PropertyUpdates edit;
    edit.title = props::set_to<std::string>("План на год");
    auto edited = from(props::PropertySource::Docx, CORE).with_updates(edit);
    ASSERT_TRUE(edited.has_value()) << edited.error();
    // The new title could also have been read from meta.xml. The checks for a carrier that is not
    // stale and for a source that is still Docx show that the carried part was updated along with
    // it.
    auto back = reread(meta_parts(*edited));
    EXPECT_FALSE(back.stale_carrier);
    EXPECT_EQ(back.properties.values->title, "План на год");
    EXPECT_EQ(back.properties.source_format, props::PropertySource::Docx);
}

// The result keeps pointers to the caller's picture, not a copy, so the vector must outlive the
// returned parts and every package built from them. Both picture entries point to the same bytes.
PackageParts sample_parts(const std::vector<std::uint8_t>& picture, bool changes) {
    PackageParts parts;
    // Content and styles are minimal but complete XML with their namespaces declared, because the
    // tests below also run them through real parsers.
    parts.content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " +
                    std::string(PACKAGE_NAMESPACES) +
                    "><office:body><office:text><text:p>Текст</text:p></office:text></office:body>"
                    "</office:document-content>";
    parts.styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " +
                   std::string(PACKAGE_NAMESPACES) + "><office:styles/></office:document-styles>";
    parts.meta = meta_parts(from(props::PropertySource::Docx, CORE));
    // The flag reaches settings.xml alone, so two packages built with different flags differ in no
    // other part.
    parts.settings = settings_xml(changes);
    parts.compatibility = R"(<c:compatibility xmlns:c="urn:tavrineloffice:compatibility:v1" version="1">)"
                          R"(<c:splitPgBreakAndParaMark val="0"/></c:compatibility>)";
    parts.pictures = {{"Pictures/img.png", "image/png", &picture}, {"Pictures/2_img.png", "image/png", &picture}};
    return parts;
}

TEST(ZipPackageTest, EntryOrderAndStorage) {
    // 4096 equal bytes would shrink to almost nothing, so finding the picture stored proves that
    // the writer chose not to compress it, not that compressing brought no gain.
    std::vector<std::uint8_t> picture(4096, 0);
    auto bytes = zip_package("application/vnd.oasis.opendocument.text", sample_parts(picture, false));
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    ASSERT_TRUE(zip.has_value());
    std::vector<std::string> names;
    for (const auto& e : zip->entries()) names.push_back(e.name);
    // ODF wants mimetype as the first entry, without compression, so that the type can be
    // recognised from the first bytes of the file. The manifest closes the package.
    EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "content.xml", "styles.xml", "meta.xml",
                                               "Quobrix/document-properties.xml", "settings.xml",
                                               "VididadoDedude/compatibility.xml", "Pictures/img.png",
                                               "Pictures/2_img.png", "META-INF/manifest.xml"}));
    // Method 0 is stored and 8 is deflate. The indexes follow the list above: 0 is mimetype, 1
    // content.xml and 7 the first picture. A new part in front of the pictures moves the 7.
    EXPECT_EQ(zip->entries()[0].method, 0);
    EXPECT_EQ(zip->entries()[7].method, 0);  // pictures are never recompressed
    EXPECT_EQ(zip->entries()[1].method, 8);

    // A template differs in the mimetype and the manifest's root entry only.
    auto ott = zip_package("application/vnd.oasis.opendocument.text-template", sample_parts(picture, false));
    auto tzip = tavrinel_archive::zip::ZipArchive::open(ott);
    // Entries are paired by position, so the template must list its parts in the same order as the
    // document.
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto a = *zip->read(zip->entries()[i], 1 << 20);
        auto b = *tzip->read(tzip->entries()[i], 1 << 20);
        // The type is the whole content of mimetype and is repeated in the manifest. Finding the
        // other entries equal shows that the type leaks into no other part.
        if (names[i] == "mimetype" || names[i] == "META-INF/manifest.xml") {
            EXPECT_NE(a, b) << names[i];
        } else {
            EXPECT_EQ(a, b) << names[i];
        }
    }
}

TEST(ManifestXmlTest, ListsWhatIsWritten) {
    std::vector<std::uint8_t> picture;
    PackageParts parts;
    // With default parts the four standard files are listed although their strings are empty,
    // while the carrier, the compatibility part and pictures are absent. The mimetype entry is not
    // listed at all.
    EXPECT_EQ(manifest_xml("application/vnd.oasis.opendocument.text", parts),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")"
              R"( manifest:version="1.3">)"
              R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.3")"
              R"( manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
              R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
              R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
              R"(<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>)"
              R"(<manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/>)"
              "</manifest:manifest>");
    // Both are set to empty strings, not left unset: being present decides whether a part is
    // listed, not having content.
    parts.meta.carrier = "";
    parts.compatibility = "";
    // The ampersand in the path and the quotes in the type would break the attributes if copied
    // raw, so they must come out as &amp; and &quot;.
    parts.pictures = {{"Pictures/a&b.png", "image/x-\"odd\"", &picture}};
    std::string full = manifest_xml("m", parts);
    // The text searched for runs from the settings entry to the closing tag, so it fixes the order
    // of the optional parts and shows that nothing follows the pictures. The manifest lists the
    // carrier after settings.xml, though in the package itself it stands before it.
    EXPECT_NE(full.find(R"(<manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/>)"
                        R"(<manifest:file-entry manifest:full-path="Quobrix/document-properties.xml")"
                        R"( manifest:media-type="text/xml"/>)"
                        R"(<manifest:file-entry manifest:full-path="VididadoDedude/compatibility.xml")"
                        R"( manifest:media-type="text/xml"/>)"
                        R"(<manifest:file-entry manifest:full-path="Pictures/a&amp;b.png")"
                        R"( manifest:media-type="image/x-&quot;odd&quot;"/></manifest:manifest>)"),
              std::string::npos)
        << full;
}

// A save refuses a part its own reader would not parse, naming the part, and
// passes every part the writer makes of an ordinary document.
TEST(CheckedPackageTest, RefusesWhatDoesNotReadBack) {
    std::vector<std::uint8_t> picture(16, 1);
    const std::string mime = "application/vnd.oasis.opendocument.text";
    // spoil damages one part of a good package, and part names the one that the error must blame.
    struct Case {
        std::string name;
        std::function<void(PackageParts&)> spoil;
        std::string part;  // empty: the package is written
    };
    // Dropping 5 bytes of content cuts into its closing tag. The 0xff put 20 bytes before the end
    // of styles lands inside the 25-byte closing tag, and no UTF-8 text can hold that byte.
    // "<x:y/>" fails only for a parser that knows namespaces. The odd picture type passes because
    // it goes into the manifest, where it is escaped.
    const std::vector<Case> cases = {
        {"as built", [](PackageParts&) {}, ""},
        {"content cut short", [](PackageParts& p) { p.content.resize(p.content.size() - 5); }, "content.xml"},
        {"styles with bytes that are not UTF-8", [](PackageParts& p) { p.styles.insert(p.styles.size() - 20, "\xff"); },
         "styles.xml"},
        {"meta empty", [](PackageParts& p) { p.meta.meta.clear(); }, "meta.xml"},
        {"settings with an unbound prefix", [](PackageParts& p) { p.settings = "<x:y/>"; }, "settings.xml"},
        {"carrier with two roots", [](PackageParts& p) { p.meta.carrier = "<a/><b/>"; },
         "Quobrix/document-properties.xml"},
        {"compatibility part unclosed", [](PackageParts& p) { p.compatibility = "<c:compatibility>"; },
         "VididadoDedude/compatibility.xml"},
        {"picture type that breaks nothing", [](PackageParts& p) { p.pictures[0].content_type = "<&\">"; }, ""},
    };
    for (const Case& c : cases) {
        // Parts are built anew for each case, so that damage does not add up from one case to the
        // next.
        PackageParts parts = sample_parts(picture, false);
        c.spoil(parts);
        auto checked = parts_read_back(mime, parts);
        if (c.part.empty()) {
            EXPECT_TRUE(checked.has_value()) << c.name << ": " << checked.error().message;
            continue;
        }
        // error() may be read only when there is no value, so a wrongly accepted part ends the
        // test here.
        ASSERT_FALSE(checked.has_value()) << c.name;
        EXPECT_EQ(checked.error().kind, codec_odf::OdtError::Kind::Xml) << c.name;
        // The message is in two languages: the Russian text comes first, and the English one
        // follows after " / ". Both must name the same part.
        EXPECT_TRUE(checked.error().message.starts_with("часть " + c.part + " записана с ошибкой: "))
            << c.name << ": " << checked.error().message;
        EXPECT_NE(checked.error().message.find(" / part " + c.part + " was written malformed: "), std::string::npos)
            << c.name << ": " << checked.error().message;
    }
}

// Text bytes that are not UTF-8 are copied into the body as they are; the
// checked save refuses such a body instead of writing a file that does not
// open, and an ordinary document is written byte for byte as before.
TEST(CheckedPackageTest, DocumentSaves) {
    tm::Document good;
    good.sections.push_back(section({para({text("Привет, мир")})}));
    auto written = write_text_package_checked(good, codec_odf::read::TEXT_MIMETYPE);
    ASSERT_TRUE(written.has_value()) << written.error().message;
    // The checked save must return the same bytes as the plain one: checking may refuse a document
    // but not alter it.
    EXPECT_EQ(*written, write_odt(good));

    tm::Document bad;
    // The space after \xfe is needed: a hex escape takes every hex digit that follows, so "\xfeb"
    // would be read as one oversized escape. Neither 0xff nor 0xfe can occur in UTF-8.
    bad.sections.push_back(section({para({text("a\xff\xfe b")})}));
    auto refused = write_text_package_checked(bad, codec_odf::read::TEXT_MIMETYPE);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message.starts_with("часть content.xml записана с ошибкой")) << refused.error().message;
}

// python3 zipfile sees the order and storage, xmllint passes every XML
// part, and odfpy loads the package and finds the 51 settings, with
// ShowChanges exactly when asked for.
TEST(ZipPackageReferenceTest, OtherReadersAgree) {
    TAVRINEL_REQUIRE_REFERENCE(reference::python_has("odf.opendocument"), "odfpy (python3-odf)");
    TAVRINEL_REQUIRE_REFERENCE(reference::run("xmllint --version").status == 0, "xmllint (libxml2-utils)");
    std::vector<std::uint8_t> picture(64, 7);
    // The process id keeps test runs that share the temporary directory apart.
    const auto folder = std::filesystem::temp_directory_path() / ("codec-odf-package-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string files;
    for (bool changes : {false, true}) {
        auto bytes = zip_package("application/vnd.oasis.opendocument.text", sample_parts(picture, changes));
        auto path = folder / (changes ? "changes.odt" : "plain.odt");
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete on disk before the script opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // The quotes keep a path with spaces as one shell argument. The files are passed in loop
        // order, plain first, and the expected text below relies on that.
        files += " '" + path.string() + "'";
    }
    auto run = reference::run("/usr/bin/python3 '" + reference::data_script("package_check.py") + "'" + files);
    // The folder is removed before the status is checked, because a failed ASSERT leaves the test
    // at once and would leave the files behind.
    std::filesystem::remove_all(folder);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string order =
        "mimetype content.xml styles.xml meta.xml Quobrix/document-properties.xml settings.xml "
        "VididadoDedude/compatibility.xml Pictures/img.png Pictures/2_img.png "
        "META-INF/manifest.xml";
    std::string expected;
    for (std::string name : {"plain.odt", "changes.odt"}) {
        expected += name + " order " + order + "\n";
        expected += name + " stored mimetype Pictures/img.png Pictures/2_img.png\n";
        // These are the XML parts in package order. The mimetype entry and the pictures are
        // missing because they are not XML.
        for (std::string part : {"content.xml", "styles.xml", "meta.xml", "Quobrix/document-properties.xml",
                                 "settings.xml", "VididadoDedude/compatibility.xml", "META-INF/manifest.xml"})
            expected += name + " xmllint " + part + " 0\n";
        // Asking for changes adds one setting, so the count goes from 51 to 52 and the last figure
        // from 0 to 1.
        expected += name + (name == "plain.odt" ? " items 51 0\n" : " items 52 1\n");
    }
    // The whole output is compared, so an extra or missing line from the script fails as well as a
    // wrong one.
    EXPECT_EQ(run.out, expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
