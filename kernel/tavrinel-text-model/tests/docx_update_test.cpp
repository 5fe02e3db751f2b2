/*
 * Tests edits to DOCX property parts, from the smallest step up to the whole. The DocxUpdate tests
 * call the helpers directly: durations to minutes, one scalar element, finding or creating a part,
 * the slots of the custom part, and the XML envelope that carries the parts as base64. The
 * DocxApply tests go through with_updates, which builds new properties from old ones, and meet
 * some of the same refusals. Part texts are compared whole, so whatever lies outside the edited
 * element must come through unchanged.
 */
#include "tavrinel-text-model/properties/docx_update.h"
#include "tavrinel-text-model/properties/docx_values.h"
#include "tavrinel-text-model/properties/docx_variants.h"
#include "tavrinel-text-model/properties/property_read.h"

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

using Entry = PropertyEntryUpdate<CustomProperty>;

Bytes bytes(std::string_view text) {
    return {text.begin(), text.end()};
}
std::string text(const Bytes& b) {
    return {b.begin(), b.end()};
}

using property_tools::run;

constexpr std::string_view CUSTOM_OPEN =
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
    "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";

// The root binds the vt prefix, which the output of prop and the hand-written vt elements below
// depend on.
std::string custom(std::string_view body) {
    return std::string(CUSTOM_OPEN) + std::string(body) + "</Properties>";
}

// Builds a property as it already stands in a part: double quotes and a vt prefix taken from the
// root. Name and value go in as they are, so callers must pass text that is already escaped.
std::string prop(int pid, std::string_view name, std::string_view variant, std::string_view value) {
    return "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid) + "\" name=\"" +
           std::string(name) + "\"><vt:" + std::string(variant) + ">" + std::string(value) +
           "</vt:" + std::string(variant) + "></property>";
}

// Builds the text expected for an inserted property. It uses single quotes and declares both
// namespaces itself, so it does not depend on what the root of the part happens to bind. As in
// prop, the arguments must be escaped already.
std::string new_prop(int pid, std::string_view name, std::string_view variant, std::string_view value) {
    return "<property xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties' "
           "fmtid='{D5CDD505-2E9C-101B-9397-08002B2CF9AE}' pid='" +
           std::to_string(pid) + "' name='" + std::string(name) + "'><v:" + std::string(variant) +
           " xmlns:v='http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes'>" + std::string(value) +
           "</v:" + std::string(variant) + "></property>";
}

// The index counts the properties that could be read as values, not the property elements. In a
// part with a, blob, b and c, where the blob is unreadable, keep(1) means b.
Entry keep(std::size_t i) {
    return {Entry::Keep{i}};
}
// The source index comes first here, as in keep, although Entry::Replace takes it after the new
// property.
Entry replace(std::size_t i, std::string name, std::optional<std::string> type, std::string value) {
    return {Entry::Replace{{std::move(name), std::move(type), std::move(value)}, i}};
}
Entry insert(std::string name, std::optional<std::string> type, std::string value) {
    return {Entry::Insert{{std::move(name), std::move(type), std::move(value)}}};
}

TEST(DocxUpdate, MinutesFromDurations) {
    // Only whole minutes within xsd:int pass. PT5400S is 90 minutes, while PT90S leaves half a
    // minute and is refused. P1DT1H1M60S adds up to 1440 + 60 + 1 + 1 = 1502. The limit is exact:
    // 35791394 hours and 7 minutes make 2147483647, and one minute more is refused. Units must
    // come in order and at most once, and years, months, weeks, signs and fractions are not
    // accepted. PT18446744073709551616M holds 2 to the power of 64, so an overflow must end in a
    // refusal and not in a small wrapped total.
    struct Case {
        std::string_view duration;
        std::string_view minutes;  // empty: refused
    } cases[] = {
        {"PT90M", "90"},
        {"PT1H30M", "90"},
        {"PT5400S", "90"},
        {"PT90S", ""},
        {"P1DT", ""},
        {"PT1M1H", ""},
        {"P1491309D", ""},
        {"P1491308D", "2147483520"},
        {"PT35791394H7M", "2147483647"},
        {"PT35791394H8M", ""},
        {"P1D", "1440"},
        {"PT0S", "0"},
        {"P0D", "0"},
        {"P1DT1H1M60S", "1502"},
        {"PT001M", "1"},
        {"", ""},
        {"P", ""},
        {"PT", ""},
        {"T1M", ""},
        {"pt1m", ""},
        {"-PT1M", ""},
        {"PT+1M", ""},
        {"PT1.5M", ""},
        {"P1Y", ""},
        {"P1M", ""},
        {"P1W", ""},
        {"PT1M1M", ""},
        {"P1D1D", ""},
        {"PT1S1M", ""},
        {"PTM", ""},
        {"PT1M ", ""},
        {" PT1M", ""},
        {"PT1H30M0", ""},
        {"PT18446744073709551615S", ""},
        {"PT18446744073709551616M", ""},
        {"P213503982334601D", ""},
        {"PT99999999999999999999999M", ""},
    };
    for (const auto& c : cases) {
        auto m = minutes(c.duration);
        // A refusal is compared by its text, so a malformed duration, a fraction of a minute and a
        // total out of range must all give the same WHOLE_MINUTES message.
        EXPECT_EQ(m ? *m : m.error().text, c.minutes.empty() ? std::string(WHOLE_MINUTES) : std::string(c.minutes))
            << c.duration;
    }
}

