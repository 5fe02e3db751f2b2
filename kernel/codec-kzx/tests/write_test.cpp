/*
 * Builds documents with the support helpers, writes them as packages in memory and checks the
 * result both from outside, as a list of zip entries, and from inside, by reading the package
 * back. Media change their keys on the way: the writer files a picture under the name that
 * media_name derives, so expectations go through media_entry and never spell such a name out. Most
 * cases share the fixtures simple_document and rich_document, whose paths and block order the
 * expectations rely on. Refusals are compared by their displayed text, so rewording a message has
 * to be matched here.
 */
#include "codec-kzx/package/write.h"

#include <gtest/gtest.h>

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/manifest.h"
#include "codec-kzx/package/media.h"
#include "codec-kzx/package/read.h"
#include "codec-kzx/parts/vocabulary.h"
#include "support.h"
#include "testing/reference.h"

using namespace kzx_test;
using namespace codec_kzx;

namespace TAVRINEL_FILE_LOCAL {

// Keeps the order in which entries_of lists the entries, so comparing with a vector checks order
// as well as presence.
std::vector<std::string> names_of(std::span<const std::uint8_t> package) {
    std::vector<std::string> out;
    for (const auto& e : entries_of(package)) out.push_back(e.name);
    return out;
}

// The key must be present in the document's media, since the result of find is dereferenced
// directly. Callers pass the document that was written, as one read back already holds the renamed
// keys.
std::string media_entry(std::string_view key, const tavrinel_text_model::Document& d) {
    return media_name(key, d.media.find(key)->second);
}

TEST(WritePackage, PlainDocumentHasExactlyTheFourParts) {
    auto bytes = write_kzx_checked(simple_document());
    ASSERT_TRUE(bytes) << bytes.error();
    // Six entries, of which four are parts: mimetype and manifest.xml frame the package and get no
    // digest, which is why the manifest is expected to hold 4 digests and not 6.
    EXPECT_EQ(names_of(*bytes), (std::vector<std::string>{"mimetype", "manifest.xml", "meta.xml", "settings.xml",
                                                          "styles.xml", "content.xml"}));
    auto entries = entries_of(*bytes);
    EXPECT_EQ(text_of(entries[0].bytes), "application/vnd.quobrix.write");
    auto manifest = read_manifest(parsed(entries[1].bytes));
    EXPECT_EQ(manifest.digests.size(), 4u);
    EXPECT_EQ(manifest.types.at("content.xml"), "application/xml");
}

TEST(WritePackage, EntryOrderCompressionManifestAndMediaNamesAsPythonReadsThem) {
    TAVRINEL_REQUIRE_REFERENCE(have_python_modules("zipfile, hashlib, uuid"), "python3");
    TAVRINEL_REQUIRE_REFERENCE(have_command("unzip"), "unzip");
    auto d = rich_document();
    // Saved with a session so that session.bin is there too and its place at the very end is
    // checked along with the rest.
    auto bytes = write_kzx_session(d, bytes_of("session"), "");
    ASSERT_TRUE(bytes) << bytes.error();
    TempDir dir;
    auto path = dir.file("rich.kzx", *bytes);
    // The script's output is the package as Python's own zip reader sees it, one line per entry.
    // It is compared below with a list built here, so our reader and writer can't agree on a
    // shared mistake about order or size.
    auto report = run("/usr/bin/python3 " + script("package_check.py") + " " + path.string());
    ASSERT_EQ(report.status, 0) << report.out;

    // The two equal PNG images are stored once; media sort by package name.
    std::vector<std::string> media = {media_entry("word/media/image1.png", d), media_entry("word/media/photo.JPG", d),
                                      media_entry("word/media/drawing.emf", d)};
    // The derived names need not sort as the keys do, so the expected order can only be had by
    // sorting the names themselves.
    std::ranges::sort(media);
    // copy.png is left out of the list above because it shares the entry of image1.png; this line
    // proves that the two names really coincide.
    EXPECT_EQ(media_entry("word/media/copy.png", d), media_entry("word/media/image1.png", d));
    std::vector<std::string> expected = {"mimetype",   "manifest.xml", "meta.xml",    "settings.xml",
                                         "styles.xml", "content.xml",  "comments.xml"};
    expected.insert(expected.end(), media.begin(), media.end());
    expected.insert(expected.end(), {"foreign/ooxml/index.xml", "foreign/ooxml/customXml/_rels/item1.xml.rels",
                                     "foreign/ooxml/word/theme/theme1.xml", "session.bin"});
    std::string expected_report;
    auto entries = entries_of(*bytes);
    for (const auto& name : expected) {
        // Looked up by name, so the order of the expected report comes from the list above and not
        // from the package. An entry in the wrong place then shows as a difference in the report.
        auto entry = std::ranges::find(entries, name, &Entry::name);
        expected_report += "entry " + name + " " + std::to_string(entry->bytes.size()) + "\n";
    }
    EXPECT_EQ(report.out, expected_report);

    // A second independent reader: "-t" makes unzip unpack each entry and test its checksum
    // without writing files, and status 0 means it found no error.
    auto unzip = run("unzip -tq " + path.string());
    EXPECT_EQ(unzip.status, 0) << unzip.out;
}

TEST(WritePackage, ManifestTypesOfMediaAndForeignParts) {
    auto d = rich_document();
    auto bytes = write_kzx_checked(d);
    ASSERT_TRUE(bytes);
    auto entries = entries_of(*bytes);
    auto manifest = read_manifest(parsed(entries[1].bytes));
    // This picture's own content type is empty in the document, so the writer has to find one; the
    // photo below is recognised although its extension is in capitals.
    EXPECT_EQ(manifest.types.at(media_entry("word/media/drawing.emf", d)), "image/x-emf");  // from the extension
    EXPECT_EQ(manifest.types.at(media_entry("word/media/photo.JPG", d)), "image/jpeg");
    // A foreign part is listed as plain bytes even when it holds XML, while the index, which the
    // package format itself defines, is typed as XML.
    EXPECT_EQ(manifest.types.at("foreign/ooxml/customXml/_rels/item1.xml.rels"), "application/octet-stream");
    EXPECT_EQ(manifest.types.at("foreign/ooxml/index.xml"), "application/xml");
    // Parts refer to media by their package names.
    auto content = text_of(entry_named(entries, "content.xml").bytes);
    // The copy is looked for under the shared name: dropping the duplicate entry must not leave
    // the picture that used it pointing at nothing.
    EXPECT_NE(content.find(media_entry("word/media/copy.png", d)), std::string::npos);
}

// The package name keeps the extension, so sharing needs equal bytes and an equal extension. Both
// media here have the same 10 bytes and the same content type, and still make 2 entries.
TEST(WritePackage, SameBytesUnderTwoExtensionsAreTwoEntries) {
    auto d = simple_document();
    d.media.emplace("a.png", tavrinel_text_model::Media{"image/png", pattern(10, 1)});
    d.media.emplace("b.jpg", tavrinel_text_model::Media{"image/png", pattern(10, 1)});
    auto bytes = write_kzx_checked(d);
    ASSERT_TRUE(bytes);
    auto names = names_of(*bytes);
    EXPECT_EQ(std::ranges::count_if(names, [](const auto& n) { return n.starts_with("media/"); }), 2);
}

// The page's picture names its media entry as the package renames it, so it
// opens onto the same bytes.
TEST(WritePackage, PagePictureFollowsItsMediaEntry) {
    auto d = simple_document();
    d.media.emplace("word/media/grain.png", tavrinel_text_model::Media{"image/png", pattern(40, 3)});
    // A third of an inch by a sixth, at 914400 EMU to the inch. The sides differ so that a swap of
    // width and height would show.
    d.settings.page_picture = tavrinel_text_model::PagePicture{
        "word/media/grain.png", tavrinel_text_model::Length{304800}, tavrinel_text_model::Length{152400}};
    auto bytes = write_kzx_checked(d);
    ASSERT_TRUE(bytes) << bytes.error();
    auto read = read_kzx_session(*bytes, Source::Opened);
    ASSERT_TRUE(read) << read.error();
    const auto& picture = read->document.settings.page_picture;
    ASSERT_TRUE(picture);
    // The expected name comes from the document that was written, where the picture still has its
    // old key.
    EXPECT_EQ(picture->media, media_entry("word/media/grain.png", d));
    EXPECT_EQ(picture->tile_width.emu, 304800);
    EXPECT_EQ(picture->tile_height.emu, 152400);
    ASSERT_TRUE(read->document.media.contains(picture->media));
    EXPECT_EQ(read->document.media.at(picture->media).data, pattern(40, 3));

    // A picture whose media is gone is not written.
    d.media.clear();
    // The settings still name the picture here, only its media is gone. The save must succeed
    // without it, as a reference to a missing entry would open onto nothing.
    bytes = write_kzx_checked(d);
    ASSERT_TRUE(bytes) << bytes.error();
    read = read_kzx_session(*bytes, Source::Opened);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->document.settings.page_picture);
}

