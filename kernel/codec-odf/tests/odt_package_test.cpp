// Opening whole packages: the committed packages of tests/data/packages
// (made by make.py there), each refused with its exact message or read with
// its flag, warnings and properties; the manifest's prolog scan; the
// property carrier's digest and binding.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "codec-odf/package/manifest.h"
#include "codec-odf/package/metadata.h"
#include "codec-odf/package/odt_reader.h"
#include "read_support.h"
#include "reference_support.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using codec_odf::read::OdtRead;
using codec_odf::read::read_odt;
namespace manifest = codec_odf::read::manifest;
namespace metadata = codec_odf::metadata;
namespace props = tavrinel_text_model::properties;

// TAVRINEL_TEST_DATA is a macro set by the build. The path is used both to load packages and to
// find make.py for the binding comparison.
const std::filesystem::path FOLDER = std::filesystem::path(TAVRINEL_TEST_DATA) / "packages";

// Reads the file as text and copies it byte for byte into the unsigned form the package functions
// take. The string is named because both iterators must come from the same object.
std::vector<std::uint8_t> load(const std::string& name) {
    std::string text = reference::read_file(FOLDER / name);
    return {text.begin(), text.end()};
}

// One entry of a committed package, as stored.
std::string entry(const std::string& file, std::string_view name) {
    // The results of open, find and read are dereferenced unchecked, so callers must name a
    // package that opens and a part it holds. The limit 64 << 20 is 67,108,864 bytes, or 64 MiB.
    auto bytes = load(file);
    auto zip = tavrinel_archive::zip::ZipArchive::open(bytes);
    auto data = zip->read(*zip->find(name), 64 << 20);
    return {data->begin(), data->end()};
}

// The loaded vector is a temporary, so callers look into the OdtRead after it has gone. A refusal
// comes back as the error value, which the tests compare by its message.
std::expected<OdtRead, codec_odf::OdtError> open(const std::string& name) {
    return read_odt(load(name));
}

// Both are copied into std::string because the expected lists are vectors of strings, compared
// whole with the warnings of the result.
const std::string DTD_WARNING = std::string(codec_odf::read::DTD_SKIPPED);
const std::string STALE_WARNING = std::string(codec_odf::read::STALE_PROPERTIES);

