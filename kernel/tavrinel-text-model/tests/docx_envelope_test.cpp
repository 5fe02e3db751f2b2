/*
 * Checks the XML envelope that carries DOCX property parts as Base64, and the readers that work on
 * the parts inside it. Small builders produce parts and envelope texts, which go through
 * envelope() and decode() in both directions. Further tables cover part paths, the check of opaque
 * parts for recovery, the reading of typed property values, and the variants used to store custom
 * values. Python serves as an outside reference for Base64, reached through the shell and scratch
 * files. Errors are compared as exact bilingual texts, so rewording a message means changing the
 * tables here.
 */
#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-text-model/properties/docx_values.h"
#include "tavrinel-text-model/properties/docx_variants.h"

#include <gtest/gtest.h>
#include "testing/reference.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include "property_tools.h"

using namespace tavrinel_text_model::properties;
using namespace tavrinel_text_model::properties::docx_parts;

namespace TAVRINEL_FILE_LOCAL {

// Start tag of a version 1 envelope, which is the form without opaque mode. Whoever uses it has to
// append the closing tag.
constexpr std::string_view HEAD = "<p:parts xmlns:p='urn:quobrix:document-property-parts:1' version='1'>";

Bytes bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The Base64 text goes in verbatim, which lets a case pass malformed or noncanonical text through
// an otherwise valid envelope.
std::string one_part(std::string_view base64) {
    return std::string(HEAD) + "<p:part role='core' path='docProps/core.xml' encoding='base64'>" + std::string(base64) +
           "</p:part></p:parts>";
}

// An empty result means the text was decoded, so tables use "" as the expected error of an
// accepted input.
std::string decode_error(std::string_view text) {
    auto decoded = decode(text);
    return decoded ? std::string() : decoded.error().text;
}

using property_tools::run;

// The process id in the directory name keeps test processes that run at the same time from
// overwriting each other's files. The directory may already exist when a second test asks for it.
std::filesystem::path scratch(std::string_view name) {
    auto dir = std::filesystem::temp_directory_path() / ("docx-envelope-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

// This and the two constants below are root start tags with the namespace of their role. The
// builders add the body and the matching end tag, so a part is well formed as long as its body is.
constexpr std::string_view CORE =
    "<cp:coreProperties xmlns:cp='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' "
    "xmlns:dc='http://purl.org/dc/elements/1.1/'>";
constexpr std::string_view APP =
    "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'>";
constexpr std::string_view CUSTOM =
    "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties' "
    "xmlns:vt='http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes'>";

// The body is raw markup and is not escaped, so a case can put in any child elements it needs.
DocxPropertyPart app_part(std::string_view body) {
    return {DocxPropertyRole::App, "docProps/app.xml", bytes(std::string(APP) + std::string(body) + "</Properties>")};
}
DocxPropertyPart custom_part(std::string_view body) {
    return {DocxPropertyRole::Custom, "docProps/custom.xml",
            bytes(std::string(CUSTOM) + std::string(body) + "</Properties>")};
}
// The path can be replaced so that cases can give two core parts different paths, or use a path
// that is reserved.
DocxPropertyPart core_part(std::string_view body, std::string path = "docProps/core.xml") {
    return {DocxPropertyRole::Core, std::move(path),
            bytes(std::string(CORE) + std::string(body) + "</cp:coreProperties>")};
}

// The output is compared byte for byte, so attribute order, quoting and the absence of whitespace
// are fixed. An ordinary envelope is version 1 with no mode, an opaque one version 2 with
// mode='opaque'. Attributes use single quotes, so an apostrophe is escaped and a double quote is
// not. Tab, newline and carriage return become character references, since an XML parser would
// otherwise normalize them to spaces.
TEST(DocxEnvelope, WriterBytesAreExact) {
    struct Case {
        std::vector<DocxPropertyPart> parts;
        bool opaque;
        std::string expected;
    } cases[] = {
        {{{DocxPropertyRole::Core, "docProps/core.xml", bytes("abc")}},
         false,
         "<p:parts xmlns:p='urn:quobrix:document-property-parts:1' version='1'>"
         "<p:part role='core' path='docProps/core.xml' encoding='base64'>YWJj</p:part></p:parts>"},
        {{{DocxPropertyRole::App, "a&b<c>'d\"\t\n\r.xml", bytes("ab")}, {DocxPropertyRole::Custom, "c.xml", {}}},
         true,
         "<p:parts xmlns:p='urn:quobrix:document-property-parts:1' version='2' mode='opaque'>"
         "<p:part role='app' path='a&amp;b&lt;c&gt;&apos;d\"&#9;&#10;&#13;.xml' encoding='base64'>YWI=</p:part>"
         "<p:part role='custom' path='c.xml' encoding='base64'></p:part></p:parts>"},
    };
    for (const auto& c : cases) {
        auto text = envelope(c.parts, c.opaque);
        ASSERT_TRUE(text) << text.error();
        EXPECT_EQ(*text, c.expected);
        // Reading the text back must restore the same paths, bytes and mode, including the part
        // with no bytes.
        auto back = decode(*text);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->parts, c.parts);
        EXPECT_EQ(back->opaque, c.opaque);
    }
}

TEST(DocxEnvelope, SizeBoundOfWriter) {
    // Estimate: 128 + 128 + 6 * 5 + 4 * ceil(n / 3) must stay within 32 MiB.
    std::size_t fits = (MAX_PART_BYTES - 128 - 128 - 30) / 4 * 3;
    // The path has 5 bytes, each counted as 6, the length of the longest escape, "&apos;". That
    // gives 25165608 bytes as the largest content: 286 plus 33554144 Base64 characters is
    // 33554430, two below the limit of 33554432.
    DocxPropertyPart part{DocxPropertyRole::Core, "a.xml", Bytes(fits, 'x')};
    EXPECT_TRUE(envelope({part}, false));
    // One more byte opens a new group of four characters, so the estimate becomes 33554434 and the
    // writer must refuse.
    part.bytes.resize(fits + 1);
    auto refused = envelope({part}, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "конверт свойств DOCX больше 32 МиБ / DOCX property envelope exceeds 32 MiB");
}

// The loose text differs from the writer's in prefix, quotes, attribute order, a default
// namespace, CDATA, stray text and line breaks inside the Base64. Whitespace is dropped before
// decoding, so the three pieces YWJj, ZGVm and Z2g= join into "abcdefgh".
TEST(DocxEnvelope, ReaderAcceptsAnyLayoutOfTheSameMeaning) {
    std::vector<DocxPropertyPart> parts = {{DocxPropertyRole::Core, "docProps/core.xml", bytes("abcdefgh")},
                                           {DocxPropertyRole::App, "docProps/app.xml", bytes("xyz")}};
    auto compact = envelope(parts, false);
    ASSERT_TRUE(compact);
    std::string loose =
        "<?xml version='1.0' encoding='UTF-8'?>\n<e:parts version=\"1\" "
        "xmlns:e=\"urn:quobrix:document-property-parts:1\">\n"
        "  <e:part encoding='base64' path='docProps/core.xml' role='core'>\n    YWJj\tZGVm\r\n    Z2g=\n  </e:part>\n"
        "  text between parts is not examined\n"
        "  <part xmlns='urn:quobrix:document-property-parts:1' role='app' path='docProps/app.xml' "
        "encoding='base64'><![CDATA[eHl6]]></part>\n</e:parts>\n";
    for (const auto& text : {*compact, loose}) {
        auto back = decode(text);
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->parts, parts);
        EXPECT_FALSE(back->opaque);
    }
}

TEST(DocxEnvelope, ReaderRefusals) {
    // This part is valid, so in the cases built by with_root the attributes of the root alone
    // decide the outcome.
    const std::string part = "<p:part role='core' path='x.xml' encoding='base64'>YQ==</p:part>";
    auto with_root = [&](std::string_view attrs) {
        return "<p:parts xmlns:p='urn:quobrix:document-property-parts:1' " + std::string(attrs) + ">" + part +
               "</p:parts>";
    };
    auto with_child = [](std::string_view child) { return std::string(HEAD) + std::string(child) + "</p:parts>"; };
    // Version and mode must agree exactly: version 2 needs mode 'opaque' in lower case. A part
    // with both an unknown role and no path is reported for its role, so that check comes first.
    // The byte in the prefix error lies just past the offending start tag: 19 bytes of root plus
    // 51 of part give 70. In the Base64 cases, "YR==" leaves the bits 0001 after its only byte and
    // "YWJ=" leaves 01, where canonical text has zeros.
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {with_root("version='2'"), "неподдерживаемый конверт свойств DOCX / Unsupported DOCX property envelope"},
        {with_root("version='2' mode='Opaque'"),
         "неподдерживаемый конверт свойств DOCX / Unsupported DOCX property envelope"},
        {with_root("version='3' mode='opaque'"),
         "неподдерживаемый конверт свойств DOCX / Unsupported DOCX property envelope"},
        {with_root(""), "неподдерживаемый конверт свойств DOCX / Unsupported DOCX property envelope"},
        {"<parts version='1'>" + part + "</parts>",
         "XML: префикс не объявлен / unbound namespace prefix (байт / byte 70)"},
        {"<p:parts xmlns:p='urn:quobrix:document-property-parts:2' version='1'/>",
         "неподдерживаемый конверт свойств DOCX / Unsupported DOCX property envelope"},
        {with_child("<p:other/>"),
         "недопустимый элемент в конверте свойств DOCX / Invalid DOCX property envelope child"},
        {with_child("<p:part role='core' path='x'>YQ==</p:part>"),
         "недопустимый элемент в конверте свойств DOCX / Invalid DOCX property envelope child"},
        {with_child("<p:part role='core' path='x' encoding='hex'>61</p:part>"),
         "недопустимый элемент в конверте свойств DOCX / Invalid DOCX property envelope child"},
        {with_child("<p:part role='core' path='x' encoding='base64'><p:x/></p:part>"),
         "недопустимый элемент в конверте свойств DOCX / Invalid DOCX property envelope child"},
        {with_child("<p:part role='other' encoding='base64'>YQ==</p:part>"),
         "неизвестная роль части свойств DOCX / Unknown DOCX property role"},
        {with_child("<p:part encoding='base64' path='x'>YQ==</p:part>"),
         "неизвестная роль части свойств DOCX / Unknown DOCX property role"},
        {with_child("<p:part role='Core' encoding='base64' path='x'>YQ==</p:part>"),
         "неизвестная роль части свойств DOCX / Unknown DOCX property role"},
        {with_child("<p:part role='app' encoding='base64'>YQ==</p:part>"),
         "не указан путь части свойств DOCX / Missing DOCX property path"},
        {one_part("YQ="), "неверный base64 в части свойств / Invalid property part base64"},
        {one_part("Y==="), "неверный base64 в части свойств / Invalid property part base64"},
        {one_part("YQ==YQ=="), "неверный base64 в части свойств / Invalid property part base64"},
        {one_part("YR=="), "неканонический base64 в части свойств / Noncanonical property part base64"},
        {one_part("YWI="), ""},
        {one_part("YWJ="), "неканонический base64 в части свойств / Noncanonical property part base64"},
        {one_part(""), ""},
        {std::string(HEAD) + " </p:parts>", "пустой конверт свойств DOCX / Empty DOCX property envelope"},
        {"<p:parts xmlns:p='urn:quobrix:document-property-parts:1' version='2' mode='opaque'/>",
         "пустой конверт свойств DOCX / Empty DOCX property envelope"},
        {with_child("<p:part role='core' path='../../word/document.xml' encoding='base64'></p:part>"), ""},
    };
    // decode() takes the path as written, as the last case shows; the rules for paths are those of
    // valid_path(), tested in PartPaths. An empty part is accepted, but an envelope without parts
    // is not.
    for (const auto& c : cases) EXPECT_EQ(decode_error(c.text), c.error) << c.text;
}