// isodate reads every duration of the accepted grammar; its total must agree
// with ours, and so must the decision about whole minutes and the xsd:int range.
TEST(DocxUpdate, MinutesAgreeWithIsodate) {
    TAVRINEL_REQUIRE_REFERENCE(run("/usr/bin/python3 -c 'import isodate; print(1)' 2>/dev/null") == "1\n",
                               "python3-isodate");
    // The seed is fixed and the standard defines the generator's output, so each run draws the
    // same numbers and a failure can be repeated.
    std::mt19937_64 rng(1217);
    auto number = [&](std::uint64_t limit) { return std::to_string(rng() % limit); };
    std::vector<std::string> durations;
    for (int i = 0; i < 400; ++i) {
        std::string d = "P";
        bool day = rng() % 2, hour = rng() % 2, minute = rng() % 2, second = rng() % 3 == 0;
        // A P with no unit after it is not a duration, so at least one unit is forced.
        if (!day && !hour && !minute && !second) minute = true;
        // About one case in four draws from up to 3000000000 minutes, beyond the xsd:int limit of
        // 2147483647, so that refusals for range occur too. The others stay within a few thousand
        // minutes per unit.
        std::uint64_t scale = rng() % 4 == 0 ? 3'000'000'000ull : 3'000;
        // Adding 2 keeps the limit useful after the division: a scale of 3000 gives 3000 / 1440 +
        // 2 = 4, so 0 to 3 days.
        if (day) d += number(scale / 1440 + 2) + "D";
        if (hour || minute || second) d += "T";
        if (hour) d += number(scale / 60 + 2) + "H";
        if (minute) d += number(scale) + "M";
        // Half of the seconds are arbitrary values below 100, mostly no whole minute, and half are
        // multiples of 60, which must be accepted unless the total is too large.
        if (second) d += rng() % 2 ? number(100) + "S" : std::to_string(60 * (rng() % 1000)) + "S";
        durations.push_back(d);
    }
    auto dir = std::filesystem::temp_directory_path() / ("docx-update-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner block ends the stream's life, so the file is flushed and closed before python
        // opens it.
        std::ofstream out(dir / "durations.txt");
        for (const auto& d : durations) out << d << '\n';
    }
    // The script applies the same rule on its own: it turns the duration into seconds, then prints
    // the minutes if they are whole and at most 2147483647, and the word refused otherwise. It
    // gives one line per duration, in the order of the file.
    std::istringstream verdicts(
        run("/usr/bin/python3 -c \"\nimport isodate, sys\nfor line in open(sys.argv[1]):\n"
            "    d = isodate.parse_duration(line.strip())\n"
            "    s = d.days * 86400 + d.seconds\n"
            "    print(s // 60 if s % 60 == 0 and d.microseconds == 0 and s // 60 <= 2147483647 else 'refused')\n\" " +
            (dir / "durations.txt").string()));
    std::size_t accepted = 0;
    for (const auto& d : durations) {
        std::string expected;
        // If python stopped early there are too few lines; the assertion ends the test there and
        // nothing is compared with an empty verdict.
        ASSERT_TRUE(std::getline(verdicts, expected)) << d;
        auto m = minutes(d);
        EXPECT_EQ(m ? *m : "refused", expected) << d;
        accepted += m.has_value();
    }
    // Agreement would mean little if both sides refused everything or accepted everything, so the
    // sample must hold more than a quarter accepted and at least one refused.
    EXPECT_GT(accepted, durations.size() / 4);
    EXPECT_LT(accepted, durations.size());
}

