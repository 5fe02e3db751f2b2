// A run without marks skips the normalisation phases when the font has
// every character (characters below U+0100 read from a table of the face);
// the phases stay the reference it must agree with, field for field, on the
// fixture fonts and a bundle face.
#include <gtest/gtest.h>

#include <random>

#include "support.h"
#include "tavrinel-shape/normalize.h"
#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace shape_test;
using tavrinel_shape::tag;
using tavrinel_shape::buffer::Buffer;
using tavrinel_shape::buffer::Info;
namespace plan = tavrinel_shape::plan;

// One plan to build: every text in these tests is shaped once for each row whose font loads. The
// script and direction go to the plan as given, so a row can pair a script with the direction it
// isn't normally written in.
struct Setting {
    const char* font;  // a fixture of tests/data, or a path
    const char* script;
    bool rtl;
    const char* features;
};

// Rows that repeat a font change the script, direction or features, because the plan, not only the
// face, decides how the phases run.
const Setting settings[] = {
    {"plain", "Latn", false, ""},
    {"gsub", "Latn", false, "liga,dlig"},
    {"gpos", "Latn", false, "kern"},
    {"legacy-kern", "Latn", false, ""},
    {"no-space", "Latn", false, ""},
    {"plain", "Latn", true, ""},
    {"plain", "Hebr", true, ""},
    {"gsub", "Latn", false, "liga=0"},
    {"flags", "Latn", false, ""},
    {"Carlito-Regular", "Latn", false, "kern,liga"},
    // Shapers that decompose what the font has.
    {"Carlito-Regular", "Deva", false, ""},
    {"plain", "Mymr", false, ""},
};

// The test data directory wins over the bundle. Null means that neither place gave a face that
// loads.
const ShapeFace* setting_face(const Setting& s) {
    std::string name = std::string(s.font) + ".ttf";
    if (const ShapeFace* f = face(fs::path(TAVRINEL_TEST_DATA) / name)) return f;
    return face(bundle_dir() / name);
}

// The buffer as shape() hands it to normalisation.
Buffer prepared(const plan::Plan& p, std::string_view text) {
    Buffer b;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t start = at;
        b.add(tavrinel_unicode::utf::next_utf8(text, at), static_cast<std::uint32_t>(start), p.map.global_mask);
    }
    // Taken from the final length, so it has to follow the loop that adds the characters.
    b.set_limits(b.len);
    b.script = p.script.value_or(tag("Zzzz"));
    b.direction = p.rtl;
    // Must come before ensure_native_direction, which reads the continuation bits set here to keep
    // a mark behind its base when it reverses the buffer.
    tavrinel_shape::unicode::set_properties(b);
    // For the row with Latn and rtl true this reverses the buffer and turns its direction back to
    // left to right, so that row normalises characters in reversed order.
    tavrinel_shape::unicode::ensure_native_direction(b, p.script.has_value(), p.script.value_or(0));
    return b;
}

// Returns an empty string when the buffers agree, so the caller compares with "" and a failure
// prints what differs.
std::string differences(const Buffer& fast, const Buffer& general) {
    std::ostringstream out;
    if (fast.len != general.len) out << "len " << fast.len << " vs " << general.len << "; ";
    if (fast.pos.size() != general.pos.size()) out << "positions " << fast.pos.size() << "; ";
    if (fast.scratch_flags != general.scratch_flags) out << "flags; ";
    // The successful flag, the output flag and the read index show whether both ways leave the
    // buffer ready for the same next step.
    if (fast.successful != general.successful || fast.have_output != general.have_output || fast.idx != general.idx)
        out << "state; ";
    // Stops at the shorter length, as a difference in length is already reported above.
    for (std::size_t i = 0; i < std::min(fast.len, general.len); ++i) {
        const Info &x = fast.info[i], &y = general.info[i];
        // The message names only the character and both glyphs, so two equal glyph numbers in it
        // mean that another field differs, such as the mask or the cluster.
        if (x.codepoint != y.codepoint || x.mask != y.mask || x.cluster != y.cluster || x.glyph != y.glyph ||
            x.props != y.props || x.glyph_props != y.glyph_props || x.lig_props != y.lig_props ||
            x.syllable != y.syllable || x.shaper_category != y.shaper_category ||
            x.shaper_position != y.shaper_position)
            out << "glyph " << i << " (U+" << std::hex << y.codepoint << std::dec << " glyph " << x.glyph << " vs "
                << y.glyph << "); ";
    }
    return out.str();
}

void expect_same(std::string_view text) {
    for (const Setting& s : settings) {
        const ShapeFace* f = setting_face(s);
        if (!f) continue;  // the bundle face is optional
        auto p = plan::Plan::build(*f, tag(s.script), s.rtl, "en", parse_features(s.features));
        // Both start as copies of one prepared buffer, so a difference can only come from the two
        // normalising calls.
        Buffer fast = prepared(p, text), general = fast;
        tavrinel_shape::normalize::normalize(p, *f, fast);
        tavrinel_shape::normalize::normalize_general(p, *f, general);
        EXPECT_EQ(differences(fast, general), "")
            << s.font << " " << s.script << " \"" << hex(std::string(text)) << "\"";
    }
}