// The limit is inclusive: 1024 * 1024 = 1048576 bytes are accepted and one byte more is refused.
// An empty session counts as a session: its entry is written, and it reads back as present with no
// bytes, not as absent.
TEST(WritePackage, SessionLimit) {
    struct Case {
        std::size_t size;
        std::string expected;
    };
    std::vector<Case> cases = {
        {0, "ok"},
        {1048576, "ok"},
        {1048577,
         "повреждённый пакет / broken package: сведения о сеансе больше 1 МиБ / session metadata exceeds 1 MiB"},
    };
    for (const auto& c : cases) {
        Bytes session(c.size, 0x5A);
        auto bytes = write_kzx_session(simple_document(), session, "");
        // One comparison serves both outcomes: "ok" for a package, the whole displayed text for a
        // refusal. Only accepted sizes go on to be read back.
        EXPECT_EQ(bytes ? "ok" : bytes.error().display(), c.expected) << c.size;
        if (!bytes) continue;
        EXPECT_EQ(names_of(*bytes).back(), "session.bin");
        auto back = read_kzx_session(*bytes, Source::OwnRecoveryCopy);
        ASSERT_TRUE(back) << back.error();
        ASSERT_TRUE(back->session);
        EXPECT_EQ(*back->session, session);
    }
}