// Python's codec is the reference for what a canonical Base64 text is: it
// decodes "YR==" (the low bits are ignored), but re-encoding gives "YQ==".
TEST(DocxEnvelope, CanonicalBase64AgreesWithPython) {
    TAVRINEL_REQUIRE_REFERENCE(run("/usr/bin/python3 -c 'print(1)' 2>/dev/null") == "1\n", "/usr/bin/python3");
    // A fixed seed gives the same texts on each run, so a mismatch can be reproduced.
    std::mt19937 rng(20261217);
    const std::string alphabet = "AQRSgwYWJj/+=";
    std::vector<std::string> texts;
    // Tries each alphabet character just before the padding. With "==" its low four bits are
    // unused, so 4 of the 64 are canonical (A, Q, g, w); with "=" two bits are unused, so 16 are.
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")) {
        texts.push_back(std::string("Y") + c + "==");
        texts.push_back(std::string("YW") + c + "=");
    }
    for (int i = 0; i < 600; ++i) {
        std::string t;
        // Lengths are 4, 8 or 12, and about one text in five loses a character so that its length
        // is no multiple of four. The alphabet includes '=', so padding also turns up in wrong
        // places.
        std::size_t n = 4 * (1 + rng() % 3) - (rng() % 5 == 0 ? 1 : 0);
        for (std::size_t k = 0; k < n; ++k) t += alphabet[rng() % alphabet.size()];
        texts.push_back(t);
    }
    auto input = scratch("canonical.txt");
    {
        std::ofstream out(input);
        for (const auto& t : texts) out << t << '\n';
    }
    // The script prints one verdict for each input line, in order, which is what lets the loop
    // below pair verdicts with texts. With validate=True Python rejects characters outside the
    // alphabet instead of skipping them.
    auto verdicts =
        run("/usr/bin/python3 -c \"\nimport base64, binascii, sys\nfor line in open(sys.argv[1]):\n"
            "    s = line.rstrip('\\n')\n    try:\n        b = base64.b64decode(s, validate=True)\n"
            "    except binascii.Error:\n        print('invalid'); continue\n"
            "    print('ok' if base64.b64encode(b).decode() == s else 'noncanonical')\n\" " +
            input.string());
    std::istringstream lines(verdicts);
    std::size_t compared = 0;
    for (const auto& t : texts) {
        std::string python;
        // A crash or an early end of the script leaves too few lines, and the test stops here
        // instead of comparing against an empty verdict.
        ASSERT_TRUE(std::getline(lines, python));
        auto error = decode_error(one_part(t));
        // Only the noncanonical error is told apart by its text; any other error counts as
        // invalid, since Python's verdict is no finer than that.
        std::string ours = error.empty() ? "ok" : error == NONCANONICAL_BASE64.text ? "noncanonical" : "invalid";
        EXPECT_EQ(ours, python) << t << ": " << error;
        ++compared;
    }
    EXPECT_EQ(compared, texts.size());
}

