// Reading document properties from DOCX packages: the checks on the package
// relationships, targets and content types, the carrier's binding to the
// parts, and the digests against Python's hashlib.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/properties/properties.h"

#include "properties/fixtures.h"
#include "testing/reference.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace TAVRINEL_FILE_LOCAL {

using namespace property_fixtures;
namespace props = codec_ooxml::properties;
namespace tp = tavrinel_text_model::properties;

// Packs the parts and reads the properties from them. Errors of the property import are returned
// for the test to judge, while a package that does not open counts as a failure here. EXPECT is
// used because the ASSERT macros need a function returning void.
std::expected<props::Import, std::string> read(const Parts& parts) {
    auto package = codec_ooxml::opc::Package::open(zip_builder::stored(parts));
    EXPECT_TRUE(package);
    return props::Import::read(*package);
}

// The English half of a bilingual message, or the whole text.
std::string english(const std::string& text) {
    // The separator includes its spaces, so a slash inside a path is not taken for it. In "A / B"
    // it is found at index 1, and the text from index 4, "B", is returned.
    const auto slash = text.rfind(" / ");
    return slash == std::string::npos ? text : text.substr(slash + 3);
}

// The error "XML: " is special: it stands for any parser message with that prefix instead of an
// exact text.
struct ReadCase {
    std::string why;
    Parts parts;
    std::string error;  // English text; empty for a read that succeeds
};