// Pins the complete message of each refusal, byte offsets included, so a change of wording, of the
// order of checks or of a committed package shows here. Where a part is to blame, most messages
// begin with its name.
TEST(OdtPackageTest, RefusedPackages) {
    struct Case {
        std::string file;
        std::string message;
    };
    // Several cases have a neighbour in ReadPackages that must open: the entry of 64 MiB and the
    // sum of 256 MiB are read, while the ones over them are refused. Keep such pairs together when
    // a limit changes, or only one side of the boundary is tested.
    const std::vector<Case> cases = {
        {"not-zip.odt", "не ZIP-архив / not a ZIP archive"},
        {"duplicate-entry.odt", "повторная часть пакета: Thumbnails/thumbnail.png"},
        {"entry-over-64mib.odt", "превышен предел распакованного пакета / unpacked package over the limit"},
        {"sum-over-256mib.odt", "превышен предел распакованного пакета / unpacked package over the limit"},
        {"size-overflow.odt", "превышен размер пакета"},
        {"content-crc.odt", "content.xml: CRC-32 не совпала / CRC mismatch"},
        {"mimetype-newline.odt", "пакет не является текстовым OpenDocument"},
        {"mimetype-spreadsheet.odt", "пакет не является текстовым OpenDocument"},
        {"mimetype-long.odt", "пакет не является текстовым OpenDocument"},
        {"no-mimetype.odt", "нет части mimetype"},
        {"no-manifest.odt", "нет части META-INF/manifest.xml"},
        {"no-content.odt", "нет части content.xml"},
        {"manifest-utf16-odd.odt", "manifest.xml: повреждённая кодировка UTF-16"},
        {"manifest-utf16-lone-surrogate.odt", "manifest.xml: повреждённая кодировка UTF-16"},
        {"manifest-bad-utf8.odt", "manifest.xml: повреждённая кодировка UTF-8"},
        {"manifest-unclosed-comment.odt", "manifest.xml: обрыв комментария или инструкции"},
        {"manifest-unclosed-pi.odt", "manifest.xml: обрыв комментария или инструкции"},
        {"manifest-second-doctype.odt", "manifest.xml: повторная декларация DTD"},
        {"manifest-doctype-no-space.odt", "manifest.xml: нет разделителя в декларации DTD"},
        {"manifest-doctype-no-root.odt", "manifest.xml: декларация DTD без корня"},
        {"manifest-doctype-no-identifier.odt", "manifest.xml: нет разделителя в декларации DTD"},
        {"manifest-doctype-subset-after-name.odt", "manifest.xml: нет разделителя в декларации DTD"},
        {"manifest-doctype-public-no-space.odt", "manifest.xml: нет разделителя в декларации DTD"},
        {"manifest-doctype-unknown-keyword.odt", "manifest.xml: разрешена только внешняя декларация DTD"},
        {"manifest-doctype-unquoted.odt", "manifest.xml: идентификатор DTD без кавычек"},
        {"manifest-doctype-unclosed.odt", "manifest.xml: незакрытый идентификатор DTD"},
        {"manifest-doctype-bad-char.odt", "manifest.xml: запрещённый символ в декларации DTD"},
        {"manifest-doctype-bad-public.odt", "manifest.xml: неверный публичный идентификатор DTD"},
        {"manifest-doctype-internal.odt", "manifest.xml: внутреннее подмножество или повреждённая декларация DTD"},
        {"manifest-doctype-root-mismatch.odt", "manifest.xml: корень не совпадает с декларацией DTD"},
        {"manifest-malformed.odt",
         "META-INF/manifest.xml: XML: незакрытый элемент / unclosed element (байт / byte 342)"},
        {"manifest-wrong-root.odt", "неверный корень manifest.xml"},
        {"manifest-encrypted.odt", "чтение зашифрованного ODT пока не поддерживается"},
        {"content-malformed.odt", "content.xml: XML: обрыв закрывающего тега / truncated end tag (байт / byte 303)"},
        {"content-wrong-root.odt", "неверный корень content.xml"},
        {"styles-malformed.odt", "styles.xml: XML: обрыв закрывающего тега / truncated end tag (байт / byte 125)"},
        {"styles-wrong-root.odt", "неверный корень styles.xml"},
        {"no-body-text.odt", "нет office:body/office:text"},
        {"carrier-without-meta.odt", "Property source part requires meta.xml"},
        {"carrier-malformed.odt", "meta.xml: XML: обрыв закрывающего тега / truncated end tag (байт / byte 1471)"},
        {"carrier-upper-digest.odt", "meta.xml: Document property source checksum mismatch"},
        {"carrier-no-digest.odt", "meta.xml: Document property source checksum mismatch"},
        {"carrier-version-3.odt", "meta.xml: Invalid document property source part"},
        {"carrier-version-10.odt", "meta.xml: Invalid document property source part"},
        {"carrier-no-version.odt", "meta.xml: Invalid document property source part"},
        {"carrier-encoding-base-64.odt", "meta.xml: Invalid document property source part"},
        {"carrier-child-element.odt", "meta.xml: Invalid document property source part"},
        {"carrier-wrong-root.odt", "meta.xml: Invalid document property source part"},
        {"carrier-format-odt.odt", "meta.xml: Unknown document property source format"},
        {"carrier-no-format.odt", "meta.xml: Unknown document property source format"},
        {"carrier-not-base64.odt", "meta.xml: Invalid document property source encoding"},
        // One byte under the cap is decoded (and then fails its digest).
        {"carrier-base64-32mib.odt", "meta.xml: Document property source checksum mismatch"},
        {"carrier-base64-over-32mib.odt", "meta.xml: Document property source exceeds32MiB"},
        {"compatibility-version-2.odt",
         "VididadoDedude/compatibility.xml: unsupported VididadoDedude compatibility part"},
        {"compatibility-unknown-field.odt",
         "VididadoDedude/compatibility.xml: unknown VididadoDedude compatibility field"},
        {"compatibility-duplicate.odt", "VididadoDedude/compatibility.xml: duplicate c:suppressSpBfAfterPgBrk value"},
        {"compatibility-bad-value.odt", "VididadoDedude/compatibility.xml: invalid c:splitPgBreakAndParaMark value"},
        {"compatibility-empty.odt",
         "VididadoDedude/compatibility.xml: в части совместимости нет известной настройки / compatibility part "
         "requires a known setting"},
    };
    for (const Case& c : cases) {
        auto got = open(c.file);
        // error() may be called only when there is no value, so a package that opens by mistake
        // ends the test here. A wrong message is only recorded and the loop goes on to the next
        // file.
        ASSERT_FALSE(got.has_value()) << c.file;
        EXPECT_EQ(got.error().message, c.message) << c.file;
        // The message is stored bare; display() puts the "ODT: " prefix before it.
        EXPECT_EQ(got.error().display(), "ODT: " + c.message) << c.file;
    }
}