TEST(DocxEnvelope, PartTextIsPythonBase64) {
    TAVRINEL_REQUIRE_REFERENCE(run("/usr/bin/python3 -c 'print(1)' 2>/dev/null") == "1\n", "/usr/bin/python3");
    std::mt19937 rng(7);
    std::vector<DocxPropertyPart> parts;
    // The sizes cover the three remainders modulo 3, hence the three padding forms, and the empty
    // part. 57 bytes make 76 characters, the usual MIME line length, and 1000 go well past it, so
    // a writer that wrapped its lines would be noticed.
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 1000u}) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>(rng());
        parts.push_back({DocxPropertyRole::Custom, "p" + std::to_string(n), b});
    }
    auto text = envelope(parts, true);
    ASSERT_TRUE(text);
    auto path = scratch("envelope.xml");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script reads it.
    std::ofstream(path, std::ios::binary) << *text;
    // ElementTree gives None as the text of an empty element. Printing '' in its place keeps one
    // output line for each part, in step with the loop below.
    std::string script =
        "/usr/bin/python3 -c \"\nimport base64, sys, xml.etree.ElementTree as E\n"
        "for p in E.parse(sys.argv[1]).getroot():\n    print(p.text or '')\n\" " +
        path.string();
    std::istringstream lines(run(script));
    for (const auto& part : parts) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::string escaped;
        // The bytes travel to Python as hex digits, which need no quoting on a command line.
        for (auto b : part.bytes) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", b);
            escaped += hex;
        }
        auto python = run("/usr/bin/python3 -c \"import base64; print(base64.b64encode(bytes.fromhex('" + escaped +
                          "')).decode())\"");
        // print() ends its output with a newline that getline has removed from the other side, so
        // it is put back before comparing.
        EXPECT_EQ(line + "\n", python) << part.path;
    }
}