TEST(DocxUpdate, SetScalar) {
    const std::string core_ns = std::string(CORE_NAMESPACE);
    const std::string app_ns = std::string(APP_NAMESPACE);
    const std::string cp = "<cp:coreProperties xmlns:cp=\"" + core_ns + "\">";
    const std::string app = "<Properties xmlns=\"" + app_ns + "\">";
    // A value replaces the text inside the existing element, escaped, and no value removes the
    // element but leaves the white space after it. A missing element is added at the end of the
    // root with the root's own prefix or none, and a self-closed root is opened for it. Removing
    // an element that is not there changes nothing.
    struct Case {
        std::string part, ns, local;
        std::optional<std::string> value;
        std::string expected;
    } cases[] = {
        {cp + "<cp:keywords>a</cp:keywords><!--x--></cp:coreProperties>", core_ns, "keywords", "b & c",
         cp + "<cp:keywords>b &amp; c</cp:keywords><!--x--></cp:coreProperties>"},
        {cp + "<cp:keywords>a</cp:keywords>\n <cp:revision>2</cp:revision></cp:coreProperties>", core_ns, "keywords",
         std::nullopt, cp + "\n <cp:revision>2</cp:revision></cp:coreProperties>"},
        {cp + "<cp:revision>2</cp:revision></cp:coreProperties>", core_ns, "keywords", "k",
         cp + "<cp:revision>2</cp:revision><cp:keywords>k</cp:keywords></cp:coreProperties>"},
        {"<c:coreProperties xmlns:c='" + core_ns + "'/>", core_ns, "keywords", "k",
         "<c:coreProperties xmlns:c='" + core_ns + "'><c:keywords>k</c:keywords></c:coreProperties>"},
        {cp + "</cp:coreProperties>", core_ns, "keywords", std::nullopt, cp + "</cp:coreProperties>"},
        {app + "<Template>Normal.dotm</Template><TotalTime>3</TotalTime></Properties>", app_ns, "TotalTime", "90",
         app + "<Template>Normal.dotm</Template><TotalTime>90</TotalTime></Properties>"},
        {app + "<Template/></Properties>", app_ns, "Template", "T.dotx",
         app + "<Template>T.dotx</Template></Properties>"},
        {"<Properties xmlns='" + app_ns + "'/>", app_ns, "TotalTime", "1",
         "<Properties xmlns='" + app_ns + "'><TotalTime>1</TotalTime></Properties>"},
        {"<a:Properties xmlns:a='" + app_ns + "'></a:Properties>", app_ns, "Template", "t",
         "<a:Properties xmlns:a='" + app_ns + "'><a:Template>t</a:Template></a:Properties>"},
    };
    for (const auto& c : cases) {
        auto out = set_scalar(bytes(c.part), c.ns, c.local, c.value);
        ASSERT_TRUE(out) << c.part << ": " << out.error();
        EXPECT_EQ(text(*out), c.expected);
    }
    // With two elements of the same name there is no single one to edit, so the call is refused
    // and neither is picked.
    auto twice = set_scalar(bytes(cp + "<cp:keywords/><cp:keywords/></cp:coreProperties>"), core_ns, "keywords", "x");
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error(), "свойство документа задано дважды: keywords / Ambiguous document property: keywords");
    // The rest of the message depends on the XML parser, so only its kind and its first five
    // characters are checked.
    auto broken = set_scalar(bytes("<a>"), core_ns, "keywords", "x");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, PropertyError::Kind::Xml);
    EXPECT_EQ(broken.error().text.substr(0, 5), "XML: ");
}

TEST(DocxUpdate, UpdatePartEditsTheFirstOfItsRoleOrCreatesOne) {
    // Makes an edit that appends t to whatever bytes it receives, so the result shows which text
    // the edit was given. The lambda holds only a view, which is enough because the tags are
    // string literals.
    auto tag = [](std::string_view t) {
        return [t](const Bytes& b) -> std::expected<Bytes, PropertyError> {
            auto out = b;
            out.insert(out.end(), t.begin(), t.end());
            return out;
        };
    };
    // Two App parts show that the first one is taken. Its odd path differs from the default core
    // path only in letter case, which sets up the collision below.
    std::vector<DocxPropertyPart> parts = {{DocxPropertyRole::App, "docProps/Core.XML", bytes("a")},
                                           {DocxPropertyRole::App, "x.xml", bytes("b")}};
    // The part is found by role, not by path: nothing lies at docProps/app.xml, and still no part
    // is created.
    ASSERT_TRUE(update_part(parts, DocxPropertyRole::App, "docProps/app.xml", "init", tag("1")));
    EXPECT_EQ(text(parts[0].bytes), "a1");
    EXPECT_EQ(text(parts[1].bytes), "b");

    // There is no Core part, so one would have to be created at docProps/core.xml. The App part at
    // docProps/Core.XML already takes that path, since letter case is ignored, and the call is
    // refused.
    auto collides = update_part(parts, DocxPropertyRole::Core, "docProps/core.xml", "init", tag("2"));
    ASSERT_FALSE(collides);
    EXPECT_EQ(collides.error(), "путь новой части свойств уже занят / New property part path collides");

    // For a role without a part the edit runs on the initial text and the result is added at the
    // end of the list: init and the tag 3 give init3.
    ASSERT_TRUE(update_part(parts, DocxPropertyRole::Custom, "docProps/custom.xml", "init", tag("3")));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], (DocxPropertyPart{DocxPropertyRole::Custom, "docProps/custom.xml", bytes("init3")}));

    auto failing = [](const Bytes&) -> std::expected<Bytes, PropertyError> {
        return fail(PropertyError::Kind::Internal, "no");
    };
    // A failed edit must leave the stored bytes as they were, hence init3 again below.
    auto failed = update_part(parts, DocxPropertyRole::Custom, "docProps/custom.xml", "", failing);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "no");
    EXPECT_EQ(text(parts[2].bytes), "init3");
}