// Failures of the property part's own reader are carried with their text.
TEST(OdtPackageTest, PropertyReaderFailuresKeepTheirText) {
    // The text after the prefix belongs to another reader and is not pinned here. The test asks
    // only for the "meta.xml: " prefix and for something after it.
    for (std::string file : {"meta-malformed.odt", "carrier-stored-unreadable.odt"}) {
        auto got = open(file);
        ASSERT_FALSE(got.has_value()) << file;
        EXPECT_TRUE(got.error().message.starts_with("meta.xml: ")) << got.error();
        // The prefix alone is 10 bytes, so a longer message proves that the reader's own text was
        // not lost.
        EXPECT_GT(got.error().message.size(), std::string("meta.xml: ").size());
    }
}

// A case that gives only a file name expects an ordinary document and no warnings. The empty list
// is compared too, so a warning raised without cause fails the case.
TEST(OdtPackageTest, ReadPackages) {
    struct Case {
        std::string file;
        bool template_ = false;
        std::vector<std::string> warnings = {};
    };
    // An out-of-date property carrier is no reason to refuse: with a missing or differing binding
    // the package opens with STALE_WARNING. A carrier whose digest fails is refused instead, as in
    // RefusedPackages. In the same way a skipped external DTD only warns, in UTF-8 and UTF-16
    // alike, and an empty scripts element does not even do that.
    const std::vector<Case> cases = {
        {"plain.odt"},
        {"template.ott", true},
        {"no-styles.odt"},
        {"entry-64mib.odt"},
        {"sum-256mib.odt"},
        {"manifest-utf8-bom.odt"},
        {"manifest-utf16le.odt"},
        {"manifest-utf16be.odt"},
        {"manifest-utf16le-doctype.odt", false, {DTD_WARNING}},
        {"manifest-utf16be-doctype.odt", false, {DTD_WARNING}},
        {"manifest-doctype.odt", false, {DTD_WARNING}},
        {"manifest-doctype-system.odt", false, {DTD_WARNING}},
        {"meta.odt"},
        {"carrier-valid.odt"},
        {"carrier-valid-wrapped.odt"},
        {"carrier-stale.odt", false, {STALE_WARNING}},
        {"carrier-no-binding.odt", false, {STALE_WARNING}},
        {"carrier-stored-differs.odt", false, {STALE_WARNING}},
        {"carrier-docx.odt"},
        {"carrier-docx-edited.odt", false, {STALE_WARNING}},
        {"compatibility-valid.odt"},
        {"scripts.odt", false, {std::string(codec_odf::read::SCRIPTS_SKIPPED)}},
        {"scripts-empty.odt"},
    };
    for (const Case& c : cases) {
        auto got = open(c.file);
        // The streamed operands are evaluated only when the assertion fails, so error() is not
        // called on a result that holds a value.
        ASSERT_TRUE(got.has_value()) << c.file << ": " << got.error();
        EXPECT_EQ(got->template_, c.template_) << c.file;
        EXPECT_EQ(got->warnings, c.warnings) << c.file;
        // The packages share one body text, so this shows that the content was read in full
        // whatever the manifest's encoding and whatever warnings were raised.
        EXPECT_EQ(got->document.plain_text(), "Текст пакета") << c.file;
    }
}