TEST(DocxEnvelope, PartPaths) {
    // A path is relative, at most 4096 bytes of valid UTF-8, with no empty, "." or ".." segment.
    // Control characters are refused, U+0085 among them, while U+00A0 is allowed. Names the
    // package uses for itself are refused whatever their case: headers and footers with a number,
    // theme1.xml, relationship files. Near misses such as headerA.xml, theme2.xml and
    // header1.xml.bak stay free. Some literals are split because a hex escape would otherwise
    // swallow the following 'b'.
    struct Case {
        std::string path;
        bool valid;
    } cases[] = {
        {"docProps/core.xml", true},
        {"docProps/app.xml", true},
        {"word/headerA.xml", true},
        {"word/header.xml", true},
        {"customXml/item1.xml", true},
        {"doc\"Props/c.xml", true},
        {"свойства/core.xml", true},
        {std::string(4096, 'a'), true},
        {std::string(4097, 'a'), false},
        {"", false},
        {"/docProps/core.xml", false},
        {"docProps/", false},
        {"docProps//core.xml", false},
        {"./core.xml", false},
        {"docProps/../word/document.xml", false},
        {"docProps/core%41.xml", false},
        {"a#b", false},
        {"a:b", false},
        {"a?b", false},
        {"a\\b", false},
        {"a\tb", false},
        {"a\x7f"
         "b",
         false},
        {"a\xc2\x85"
         "b",
         false},
        {"a\xc2\xa0"
         "b",
         true},
        {"a\xff"
         "b",
         false},
        {"word/document.xml", false},
        {"WORD/Document.XML", false},
        {"_rels/.rels", false},
        {"[Content_Types].xml", false},
        {"word/theme/theme1.xml", false},
        {"word/comments.xml", false},
        {"word/header12.xml", false},
        {"word/Footer3.xml", false},
        {"word/header1.xml.bak", true},
        {"docProps/_rels/core.xml.rels", false},
        {"x.RELS", false},
        {"word/theme/theme2.xml", true},
    };
    for (const auto& c : cases) EXPECT_EQ(valid_path(c.path), c.valid) << c.path;
}