// The initial text is what an edit starts from when its role has no part yet, so it has to be a
// well-formed empty root in the namespace of that role.
TEST(DocxUpdate, RoleDefaults) {
    EXPECT_EQ(defaults(DocxPropertyRole::Core).path, "docProps/core.xml");
    EXPECT_EQ(defaults(DocxPropertyRole::Core).initial,
              "<c:coreProperties xmlns:c='http://schemas.openxmlformats.org/package/2006/metadata/core-properties'/>");
    EXPECT_EQ(defaults(DocxPropertyRole::App).initial,
              "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties'/>");
    EXPECT_EQ(defaults(DocxPropertyRole::Custom).path, "docProps/custom.xml");
    EXPECT_EQ(defaults(DocxPropertyRole::Custom).initial,
              "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties'/>");
}

TEST(DocxUpdate, CustomPartSlots) {
    const std::string a = prop(2, "a", "i4", "5"), b = prop(3, "b", "lpwstr", "x"), c = prop(5, "c", "bool", "true");
    // The blob variant is not read as a value, so this property gets no index, but its pid and its
    // place in the part still count.
    const std::string blob = "<property fmtid=\"f\" pid=\"4\" name=\"blob\"><vt:blob>AA==</vt:blob></property>";
    // Kept and replaced properties fill the places of the readable ones from the front. Places
    // left over are removed, and everything between them stays. With a, blob, b and c and the
    // entries keep(1) and keep(2), b lands where a was and c where b was, which gives b, blob, c.
    // Deleting both a and b leaves the line break that stood between them.
    struct Case {
        std::string name;
        std::string part;
        // This is the complete new list, so an index that is not named is dropped. Inserts take
        // the lowest free pid from 2 up, and unreadable properties count as taken: after 2, 3 and
        // 5 come 4 and 6, while a part holding 2 and a blob with 4 gives 3.
        std::vector<Entry> updates;
        // If the type stays the same, only the text changes and i4 remains i4. Going from int to
        // string swaps the variant element but keeps pid and fmtid. The carriage return of an
        // inserted value is written as a character reference, because an XML parser would turn a
        // raw CR LF into a single LF.
        std::string expected;
    } cases[] = {
        {"value within its variant",
         custom(a + b),
         {replace(0, "a", "int", "7"), keep(1)},
         custom(prop(2, "a", "i4", "7") + b)},
        {"rename only",
         custom(a),
         {replace(0, "A & 'q'", "int", "5")},
         custom("<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"A &amp; 'q'\">"
                "<vt:i4>5</vt:i4></property>")},
        {"int to string",
         custom(a),
         {replace(0, "a", "string", "5")},
         custom("<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"a\">"
                "<vt:lpwstr>5</vt:lpwstr></property>")},
        {"absent type rebuilds the variant", custom(b), {replace(0, "b", std::nullopt, "x")}, ""},
        {"pids 4 and 6 after 2, 3 and 5",
         custom(a + b + c),
         {keep(0), keep(1), keep(2), insert("n1", "float", "1.5"), insert("n2", "date", "2020-01-01T00:00:00Z")},
         custom(a + b + c + new_prop(4, "n1", "r8", "1.5") + new_prop(6, "n2", "filetime", "2020-01-01T00:00:00Z"))},
        {"pids skip unreadable properties",
         custom(a + blob),
         {keep(0), insert("n", "bool", "1")},
         custom(a + blob + new_prop(3, "n", "bool", "1"))},
        {"delete the first of three", custom(a + blob + b + c), {keep(1), keep(2)}, custom(b + blob + c)},
        {"swap", custom(a + b), {keep(1), keep(0)}, custom(b + a)},
        {"delete all", custom(a + "\n" + b), {}, custom("\n")},
        {"insert into the initial part",
         "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties'/>",
         {insert("x<y", "string", "a&b\r\n")},
         "<Properties xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties'>" +
             new_prop(2, "x&lt;y", "lpwstr", "a&amp;b&#13;\n") + "</Properties>"},
    };
    for (const auto& c : cases) {
        auto out = edit_custom_part(bytes(c.part), c.updates);
        // An empty expected text marks a refusal. The case that has one replaces a property
        // without giving a type, which is refused although name and value stay the same.
        if (c.expected.empty()) {
            ASSERT_FALSE(out) << c.name;
            EXPECT_EQ(out.error(), UNSUPPORTED_TYPE) << c.name;
            continue;
        }
        ASSERT_TRUE(out) << c.name << ": " << out.error();
        EXPECT_EQ(text(*out), c.expected) << c.name;
    }
}