// Checks which part the properties come from. A carrier that is up to date gives the format and
// the stored bytes; one that is stale gives way to meta.xml, and the format is then Odf even if
// the carrier holds Docx.
TEST(OdtPackageTest, Properties) {
    struct Case {
        std::string file;
        std::optional<std::string> title;
        std::optional<props::PropertySource> format;
        // The stored part is the carried one, not meta.xml.
        bool carried = false;
    };
    const std::vector<Case> cases = {
        {"plain.odt", std::nullopt, std::nullopt},
        {"meta.odt", "Отчёт", props::PropertySource::Odf},
        {"carrier-valid.odt", "Отчёт", props::PropertySource::Odf, true},
        {"carrier-stale.odt", "Отчёт", props::PropertySource::Odf},
        {"carrier-stored-differs.odt", "Отчёт", props::PropertySource::Odf},
        {"carrier-docx.odt", "План", props::PropertySource::Docx, true},
        // The title edited in meta.xml survives the out-of-date carrier.
        {"carrier-docx-edited.odt", "План на год", props::PropertySource::Odf},
    };
    for (const Case& c : cases) {
        auto got = open(c.file);
        ASSERT_TRUE(got.has_value()) << c.file << ": " << got.error();
        const auto& p = got->document.properties;
        EXPECT_EQ(p.values->title, c.title) << c.file;
        EXPECT_EQ(p.source_format, c.format) << c.file;
        // A package without a format has no stored property part, so there is no source to
        // dereference and nothing to compare.
        if (!c.format) continue;
        std::string meta = entry(c.file, "meta.xml");
        // The stored bytes differ from meta.xml exactly when the carrier was used. For
        // carrier-stale.odt they must equal meta.xml byte for byte; for carrier-docx.odt they must
        // not.
        EXPECT_EQ(std::string(p.source->begin(), p.source->end()) != meta, c.carried) << c.file;
    }
    // This package is among the cases above, where a refusal would have ended the test, so the
    // result is used here without another check. It is kept in a variable because v refers into
    // it.
    auto meta = open("meta.odt");
    const auto& v = *meta->document.properties.values;
    // Keywords keep their order. The two creators have different names, so that a mix-up of the
    // fields would show.
    EXPECT_EQ(v.keywords, (std::vector<std::string>{"план", "год"}));
    EXPECT_EQ(v.creator, "Анна");
    EXPECT_EQ(v.initial_creator, "Борис");
}

// One setting is true and the other false, so swapped fields or a shared default cannot pass. The
// comparison with an optional also fails when the setting is absent.
TEST(OdtPackageTest, CompatibilitySettings) {
    auto got = open("compatibility-valid.odt");
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(got->document.settings.suppress_spacing_before_after_page_break, true);
    EXPECT_EQ(got->document.settings.split_page_break_and_paragraph_mark, false);
    // Without the compatibility part both settings stay unset, which is not the same as false: the
    // document says nothing about them.
    auto plain = open("plain.odt");
    EXPECT_EQ(plain->document.settings.suppress_spacing_before_after_page_break, std::nullopt);
    EXPECT_EQ(plain->document.settings.split_page_break_and_paragraph_mark, std::nullopt);
}

// After a blanked declaration every position is the stored one: the error
// is where it is in the package's bytes.
TEST(OdtPackageTest, ErrorAfterDeclarationPointsAtTheStoredByte) {
    auto got = open("manifest-doctype-xml-error.odt");
    ASSERT_FALSE(got.has_value());
    // The offset is looked up in the stored manifest, not written as a number. If the declaration
    // were cut out instead of blanked, the reported position would fall short by the declaration's
    // length.
    std::size_t at = entry("manifest-doctype-xml-error.odt", "META-INF/manifest.xml").find("</manifest:broken>");
    EXPECT_EQ(got.error().message,
              "META-INF/manifest.xml: XML: закрывающий тег не совпадает / mismatched end tag "
              "(байт / byte " +
                  std::to_string(at) + ")");
}