// Well-formed part bytes of exactly `size` bytes (trailing blanks after the root).
Bytes padded(Bytes part, std::size_t size) {
    // max() means the part is never cut short, which would break its XML. Blanks after the root
    // element are allowed by XML, so padding keeps it well formed.
    part.resize(std::max(size, part.size()), ' ');
    return part;
}

TEST(DocxEnvelope, RecoveryCheck) {
    auto custom = custom_part("");
    auto app = app_part("");
    // A role may repeat here as long as the paths differ, and paths are compared without regard to
    // case, so app.xml collides with APP.xml. Each part must still be well formed and have the
    // root of its role. In the last case both parts are below 32 MiB by themselves; their sum is
    // what exceeds it. The second is already longer than 11 bytes and keeps its length.
    struct Case {
        std::vector<DocxPropertyPart> parts;
        std::string error;
    } cases[] = {
        {{}, ""},
        {{app, {DocxPropertyRole::App, "docProps/app2.xml", app.bytes}}, ""},
        {{app, {DocxPropertyRole::Custom, "docProps/APP.xml", custom.bytes}},
         "неверный или совпадающий путь непрозрачной части свойств DOCX / Invalid or colliding opaque DOCX property "
         "path"},
        {{{DocxPropertyRole::App, "word/header1.xml", app.bytes}},
         "неверный или совпадающий путь непрозрачной части свойств DOCX / Invalid or colliding opaque DOCX property "
         "path"},
        {{{DocxPropertyRole::App, "docProps/app.xml", custom.bytes}},
         "неверное пространство имён или корень части свойств app / Wrong app property namespace/root"},
        {{{DocxPropertyRole::Core, "docProps/core.xml", bytes("<a>")}},
         "XML: незакрытый элемент / unclosed element (байт / byte 3)"},
        {{{DocxPropertyRole::Custom, "a.xml", padded(custom.bytes, MAX_PART_BYTES - 10)},
          {DocxPropertyRole::Custom, "b.xml", padded(custom.bytes, 11)}},
         "непрозрачные свойства DOCX больше 32 МиБ / Opaque DOCX properties exceed 32 MiB"},
    };
    for (const auto& c : cases) {
        auto checked = validate_recovery_parts(c.parts);
        EXPECT_EQ(checked ? std::string() : checked.error().text, c.error);
    }
}