// Each case departs from a readable package in one respect, and the exact message shows which
// check stopped it. The accepted cases mark the other side of a rule, such as a climb that stays
// inside the package next to one that leaves it.
TEST(PropertyImport, ReadMessages) {
    // Ids matter only once a property relationship is present: two equal ids pass in the first
    // case, but next to a core relationship an empty or repeated id fails even on the relationship
    // of the main document. The namespace is compared by its URI, not by prefix: the x-prefixed
    // element bound to the right namespace gets as far as the duplicate id check, while the one
    // bound to urn:other is refused.
    const std::string r = REL_NS;
    // Targets are resolved segment by segment. "x/../docProps/core.xml" enters x, leaves it and
    // ends at docProps/core.xml; "../core.xml" climbs above the root and is refused; "./" leaves
    // no segment and counts as missing. The bytes C2 85 are the UTF-8 form of the control
    // character U+0085. Names compare without regard to case, so core.xml and Core.xml are the
    // same target, and overrides for /docProps/core.xml and docProps/CORE.xml are ambiguous. A
    // default is consulted only where no override matches, and there must be exactly one for the
    // extension.
    const std::vector<ReadCase> cases = {
        {"no property relationship: repeated ids pass",
         {{"_rels/.rels", rels_xml({{"a", OFFICE_DOCUMENT, "word/document.xml"}, {"a", OFFICE_DOCUMENT, "x.xml"}})},
          {"[Content_Types].xml", types_xml({})}},
         ""},
        {"empty package id", with_rels(rels_xml({{"", OFFICE_DOCUMENT, "word/document.xml"}, core_rel()})),
         "Missing package relationship Id"},
        {"repeated package id", with_rels(rels_xml({{"rCore", OFFICE_DOCUMENT, "word/document.xml"}, core_rel()})),
         "Duplicate package relationship Id"},
        {"property relationship outside the namespace",
         with_rels("<Relationships xmlns='" + r + "'><x:Relationship xmlns:x='urn:other' Id='a' Type='" +
                   std::string(CORE_REL) + "' Target='docProps/core.xml'/></Relationships>"),
         "Wrong property relationship namespace"},
        {"root outside the namespace",
         with_rels("<Relationships><Relationship Id='a' Type='" + std::string(CORE_REL) +
                   "' Target='docProps/core.xml'/></Relationships>"),
         "Wrong property relationship namespace"},
        {"no id on a property relationship but only one Relationship element",
         with_rels("<Relationships xmlns='" + r + "'><Other Type='" + std::string(CORE_REL) +
                   "' Target='docProps/core.xml'/></Relationships>"),
         "Wrong property relationship namespace"},
        {"external target", with_rels(rels_xml({{"a", CORE_REL, "docProps/core.xml", "External"}})),
         "External property relationship is not a package source"},
        {"internal mode is fine", with_rels(rels_xml({{"a", CORE_REL, "docProps/core.xml", "Internal"}})), ""},
        {"no target",
         with_rels("<Relationships xmlns='" + r + "'><Relationship Id='a' Type='" + std::string(CORE_REL) +
                   "'/></Relationships>"),
         "Missing property relationship target"},
        {"percent in target", with_rels(rels_xml({{"a", CORE_REL, "docProps/core%20x.xml"}})),
         "Invalid internal property target"},
        {"colon in target", with_rels(rels_xml({{"a", CORE_REL, "c:/core.xml"}})), "Invalid internal property target"},
        {"backslash in target", with_rels(rels_xml({{"a", CORE_REL, "docProps\\core.xml"}})),
         "Invalid internal property target"},
        {"C1 control in target", with_rels(rels_xml({{"a", CORE_REL, "docProps/core\xC2\x85.xml"}})),
         "Invalid internal property target"},
        {"tab in target", with_rels(rels_xml({{"a", CORE_REL, "docProps/core&#9;.xml"}})),
         "Invalid internal property target"},
        {"other punctuation is fine", with_core_at("docProps/core-x_1~(2).xml"), ""},
        {"escaping target", with_rels(rels_xml({{"a", CORE_REL, "../core.xml"}})), "Property target escapes package"},
        {"climb then descend", with_rels(rels_xml({{"a", CORE_REL, "x/../docProps/core.xml"}})), ""},
        {"leading slash", with_rels(rels_xml({{"a", CORE_REL, "/docProps/core.xml"}})), ""},
        {"dot segment", with_rels(rels_xml({{"a", CORE_REL, "docProps/./core.xml"}})), ""},
        {"empty target", with_rels(rels_xml({{"a", CORE_REL, "./"}})), "Missing property part target"},
        {"same target twice in other case",
         with_rels(rels_xml({{"a", CORE_REL, "docProps/core.xml"}, {"b", APP_REL, "docProps/Core.xml"}})),
         "Duplicate property part target"},
        {"repeated property id among other relationship kinds",
         with_rels("<Relationships xmlns='" + r + "'><Relationship Id='a' Type='" + std::string(CORE_REL) +
                   "' Target='docProps/core.xml'/><x:Relationship xmlns:x='" + r + "' Id='a' Type='" +
                   std::string(APP_REL) + "' Target='docProps/app.xml'/></Relationships>"),
         "Duplicate package relationship Id"},
        {"dangling", with_rels(rels_xml({{"a", CORE_REL, "docProps/gone.xml"}})), "Dangling property relationship"},
        {"no content types", without("[Content_Types].xml", standard()), "Metadata requires package content types"},
        {"content types in no namespace",
         with_part("[Content_Types].xml", "<Types><Default Extension='xml' ContentType='application/xml'/></Types>",
                   standard()),
         "Wrong content-types namespace"},
        {"override without content type",
         with_part("[Content_Types].xml", types_xml({}, {"<Override PartName='/docProps/core.xml'/>"}), standard()),
         "Missing metadata content type"},
        {"two overrides",
         with_part("[Content_Types].xml",
                   types_xml({}, {"<Override PartName='/docProps/core.xml' ContentType='" +
                                      std::string(props::CORE_CONTENT_TYPE) + "'/>",
                                  "<Override PartName='docProps/CORE.xml' ContentType='" +
                                      std::string(props::CORE_CONTENT_TYPE) + "'/>"}),
                   standard()),
         "Ambiguous metadata content type"},
        {"override in another case",
         with_part("[Content_Types].xml",
                   types_xml({}, {"<Override PartName='/DOCPROPS/CORE.XML' ContentType='" +
                                  std::string(props::CORE_CONTENT_TYPE) + "'/>"}),
                   standard()),
         ""},
        {"two defaults for xml",
         with_part("[Content_Types].xml",
                   types_xml({}, {"<Default Extension='xml' ContentType='a/b'/>",
                                  "<Default Extension='XML' ContentType='a/b'/>"}),
                   standard()),
         "Missing or ambiguous metadata content type"},
        {"no default", with_part("[Content_Types].xml", types_xml({}), standard()),
         "Missing or ambiguous metadata content type"},
        {"a single default without a type",
         with_part("[Content_Types].xml", types_xml({}, {"<Default Extension='xml'/>"}), standard()),
         "Missing metadata content type"},
        {"a default of the right type",
         with_part(
             "[Content_Types].xml",
             types_xml({}, {"<Default Extension='xml' ContentType='" + std::string(props::CORE_CONTENT_TYPE) + "'/>"}),
             standard()),
         ""},
        {"app as plain xml",
         with_part(
             "[Content_Types].xml",
             types_xml({{"docProps/core.xml", props::CORE_CONTENT_TYPE}, {"docProps/app.xml", "application/xml"}}),
             with_app(standard())),
         "Wrong content type for app"},
        {"core as app",
         with_part("[Content_Types].xml", types_xml({{"docProps/core.xml", props::APP_CONTENT_TYPE}}), standard()),
         "Wrong content type for core"},
        {"two carriers",
         with_carrier_rels({{"q1", props::CARRIER_RELATIONSHIP, "Quobrix/a.xml"},
                            {"q2", props::CARRIER_RELATIONSHIP, "Quobrix/b.xml"}}),
         "Duplicate document property origin carrier"},
        {"carrier of another type",
         with_part("[Content_Types].xml",
                   types_xml({{"docProps/core.xml", props::CORE_CONTENT_TYPE}, {"Quobrix/a.xml", "application/xml"}}),
                   with_carrier_rels({{"q1", props::CARRIER_RELATIONSHIP, "Quobrix/a.xml"}})),
         "Wrong property origin content type"},
        {"core part that is not XML", with_part("docProps/core.xml", "<cp:core", standard()), "XML: "},
        {"rels that are not XML", with_rels("<Relationships"), "XML: "},
        {"no rels at all", without("_rels/.rels", standard()), ""},
    };
    for (const auto& c : cases) {
        const auto got = read(c.parts);
        if (c.error.empty()) {
            // The text after << is evaluated only when the expectation fails, so error() is not
            // called on a successful result.
            EXPECT_TRUE(got) << c.why << ": " << got.error();
            continue;
        }
        // Ends the whole test if a damaged package is read, because the checks below need an error
        // to look at.
        ASSERT_FALSE(got) << c.why;
        // The parser's own wording is left open; what must be there is the prefix and a byte
        // position in both languages.
        if (c.error == "XML: ")
            EXPECT_TRUE(got.error().starts_with("XML: ") && got.error().contains(" (байт / byte "))
                << c.why << ": " << got.error();
        else
            EXPECT_EQ(english(got.error()), c.error) << c.why << ": " << got.error();
    }
}

