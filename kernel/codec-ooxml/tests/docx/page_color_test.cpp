// The page colour and its tiled picture: "w:background" read when the
// settings ask for it to be shown, as other programs draw it, and written
// back with that request.
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"

#include "drawing_snippets.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace TAVRINEL_FILE_LOCAL {

// Builds a minimal package around the two fragments under test. The background goes in front of
// w:body, and the relationships always offer the settings part as rSet and a picture as rPic, so a
// case chooses whether to use the picture by naming its id.
std::vector<uint8_t> package(const std::string& background, const std::string& settings) {
    const std::string main = "<w:document" + drawing_snippets::NAMESPACES + ">" + background +
                             "<w:body><w:p><w:r><w:t>a</w:t></w:r></w:p></w:body></w:document>";
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rSet\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
        "Target=\"settings.xml\"/><Relationship Id=\"rPic\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/grain.png\"/></Relationships>";
    const std::string set = "<w:settings" + drawing_snippets::NAMESPACES + ">" + settings + "</w:settings>";
    // Not a picture any decoder reads: its tile is an inch.
    return zip_builder::stored({{"word/document.xml", main},
                                {"word/_rels/document.xml.rels", rels},
                                {"word/settings.xml", set},
                                {"word/media/grain.png", "grain"}});
}

// Reads the file byte for byte; the stream iterators do not skip white space as formatted input
// would. A file that cannot be opened gives an empty vector, so the trouble first shows when the
// caller reads it as a document.
std::vector<uint8_t> fixture() {
    std::ifstream in(std::filesystem::path(TAVRINEL_TEST_DATA) / ".." / "corpus" / "data" / "hw-page-picture.docx",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Returns a part's bytes as text. A package that does not open, a part that fails to read and a
// part that is absent all give an empty string.
std::string part(const std::vector<uint8_t>& docx, const std::string& name) {
    auto p = codec_ooxml::opc::Package::open(docx);
    if (!p) return {};
    auto bytes = p->part(name);
    // Two tests are needed: the first asks whether reading succeeded, the second whether there was
    // a part to read.
    return bytes && *bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string();
}

TEST(PageColor, ReadWhenShown) {
    struct Case {
        const char* name;
        std::string background, settings;
        std::optional<uint32_t> color;
    };
    const std::string shown = "<w:displayBackgroundShape/>";
    // A colour needs both the request in the settings and six hex digits. An explicit colour wins
    // over the theme name beside it, "auto" means no colour, and the seven digits of "1FFFFCC" are
    // refused, not cut to six.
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
        // The streamed message is evaluated only when the assertion fails, so error() is not
        // called on a document that was read.
        ASSERT_TRUE(d) << c.name << ": " << d.error();
        EXPECT_EQ(d->settings.page_color, c.color) << c.name;
    }
}

// Reads, saves and reads again, then clears the colour and saves once more from the same document.
TEST(PageColor, KeptOnSave) {
    auto d = codec_ooxml::docx::read_docx(package("<w:background w:color=\"FFFFCC\"/>", "<w:displayBackgroundShape/>"));
    ASSERT_TRUE(d) << d.error();
    auto saved = codec_ooxml::docx_write::write_docx_checked(*d);
    ASSERT_TRUE(saved) << saved.error();
    // The string runs on into the body tag, so this also checks that the background stands
    // directly before w:body.
    EXPECT_TRUE(part(*saved, "word/document.xml").contains("<w:background w:color=\"FFFFCC\"/><w:body>"));
    EXPECT_TRUE(part(*saved, "word/settings.xml").contains("<w:displayBackgroundShape/>"));
    auto again = codec_ooxml::docx::read_docx(*saved);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->settings.page_color, 0xFFFFCCu);

    // White paper writes neither.
    d->settings.page_color.reset();
    saved = codec_ooxml::docx_write::write_docx_checked(*d);
    ASSERT_TRUE(saved) << saved.error();
    // Without anything to show, the request in the settings must go as well as the background
    // itself.
    EXPECT_FALSE(part(*saved, "word/document.xml").contains("w:background"));
    EXPECT_FALSE(part(*saved, "word/settings.xml").contains("displayBackgroundShape"));
}