TEST(DocxEnvelope, SemanticReadingRefusals) {
    // Reading values is stricter than the recovery check: a role may occur once. TotalTime must
    // first fit 32 signed bits and then not be negative, so -2147483648 is reported as negative
    // but -2147483649 as no integer. A PID runs from 2 to 4294967295, is not trimmed, and is
    // compared as a number, so '2' and '+02' are duplicates even when the second property has no
    // name.
    struct Case {
        std::vector<DocxPropertyPart> parts;
        std::string error;
    } cases[] = {
        {{core_part(""), core_part("", "docProps/core2.xml")},
         "неверная, повторная или совпадающая часть свойств DOCX / Invalid, duplicate or colliding DOCX property part"},
        {{core_part(""), {DocxPropertyRole::App, "DOCPROPS/core.xml", app_part("").bytes}},
         "неверная, повторная или совпадающая часть свойств DOCX / Invalid, duplicate or colliding DOCX property part"},
        {{core_part("", "word/document.xml")},
         "неверная, повторная или совпадающая часть свойств DOCX / Invalid, duplicate or colliding DOCX property part"},
        {{{DocxPropertyRole::Custom, "c.xml", Bytes(MAX_PART_BYTES + 1, ' ')}},
         "часть свойств DOCX больше 32 МиБ / DOCX property part exceeds 32 MiB"},
        {{{DocxPropertyRole::Custom, "c.xml", app_part("").bytes}},
         "неверное пространство имён или корень части свойств custom / Wrong custom property namespace/root"},
        {{core_part("<dc:title>a</dc:title><dc:creator/><dc:title>b</dc:title>")},
         "свойство документа задано дважды: title / Ambiguous document property: title"},
        {{core_part("<cp:keywords/><dc:creator/><dc:creator/><cp:keywords/>")},
         "свойство документа задано дважды: creator / Ambiguous document property: creator"},
        {{core_part("<cp:keywords><x/></cp:keywords>")},
         "значение с вложенной разметкой: keywords / Opaque scalar: keywords"},
        {{app_part("<Template>a</Template><Template>b</Template>")},
         "свойство документа задано дважды: Template / Ambiguous document property: Template"},
        {{app_part("<TotalTime>1.5</TotalTime>")},
         "неверное целое TotalTime в свойствах приложения / Invalid app TotalTime integer"},
        {{app_part("<TotalTime>2147483648</TotalTime>")},
         "неверное целое TotalTime в свойствах приложения / Invalid app TotalTime integer"},
        {{app_part("<TotalTime></TotalTime>")},
         "неверное целое TotalTime в свойствах приложения / Invalid app TotalTime integer"},
        {{app_part("<TotalTime>+-1</TotalTime>")},
         "неверное целое TotalTime в свойствах приложения / Invalid app TotalTime integer"},
        {{app_part("<TotalTime>-5</TotalTime>")},
         "отрицательное TotalTime не может быть длительностью / Negative app TotalTime is not a duration"},
        {{app_part("<TotalTime>-2147483648</TotalTime>")},
         "отрицательное TotalTime не может быть длительностью / Negative app TotalTime is not a duration"},
        {{app_part("<TotalTime>-2147483649</TotalTime>")},
         "неверное целое TotalTime в свойствах приложения / Invalid app TotalTime integer"},
        {{custom_part("<property pid='1' name='a'><vt:i4>1</vt:i4></property>")},
         "неверный PID пользовательского свойства / Invalid custom-property PID"},
        {{custom_part("<property pid='4294967296' name='a'><vt:i4>1</vt:i4></property>")},
         "неверный PID пользовательского свойства / Invalid custom-property PID"},
        {{custom_part("<property name='a'><vt:i4>1</vt:i4></property>")},
         "неверный PID пользовательского свойства / Invalid custom-property PID"},
        {{custom_part("<property pid=' 2' name='a'/>")},
         "неверный PID пользовательского свойства / Invalid custom-property PID"},
        {{custom_part("<property pid='2' name='a'/><property pid='+02'/>")},
         "повторный PID пользовательского свойства / Duplicate custom-property PID"},
    };
    for (const auto& c : cases) {
        // Both functions run on the same parts and must give the same message, so a rule added to
        // one has to be added to the other.
        auto read = values(c.parts);
        EXPECT_EQ(read ? std::string() : read.error().text, c.error);
        // The check that decodes no custom value refuses alike.
        auto checked = check_values(c.parts);
        EXPECT_EQ(checked ? std::string() : checked.error().text, c.error);
    }
}

