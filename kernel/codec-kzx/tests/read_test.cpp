/*
 * Checks what read_kzx_session returns for good, odd and damaged packages. A package made by the
 * real writer is taken apart into entries, changed, and packed again, and the result is compared
 * with the reader's displayed error or with "ok". Because the manifest holds a SHA-256 for parts,
 * a helper that changes a part has to correct or remove its digest whenever a later check is the
 * one to be reached. Further tests cover the session state kept for recovery copies, packages
 * reduced to the bare minimum, document properties taken from preserved DOCX parts, and size
 * limits met before unpacking.
 */
#include "codec-kzx/package/read.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>

#include "codec-kzx/package/layout.h"
#include "codec-kzx/package/media.h"
#include "codec-kzx/package/write.h"
#include "support.h"
#include "testing/reference.h"

using namespace kzx_test;
using namespace codec_kzx;

namespace TAVRINEL_FILE_LOCAL {

std::string outcome(std::span<const std::uint8_t> bytes, Source source = Source::Opened) {
    // The source defaults to Opened, the way a user's file is read; a recovery copy has to be
    // asked for.
    auto r = read_kzx_session(bytes, source);
    return r ? "ok" : r.error().display();
}

// The manifest entry of one part with its digest taken out.
void drop_digest(std::vector<Entry>& entries, std::string_view part) {
    // A reference into the entries, so the assignment at the end changes the package itself.
    auto& manifest = entry_named(entries, "manifest.xml").bytes;
    auto text = text_of(manifest);
    auto at = text.find("path=\"" + std::string(part) + "\"");
    auto sha = text.find(" sha256=\"", at);
    // The erased span is 9 characters for the space, the name, "=" and the opening quote, 64 hex
    // digits, and 1 closing quote. The search for the digest starts at the path, so the attribute
    // has to come after it in the same element. For a part that isn't listed, erase throws instead
    // of leaving the manifest as it was.
    text.erase(sha, 9 + 64 + 1);
    manifest = bytes_of(text);
}

void set_digest(std::vector<Entry>& entries, std::string_view part, std::string_view digest) {
    auto& manifest = entry_named(entries, "manifest.xml").bytes;
    auto text = text_of(manifest);
    // The part has to be listed with a digest after its path, as the positions found are used
    // without a check. Adding 9 steps over the attribute's name and opening quote to the first
    // digit.
    auto sha = text.find(" sha256=\"", text.find("path=\"" + std::string(part) + "\"")) + 9;
    text.replace(sha, 64, digest);
    manifest = bytes_of(text);
}

// Two entries of one name, which the writer refuses: the second is written
// under a name of the same length and renamed in the archive's bytes.
Bytes with_duplicate(const Bytes& package, std::string_view name) {
    auto entries = entries_of(package);
    auto copy = entry_named(entries, name);
    // The same length matters: lengths and offsets recorded in the archive stay right when the
    // name is changed in place.
    std::string stand_in(name.size(), '~');
    copy.name = stand_in;
    entries.push_back(copy);
    auto bytes = archive_of(entries);
    auto text = text_of(bytes);
    // A ZIP archive holds each entry's name twice, in the local header and in the central
    // directory, so the loop replaces every occurrence. It ends because a replaced name no longer
    // matches the search text.
    for (auto at = text.find(stand_in); at != std::string::npos; at = text.find(stand_in, at))
        text.replace(at, name.size(), name);
    return bytes_of(text);
}

// A package whose part holds other text, its digest made to match.
Bytes with_part(std::string_view name, const std::function<void(Bytes&)>& change) {
    return edited(*write_kzx_checked(simple_document()), [&](std::vector<Entry>& e) {
        auto& bytes = entry_named(e, name).bytes;
        change(bytes);
        // This has to follow the change, since the digest is taken over the new bytes. With the
        // old digest, the reader would stop at a hash mismatch and not get to the content the case
        // is about.
        set_digest(e, name, hex_sha(bytes));
    });
}

Bytes with_content(std::string_view extra) {
    // The extra markup goes in as the last child of the root, after the document's own body, so
    // the package stays readable apart from what the case adds.
    return with_part("content.xml",
                     [&](Bytes& b) { replace_text(b, "</w:document>", std::string(extra) + "</w:document>"); });
}

Bytes with_meta(std::string_view text) {
    return with_part("meta.xml", [&](Bytes& b) { b = bytes_of(text); });
}

// The expected messages are spelled out here instead of being taken from the library, so a change
// in the wording a user sees makes the tests fail.
const std::string broken = "повреждённый пакет / broken package: ";
const std::string HASH_OF = "часть ";
const std::string HASH_END = " повреждена: SHA-256 не совпал / hash mismatch";

// One package and the result it must give. Four values of the expected text are keywords, not
// messages: "damaged", "session size", "xml" and "media". The test compares only the beginning of
// the result for these.
struct Case {
    std::string name;
    Bytes bytes;
    std::string expected;
};

std::vector<Case> failure_cases() {
    // The empty password leaves the package unsealed. It carries a session, media, comments and
    // foreign parts, so a case can damage any of these by itself.
    auto base = *write_kzx_session(rich_document(), bytes_of("session"), "");
    auto edit = [&](std::string name, const std::function<void(std::vector<Entry>&)>& change, std::string expected) {
        return Case{std::move(name), edited(base, change), std::move(expected)};
    };
    auto set = [](std::string_view name, std::string text) {
        // The name is copied into the closure as a string, so the closure does not depend on the
        // storage behind the view.
        return [name = std::string(name), text](std::vector<Entry>& e) { entry_named(e, name).bytes = bytes_of(text); };
    };
    auto remove = [](std::string_view name) {
        return [name = std::string(name)](std::vector<Entry>& e) {
            std::erase_if(e, [&](auto& x) { return x.name == name; });
        };
    };
    auto damaged = base;
    {
        // Flip a byte inside the stored data of the deflated content part.
        auto archive = tavrinel_archive::zip::ZipArchive::open(base);
        const auto* content = archive->find("content.xml");
        // A local file header has 30 fixed bytes, followed by the name and then the data. Half the
        // compressed size further on lies within the deflated stream, clear of the headers. The
        // exact error depends on what the flipped bits do to the stream, so the case expects only
        // the common beginning.
        damaged[content->offset + 30 + content->name.size() + content->compressed_size / 2] ^= 0x55;
    }
    const auto foreign_theme = "foreign/ooxml/word/theme/theme1.xml";
    return {
        {"not a ZIP archive", bytes_of("PK but no archive"),
         broken + tavrinel_archive::zip::ZipArchive::open(bytes_of("PK but no archive")).error().display()},
        edit("no mimetype", remove("mimetype"), "нет части mimetype / missing part"),
        edit("mimetype over 256 bytes", set("mimetype", std::string(257, 'a')), "нет части mimetype / missing part"),
        edit("mimetype of 256 bytes", set("mimetype", std::string(256, 'a')),
             "не документ Write (mimetype " + std::string(256, 'a') + ") / not a Write document"),
        edit("encrypted container", set("mimetype", "application/vnd.quobrix.encrypted"),
             "документ зашифрован — нужен пароль / encrypted"),
        edit("other media type", set("mimetype", "application/vnd.oasis.opendocument.text"),
             "не документ Write (mimetype application/vnd.oasis.opendocument.text) / not a Write document"),
        edit("mimetype with a line feed and spaces", set("mimetype", " application/vnd.quobrix.write\n"), "ok"),
        edit("template", set("mimetype", "application/vnd.quobrix.write-template"), "ok"),
        edit(
            "mimetype deflated and last",
            [](std::vector<Entry>& e) {
                // The type is looked up by name, so the entry need not be the first in the
                // archive.
                auto m = e.front();
                m.name = "mimetype";
                e.erase(e.begin());
                e.push_back(m);
            },
            "ok"),
        edit("no content", remove("content.xml"), "нет части content.xml / missing part"),
        edit("content replaced by other well-formed XML", set("content.xml", "<w:document/>"),
             HASH_OF + "content.xml" + HASH_END),
        {"content bytes damaged", damaged, "damaged"},
        edit(
            "styles digest wrong", [](std::vector<Entry>& e) { set_digest(e, "styles.xml", std::string(64, '0')); },
            HASH_OF + "styles.xml" + HASH_END),
        edit(
            "styles changed with no digest to check",
            [&](std::vector<Entry>& e) {
                // For styles a digest is optional: without one, the changed part is read as it is.
                // The session is stricter, and a case further down shows that it's refused when
                // its digest is gone.
                drop_digest(e, "styles.xml");
                entry_named(e, "styles.xml").bytes = bytes_of("<m:styles/>");
            },
            "ok"),
        edit(
            "manifest digest in upper case",
            [](std::vector<Entry>& e) {
                auto& m = entry_named(e, "manifest.xml").bytes;
                auto text = text_of(m);
                // Takes the first digest in the manifest, whichever part it belongs to; 8 steps
                // over the name, "=" and the opening quote. Hex digits are compared without regard
                // to case.
                auto at = text.find("sha256=\"") + 8;
                for (std::size_t i = at; i < at + 64; ++i) text[i] = static_cast<char>(std::toupper(text[i]));
                m = bytes_of(text);
            },
            "ok"),
        edit(
            "part the reader does not know",
            [](std::vector<Entry>& e) {
                // The new entry isn't listed in the manifest either, and the package still opens.
                e.push_back({"extras/notes.bin", bytes_of("?")});
            },
            "ok"),
        edit(
            "manifest lists a part that is not there",
            [](std::vector<Entry>& e) {
                // The opposite mismatch: a listed part without an entry is ignored, and its
                // two-digit digest is never compared. A listed session without its entry is an
                // error, though.
                replace_text(entry_named(e, "manifest.xml").bytes, "</m:manifest>",
                             "<m:part path=\"gone.xml\" sha256=\"00\"/></m:manifest>");
            },
            "ok"),
        edit("manifest missing, leaving the session without a digest", remove("manifest.xml"),
             HASH_OF + "session.bin" + HASH_END),
        edit("manifest not XML", set("manifest.xml", "<m:manifest></m:part>"), "xml"),
        edit("comments digest wrong", set("comments.xml", "<m:comments/>"), HASH_OF + "comments.xml" + HASH_END),
        edit(
            "media changed", [](std::vector<Entry>& e) { e[8].bytes[0] ^= 1; }, "media"),
        edit("foreign part missing", remove(foreign_theme), "нет части foreign/ooxml / missing part"),
        edit(
            "foreign part differs from its index",
            [&](std::vector<Entry>& e) {
                // Foreign parts are also checked against their own index. With the manifest's
                // digest gone, that second check is the one that finds the change.
                drop_digest(e, foreign_theme);
                entry_named(e, foreign_theme).bytes = bytes_of("<x/>");
            },
            HASH_OF + foreign_theme + HASH_END),
        // The ZIP reader refuses any name given twice, before the session rules.
        {"session duplicated", with_duplicate(base, "session.bin"),
         broken + "session.bin: имя записи повторяется / duplicate entry name"},
        {"content duplicated", with_duplicate(base, "content.xml"),
         broken + "content.xml: имя записи повторяется / duplicate entry name"},
        edit(
            "session without a digest", [](std::vector<Entry>& e) { drop_digest(e, "session.bin"); },
            HASH_OF + "session.bin" + HASH_END),
        edit("session listed but missing", remove("session.bin"), "нет части session.bin / missing part"),
        edit(
            "session over 1 MiB",
            [](std::vector<Entry>& e) {
                // The limit is 1 MiB, 1048576 bytes, and this session is one byte over. The old
                // digest is removed and a correct one put in before the path, so the size is the
                // only thing left to object to.
                drop_digest(e, "session.bin");
                entry_named(e, "session.bin").bytes = Bytes(1048577, 1);
                replace_text(entry_named(e, "manifest.xml").bytes, "path=\"session.bin\"",
                             "sha256=\"" + hex_sha(Bytes(1048577, 1)) + "\" path=\"session.bin\"");
            },
            "session size"),
        edit(
            "unsafe foreign path",
            [](std::vector<Entry>& e) {
                replace_text(entry_named(e, "foreign/ooxml/index.xml").bytes, "path=\"word/theme/theme1.xml\"",
                             "path=\"../../theme1.xml\"");
                // The index itself was edited, so its digest has to go, or the hash check would
                // answer before the path is looked at.
                drop_digest(e, "foreign/ooxml/index.xml");
            },
            broken + "недопустимое имя части / unsafe part name: ../../theme1.xml"),
        edit(
            "foreign part the DOCX writer owns",
            [](std::vector<Entry>& e) {
                // This name belongs to a part that the DOCX writer produces itself, so a preserved
                // part may not take it, although the path doesn't leave its folder.
                replace_text(entry_named(e, "foreign/ooxml/index.xml").bytes, "path=\"word/theme/theme1.xml\"",
                             "path=\"[Content_Types].xml\"");
                drop_digest(e, "foreign/ooxml/index.xml");
            },
            broken + "недопустимое имя части / unsafe part name: [Content_Types].xml"),
        edit(
            "unsafe media name",
            [](std::vector<Entry>& e) {
                // Media names are checked on the entries found in the archive; this one is in no
                // manifest.
                e.push_back({"media/../../evil.png", bytes_of("x")});
            },
            broken + "недопустимое имя части / unsafe part name: media/../../evil.png"),
        {"duplicate field metadata", with_content("<t:field-start><t:odf-field/><t:odf-field/></t:field-start>"),
         "ошибка XML / XML error: duplicate ODF field metadata"},
        {"field metadata the field reader refuses",
         with_content("<t:p><t:field-start><t:odf-field kind=\"bogus\"/></t:field-start></t:p>"),
         "ошибка XML / XML error: unknown ODF field kind"},
        {"one field metadata", with_content("<t:field-start><t:odf-field kind=\"date\"/></t:field-start>"), "ok"},
        {"bad crop", with_content("<g:image crop=\"1 2 3\"/>"),
         "ошибка XML / XML error: g:image crop requires four signed L/T/R/B integers in 1/1000 percent"},
        {"good crop", with_content("<g:image crop=\"-1 2 3 0\"/>"), "ok"},
        {"metadata refused", with_meta("<m:other xmlns:m=\"urn:quobrix:core:1\"/>"),
         "ошибка XML / XML error: Expected m:meta"},
    };
}

TEST(ReadPackage, EachFailureGivesItsResult) {
    for (const auto& c : failure_cases()) {
        auto got = outcome(c.bytes);
        // The keywords stand for results whose ending depends on a library's message or on a media
        // name made from content, so only the fixed beginning is compared.
        if (c.expected == "damaged" || c.expected == "session size") {
            EXPECT_TRUE(got.starts_with(broken)) << c.name << ": " << got;
        } else if (c.expected == "xml") {
            EXPECT_TRUE(got.starts_with("ошибка XML / XML error: XmlError { message: ")) << c.name << ": " << got;
        } else if (c.expected == "media") {
            EXPECT_TRUE(got.starts_with(HASH_OF + "media/image-")) << c.name << ": " << got;
        } else {
            // All other cases compare the whole message, "ok" included.
            EXPECT_EQ(got, c.expected) << c.name;
        }
    }
}

TEST(ReadPackage, SessionOnlyFromTheProgramsOwnRecoveryCopies) {
    // The session holds a path as plain bytes; the reader hands it back unread.
    auto bytes = *write_kzx_session(simple_document(), bytes_of("/home/u/report.kzx"), "");
    auto opened = read_kzx_session(bytes, Source::Opened);
    ASSERT_TRUE(opened);
    // An ordinary file may contain a session, but the caller gets none, and opening still
    // succeeds. Only the recovery source below hands it over.
    EXPECT_FALSE(opened->session);
    auto recovered = read_kzx_session(bytes, Source::OwnRecoveryCopy);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->session, bytes_of("/home/u/report.kzx"));
    // A damaged session is damage in either case.
    auto damaged = edited(bytes, [](auto& e) { entry_named(e, "session.bin").bytes = bytes_of("/etc"); });
    // The digest is checked whatever the source, so the result is the same even where the session
    // would have been dropped.
    EXPECT_EQ(outcome(damaged), HASH_OF + "session.bin" + HASH_END);
    EXPECT_EQ(outcome(damaged, Source::OwnRecoveryCopy), HASH_OF + "session.bin" + HASH_END);
}