// A picture is taken when the settings ask for the background, the fill is of type "tile" and its
// id resolves. When one of the fill's own conditions fails, the page keeps its colour and merely
// loses the picture.
TEST(PagePicture, ReadFromATiledFill) {
    struct Case {
        const char* name;
        std::string background, settings;
        bool kept;
        std::optional<uint32_t> color;
    };
    const std::string shown = "<w:displayBackgroundShape/>";
    // The colour is given twice, as FFFFCC on the outer element and in the short form #ffc on the
    // inner one. Both mean the same colour, so these cases do not tell which of them was read.
    auto fill = [](std::string attrs) {
        return "<w:background w:color=\"FFFFCC\"><v:background fillcolor=\"#ffc\"><v:fill " + attrs +
               "/></v:background></w:background>";
    };
    const Case cases[] = {
        {"tiled", fill("r:id=\"rPic\" type=\"tile\""), shown, true, 0xFFFFCC},
        {"no colour", "<w:background><v:background><v:fill r:id=\"rPic\" type=\"tile\"/></v:background></w:background>",
         shown, true, std::nullopt},
        {"not asked to be shown", fill("r:id=\"rPic\" type=\"tile\""), "", false, std::nullopt},
        {"stretched", fill("r:id=\"rPic\" type=\"frame\""), shown, false, 0xFFFFCC},
        {"a gradient", fill("type=\"gradient\" color2=\"black\""), shown, false, 0xFFFFCC},
        {"no picture named", fill("type=\"tile\""), shown, false, 0xFFFFCC},
        {"a relationship that is not there", fill("r:id=\"rGone\" type=\"tile\""), shown, false, 0xFFFFCC},
    };
    for (const Case& c : cases) {
        auto d = codec_ooxml::docx::read_docx(package(c.background, c.settings));
        ASSERT_TRUE(d) << c.name << ": " << d.error();
        EXPECT_EQ(d->settings.page_color, c.color) << c.name;
        ASSERT_EQ(d->settings.page_picture.has_value(), c.kept) << c.name;
        // Without a picture the optional is empty and must not be dereferenced by the checks that
        // follow.
        if (!c.kept) continue;
        // The relationship target is relative to the main part: media/grain.png becomes
        // word/media/grain.png, which is also the key in the media map.
        EXPECT_EQ(d->settings.page_picture->media, "word/media/grain.png") << c.name;
        EXPECT_EQ(d->settings.page_picture->tile_width.emu, 914400) << c.name;
        EXPECT_EQ(d->settings.page_picture->tile_height.emu, 914400) << c.name;
        EXPECT_TRUE(d->media.contains("word/media/grain.png")) << c.name;
    }
}

// Saves a real file with its picture twice, first with the page colour and then without it, and
// expects the picture and its bytes to come back both times.
TEST(PagePicture, KeptOnSave) {
    auto d = codec_ooxml::docx::read_docx(fixture());
    ASSERT_TRUE(d) << d.error();
    ASSERT_TRUE(d->settings.page_picture);
    // A copy, taken before the document is changed and saved, to compare with what is read back.
    const tavrinel_text_model::PagePicture picture = *d->settings.page_picture;
    // 32 pixels at 96 to the inch.
    EXPECT_EQ(picture.tile_width.emu, 304800);
    // A third of an inch: 914400 times 32 divided by 96 is 304800.
    EXPECT_EQ(picture.tile_height.emu, 304800);
    const auto texture = d->media.at(picture.media).data;

    // The order matters: the second pass clears the colour in the shared document, and nothing
    // puts it back.
    for (const bool colored : {true, false}) {
        SCOPED_TRACE(colored ? "with its colour" : "alone");
        if (!colored) d->settings.page_color.reset();
        auto saved = codec_ooxml::docx_write::write_docx_checked(*d);
        ASSERT_TRUE(saved) << saved.error();
        const std::string main = part(*saved, "word/document.xml");
        // The check stops short of the colour, so it fits both passes, and it ties the tiled fill
        // to its place just before the body.
        EXPECT_TRUE(main.contains("type=\"tile\"/></v:background></w:background><w:body>")) << main;
        EXPECT_TRUE(part(*saved, "word/settings.xml").contains("<w:displayBackgroundShape/>"));
        EXPECT_TRUE(part(*saved, "word/_rels/document.xml.rels").contains("Target=\"media/texture.png\""));
        auto again = codec_ooxml::docx::read_docx(*saved);
        ASSERT_TRUE(again) << again.error();
        // The comparison takes in the media name, so the picture's part must come back under the
        // same name and not just with the same size.
        EXPECT_EQ(again->settings.page_picture, picture);
        // The explicit optional type lets the conditional combine a number with nullopt.
        EXPECT_EQ(again->settings.page_color, colored ? std::optional<uint32_t>(0xFFFFCC) : std::nullopt);
        ASSERT_TRUE(again->media.contains(picture.media));
        // The picture's bytes must pass through saving unchanged, with no re-encoding.
        EXPECT_EQ(again->media.at(picture.media).data, texture);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