TEST(DocxEnvelope, SemanticReadingValues) {
    // TotalTime is trimmed and counts minutes, so " 90 " becomes PT90M. Keywords are not split at
    // commas, and an empty element still gives one empty keyword. Of the eight custom properties
    // four survive: those with no name, a vector, two values or a value from another namespace are
    // dropped without an error. Numbers keep their spelling, so "+1" stays "+1". The element named
    // other is ignored, and its pid of 1 is not checked.
    struct Case {
        std::vector<DocxPropertyPart> parts;
        PropertyValues expected;
    } cases[] = {
        {{app_part("<TotalTime> 90 </TotalTime>")}, {.editing_duration = "PT90M"}},
        {{app_part("<TotalTime>-0</TotalTime>")}, {.editing_duration = "PT0M"}},
        {{app_part("<TotalTime>+7</TotalTime>")}, {.editing_duration = "PT7M"}},
        {{app_part("<TotalTime>2147483647</TotalTime><Template/>")},
         {.template_ = DocumentTemplate{std::nullopt, ""}, .editing_duration = "PT2147483647M"}},
        {{core_part("<cp:keywords>a, b; c</cp:keywords>")}, {.keywords = {"a, b; c"}}},
        {{core_part("<cp:keywords/><cp:revision>4</cp:revision>")}, {.keywords = {""}}},
        {{custom_part("<property pid='+4294967295' name='u'><vt:ui1>+1</vt:ui1></property>"
                      "<property pid='3'><vt:lpwstr>no name</vt:lpwstr></property>"
                      "<property pid='4' name='v'><vt:vector size='1' "
                      "baseType='lpwstr'><vt:lpwstr>a</vt:lpwstr></vt:vector></property>"
                      "<property pid='5' name='two'><vt:i4>1</vt:i4><vt:i4>2</vt:i4></property>"
                      "<property pid='6' name='other'><x:i4 xmlns:x='urn:x'>1</x:i4></property>"
                      "<other pid='1'/>"
                      "<property pid='7' name='d'><vt:filetime>2020-01-01T00:00:00Z</vt:filetime></property>"
                      "<property pid='8' name='b'><vt:bool/></property>"
                      "<property pid='9' name='r'><vt:decimal>-0.5</vt:decimal></property>")},
         {.custom = {{"u", "int", "+1"},
                     {"d", "datetime", "2020-01-01T00:00:00Z"},
                     {"b", "bool", ""},
                     {"r", "float", "-0.5"}}}},
    };
    for (const auto& c : cases) {
        auto read = values(c.parts);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(*read, c.expected);
    }
}

