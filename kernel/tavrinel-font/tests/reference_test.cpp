// The face reader against independent readers: fontTools (through
// font_reference.py) and FreeType, on small fixture fonts and on every font
// of the bundle.
#include <gtest/gtest.h>

#include <map>
#include <unordered_map>

#include "support.h"
#include "testing/reference.h"

#if defined(TAVRINEL_HAVE_FREETYPE)
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#endif

namespace fs = std::filesystem;
using namespace font_test;

namespace TAVRINEL_FILE_LOCAL {

// The reference script's answers for one font, as parse_metrics reads them from its text. Maps
// serve the data looked up or walked by key; kerning and variants are lists to be replayed pair by
// pair.
struct Expected {
    std::unordered_map<std::uint32_t, std::uint16_t> cmap;
    std::map<std::uint16_t, std::uint16_t> advances;
    std::map<std::uint16_t, tavrinel_font::GlyphExtents> extents;
    std::string family, postscript;
    std::vector<std::tuple<std::uint16_t, std::uint16_t, int>> kerning;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, int>> variants;  // -1: the default glyph
    bool kern_format2 = false;                                            // FreeType reads format 0 only
};

// Each line is a keyword followed by its fields, with numbers in decimal. A line with an unknown
// keyword is passed over without a failure, so a new kind of line in the script has no effect
// until it gets a branch here.
Expected parse_metrics(const std::string& text) {
    Expected e;
    for (const std::string& line : lines(text)) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "cmap") {
            std::uint32_t code, glyph;
            in >> code >> glyph;
            e.cmap[code] = static_cast<std::uint16_t>(glyph);
        } else if (kind == "adv") {
            unsigned g, a;
            in >> g >> a;
            e.advances[static_cast<std::uint16_t>(g)] = static_cast<std::uint16_t>(a);
        } else if (kind == "ext") {
            unsigned g;
            tavrinel_font::GlyphExtents x;
            in >> g >> x.x_bearing >> x.y_bearing >> x.width >> x.height;
            e.extents[static_cast<std::uint16_t>(g)] = x;
        } else if (kind == "family" || kind == "psname") {
            std::string rest;
            // Names can contain spaces, so the rest of the line is taken whole after the blank
            // that follows the keyword. A line without a name leaves the string empty.
            std::getline(in >> std::ws, rest);
            (kind == "family" ? e.family : e.postscript) = rest;
        } else if (kind == "uvs") {
            std::uint32_t code, selector;
            std::string glyph;
            in >> code >> selector >> glyph;
            // A variation sequence either names a glyph of its own or says "default", meaning the
            // glyph the plain code point maps to. Glyph numbers are not negative, so -1 can stand
            // for the latter.
            e.variants.emplace_back(code, selector, glyph == "default" ? -1 : std::stoi(glyph));
        } else if (kind == "kern-format2") {
            e.kern_format2 = true;
        } else if (kind == "kern") {
            unsigned l, r;
            int v;
            in >> l >> r >> v;
            e.kerning.emplace_back(l, r, v);
        }
    }
    return e;
}

#if defined(TAVRINEL_HAVE_FREETYPE)
// Owns the library and the face for one comparison. Errors are not reported from the constructor:
// a font that fails to open leaves face null, which check_metrics asserts on before using it.
struct FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit FreeType(const fs::path& path) {
        FT_Init_FreeType(&library);
        FT_New_Face(library, path.c_str(), 0, &face);
    }
    ~FreeType() {
        // The face belongs to the library, so it is released first.
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};
#endif