TEST(RunsWithoutMarks, SameAsTheGeneralPhases) {
    // Texts that stay on the short way stand next to ones that must leave it: marks, characters
    // past U+00FF and characters the font may lack. The empty string checks a buffer of length
    // zero.
    const char* texts[] = {
        "The quick brown fox, 1999 & 42%.",
        "caf\u00E9 na\u00EFve \u00C6r\u00F8 \u00FF \u00DF",  // precomposed; "plain" lacks some
        "co\u00ADop",                                        // soft hyphen, default ignorable
        "a\u00A0b c",                                        // no-break space
        "\t\r\n\x01\x7F\u0080\u009F",                        // controls
        "e\u0301 and a\u0323\u0301",
        "a\u0301\u0323",   // marks out of canonical order                         // marks take the phases
        "a\u034Fb",        // a grapheme joiner
        "a\u00E9\u4E2Db",  // past U+00FF
        "\u03A9mega \u0436",
        "\u0441\u0442\u0440\u043E\u043A\u0430 \u0419\u0451",  // Cyrillic, two that decompose
        "\u201Cquoted\u201D \u2013 \u2026",
        "1\u20442 (x) [y]",
        "fi ffl AVAT",
        "",
    };
    for (const char* t : texts) expect_same(t);
}

TEST(RunsWithoutMarks, RandomRunsSameAsTheGeneralPhases) {
    // The fixed seed gives the same 300 texts in each test run, so a failure can be repeated.
    std::mt19937 random(20261220);
    // Mostly ASCII and Latin-1, some Cyrillic, now and then a mark or another character.
    const char32_t rare[] = {0x0301, 0x0323, 0x034F, 0x0100, 0x2011, 0x200D, 0xFE01, 0x0419, 0x0436, 0x2019};
    for (int run = 0; run < 300; ++run) {
        std::string text;
        // Lengths run from 0 to 39 characters.
        for (int n = random() % 40; n > 0; --n) {
            // Of 100 values, 55 give U+0020 to U+007E, 30 give U+0080 to U+00FF, 10 give U+0400 to
            // U+045F and 5 pick from the rare list. A pick of 90, for example, is Cyrillic.
            unsigned pick = random() % 100;
            char32_t c = pick < 55   ? 0x20 + random() % 0x5F
                         : pick < 85 ? 0x80 + random() % 0x80
                         : pick < 95 ? 0x400 + random() % 0x60
                                     : rare[random() % std::size(rare)];
            tavrinel_unicode::utf::append_utf8(text, c);
        }
        expect_same(text);
    }
}

TEST(RunsWithoutMarks, ClustersAreByteOffsetsOfTheCharacters) {
    // The literal with \xC3 is split before its b because b is a hex digit and would otherwise be
    // read as part of the escape. In the cut three-byte row the replacement stands for bytes 1 and
    // 2, so y has cluster 3.
    struct Row {
        const char* shows;
        std::string text;
        std::vector<std::uint32_t> clusters;
    } rows[] = {
        {"one byte each", "abc", {0, 1, 2}},
        {"two-byte signs", "\u00D7\u00F7b", {0, 2, 4}},
        {"four bytes, then one", "\U0001F600a", {0, 4}},
        {"a lead byte cut short by a letter",
         "a\xC3"
         "b",
         {0, 1, 2}},
        {"a cut three-byte form is one replacement", "x\xE2\x80y", {0, 1, 3}},
        {"a stray continuation byte", "\x80z", {0, 1}},
    };
    const ShapeFace* f = face(fs::path(TAVRINEL_TEST_DATA) / "gpos.ttf");
    // Has to stop the test here, since the plan is built from the dereferenced face.
    ASSERT_NE(f, nullptr);
    auto p = plan::Plan::build(*f, tag("Latn"), false, "en", {});
    for (const Row& r : rows) {
        std::vector<std::uint32_t> clusters;
        for (const auto& g : tavrinel_shape::shape(*f, p, r.text)) clusters.push_back(g.cluster);
        EXPECT_EQ(clusters, r.clusters) << r.shows;
    }
}

TEST(RunsWithoutMarks, GlyphTableAgreesWithTheCmap) {
    for (const Setting& s : settings) {
        const ShapeFace* f = setting_face(s);
        if (!f) continue;
        // A character the font lacks is 0 in the table but an empty optional from the lookup,
        // hence value_or(0) before comparing.
        for (std::uint32_t u = 0; u < 0x100; ++u)
            EXPECT_EQ(f->latin_glyph(u), f->nominal_glyph(u).value_or(0)) << s.font << " U+" << std::hex << u;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