TEST(DocxEnvelope, VariantsForNewValues) {
    // An empty variant stands for the unsupported type error, which a missing type gives as well.
    // Type names are case-sensitive. Both date and datetime map to filetime, and a filetime is
    // read back as datetime, as the value cases above show.
    struct Case {
        std::optional<std::string> type;
        std::string variant;
    } cases[] = {
        {"int", "i8"},        {"float", "r8"},      {"bool", "bool"},
        {"string", "lpwstr"}, {"date", "filetime"}, {"datetime", "filetime"},
        {"boolean", ""},      {"Int", ""},          {"", ""},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto v = variant(c.type);
        EXPECT_EQ(v ? std::string(*v) : v.error().text, c.variant.empty() ? std::string(UNSUPPORTED_TYPE) : c.variant);
    }
}

TEST(DocxEnvelope, ValuesFitTheirVariant) {
    // Integers are tried at both ends of their range: i1 takes -128 to 127. A plus sign and
    // leading zeros pass, but unsigned variants refuse any minus sign, even "-0". Floats are
    // checked for form and not for size, so 1e400 passes for r4. They need a digit before or after
    // the point, and one in an exponent. INF, Infinity and NaN pass in mixed case, while bool
    // words do not: "TRUE" is refused. For lpwstr, filetime and vector the text is not examined.
    struct Case {
        std::string_view variant, value;
        bool fits;
    } cases[] = {
        {"i1", "127", true},
        {"i1", "128", false},
        {"i1", "-128", true},
        {"i1", "-129", false},
        {"i2", "32767", true},
        {"i2", "32768", false},
        {"i4", "-2147483648", true},
        {"i4", "2147483648", false},
        {"int", "+2147483647", true},
        {"int", "-2147483649", false},
        {"i8", "9223372036854775807", true},
        {"i8", "9223372036854775808", false},
        {"i8", "-9223372036854775808", true},
        {"i8", "-9223372036854775809", false},
        {"i4", "", false},
        {"i4", "-", false},
        {"i4", "+", false},
        {"i4", " 1", false},
        {"i4", "1.0", false},
        {"i4", "0x10", false},
        {"i4", "007", true},
        {"ui1", "+1", true},
        {"ui1", "255", true},
        {"ui1", "256", false},
        {"ui4", "-1", false},
        {"ui4", "-0", false},
        {"uint", "4294967295", true},
        {"ui2", "65536", false},
        {"ui8", "18446744073709551615", true},
        {"ui8", "18446744073709551616", false},
        {"bool", "yes", false},
        {"bool", "TRUE", false},
        {"bool", "1", true},
        {"bool", "false", true},
        {"decimal", "-0.5", true},
        {"r8", "1e400", true},
        {"r4", "1e400", true},
        {"r8", ".5", true},
        {"r8", "5.", true},
        {"r8", ".", false},
        {"r8", "e5", false},
        {"r8", "1e", false},
        {"r8", "1e+", false},
        {"r8", "+1.5E-3", true},
        {"r8", "INF", true},
        {"r8", "-Infinity", true},
        {"r8", "nAn", true},
        {"r8", "infin", false},
        {"r8", "0x1p3", false},
        {"r8", " 1", false},
        {"r8", "1 ", false},
        {"r8", "", false},
        {"r8", "1,5", false},
        {"r8", "++1", false},
        {"lpwstr", "anything at all", true},
        {"filetime", "not a date", true},
        {"vector", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(validate_variant(c.variant, c.value).has_value(), c.fits) << c.variant << " " << c.value;
}

}  // namespace TAVRINEL_FILE_LOCAL