// glyph_index for every code point, advances, extents, names and kerning.
void check_metrics(const fs::path& path) {
    auto text = run_reference("metrics '" + path.string() + "'");
    // Empty output counts as a failed script. An ASSERT returns from this function alone, not from
    // the test that called it, so callers put nothing after the call that relies on its success.
    ASSERT_FALSE(text.empty()) << "reference script failed on " << path;
    Expected e = parse_metrics(text);
    auto face = load(path);

    std::size_t wrong = 0;
    // The whole code space is walked, not just the mapped codes, so that a code the reference
    // leaves out must give glyph 0 here.
    for (std::uint32_t code = 0; code <= 0x10FFFF; ++code) {
        auto it = e.cmap.find(code);
        std::uint16_t want = it == e.cmap.end() ? 0 : it->second;
        // The counter goes up on each mismatch, but only the first five are printed; a broken cmap
        // would otherwise flood the log with up to 1114112 messages. The check after the loop
        // still fails with the full count.
        if (face.glyph_index_u32(code) != want && ++wrong <= 5)
            ADD_FAILURE() << path.filename() << " U+" << std::hex << code << std::dec << " gives "
                          << face.glyph_index_u32(code) << ", fontTools " << want;
    }
    EXPECT_EQ(wrong, 0u);
    for (auto [glyph, advance] : e.advances)
        ASSERT_EQ(face.advance(glyph), advance) << path.filename() << " glyph " << glyph;
    for (auto [glyph, x] : e.extents) {
        auto ours = face.glyph_extents(glyph);
        ASSERT_TRUE(ours.has_value()) << glyph;
        ASSERT_EQ(*ours, x) << path.filename() << " glyph " << glyph;
    }
    // Without a "glyf" table the reader must report no extents at all, rather than empty ones.
    if (!face.table(tavrinel_font::read::tag("glyf"))) {
        EXPECT_FALSE(face.glyph_extents(1).has_value());
    }
    EXPECT_EQ(face.family, e.family);
    // A face without a PostScript name matches a reference that gave none, since both end up as
    // the empty string.
    EXPECT_EQ(face.postscript_name().value_or(""), e.postscript);
    for (auto [l, r, v] : e.kerning) ASSERT_EQ(face.kern(l, r), v) << path.filename() << " pair " << l << " " << r;
    for (auto [code, selector, glyph] : e.variants) {
        std::uint16_t plain = face.glyph_index_u32(code);
        // Three outcomes are possible. A named glyph is expected as it is; "default" takes the
        // glyph of the plain code point; and "default" for an unmapped code expects no value. With
        // "uvs 8704 65024 default" and 8704 mapped to glyph 17, the answer must be 17.
        std::optional<std::uint16_t> want;
        if (glyph >= 0)
            want = static_cast<std::uint16_t>(glyph);
        else if (plain != 0)
            want = plain;
        ASSERT_EQ(face.glyph_variant(code, selector), want)
            << path.filename() << " U+" << std::hex << code << " " << selector;
    }

#if defined(TAVRINEL_HAVE_FREETYPE)
    FreeType ft(path);
    ASSERT_NE(ft.face, nullptr);
    // FreeType returns 0 on success. A font without a Unicode charmap skips this comparison, as
    // FT_Get_Char_Index would not be answering for Unicode code points.
    if (FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) == 0) {
        // The counter is shared with the first loop and has to start again for this one.
        wrong = 0;
        for (std::uint32_t code = 0; code <= 0x10FFFF; ++code)
            if (FT_Get_Char_Index(ft.face, code) != face.glyph_index_u32(code) && ++wrong <= 5)
                ADD_FAILURE() << path.filename() << " U+" << std::hex << code << " FreeType differs";
        EXPECT_EQ(wrong, 0u);
    }
    for (std::uint16_t g = 0; g < face.num_glyphs; ++g) {
        FT_Fixed advance = 0;
        // FT_LOAD_NO_SCALE gives the advance in font units, the unit face.advance uses; no
        // character size is ever set on this face.
        FT_Get_Advance(ft.face, g, FT_LOAD_NO_SCALE, &advance);
        ASSERT_EQ(face.advance(g), advance) << path.filename() << " glyph " << g;
    }
    // The comparison makes sense only where both sides read the same data. Kerning taken from GPOS
    // lookups, or a format 2 subtable, would give the face values that this FreeType call does not
    // see.
    if (face.kern_lookups.empty() && !e.kern_format2 && FT_HAS_KERNING(ft.face)) {
        // FreeType reads the first format 0 subtable of "kern".
        for (auto [l, r, v] : e.kerning) {
            FT_Vector k{};
            // Unscaled kerning is in font units, and horizontal kerning is in the x component.
            FT_Get_Kerning(ft.face, l, r, FT_KERNING_UNSCALED, &k);
            ASSERT_EQ(face.kern(l, r), k.x) << path.filename() << " pair " << l << " " << r;
        }
    }
#endif
}

// Every n-th glyph's outline against fontTools' pens.
void check_outlines(const fs::path& path, int step) {
    // The step goes to the script, which chooses the glyphs; the loop below draws whatever glyph
    // numbers come back.
    auto text = run_reference("outlines '" + path.string() + "' " + std::to_string(step));
    ASSERT_FALSE(text.empty()) << "reference script failed on " << path;
    auto face = load(path);
    std::size_t checked = 0;
    for (const std::string& line : lines(text)) {
        std::istringstream in(line);
        std::string word;
        unsigned glyph;
        in >> word >> glyph;
        std::string want;
        // Everything after the glyph number is the expected outline. A glyph that draws nothing
        // leaves this empty, and outline must then return false.
        std::getline(in >> std::ws, want);
        Recorder pen;
        bool drawn = face.outline(static_cast<std::uint16_t>(glyph), pen);
        EXPECT_EQ(drawn, !want.empty()) << path.filename() << " glyph " << glyph;
        // The recorded text goes through same_outline instead of a plain string comparison. The
        // first glyph that differs ends the check, with both outlines in the message.
        ASSERT_TRUE(same_outline(pen.text, want))
            << path.filename() << " glyph " << glyph << "\n ours: " << pen.text << "\n want: " << want;
        ++checked;
    }
    // Guards against passing without having compared a single glyph.
    EXPECT_GT(checked, 0u);
}

// The parameter is a file name inside fixtures(). The file is looked up when the test runs, so the
// list of tests is the same whether or not the fixtures have been built.
class FixtureFont : public testing::TestWithParam<const char*> {};