TEST(DocxUpdate, CustomPartRefusals) {
    struct Case {
        std::string part;
        // A value must fit the variant it is written into: i1 ends at 127, so 128 is refused
        // although it is a valid int. A change of type is refused when the old variant element
        // holds an attribute, a comment or a processing instruction, since these would be lost.
        // The pid 1 is refused even with no updates, so the part itself is checked as well.
        std::vector<Entry> updates;
        // An empty error means that the edit must succeed. The last case does so with the highest
        // 32-bit pid in use, since a new pid is the lowest free one and not the highest plus one.
        std::string error;
    } cases[] = {
        {custom(prop(2, "a", "i4", "5")),
         {replace(0, "a", "int", "x")},
         "значение не помещается в прежний тип свойства DOCX / Custom value does not fit its existing DOCX variant"},
        {custom(prop(2, "a", "i1", "5")),
         {replace(0, "a", "int", "128")},
         "значение не помещается в прежний тип свойства DOCX / Custom value does not fit its existing DOCX variant"},
        {custom(prop(2, "a", "lpwstr", "5")),
         {replace(0, "a", "int", "x")},
         "значение не помещается в прежний тип свойства DOCX / Custom value does not fit its existing DOCX variant"},
        {custom("<property pid='2' name='a'><vt:i4 xml:space='preserve'>5</vt:i4></property>"),
         {replace(0, "a", "string", "5")},
         "смена типа значения удалила бы непрозрачный XML / Changing variant would discard opaque custom XML"},
        {custom("<property pid='2' name='a'><vt:i4>5<!--n--></vt:i4></property>"),
         {replace(0, "a", "string", "5")},
         "смена типа значения удалила бы непрозрачный XML / Changing variant would discard opaque custom XML"},
        {custom("<property pid='2' name='a'><vt:i4><?p?>5</vt:i4></property>"),
         {replace(0, "a", "string", "5")},
         "смена типа значения удалила бы непрозрачный XML / Changing variant would discard opaque custom XML"},
        {custom(prop(2, "a", "i4", "5")),
         {insert("b", "boolean", "true")},
         "пользовательскому свойству DOCX нужен явный поддерживаемый тип / DOCX custom property requires a supported "
         "explicit type"},
        {custom(prop(2, "a", "i4", "5")),
         {insert("b", "bool", "yes")},
         "значение не помещается в прежний тип свойства DOCX / Custom value does not fit its existing DOCX variant"},
        {custom("<property pid='1' name='a'/>"),
         {},
         "неверный PID пользовательского свойства / Invalid custom-property PID"},
        {custom("<property pid='4294967295' name='a'/>"), {insert("b", "int", "1")}, ""},
    };
    for (const auto& c : cases) {
        auto out = edit_custom_part(bytes(c.part), c.updates);
        EXPECT_EQ(out ? std::string() : out.error().text, c.error) << c.part;
    }
    // A variant element carrying only namespace declarations may be rebuilt.
    auto declared = edit_custom_part(
        bytes(custom("<property pid='2' name='a'><w:i4 xmlns:w='http://schemas.openxmlformats.org/officeDocument/2006/"
                     "docPropsVTypes'>5</w:i4></property>")),
        {replace(0, "a", "string", "5")});
    ASSERT_TRUE(declared) << declared.error();
    // The rebuilt element takes the vt prefix bound by the root, and the w prefix disappears
    // together with the old element.
    EXPECT_EQ(text(*declared), custom("<property pid='2' name='a'><vt:lpwstr>5</vt:lpwstr></property>"));
}