TEST(WritePackage, CheckedPartsRefuseMetadataThatDoesNotReadBack) {
    WriteOptions options;
    // XML 1.0 has no way to hold the character U+0001, not even as a reference, so this title
    // can't survive in meta.xml. The same title without it passes below, which shows that the
    // character is the cause and not the Cyrillic text.
    options.title = "заголовок \x01";
    auto out = checked_parts(simple_document(), options);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error().display(), "ошибка XML / XML error: meta.xml: Invalid document property update");
    options.title = "заголовок";
    EXPECT_TRUE(checked_parts(simple_document(), options));
}

// A part the reader would refuse for its size fails the save instead of
// making a file that does not open again.
TEST(WritePackage, CheckedPartsRefuseWhatTheReaderWouldRefuse) {
    auto document = simple_document();
    // One byte over the cap for media, the smallest size that must be refused.
    document.media.insert_or_assign(
        "media/big.bin", tavrinel_text_model::Media{"application/octet-stream", Bytes(MAX_MEDIA_BYTES + 1, 0)});
    auto out = checked_parts(document, {});
    ASSERT_FALSE(out);
    EXPECT_TRUE(out.error().display().ends_with(" больше, чем пакет может хранить / is larger than a package may hold"))
        << out.error();
    // The start of the message is pinned only as far as "media/", because the rest of the entry's
    // name is derived.
    EXPECT_NE(out.error().display().find("media/"), std::string::npos) << out.error();
}

// The cap follows from the entry's path. Under "foreign/ooxml/" the index has the cap of a part
// and the carried files that of media; "mediaX.xml" shows that the prefix has to match with its
// slash.
TEST(PackageLayout, EachEntryHasItsCap) {
    const std::pair<std::string_view, std::uint64_t> cases[] = {
        {"content.xml", MAX_PART_BYTES},
        {"styles.xml", MAX_PART_BYTES},
        {"manifest.xml", MAX_PART_BYTES},
        {"foreign/ooxml/index.xml", MAX_PART_BYTES},
        {"foreign/ooxml/word/theme/theme1.xml", MAX_MEDIA_BYTES},
        {"media/image-1.png", MAX_MEDIA_BYTES},
        {"mediaX.xml", MAX_PART_BYTES},
    };
    for (const auto& [name, cap] : cases) EXPECT_EQ(part_cap(name), cap) << name;
}