// Different spellings of a target must lead to the same part, reported under the name the archive
// stores and not under the spelling of the target.
TEST(PropertyImport, TargetsReachTheStoredName) {
    for (const std::string target : {"/docProps/core.xml", "docProps/core.xml", "docProps/./core.xml"}) {
        const auto got = read(with_rels(rels_xml({{"a", CORE_REL, target}})));
        ASSERT_TRUE(got) << target << ": " << got.error();
        // Stops before parts[0] is used if the list is empty.
        ASSERT_EQ(got->parts.size(), 1u);
        EXPECT_EQ(got->parts[0].path, "docProps/core.xml");
        EXPECT_EQ(got->parts[0].role, tp::docx_parts::DocxPropertyRole::Core);
    }
    // The archive's own spelling is kept when the target differs in case.
    const auto got = read(with_rels(rels_xml({{"a", CORE_REL, "DocProps/CORE.xml"}})));
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->parts[0].path, "docProps/core.xml");
}

TEST(PropertyImport, AggregateCapCoversThePropertyParts) {
    // The app part is read under what the core part left of the 32 MiB.
    std::string core = core_xml("T");
    // Pads the core part with trailing spaces to exactly `total` bytes. White space after the root
    // element is allowed in XML, so the part stays well formed. `total` must not be below
    // core.size(), or the unsigned subtraction wraps around.
    auto at_total = [&](uint64_t total) {
        Parts parts =
            with_part("docProps/core.xml", core + std::string(total - core.size(), ' '), with_app(standard()));
        return read(parts);
    };
    // The text with_app stores, 138 bytes long. A core part of the cap less 138 bytes leaves
    // exactly enough for it; one byte more leaves 137, and the app part no longer fits.
    const uint64_t app = app_xml().size();
    // Exactly at the cap the parts are read (the envelope built from them is
    // over its own bound, which is not this check).
    const auto fits = at_total(props::AGGREGATE_CAP - app);
    // Both reads fail, so failure alone proves nothing. What tells them apart is whether the
    // message names the app part.
    ASSERT_FALSE(fits);
    EXPECT_FALSE(fits.error().contains("docProps/app.xml")) << fits.error();
    const auto over = at_total(props::AGGREGATE_CAP - app + 1);
    ASSERT_FALSE(over);
    EXPECT_TRUE(over.error().contains("docProps/app.xml")) << over.error();
}