TEST(DocxUpdate, EnvelopePatchKeepsUnchangedParts) {
    std::vector<DocxPropertyPart> decoded = {{DocxPropertyRole::App, "docProps/app.xml", bytes("ab")},
                                             {DocxPropertyRole::Custom, "docProps/custom.xml", bytes("abc")}};
    std::string envelope_text =
        "<?xml version='1.0'?>\n<e:parts xmlns:e='urn:quobrix:document-property-parts:1' version='1'>\n"
        " <e:part role='app' path='docProps/app.xml' encoding='base64'>\n  YWI=\n </e:part>\n"
        " <e:part role='custom' path='docProps/custom.xml' encoding='base64'>YWJj</e:part>\n</e:parts>";
    // The patch compares this list with decoded to find what changed: the custom bytes differ, the
    // core part is new and the app part is the same.
    auto working = decoded;
    working[1].bytes = bytes("xyz");
    working.push_back({DocxPropertyRole::Core, "docProps/core.xml", bytes("c")});
    auto out = patch_envelope(envelope_text, decoded, working);
    ASSERT_TRUE(out) << out.error();
    // The app element keeps its base64 text and the white space around it, because its bytes did
    // not change. The custom element gets new text between its old tags. The new core element goes
    // directly before the closing tag, with the prefix of the envelope and double quotes.
    EXPECT_EQ(*out,
              "<?xml version='1.0'?>\n<e:parts xmlns:e='urn:quobrix:document-property-parts:1' version='1'>\n"
              " <e:part role='app' path='docProps/app.xml' encoding='base64'>\n  YWI=\n </e:part>\n"
              " <e:part role='custom' path='docProps/custom.xml' encoding='base64'>eHl6</e:part>\n"
              "<e:part role=\"core\" path=\"docProps/core.xml\" encoding=\"base64\">Yw==</e:part></e:parts>");
    auto back = decode(*out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->parts[0], working[0]);
    EXPECT_EQ(back->parts[1], working[1]);
    EXPECT_EQ(back->parts[2], working[2]);

    // Without a difference the envelope comes back as the same text, down to quotes and white
    // space.
    EXPECT_EQ(patch_envelope(envelope_text, decoded, decoded), envelope_text);

    std::string without_custom =
        "<e:parts xmlns:e='urn:quobrix:document-property-parts:1' version='1'>"
        "<e:part role='app' path='docProps/app.xml' encoding='base64'>YWI=</e:part></e:parts>";
    // decoded lists a custom part that this envelope does not contain, so the changed bytes have
    // no element to go to. The patch is refused instead of adding the part as if it were new.
    auto missing = patch_envelope(without_custom, decoded, working);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "часть свойств исчезла из конверта / Property envelope role disappeared");
}

// No edit below touches Pages, so it shows that the neighbours of an edited element survive.
// TotalTime 60 is read as the duration PT60M.
constexpr std::string_view APP_XML =
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
    "<Template>Normal.dotm</Template><TotalTime>60</TotalTime><Pages>1</Pages></Properties>";
// The XML comment at the end is there to show that content which is no property is kept too.
constexpr std::string_view CORE_XML =
    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Old</dc:title><cp:keywords>k</cp:keywords>"
    "<!-- kept --></cp:coreProperties>";

// A failed read is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller then goes on with empty properties.
DocumentProperties docx(std::vector<DocxPropertyPart> parts) {
    auto read = DocumentProperties::from_docx_parts(parts);
    EXPECT_TRUE(read) << read.error();
    return read.value_or(DocumentProperties{});
}

// An error becomes an empty list, which the size assertions of the callers then catch.
std::vector<DocxPropertyPart> parts_of(const DocumentProperties& p) {
    return p.docx_parts().value_or(std::vector<DocxPropertyPart>{});
}

// p must hold a source, because it is dereferenced directly; for DOCX properties this is the
// envelope text.
std::string source_of(const DocumentProperties& p) {
    return text(*p.source);
}

TEST(DocxApply, CoreCreatedBesideUntouchedParts) {
    DocxPropertyPart app{DocxPropertyRole::App, "docProps/app.xml", bytes(APP_XML)};
    DocxPropertyPart cust{DocxPropertyRole::Custom, "docProps/custom.xml", bytes(custom(prop(2, "a", "i4", "5")))};
    auto before = docx({app, cust});
    PropertyUpdates u;
    u.title = set_to<std::string>("New");
    auto after = before.with_updates(u);
    ASSERT_TRUE(after) << after.error();
    auto old_source = source_of(before);
    // The comparison below cuts the last 10 characters, the length of this closing tag, so the tag
    // must really stand at the end.
    ASSERT_TRUE(old_source.ends_with("</p:parts>"));
    // The initial core root binds only the core namespace, while title belongs to the Dublin Core
    // one, so the new element declares a prefix of its own.
    auto expected_core =
        "<c:coreProperties xmlns:c='http://schemas.openxmlformats.org/package/2006/metadata/core-properties'>"
        "<mp0:title xmlns:mp0=\"http://purl.org/dc/elements/1.1/\">New</mp0:title></c:coreProperties>";
    std::string core_element;
    {
        auto created = envelope({{DocxPropertyRole::Core, "docProps/core.xml", bytes(expected_core)}}, false);
        ASSERT_TRUE(created);
        // Cuts the single part element out of a fresh envelope. The space after p:part keeps the
        // search from stopping at the p:parts root.
        auto start = created->find("<p:part ");
        core_element = created->substr(start, created->size() - start - std::string("</p:parts>").size());
        // The envelope patcher writes double-quoted attributes.
        for (auto& c : core_element)
            if (c == '\'') c = '"';
    }
    // The new envelope must be the old text with one element put in before the closing tag, so the
    // app and custom parts are not even encoded again.
    EXPECT_EQ(source_of(*after), old_source.substr(0, old_source.size() - 10) + core_element + "</p:parts>");
    auto parts = parts_of(*after);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], app);
    EXPECT_EQ(parts[1], cust);
    EXPECT_EQ(text(parts[2].bytes), expected_core);
    EXPECT_EQ(after->values->title, "New");
    EXPECT_EQ(after->values->editing_duration, "PT60M");
    EXPECT_EQ(after->values->custom, before.values->custom);
}