TEST(OdtPackageTest, IsOdt) {
    struct Case {
        std::string file;
        bool odt;
    };
    // is_odt asks for less than read_odt: no-content.odt counts as ODT here although reading it is
    // refused. A wrong or missing mimetype, or a repeated entry, is still enough for false.
    const std::vector<Case> cases = {
        {"plain.odt", true},      {"template.ott", true},         {"mimetype-newline.odt", false},
        {"not-zip.odt", false},   {"no-mimetype.odt", false},     {"mimetype-spreadsheet.odt", false},
        {"no-content.odt", true}, {"duplicate-entry.odt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(codec_odf::read::is_odt(load(c.file)), c.odt) << c.file;
    // Empty input is an ordinary false, not an error.
    EXPECT_FALSE(codec_odf::read::is_odt({}));
}

TEST(OdtPackageTest, LaterManifestEntryGivesTheMediaType) {
    // The eight bytes of the PNG signature are all the picture there is; the test looks only at
    // the media type.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    read_support::Package p(read_support::content(R"(<text:p><draw:frame svg:width="1in" svg:height="1in">)"
                                                  R"(<draw:image xlink:href="Pictures/a.png"/></draw:frame></text:p>)"),
                            std::nullopt, {{"Pictures/a.png", png}},
                            {{"Pictures/a.png", "image/gif"}, {"Pictures/", ""}, {"Pictures/a.png", "image/png"}});
    // The manifest lists the picture as image/gif, then its folder with an empty type, then the
    // picture again as image/png. The last entry for the same path wins, and the folder's empty
    // type does not spread to the file in it.
    auto got = read_odt(p.data());
    ASSERT_TRUE(got.has_value()) << got.error();
    // The count must hold before begin() is dereferenced; an empty map has no first element.
    ASSERT_EQ(got->document.media.size(), 1u);
    EXPECT_EQ(got->document.media.begin()->second.content_type, "image/png");
}

// Warnings come back once each, in byte order, not in the order raised.
TEST(OdtPackageTest, WarningsAreDistinctAndOrdered) {
    // Style Z is missing twice and comes before B, and the scripts element adds a third kind of
    // warning. That gives a repeat to drop and an order to change.
    read_support::Package p(read_support::content(R"(<text:p text:style-name="Z">a</text:p>)"
                                                  R"(<text:p text:style-name="B">b</text:p>)"
                                                  R"(<text:p text:style-name="Z">c</text:p>)",
                                                  "<office:scripts><office:script/></office:scripts>"),
                            std::nullopt);
    auto got = read_odt(p.data());
    ASSERT_TRUE(got.has_value()) << got.error();
    // The order is that of the UTF-8 bytes: М is D0 9C and С is D0 A1, so the macro warning comes
    // first, and then B before Z. The repeated Z appears once.
    EXPECT_EQ(got->warnings, (std::vector<std::string>{
                                 "Макросы и сценарии ODT не загружаются и не выполняются.",
                                 "Стиль paragraph/B не найден; использовано оформление по умолчанию.",
                                 "Стиль paragraph/Z не найден; использовано оформление по умолчанию.",
                             }));
}