// A carrier written as our writer writes it, for `source` in `format`,
// bound to `bound`.
std::string carrier_xml(std::string_view format, const std::string& source, const std::string& projection,
                        const std::string& payload) {
    // The source digest is computed from `source`, not from `payload`, so a test can make the two
    // disagree. The payload is inserted as raw text, which lets it be an element or broken base64.
    // `projection` is the binding to the parts, as binding_of_core gives it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<m:source xmlns:m=\"" + std::string(props::CARRIER_NAMESPACE) +
           "\" version=\"1\" format=\"" + std::string(format) + "\" source-sha256=\"" +
           props::hash(std::span(reinterpret_cast<const uint8_t*>(source.data()), source.size())) +
           "\" projection-sha256=\"" + projection + "\">" + payload + "</m:source>\n";
}

// Role and path must be those of the core part in with_carrier; a binding made for another path
// would not stand for that package.
std::string binding_of_core(const std::string& core) {
    return props::binding({{tp::docx_parts::DocxPropertyRole::Core, "docProps/core.xml", {core.begin(), core.end()}}});
}

// The title is checked after a failed attach too, as an error must still leave usable properties
// behind.
struct AttachCase {
    std::string why;
    std::string carrier;
    std::string error;                   // English; empty when attaching succeeds
    std::optional<std::string> title{};  // the title the document ends with
};

// The core part and the carried source have different titles, so the final title shows which of
// them won.
TEST(PropertyImport, AttachWithACarrier) {
    const std::string core = core_xml("From parts");
    const std::string source = odf_meta("From source");
    const std::string good_payload = base64(source);
    const std::string bound = binding_of_core(core);
    // A binding that does not match the parts means they were edited after the carrier was
    // written: the parts win and no error is given. A carrier that is itself damaged gives an
    // error, and the parts win as well. The version 2 and other-namespace carriers have no digests
    // or payload, yet must be reported as unsupported, so that check has to come before those on
    // the contents.
    const std::vector<AttachCase> cases = {
        {"bound carrier wins", carrier_xml("odf", source, bound, good_payload), "", "From source"},
        {"edited parts win without an error",
         carrier_xml("odf", source, binding_of_core(core_xml("Before")), good_payload), "", "From parts"},
        {"altered payload", carrier_xml("odf", source, bound, base64(odf_meta("Changed"))),
         "Property origin checksum mismatch", "From parts"},
        {"element payload", carrier_xml("odf", source, bound, "<x/>"), "Opaque property origin payload", "From parts"},
        {"bad base64", carrier_xml("odf", source, bound, "!!!!"), "Invalid property origin base64", "From parts"},
        {"unknown format", carrier_xml("rtf", source, bound, good_payload), "Unknown property origin format",
         "From parts"},
        {"version 2", "<m:source xmlns:m='" + std::string(props::CARRIER_NAMESPACE) + "' version='2' format='odf'/>",
         "Unsupported DOCX property origin", "From parts"},
        {"other namespace", "<m:source xmlns:m='urn:x' version='1' format='odf'/>", "Unsupported DOCX property origin",
         "From parts"},
        {"not XML", "<m:source", "XML: ", "From parts"},
    };
    for (const auto& c : cases) {
        // Reading has to succeed for every case, even with a carrier that is not XML: faults in
        // its content come up in attach, not here.
        auto import = read(with_carrier(core, c.carrier));
        ASSERT_TRUE(import) << c.why << ": " << import.error();
        tavrinel_text_model::Document d;
        import->install(d);
        // Runs after install, which puts the property parts into the document; attach works from
        // the parts it finds there.
        const auto attached = import->attach(d);
        if (c.error.empty())
            EXPECT_TRUE(attached) << c.why << ": " << attached.error();
        else if (c.error == "XML: ")
            EXPECT_TRUE(!attached && attached.error().starts_with("XML: ")) << c.why;
        else
            EXPECT_TRUE(!attached && english(attached.error()) == c.error)
                << c.why << ": " << (attached ? "passed" : attached.error());
        EXPECT_EQ(d.properties.values->title, c.title) << c.why;
    }
}

