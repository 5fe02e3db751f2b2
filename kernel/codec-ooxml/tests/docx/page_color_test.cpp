// The page colour: "w:background" read when the settings ask for it to be
// shown, as other programs draw it, and written back with that request.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"

#include "drawing_snippets.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

std::vector<uint8_t> package(const std::string& background, const std::string& settings) {
    const std::string main = "<w:document" + drawing_snippets::NAMESPACES + ">" + background +
                             "<w:body><w:p><w:r><w:t>a</w:t></w:r></w:p></w:body></w:document>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rSet\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
        "Target=\"settings.xml\"/></Relationships>";
    const std::string set = "<w:settings" + drawing_snippets::NAMESPACES + ">" + settings + "</w:settings>";
    return zip_builder::stored(
        {{"word/document.xml", main}, {"word/_rels/document.xml.rels", rels}, {"word/settings.xml", set}});
}

std::string part(const std::vector<uint8_t>& docx, const std::string& name) {
    auto p = codec_ooxml::opc::Package::open(docx);
    if (!p) return {};
    auto bytes = p->part(name);
    return bytes && *bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string();
}

TEST(PageColor, ReadWhenShown) {
    struct Case {
        const char* name;
        std::string background, settings;
        std::optional<uint32_t> color;
    };
    const std::string shown = "<w:displayBackgroundShape/>";
    const Case cases[] = {
        {"shown", "<w:background w:color=\"FFFFCC\"/>", shown, 0xFFFFCC},
        {"theme colour beside", "<w:background w:color=\"1F497D\" w:themeColor=\"text2\"/>", shown, 0x1F497D},
        {"not asked to be shown", "<w:background w:color=\"FFFFCC\"/>", "", std::nullopt},
        {"shown switched off", "<w:background w:color=\"FFFFCC\"/>", "<w:displayBackgroundShape w:val=\"0\"/>",
         std::nullopt},
        {"auto", "<w:background w:color=\"auto\"/>", shown, std::nullopt},
        {"no colour", "<w:background/>", shown, std::nullopt},
        {"not a colour", "<w:background w:color=\"yellow\"/>", shown, std::nullopt},
        {"too wide", "<w:background w:color=\"1FFFFCC\"/>", shown, std::nullopt},
        {"none", "", shown, std::nullopt},
    };
    for (const Case& c : cases) {
        auto d = codec_ooxml::docx::read_docx(package(c.background, c.settings));
        ASSERT_TRUE(d) << c.name << ": " << d.error();
        EXPECT_EQ(d->settings.page_color, c.color) << c.name;
    }
}

TEST(PageColor, KeptOnSave) {
    auto d = codec_ooxml::docx::read_docx(package("<w:background w:color=\"FFFFCC\"/>", "<w:displayBackgroundShape/>"));
    ASSERT_TRUE(d) << d.error();
    auto saved = codec_ooxml::docx_write::write_docx_checked(*d);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_TRUE(part(*saved, "word/document.xml").contains("<w:background w:color=\"FFFFCC\"/><w:body>"));
    EXPECT_TRUE(part(*saved, "word/settings.xml").contains("<w:displayBackgroundShape/>"));
    auto again = codec_ooxml::docx::read_docx(*saved);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->settings.page_color, 0xFFFFCCu);

    // White paper writes neither.
    d->settings.page_color.reset();
    saved = codec_ooxml::docx_write::write_docx_checked(*d);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_FALSE(part(*saved, "word/document.xml").contains("w:background"));
    EXPECT_FALSE(part(*saved, "word/settings.xml").contains("displayBackgroundShape"));
}

}  // namespace TAVRINEL_FILE_LOCAL