TEST(OdtPackageTest, EmptyBodyGivesOneLetterSection) {
    read_support::Package p(read_support::content(""), std::nullopt);
    auto got = read_odt(p.data());
    ASSERT_TRUE(got.has_value()) << got.error();
    // Even a body with no paragraphs gives a section, so code that takes the first one finds it.
    // The ASSERT guards the index below.
    ASSERT_EQ(got->document.sections.size(), 1u);
    const auto& s = got->document.sections[0].props;
    // At 914,400 EMU to the inch, 7,772,400 is 8.5 inches, 10,058,400 is 11 inches and the margin
    // is one inch.
    EXPECT_EQ(s.page_width.emu, 7'772'400);
    EXPECT_EQ(s.page_height.emu, 10'058'400);
    EXPECT_EQ(s.margin_left.emu, 914'400);
    EXPECT_FALSE(s.landscape);
}

// There are two levels to the result: an error means the prolog is refused, while a value may
// still be an empty optional, meaning that the prolog has no declaration.
TEST(ManifestDeclarationTest, Found) {
    struct Case {
        std::string text;
        std::optional<manifest::Declaration> found;
    };
    // The element is never closed. That is enough here, because the scan needs only the root's
    // name after the declaration and leaves the rest to the parser.
    const std::string root = R"(<manifest:manifest xmlns:manifest="urn:x">)";
    const std::string system = R"(<!DOCTYPE manifest:manifest SYSTEM "Manifest.dtd">)";
    // The two numbers are byte offsets, the first at "<" and the second one past ">". A byte order
    // mark counts, hence 3, and so does the XML declaration with its newline, hence 22. Letters
    // count by their bytes: the nine Cyrillic letters take 18, which puts that end at 41 and not
    // at 32.
    const std::vector<Case> cases = {
        {R"(<?xml version="1.0"?><!-- c --><manifest:manifest/>)", std::nullopt},
        {system + root, manifest::Declaration{0, system.size(), "manifest:manifest"}},
        {"\xEF\xBB\xBF" + system + "\n" + root, manifest::Declaration{3, 3 + system.size(), "manifest:manifest"}},
        {"<?xml version=\"1.0\"?>\n" + system + "<manifest:manifest>",
         manifest::Declaration{22, 22 + system.size(), "manifest:manifest"}},
        {R"(<!DOCTYPE r PUBLIC '-//A//EN' ''><r/>)", manifest::Declaration{0, 33, "r"}},
        {"<!DOCTYPE r SYSTEM \"системный\" ><r\t/>", manifest::Declaration{0, 41, "r"}},
        // Lower case is no declaration: the parser refuses the document later.
        {"<!doctype r SYSTEM \"m\"><r/>", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = manifest::external_declaration(c.text);
        ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
        EXPECT_EQ(*got, c.found) << c.text;
    }
}

// Covers declarations that break off or break a rule at successive steps: the space after the
// keyword, the root name, SYSTEM or PUBLIC, the quoted identifiers, the closing bracket, and last
// the root element itself.
TEST(ManifestDeclarationTest, Refused) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The root's name must match in full, so r does not accept rr, and neither the end of the text
    // nor plain text can stand for the root. PUBLIC needs a second quoted identifier, so the ">"
    // after "p" is reported as one without quotes. In a comment "-- >" with a space is no end.
    const std::vector<Case> cases = {
        {"<!DOCTYPE r SYSTEM \"m\">", "manifest.xml: корень не совпадает с декларацией DTD"},
        {"<!DOCTYPE r SYSTEM \"m\"><rr/>", "manifest.xml: корень не совпадает с декларацией DTD"},
        {"<!DOCTYPE r SYSTEM \"m\">text", "manifest.xml: корень не совпадает с декларацией DTD"},
        {"<!DOCTYPE", "manifest.xml: нет разделителя в декларации DTD"},
        {"<!DOCTYPE r", "manifest.xml: нет разделителя в декларации DTD"},
        {"<!DOCTYPE r ", "manifest.xml: разрешена только внешняя декларация DTD"},
        {"<!DOCTYPE r SYSTEM", "manifest.xml: нет разделителя в декларации DTD"},
        {"<!DOCTYPE r SYSTEM ", "manifest.xml: идентификатор DTD без кавычек"},
        {"<!DOCTYPE r SYSTEM \"m\"", "manifest.xml: внутреннее подмножество или повреждённая декларация DTD"},
        {"<!DOCTYPE r PUBLIC \"p\" >", "manifest.xml: идентификатор DTD без кавычек"},
        {"<!DOCTYPE r PUBLIC \"p\t\" \"m\"><r/>", "manifest.xml: неверный публичный идентификатор DTD"},
        {"<!DOCTYPE r SYSTEM \"m\uFFFE\"><r/>", "manifest.xml: запрещённый символ в декларации DTD"},
        {"<!-- a -- ><r/>", "manifest.xml: обрыв комментария или инструкции"},
    };
    for (const Case& c : cases) {
        auto got = manifest::external_declaration(c.text);
        ASSERT_FALSE(got.has_value()) << c.text;
        EXPECT_EQ(got.error().message, c.message) << c.text;
    }
}

TEST(MetadataTest, Hash) {
    // SHA-256, written as 64 lower-case hex digits. These are its well-known values for empty
    // input and for "abc", so the empty string is hashed like any other.
    EXPECT_EQ(metadata::hash(std::string_view()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(metadata::hash(std::string_view("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(MetadataTest, BindingText) {
    // With nothing set, each single field still has its line, with "-" for absent, and the two
    // lists give a count of 0. The text is hashed, so a change of order, name or line ending would
    // make existing bindings look stale.
    props::PropertyValues none;
    EXPECT_EQ(metadata::binding_text(none),
              "title=-\nsubject=-\ndescription=-\nlanguage=-\nidentifier=-\ninitial-creator=-\ncreator=-\n"
              "created=-\nmodified=-\nprinted=-\nediting-cycles=-\nediting-duration=-\ntemplate-href=-\n"
              "template-title=-\nkeywords-count=1:0\ncustom-count=1:0\n");
    props::PropertyValues some;
    some.title = "abc";
    // A present value is written as its length in bytes, a colon and the value: Ж is one letter
    // but 2 bytes, so "2:Ж". The href is left unset to show that the template's two fields are
    // written separately.
    some.template_ = props::DocumentTemplate{std::nullopt, "Ж"};
    // An empty keyword is "0:", which differs from the "-" of an absent value. The count is a
    // value too: two keywords give "1:2", one digit long and then the digit 2.
    some.keywords = {"", "к"};
    // A custom property is name, type and value; the missing type keeps its line as
    // "custom-type=-".
    some.custom = {{"n", std::nullopt, "v"}};
    EXPECT_EQ(metadata::binding_text(some),
              "title=3:abc\nsubject=-\ndescription=-\nlanguage=-\nidentifier=-\ninitial-creator=-\ncreator=-\n"
              "created=-\nmodified=-\nprinted=-\nediting-cycles=-\nediting-duration=-\ntemplate-href=-\n"
              "template-title=2:Ж\nkeywords-count=1:2\nkeyword=0:\nkeyword=2:к\ncustom-count=1:1\n"
              "custom-name=1:n\ncustom-type=-\ncustom-value=1:v\n");
    // binding_values is the digest of exactly this text, so the text cases above also fix what the
    // binding covers.
    EXPECT_EQ(metadata::binding_values(none), metadata::hash(metadata::binding_text(none)));
}

// An independent builder of the binding text from meta.xml (hashlib,
// ElementTree) agrees with ours on every package, and so does the digest of
// each carried part.
TEST(MetadataReferenceTest, BindingAgreesWithHashlib) {
    TAVRINEL_REQUIRE_REFERENCE(std::filesystem::exists("/usr/bin/python3"), "python3");
    std::string files;
    // Directory order is unspecified, which does no harm: each line of the answer names its file.
    // Only .odt files are passed on, so the .ott template is left out. The quotes keep each path
    // one shell argument.
    for (const auto& e : std::filesystem::directory_iterator(FOLDER))
        if (e.path().extension() == ".odt") files += " '" + e.path().string() + "'";
    auto run = reference::run("/usr/bin/python3 '" + (FOLDER / "make.py").string() + "' binding" + files);
    // The output is read only after a clean exit, so a script that broke off cannot pass with part
    // of its lines.
    ASSERT_EQ(run.status, 0);
    std::istringstream lines(run.out);
    std::string line;
    int compared = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string file, bound, stored;
        // Three fields separated by white space: the package, its binding digest, and the digest
        // of the carried part or "-". The names of the packages must therefore contain no spaces.
        fields >> file >> bound >> stored;
        // The binding is computed from meta.xml as stored in the package and must match the one
        // the script built on its own.
        auto ours = metadata::binding(entry(file, "meta.xml"));
        ASSERT_TRUE(ours.has_value()) << file;
        EXPECT_EQ(*ours, bound) << file;
        // A package without a carried part has had its binding compared by now; there is no part
        // to open, and it is not counted.
        if (stored == "-") continue;
        auto root = tavrinel_xml::parse_complete(entry(file, metadata::PART_NAME), {});
        // The digest covers the decoded bytes, not the base64 text, so the element's text is
        // decoded before hashing.
        auto decoded = tavrinel_cipher::base64::decode(root->text());
        ASSERT_TRUE(decoded.has_value()) << file;
        EXPECT_EQ(metadata::hash(*decoded), stored) << file;
        ++compared;
    }
    // Guards against an empty pass: with no lines, or only lines ending in "-", the loop would
    // succeed without checking a single carried part.
    EXPECT_GT(compared, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