// Between install and attach the raw parts may change, and attach must follow the document, not
// the bytes seen when the package was read.
TEST(PropertyImport, AttachUsesTheBytesNowInTheDocument) {
    auto import = read(standard());
    ASSERT_TRUE(import) << import.error();
    tavrinel_text_model::Document d;
    import->install(d);
    const std::string edited = core_xml("Edited");
    // at() throws if install did not store the part under this name, so this line also relies on
    // the stored spelling.
    d.raw_parts.at("docProps/core.xml").data.assign(edited.begin(), edited.end());
    ASSERT_TRUE(import->attach(d));
    EXPECT_EQ(d.properties.values->title, "Edited");
    // A part taken out since installing is left out.
    tavrinel_text_model::Document gone;
    import->install(gone);
    // With the part gone attach still succeeds and sets the values, but there is no title; the one
    // from the package, "T", must not come back.
    gone.raw_parts.clear();
    ASSERT_TRUE(import->attach(gone));
    EXPECT_EQ(gone.properties.values->title, std::nullopt);
}

// A document may already hold an entry for the core part under a name in different case. Install
// moves that entry to the archive's spelling and keeps its content type and relationship kind.
TEST(PropertyImport, InstallReusesTheKeptEntry) {
    auto import = read(standard());
    ASSERT_TRUE(import) << import.error();
    tavrinel_text_model::Document d;
    // Both names equal docProps/core.xml apart from case. The first entry has the core
    // relationship kind and an empty third field, and is taken over; the second names
    // word/document.xml there and has another kind, so it must be left alone.
    d.raw_parts.emplace("DOCPROPS/core.xml", tavrinel_text_model::RawPart{"kept/type", {}, "", "core-properties"});
    d.raw_parts.emplace("docprops/CORE.xml", tavrinel_text_model::RawPart{"other", {}, "word/document.xml", "x"});
    import->install(d);
    EXPECT_FALSE(d.raw_parts.contains("DOCPROPS/core.xml"));
    EXPECT_TRUE(d.raw_parts.contains("docprops/CORE.xml"));
    const auto& entry = d.raw_parts.at("docProps/core.xml");
    EXPECT_EQ(entry.content_type, "kept/type");
    EXPECT_EQ(entry.rel_kind, "core-properties");
    // Without a kept entry the role's full names are used.
    tavrinel_text_model::Document fresh;
    import->install(fresh);
    // The whole entry is compared, so the bytes and the empty third field count as well as the
    // content type and the full relationship type.
    const std::string core = core_xml("T");
    EXPECT_EQ(fresh.raw_parts.at("docProps/core.xml"),
              (tavrinel_text_model::RawPart{std::string(props::CORE_CONTENT_TYPE),
                                            tavrinel_text_model::Bytes(core.begin(), core.end()), "",
                                            std::string(CORE_REL)}));
}

// Property faults must not cost the user the document: it opens, and the fault is passed on as a
// notice.
TEST(PropertyImport, DamagedPropertiesStillOpenTheDocument) {
    // In the last case the binding matches the core part on purpose. With a binding that did not
    // match, the carrier would be passed over silently and its wrong checksum never reported. The
    // checksum fails because the digest is that of the ODF text while the payload decodes to "x".
    // The check after the loop picks this case by its index, so it has to stay third.
    const std::vector<std::pair<std::string, Parts>> cases = {
        {"Dangling property relationship",
         with_rels(rels_xml({{"a", CORE_REL, "docProps/gone.xml"}, {"d", OFFICE_DOCUMENT, "word/document.xml"}}))},
        {"Wrong content type for core",
         with_part("[Content_Types].xml", types_xml({{"docProps/core.xml", props::APP_CONTENT_TYPE}}), standard())},
        {"Property origin checksum mismatch",
         with_carrier(core_xml("From parts"),
                      carrier_xml("odf", odf_meta("S"), binding_of_core(core_xml("From parts")), base64("x")))},
    };
    for (const auto& [message, parts] : cases) {
        auto read = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(with_document(parts)));
        ASSERT_TRUE(read) << message << ": " << read.error();
        // Exactly one notice: a single fault must not be reported twice, and notices[0] below
        // needs it to exist.
        ASSERT_EQ(read->notices.size(), 1u) << message;
        EXPECT_EQ(read->notices[0].kind, codec_ooxml::docx::Notice::Kind::PropertiesUnread);
        EXPECT_EQ(english(read->notices[0].detail), message);
        // The one block is the paragraph that with_document added, which shows that the body was
        // read as well.
        EXPECT_EQ(read->document.sections.at(0).blocks.size(), 1u);
    }
    // Only the carrier failed: the parts' properties stand.
    auto read = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(with_document(cases[2].second)));
    EXPECT_EQ(read->document.properties.values->title, "From parts");
}