TEST(ReadPackage, MinimalPackageAndMediaTypes) {
    auto content = *write_kzx_checked(simple_document("текст"));
    auto minimal = edited(content, [](std::vector<Entry>& e) {
        // The manifest goes too, so no digest is left to check, and the reader has to do with the
        // type and the content alone.
        std::erase_if(e, [](auto& x) { return x.name != "mimetype" && x.name != "content.xml"; });
        e.push_back({"media/image-a.svg", bytes_of("<svg/>")});
        e.push_back({"media/", {}});
    });
    auto r = read_kzx_session(minimal, Source::Opened);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->document.plain_text(), "текст");
    // The media type comes from the extension: ".svg" gives image/svg+xml, and a name without one
    // falls back to application/octet-stream. The bare folder entry is kept as an empty item.
    std::map<std::string, tavrinel_text_model::Media, std::less<>> media = {
        {"media/image-a.svg", {"image/svg+xml", bytes_of("<svg/>")}}, {"media/", {"application/octet-stream", {}}}};
    EXPECT_EQ(r->document.media, media);
    // What an empty document has, apart from the content.
    tavrinel_text_model::Document empty;
    EXPECT_EQ(r->document.styles, empty.styles);
    EXPECT_EQ(r->document.settings, empty.settings);
    EXPECT_EQ(r->document.properties, empty.properties);
    EXPECT_TRUE(r->document.comments.empty());
}

