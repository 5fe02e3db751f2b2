// The compatibility side part: the two settings, or the first thing wrong.
#include "codec-odf/package/compatibility.h"

#include <gtest/gtest.h>

#include <string>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::compatibility;

// Leaves the root element open, so a case appends its fields and then END. Cases about the root
// itself spell out their own opening tag.
const std::string ROOT = R"(<c:compatibility xmlns:c="urn:tavrineloffice:compatibility:v1" version="1">)";
const std::string END = "</c:compatibility>";

// One input and its one expected outcome. An empty message means the read must succeed and give
// exactly these settings; otherwise it must fail with exactly this message, and the settings are
// not looked at.
struct Case {
    std::string name;
    std::string xml;
    Settings settings;  // when `message` is empty
    std::string message;
};

// The accepted values here are "true", "false", "1" and "0"; "yes", a missing val and a val in the
// part's namespace all give the same message. A setting that does not occur stays nullopt, which
// is distinct from false. Elements are matched by namespace URI, so the prefix k and a default
// namespace work as well as c. The version is compared as text: "1.0" is refused although "1" is
// accepted. A repeated setting is refused even when both values agree.
TEST(CompatibilityReadTest, SettingsAndMessages) {
    const Case cases[] = {
        {"second only", ROOT + R"(<c:splitPgBreakAndParaMark val="true"/>)" + END, {std::nullopt, true}, ""},
        {"first only", ROOT + R"(<c:suppressSpBfAfterPgBrk val="0"/>)" + END, {false, std::nullopt}, ""},
        {"both, any order",
         ROOT + R"(<c:splitPgBreakAndParaMark val="false"/> <c:suppressSpBfAfterPgBrk val="1"/>)" + END,
         {true, false},
         ""},
        {"other prefix",
         R"(<k:compatibility xmlns:k="urn:tavrineloffice:compatibility:v1" version="1">)"
         R"(<k:suppressSpBfAfterPgBrk val="true"/></k:compatibility>)",
         {true, std::nullopt},
         ""},
        {"default namespace",
         R"(<compatibility xmlns="urn:tavrineloffice:compatibility:v1" version="1">)"
         R"(<splitPgBreakAndParaMark val="1"/></compatibility>)",
         {std::nullopt, true},
         ""},
        {"duplicate with equal values",
         ROOT + R"(<c:suppressSpBfAfterPgBrk val="1"/><c:suppressSpBfAfterPgBrk val="1"/>)" + END,
         {},
         "duplicate c:suppressSpBfAfterPgBrk value"},
        {"yes",
         ROOT + R"(<c:splitPgBreakAndParaMark val="yes"/>)" + END,
         {},
         "invalid c:splitPgBreakAndParaMark value"},
        {"no val", ROOT + R"(<c:splitPgBreakAndParaMark/>)" + END, {}, "invalid c:splitPgBreakAndParaMark value"},
        {"val in a namespace",
         ROOT + R"(<c:splitPgBreakAndParaMark c:val="1"/>)" + END,
         {},
         "invalid c:splitPgBreakAndParaMark value"},
        {"version 1.0",
         R"(<c:compatibility xmlns:c="urn:tavrineloffice:compatibility:v1" version="1.0">)" + END,
         {},
         "unsupported VididadoDedude compatibility part"},
        {"no version",
         R"(<c:compatibility xmlns:c="urn:tavrineloffice:compatibility:v1"/>)",
         {},
         "unsupported VididadoDedude compatibility part"},
        {"root in no namespace",
         R"(<compatibility version="1"><suppressSpBfAfterPgBrk val="1"/></compatibility>)",
         {},
         "unsupported VididadoDedude compatibility part"},
        {"root in another namespace",
         R"(<c:compatibility xmlns:c="urn:tavrineloffice:compatibility:v2" version="1"/>)",
         {},
         "unsupported VididadoDedude compatibility part"},
        {"empty root",
         ROOT + END,
         {},
         "в части совместимости нет известной настройки / compatibility part requires a known setting"},
        {"text only",
         ROOT + " x " + END,
         {},
         "в части совместимости нет известной настройки / compatibility part requires a known setting"},
        {"unknown field", ROOT + R"(<c:other val="1"/>)" + END, {}, "unknown VididadoDedude compatibility field"},
        {"field in no namespace",
         ROOT + R"(<suppressSpBfAfterPgBrk xmlns="" val="1"/>)" + END,
         {},
         "unknown VididadoDedude compatibility field"},
        {"not XML", "<c:compatibility", {}, "XML: обрыв начального тега / truncated start tag (байт / byte 0)"},
    };
    for (const Case& c : cases) {
        auto got = read(c.xml);
        if (c.message.empty()) {
            // The ASSERT forms end the whole test at the first case with the wrong outcome, since
            // reading the value or error after that would be invalid; the EXPECT forms let later
            // cases run.
            ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
            EXPECT_EQ(*got, c.settings) << c.name;
        } else {
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_EQ(got.error().message, c.message) << c.name;
        }
    }
}

// The b element is closed by the wrong end tag, so the parser fails before any check of the part.
// The result must have kind Xml, carry the parser's own error, and use that error's display text
// as its message.
TEST(CompatibilityReadTest, ParseFailureKeepsTheXmlError) {
    auto got = read("<a><b></a>");
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, codec_odf::OdtError::Kind::Xml);
    ASSERT_TRUE(got.error().xml_cause.has_value());
    EXPECT_EQ(got.error().message, got.error().xml_cause->display());
}

TEST(CompatibilityWriteTest, OnlySetSettingsSuppressFirst) {
    // With neither setting present there is no part to write, which matches the reader refusing a
    // root without a known setting.
    EXPECT_EQ(write({}), std::nullopt);
    EXPECT_EQ(write({true, false}),
              R"(<c:compatibility xmlns:c="urn:tavrineloffice:compatibility:v1" version="1">)"
              R"(<c:suppressSpBfAfterPgBrk val="1"/><c:splitPgBreakAndParaMark val="0"/></c:compatibility>)");
    EXPECT_EQ(write({std::nullopt, true}),
              R"(<c:compatibility xmlns:c="urn:tavrineloffice:compatibility:v1" version="1">)"
              R"(<c:splitPgBreakAndParaMark val="1"/></c:compatibility>)");
    // Each of these has at least one setting, so write returns a value and the dereference is
    // valid. Between them they cover one setting alone, each of the two in turn, and both together
    // with different values; a false must come back as false, not as unset.
    for (Settings s : {Settings{true, std::nullopt}, Settings{false, true}, Settings{std::nullopt, false}}) {
        EXPECT_EQ(read(*write(s)), s);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