TEST(DocxApply, Refusals) {
    // This App part takes the path that a new Core part would need, with letter case ignored, so
    // setting a title on it alone must fail.
    DocxPropertyPart app{DocxPropertyRole::App, "docProps/Core.XML", bytes(APP_XML)};
    DocxPropertyPart core{DocxPropertyRole::Core, "docProps/core.xml", bytes(CORE_XML)};
    using Keyword = PropertyEntryUpdate<std::string>;
    struct Case {
        // Each case gives parts that read without error and one update that DOCX cannot hold. Core
        // has a single keyword string, so Keep 0 plus an insert is one entry too many, and Keep 1
        // is out of range. Clearing the editing cycles is refused just like setting them.
        // Template, duration and custom updates are checked even though only a Core part is
        // present.
        std::vector<DocxPropertyPart> parts;
        PropertyUpdates updates;
        std::string error;
    } cases[] = {
        {{app},
         {.title = set_to<std::string>("t")},
         "путь новой части свойств уже занят / New property part path collides"},
        {{core},
         {.keywords = std::vector<Keyword>{{Keyword::Keep{0}}, {Keyword::Insert{"b"}}}},
         "ключевые слова в основных свойствах DOCX хранятся одной строкой / DOCX core keywords is one literal string"},
        {{core},
         {.keywords = std::vector<Keyword>{{Keyword::Keep{1}}}},
         "индекс исходного элемента списка свойств вне диапазона / Property list source index out of range"},
        {{core},
         {.template_ = set_to(DocumentTemplate{"file:///t.dotx", "t"})},
         "шаблон в свойствах приложения DOCX задаётся именем, а не адресом / DOCX app Template is a name, not a URL"},
        {{core},
         {.template_ = set_to(DocumentTemplate{})},
         "шаблону в свойствах приложения DOCX нужно явное имя / DOCX app Template requires an explicit name"},
        {{core},
         {.editing_cycles = set_to<std::string>("1")},
         "номер редакции в основных свойствах DOCX не равен числу циклов правки / DOCX core revision is not editing "
         "cycles"},
        {{core},
         {.editing_cycles = cleared<std::string>()},
         "номер редакции в основных свойствах DOCX не равен числу циклов правки / DOCX core revision is not editing "
         "cycles"},
        {{core},
         {.editing_duration = set_to<std::string>("PT30S")},
         "время правки в DOCX должно быть целым числом минут в пределах xsd:int / DOCX editing duration requires exact "
         "whole minutes within xsd:int"},
        {{core},
         {.custom = std::vector<Entry>{insert("x", "blob", "")}},
         "пользовательскому свойству DOCX нужен явный поддерживаемый тип / DOCX custom property requires a supported "
         "explicit type"},
    };
    for (const auto& c : cases) {
        auto before = docx(c.parts);
        auto after = before.with_updates(c.updates);
        ASSERT_FALSE(after) << c.error;
        EXPECT_EQ(after.error(), c.error);
    }
}