std::string hex(std::span<const uint8_t> bytes) {
    std::string s;
    // Two digits and the terminating zero. The format pads to two places, so the byte 10 becomes
    // "0a" and every byte takes the same width.
    char b[3];
    for (auto c : bytes) {
        std::snprintf(b, sizeof b, "%02x", c);
        s += b;
    }
    return s;
}

// The digests of random part lists, recomputed by a separate Python script.
TEST(PropertyImport, DigestsAgreeWithPython) {
    TAVRINEL_REQUIRE_REFERENCE(tavrinel_testing::reference_available("/usr/bin/python3"), "python3");
    // The fixed seed gives the same lists on every run. Values are taken with % straight from the
    // generator, whose sequence the C++ standard fixes, and not through library distributions,
    // whose results may differ between implementations.
    std::mt19937 random(53);
    std::string input;
    std::vector<std::pair<std::string, std::string>> ours;  // (hash, binding)
    for (int list = 0; list < 40; ++list) {
        std::vector<DocxPropertyPart> parts;
        // 0 to 4 parts, so empty lists are covered too. Roles and names may repeat within a list.
        const int count = static_cast<int>(random() % 5);
        for (int i = 0; i < count; ++i) {
            const auto role = static_cast<tp::docx_parts::DocxPropertyRole::Value>(random() % 3);
            std::string name = "docProps/";
            // j starts at 0 to 5 and counts down to 0, giving 1 to 6 characters. The 58 values run
            // from 'A' (65) to 'z' (122) and include the punctuation between the two alphabets,
            // such as the backslash.
            for (int j = static_cast<int>(random() % 6); j >= 0; --j) name += static_cast<char>('A' + random() % 58);
            // 0 to 299 bytes, each the low eight bits of a random number, so zero bytes and
            // invalid UTF-8 occur.
            tavrinel_text_model::Bytes bytes(random() % 300);
            for (auto& b : bytes) b = static_cast<uint8_t>(random());
            parts.push_back({role, name, bytes});
        }
        // The plain hash is tested on the first part's bytes, or on empty input when the list has
        // no parts.
        const auto first = parts.empty() ? tavrinel_text_model::Bytes{} : parts[0].bytes;
        ours.emplace_back(props::hash(first), props::binding(parts));
        // Each list opens with a "list" line, followed by one line per part with role, path and
        // bytes. Paths and bytes are in hex so that no space or line break in them can upset this
        // format; empty bytes leave the field empty after its space.
        input += "list " + hex(first) + "\n";
        for (const auto& p : parts)
            input += std::string(p.role.word()) + " " +
                     hex({reinterpret_cast<const uint8_t*>(p.path.data()), p.path.size()}) + " " + hex(p.bytes) + "\n";
    }
    // One run of the script handles all 40 lists, so Python starts only once.
    const auto out = tavrinel_testing::run_python_script(PYTHON_DIGESTS, input);
    ASSERT_TRUE(out) << "python3 failed";
    std::string expected;
    // The script has to print one line per list, hash then binding, in the order of the input.
    // Comparing the whole text also catches a missing or extra line.
    for (const auto& [h, b] : ours) expected += h + " " + b + "\n";
    EXPECT_EQ(*out, expected);
}

// A package whose carrier Python's zipfile and hashlib wrote: the carrier is
// bound to its parts, so the ODF source comes back.
TEST(PropertyImport, CarrierWrittenByPythonIsRestored) {
    // read_file gives no error for a missing file, just empty bytes, so a wrong path does not show
    // on this line.
    const auto bytes = offcrypto_test::read_file(std::filesystem::path(TAVRINEL_SOURCE_DIR) /
                                                 "kernel/codec-ooxml/fuzz/corpus/docx/properties-carrier.docx");
    auto read = codec_ooxml::docx::read_docx_with_notices(bytes);
    ASSERT_TRUE(read) << read.error();
    // A carrier that could not be used would appear as a notice while the read still succeeded, so
    // the assertion above is not enough.
    EXPECT_TRUE(read->notices.empty());
    // The ODF format shows that the values came from the carried source and not from the package's
    // own property parts.
    EXPECT_EQ(read->document.properties.source_format, tp::PropertySource::Odf);
    EXPECT_EQ(read->document.properties.values->title, "Seed");
}

}  // namespace TAVRINEL_FILE_LOCAL