TEST_P(FixtureFont, MetricsAgreeWithFontToolsAndFreeType) {
    TAVRINEL_REQUIRE_REFERENCE(have_fonttools(), "fontTools (python3-fonttools)");
    auto path = fixtures() / GetParam();
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(path),
                               std::string("fixture ") + GetParam() + " (fonts-noto-cjk for CID fonts)");
    check_metrics(path);
}

TEST_P(FixtureFont, EveryOutlineAgreesWithFontTools) {
    TAVRINEL_REQUIRE_REFERENCE(have_fonttools(), "fontTools (python3-fonttools)");
    auto path = fixtures() / GetParam();
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(path),
                               std::string("fixture ") + GetParam() + " (fonts-noto-cjk for CID fonts)");
    // Step 1 asks for every glyph, which small fixtures can afford.
    check_outlines(path, 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureFont,
                         testing::Values("tt.ttf", "kern0.ttf", "kern2.ttf", "cmap6.ttf", "cmap13.ttf", "cff.otf",
                                         "cid3.otf", "cid0.otf"),
                         [](const auto& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores, so the dot has to go: "cff.otf" becomes "cff_otf".
                             // Keeping the extension in the name holds apart two fixtures that
                             // differ only in it.
                             std::string n = info.param;
                             return n.substr(0, n.find('.')) + (n.ends_with(".otf") ? "_otf" : "_ttf");
                         });

// A font added to the bundle is compared only once its name is listed here; the directory itself
// is not scanned.
const char* BUNDLE_FILES[] = {"Caladea-Bold.ttf",
                              "Caladea-BoldItalic.ttf",
                              "Caladea-Italic.ttf",
                              "Caladea-Regular.ttf",
                              "Carlito-Bold.ttf",
                              "Carlito-BoldItalic.ttf",
                              "Carlito-Italic.ttf",
                              "Carlito-Regular.ttf",
                              "Gelasio-Bold.ttf",
                              "Gelasio-BoldItalic.ttf",
                              "Gelasio-Italic.ttf",
                              "Gelasio-Regular.ttf",
                              "Inter-Italic.ttf",
                              "Inter-Medium.ttf",
                              "Inter-Regular.ttf",
                              "Inter-SemiBold.ttf",
                              "LiberationMono-Bold.ttf",
                              "LiberationMono-BoldItalic.ttf",
                              "LiberationMono-Italic.ttf",
                              "LiberationMono-Regular.ttf",
                              "LiberationSans-Bold.ttf",
                              "LiberationSans-BoldItalic.ttf",
                              "LiberationSans-Italic.ttf",
                              "LiberationSans-Regular.ttf",
                              "LiberationSerif-Bold.ttf",
                              "LiberationSerif-BoldItalic.ttf",
                              "LiberationSerif-Italic.ttf",
                              "LiberationSerif-Regular.ttf",
                              "NotoNaskhArabic-Bold.ttf",
                              "NotoNaskhArabic-Regular.ttf",
                              "Unicode-TavrinelEmoji-Bold.ttf",
                              "Unicode-TavrinelEmoji-Regular.ttf",
                              "Unicode-NotoSansCJKsc-Bold.otf",
                              "Unicode-NotoSansCJKsc-Regular.otf"};

class BundleFont : public testing::TestWithParam<const char*> {};

// The directory is a macro set by the build, so the tests look in the build's output and not in
// the source tree.
fs::path bundle_path(const char* name) {
    return fs::path(TAVRINEL_FONTS_BUILD_DIR) / name;
}

TEST_P(BundleFont, MetricsAgreeWithFontToolsAndFreeType) {
    TAVRINEL_REQUIRE_REFERENCE(have_fonttools(), "fontTools (python3-fonttools)");
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(bundle_path(GetParam())), "the font bundle (tools/fonts)");
    check_metrics(bundle_path(GetParam()));
}

// A sample of each font's glyphs keeps the run short; the fixtures cover
// every operator and glyph form.
TEST_P(BundleFont, SampledOutlinesAgreeWithFontTools) {
    TAVRINEL_REQUIRE_REFERENCE(have_fonttools(), "fontTools (python3-fonttools)");
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(bundle_path(GetParam())), "the font bundle (tools/fonts)");
    auto face = load(bundle_path(GetParam()));
    // Aims at roughly 150 glyphs per font: 3000 glyphs give a step of 20. Below 150 glyphs the
    // division gives 0, and the maximum turns that into 1, which checks each glyph.
    check_outlines(bundle_path(GetParam()), std::max(1, face.num_glyphs / 150));
}

INSTANTIATE_TEST_SUITE_P(Bundle, BundleFont, testing::ValuesIn(BUNDLE_FILES), [](const auto& info) {
    std::string n = info.param;
    // Each character GoogleTest refuses becomes an underscore: "Inter-Bold.ttf" would give
    // "Inter_Bold_ttf". The cast matters because isalnum is undefined for negative char values.
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace TAVRINEL_FILE_LOCAL
