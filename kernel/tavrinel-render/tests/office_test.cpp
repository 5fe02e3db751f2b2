// Files other programs wrote (tests/data/office, made by make.py there), read,
// laid out and drawn: the face each line names, the page colour on screen
// and in the PDF, and a list ten levels deep.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "codec-odf/package/odt_reader.h"
#include "codec-ooxml/docx/docx.h"
#include "tavrinel-layout/pages/pagination.h"
#include "tavrinel-layout/text_lines.h"
#include "tavrinel-render/raster.h"
#include "testing/font_bundle.h"

namespace TAVRINEL_FILE_LOCAL {

namespace doc = tavrinel_layout::document;
namespace tm = tavrinel_text_model;
using Bytes = std::vector<std::uint8_t>;

Bytes fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TAVRINEL_SOURCE_DIR) / "kernel/tavrinel-render/tests/data/office" / name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

tm::Document read(const std::string& name) {
    const Bytes bytes = fixture(name);
    if (name.ends_with(".odt")) {
        auto got = codec_odf::read::read_odt(bytes);
        EXPECT_TRUE(got) << name;
        return got ? std::move(got->document) : tm::Document{};
    }
    auto got = codec_ooxml::docx::read_docx(bytes);
    EXPECT_TRUE(got) << name;
    return got ? std::move(*got) : tm::Document{};
}

// The families of the faces each line's glyphs are drawn in, lines of the
// first page from the top.
std::vector<std::set<std::string>> line_faces(const doc::Page& page) {
    std::map<std::int64_t, std::set<std::string>> by_baseline;
    for (const doc::PageItem& item : page.items)
        if (const auto* run = std::get_if<doc::Glyphs>(&item)) {
            const auto* face = layout_test::store().face(run->font);
            if (face && !run->glyphs.empty()) by_baseline[run->baseline.emu].insert(face->family);
        }
    std::vector<std::set<std::string>> out;
    for (auto& [y, faces] : by_baseline) out.push_back(std::move(faces));
    return out;
}

using Faces = std::vector<std::set<std::string>>;

// Each run is drawn in the face it names, or that face's stand-in, through
// the run's own w:rFonts, the theme and ODF's font declarations alike.
TEST(Office, EachLineInTheFaceItNames) {
    REQUIRE_BUNDLE();
    struct Case {
        std::string file;
        Faces want;
    };
    const Case cases[] = {
        {"three-fonts.docx", {{"Liberation Serif"}, {"Liberation Mono"}, {"Liberation Mono"}, {"Liberation Sans"}}},
        // Cambria's stand-in, then the heading and the run in Calibri's.
        {"theme-fonts.docx", {{"Caladea"}, {"Carlito"}, {"Carlito"}}},
        {"three-fonts.odt",
         {{"Liberation Serif"},
          {"Liberation Mono"},
          {"Liberation Mono"},
          {"Liberation Sans"},
          {"Liberation Mono"},
          {"Liberation Mono"}}},
        // The default face of the document's defaults, inside insertions and
        // deletions alike, and a run's own under a tracked format change.
        {"tracked-changes.docx", {{"Liberation Serif"}, {"Liberation Sans", "Liberation Mono"}}},
    };
    for (const Case& c : cases) {
        const tm::Document d = read(c.file);
        const auto laid = doc::layout_document_with_outline(layout_test::store(), d);
        ASSERT_FALSE(laid.pages.empty()) << c.file;
        EXPECT_EQ(line_faces(laid.pages[0]), c.want) << c.file;
    }
}

// The font box shows the run's own face, not the document's default.
TEST(Office, TheRunsOwnFaceIsItsFont) {
    const tm::Document d = read("three-fonts.docx");
    std::vector<std::string> fonts;
    for (const tm::Paragraph* p : d.paragraphs())
        for (const tm::Inline& in : p->inlines)
            if (const auto* t = in.as<tm::Inline::Text>())
                fonts.push_back(d.styles.resolve_char(p->style, t->props).font);
    EXPECT_EQ(fonts, (std::vector<std::string>{"Times New Roman", "Courier New", "Arial"}));
}

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

Rgb corner_of_first_page(const tm::Document& d) {
    const auto laid = doc::layout_document_with_outline(layout_test::store(), d);
    tavrinel_render::raster::GlyphCache cache;
    auto target = tavrinel_raster::pixmap::Pixmap::create(60, 80);
    if (!target) return {};
    tavrinel_render::raster::draw_page(layout_test::store(), d.media, 0, laid.pages.at(0), 7.0f, cache,
                                       target->as_mut());
    const std::uint8_t* p = target->as_mut().at(2, 2);
    return {p[0], p[1], p[2]};
}

// A page colour is drawn under the page's items, in DOCX only when the
// settings ask for it, as other programs draw it.
TEST(Office, PageColourDrawn) {
    REQUIRE_BUNDLE();
    const Rgb yellow{0xFF, 0xFF, 0xCC}, white{0xFF, 0xFF, 0xFF};
    EXPECT_EQ(corner_of_first_page(read("page-color.docx")), yellow);
    EXPECT_EQ(corner_of_first_page(read("page-color.odt")), yellow);
    EXPECT_EQ(corner_of_first_page(read("three-fonts.docx")), white);
}

// Each of ten levels has its own indent and label.
TEST(Office, TenListLevelsLaidOut) {
    REQUIRE_BUNDLE();
    const tm::Document d = read("ten-levels.odt");
    const auto laid = doc::layout_document_with_outline(layout_test::store(), d);
    std::vector<std::string> labels;
    std::vector<std::int64_t> starts;
    for (const auto& line : tavrinel_layout::text_lines::page_lines(laid.pages.at(0))) {
        std::string label = line.text.substr(0, line.label);
        while (label.ends_with('\t') || label.ends_with(' ')) label.pop_back();
        labels.push_back(label);
        starts.push_back(line.x.emu);
    }
    ASSERT_EQ(labels.size(), 10u);
    for (int level = 1; level <= 10; ++level) {
        // The style starts level n at n: "10." is the tenth's.
        EXPECT_EQ(labels[level - 1], std::to_string(level) + ".");
        if (level > 1) EXPECT_GT(starts[level - 1], starts[level - 2]) << level;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