TEST(DocxApply, EditsLandOnlyInTheirElements) {
    DocxPropertyPart app{DocxPropertyRole::App, "docProps/app.xml", bytes(APP_XML)};
    DocxPropertyPart core{DocxPropertyRole::Core, "docProps/core.xml", bytes(CORE_XML)};
    using Keyword = PropertyEntryUpdate<std::string>;
    // Expected texts are the originals with one piece exchanged, so a change anywhere else fails
    // the test. The literal lengths must fit the constants: Normal.dotm has 11 characters and the
    // whole Template element 10 + 11 + 11 = 32.
    struct Case {
        std::string name;
        PropertyUpdates updates;
        std::string core, app;  // expected part texts
    } cases[] = {
        {"one keyword replaces the text",
         {.keywords = std::vector<Keyword>{{Keyword::Replace{"a, b", 0}}}},
         std::string(CORE_XML).replace(CORE_XML.find(">k<"), 3, ">a, b<"),
         std::string(APP_XML)},
        {"no keyword removes the element",
         {.keywords = std::vector<Keyword>{}},
         std::string(CORE_XML).replace(CORE_XML.find("<cp:keywords>"),
                                       std::string_view("<cp:keywords>k</cp:keywords>").size(), ""),
         std::string(APP_XML)},
        {"template name",
         {.template_ = set_to(DocumentTemplate{std::nullopt, "R.dotx"})},
         std::string(CORE_XML),
         std::string(APP_XML).replace(APP_XML.find("Normal.dotm"), 11, "R.dotx")},
        {"template removed",
         {.template_ = cleared<DocumentTemplate>()},
         std::string(CORE_XML),
         std::string(APP_XML).replace(APP_XML.find("<Template>"), 32, "")},
        {"duration",
         {.editing_duration = set_to<std::string>("PT1H30M")},
         std::string(CORE_XML),
         std::string(APP_XML).replace(APP_XML.find(">60<"), 4, ">90<")},
        {"duration removed",
         {.editing_duration = cleared<std::string>()},
         std::string(CORE_XML),
         std::string(APP_XML).replace(APP_XML.find("<TotalTime>"), std::string_view("<TotalTime>60</TotalTime>").size(),
                                      "")},
    };
    for (const auto& c : cases) {
        auto before = docx({core, app});
        auto after = before.with_updates(c.updates);
        ASSERT_TRUE(after) << c.name << ": " << after.error();
        auto parts = parts_of(*after);
        ASSERT_EQ(parts.size(), 2u) << c.name;
        EXPECT_EQ(text(parts[0].bytes), c.core) << c.name;
        EXPECT_EQ(text(parts[1].bytes), c.app) << c.name;
        // Reading the new envelope from scratch must give equal properties, so the values that
        // with_updates returns cannot differ from what its own text says.
        auto reread = DocumentProperties::from_xml(PropertySource::DocxParts, source_of(*after));
        ASSERT_TRUE(reread);
        EXPECT_EQ(*reread, *after) << c.name;
    }
}

TEST(DocxApply, UnchangedUpdatesKeepTheProperties) {
    DocxPropertyPart app{DocxPropertyRole::App, "docProps/app.xml", bytes(APP_XML)};
    DocxPropertyPart core{DocxPropertyRole::Core, "docProps/core.xml", bytes(CORE_XML)};
    DocxPropertyPart cust{DocxPropertyRole::Custom, "docProps/custom.xml", bytes(custom(prop(2, "a", "i4", "5")))};
    using Keyword = PropertyEntryUpdate<std::string>;
    // Each update states what the properties hold already. PT1H counts as unchanged because both
    // it and the stored PT60M come to 60 minutes, and the custom Replace repeats name, type and
    // value.
    PropertyUpdates cases[] = {
        {},
        {.editing_duration = set_to<std::string>("PT1H")},
        {.title = set_to<std::string>("Old")},
        {.template_ = set_to(DocumentTemplate{std::nullopt, "Normal.dotm"})},
        {.keywords = std::vector<Keyword>{{Keyword::Keep{0}}}},
        {.custom = std::vector<Entry>{keep(0)}},
        {.custom = std::vector<Entry>{replace(0, "a", "int", "5")}},
    };
    auto before = docx({core, app, cust});
    for (const auto& u : cases) {
        auto after = before.with_updates(u);
        ASSERT_TRUE(after) << after.error();
        // Comparing the source text is stricter than comparing values: an edit that wrote the same
        // content in another form would fail. The duration must also stay PT60M and not become
        // PT1H.
        EXPECT_EQ(after->source, before.source);
        EXPECT_EQ(after->values, before.values);
    }
}

TEST(DocxApply, CustomEditsThroughTheEnvelope) {
    DocxPropertyPart cust{
        DocxPropertyRole::Custom, "docProps/custom.xml",
        bytes(custom(prop(2, "a", "i4", "5") + prop(3, "b", "lpwstr", "x") + prop(5, "c", "bool", "1")))};
    auto before = docx({cust});
    PropertyUpdates u;
    // Index 1 is not named, so b is deleted, while a changes and c is kept.
    u.custom =
        std::vector<Entry>{replace(0, "a", "int", "7"), keep(2), insert("d", "string", "new"), insert("e", "int", "9")};
    auto after = before.with_updates(u);
    ASSERT_TRUE(after) << after.error();
    auto parts = parts_of(*after);
    ASSERT_EQ(parts.size(), 1u);
    // c moves into the place of b with its own pid 5. The pid 3 of the deleted b is not used
    // again: the new pids avoid 2, 3 and 5 and so become 4 and 6. The replaced int stays in its i4
    // variant, while the inserted int is written as i8.
    EXPECT_EQ(text(parts[0].bytes), custom(prop(2, "a", "i4", "7") + prop(5, "c", "bool", "1") +
                                           new_prop(4, "d", "lpwstr", "new") + new_prop(6, "e", "i8", "9")));
    // The bool is still 1 and not true, since a kept property keeps the spelling it had in the
    // part.
    EXPECT_EQ(after->values->custom,
              (std::vector<CustomProperty>{
                  {"a", "int", "7"}, {"c", "bool", "1"}, {"d", "string", "new"}, {"e", "int", "9"}}));
}

}  // namespace TAVRINEL_FILE_LOCAL