TEST(ReadPackage, PropertiesFromPreservedDocxPartsWhenThereIsNoMetadata) {
    const std::string core_type =
        "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
    // Puts the given XML in as a preserved DOCX part with the core-properties relationship type,
    // then removes meta.xml. The manifest may go on listing meta.xml, since a listed part that is
    // absent does no harm.
    auto with_core = [&](std::string core) {
        auto d = simple_document();
        d.raw_parts.emplace("docProps/core.xml",
                            tavrinel_text_model::RawPart{"application/xml", bytes_of(core), "", core_type});
        return edited(*write_kzx_checked(d),
                      [](auto& e) { std::erase_if(e, [](auto& x) { return x.name == "meta.xml"; }); });
    };
    auto good = read_kzx_session(
        with_core("<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                  "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Отчёт</dc:title>"
                  "</cp:coreProperties>"),
        Source::Opened);
    ASSERT_TRUE(good) << good.error();
    EXPECT_EQ(good->document.properties.values->title, "Отчёт");
    // A malformed preserved part is an error of the Xml kind, not a reason to open the document
    // with empty properties.
    auto bad = read_kzx_session(with_core("<cp:coreProperties"), Source::Opened);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind, KzxError::Kind::Xml);
}

// Packages made by the committed script: one paragraph whose text is a
// single run of "a", deflated at the highest level with a correct digest,
// and optionally an archive entry that understates the run's size. Each
// ends promptly with its own cause: the understated entry at its declared
// size, a part over the package's part cap at its declared size, before
// anything is inflated. (The two long runs used to be inflated whole, up to
// a gigabyte, and refused only where the parser met its value cap.)
TEST(ReadKzx, OversizedTextEndsWithItsCause) {
    TAVRINEL_REQUIRE_REFERENCE(have_python_modules("zlib, hashlib"), "python3");
    const std::string size_mismatch =
        KzxError::zip(
            "content.xml: распакованная запись больше объявленного размера / entry unpacks beyond its "
            "declared size")
            .display();
    const std::string too_large = KzxError::zip("content.xml: запись больше предела / entry too large").display();
    // The run and the declared size are strings because they go onto the script's command line; an
    // empty declared size leaves that argument out. With 215 bytes of markup, a run of
    // MAX_PART_BYTES - 215 makes a part of exactly the cap, and one more character puts it a byte
    // over.
    struct Case {
        const char* name;
        std::string run;
        std::string declared;
        std::string error;  // empty: opens
    } cases[] = {
        {"a short run opens", "1000", "", ""},
        {"an entry that declares 1 KiB and inflates to 64 MiB", "67108864", "1024", size_mismatch},
        // The script's markup around the run is 215 bytes.
        {"a part of exactly the cap opens", std::to_string(MAX_PART_BYTES - 215), "", ""},
        {"a part one byte over the cap", std::to_string(MAX_PART_BYTES - 214), "", too_large},
        {"a run one byte over the parser's value cap", std::to_string((std::size_t{256} << 20) + 1), "", too_large},
        {"the megabyte package with a gigabyte run", std::to_string((std::size_t{1} << 30) - 1024), "", too_large},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // Each case writes to the same path, so its bytes are read into memory before the next one
        // starts.
        std::string path = dir.path("package.kzx").string();
        auto made =
            run("/usr/bin/python3 '" + script("make_text_run.py") + "' '" + path + "' " + c.run + " " + c.declared);
        // Stops here if the script failed, since the file could still be the one from the case
        // before.
        ASSERT_EQ(made.status, 0) << c.name << ": " << made.out;
        std::ifstream in(path, std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Only cases with a declared size or an expected error are held to the time limit. The two
        // that open really unpack their text, and at the cap that may take long.
        const auto start = std::chrono::steady_clock::now();
        auto read = read_kzx_session(bytes, Source::Opened);
        // Refused from the directory alone: no time to speak of, on any machine.
        if (!c.declared.empty() || !c.error.empty())
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
        if (c.error.empty()) {
            ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error();
            // Looks for the whole run, so text cut short on the way would be noticed.
            EXPECT_NE(read->document.plain_text().find(std::string(std::stoul(c.run), 'a')), std::string::npos)
                << c.name;
        } else {
            ASSERT_FALSE(read.has_value()) << c.name;
            EXPECT_NE(read.error().display().find(c.error), std::string::npos) << c.name << ": " << read.error();
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