TEST(WritePackage, ManifestOptions) {
    WriteOptions options;
    options.generator = "tests";
    options.document_id = "0191-abc";
    options.created = "2024-05-01T00:00:00Z";
    // The part is given no bytes, hence size="0" in the text below. Identifier, time and generator
    // are fixed by the options, so the whole text can be compared, attribute order and indentation
    // included.
    auto root = manifest_element({{"content.xml", "application/xml", {}}}, options);
    auto text = xml::document(root);
    EXPECT_EQ(
        text,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<m:manifest xmlns:m=\"urn:quobrix:core:1\" version=\"1.0\" app=\"write\" min-reader=\"1.0\" "
        "generator=\"tests\">\n"
        "  <m:document id=\"0191-abc\" mime=\"application/vnd.quobrix.write\" created=\"2024-05-01T00:00:00Z\"/>\n"
        "  <m:part path=\"content.xml\" type=\"application/xml\" size=\"0\" "
        "sha256=\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\" compression=\"deflate\"/>\n"
        "</m:manifest>\n");
}

TEST(WritePackage, RoundTripKeepsTheDocumentAndMediaKeepTheirNames) {
    auto d = rich_document();
    auto bytes = write_kzx_checked(d);
    ASSERT_TRUE(bytes);
    auto back = read_kzx_session(*bytes, Source::Opened);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->document.plain_text(), d.plain_text());
    EXPECT_EQ(back->document.raw_parts, d.raw_parts);
    ASSERT_EQ(back->document.comments.size(), 1u);
    EXPECT_EQ(back->document.comments.begin()->second.author, "Анна");
    // Media come back under their package names, the picture pointing at
    // the one that was stored for its key.
    std::map<std::string, tavrinel_text_model::Media, std::less<>> media;
    // Rebuilds the media as the reader should return them. Keys with one package name fall
    // together through insert_or_assign, and an empty content type turns into the type the
    // manifest gave the EMF.
    for (const auto& [key, m] : d.media)
        media.insert_or_assign(
            media_name(key, m),
            tavrinel_text_model::Media{m.content_type.empty() ? "image/x-emf" : m.content_type, m.data});
    EXPECT_EQ(back->document.media, media);
    // Relies on the second block of the first section in rich_document being a paragraph that
    // starts with a picture; std::get throws if the fixture changes.
    const auto& picture = std::get<tavrinel_text_model::Paragraph>(*back->document.sections[0].blocks[1].value);
    EXPECT_EQ(std::get<tavrinel_text_model::Inline::Picture>(picture.inlines[0].value).media,
              media_entry("word/media/copy.png", d));
    // Written again, nothing changes.
    auto again = write_kzx_checked(back->document);
    ASSERT_TRUE(again);
    // From the first reading on, saving is stable byte for byte. The very first package is
    // compared with the second by entry names only, on the next line.
    EXPECT_EQ(*again, *write_kzx_checked(read_kzx_session(*again, Source::Opened)->document));
    EXPECT_EQ(names_of(*again), names_of(*bytes));
}

TEST(WritePackage, ATemplateOpensAsADocumentAndSavesAsOne) {
    // Only the mimetype entry is exchanged, so the reader has to accept the template type there
    // with the rest left as a document's.
    auto as_template = edited(*write_kzx_checked(simple_document("бланк")), [](auto& e) {
        entry_named(e, "mimetype").bytes = bytes_of("application/vnd.quobrix.write-template");
    });
    auto opened = read_kzx_session(as_template, Source::Opened);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened->document.plain_text(), "бланк");
    auto saved = write_kzx_checked(opened->document);
    ASSERT_TRUE(saved);
    // Being a template doesn't outlast the reading: the next save declares an ordinary document.
    EXPECT_EQ(text_of(entries_of(*saved)[0].bytes), "application/vnd.quobrix.write");
}

}  // namespace TAVRINEL_FILE_LOCAL
