/*
 * Checks that subset_cff either returns a complete, smaller OpenType font or returns nothing.
 * CID-keyed fonts from disk cover the first outcome, comparing the tables of source and result.
 * Small fonts built in memory, some with one byte changed, cover the refusals, as do a face
 * without CFF and a request for every glyph.
 */
#include "tavrinel-pdf/font/cff.h"

#include <gtest/gtest.h>

#include "cff.h"
#include "fonts.h"
#include "tavrinel-pdf/font/truetype.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
namespace font = tavrinel_pdf::font;

// Cut from the CJK face by data/make_cid_fonts.py.
constexpr const char* cid_fonts[] = {"fonts/cid-one-fd.otf", "fonts/cid-several-fd.otf", "fonts/cid-flat.otf"};

TEST(CffProgram, SubsetsTheCidKeyedFontsAndKeepsEveryOtherTable) {
    for (const char* name : cid_fonts) {
        Bytes source = read_file(data_path(name));
        auto face = parse(source);
        const font::GlyphSet used = {1, 3, 4};
        auto program = font::subset_cff(face, used);
        ASSERT_TRUE(program) << name << ": the subset must happen";
        Parsed in = read_sfnt(source), out = read_sfnt(*program);
        EXPECT_EQ(out.version, 0x4F54544Fu);
        ASSERT_EQ(out.records.size(), in.records.size()) << name;
        // The CFF table is what gets rewritten, and head holds the checksum adjustment for the
        // whole file, so these two may differ.
        for (const auto& r : in.records)
            if (r.tag != "CFF " && r.tag != "head")
                EXPECT_EQ(out.table(r.tag), in.table(r.tag)) << name << " " << r.tag;
        expect_subset_of(in.table("CFF "), out.table("CFF "), used);
        // An OpenType file sums to this constant once the adjustment in head is right, so a stale
        // table checksum or adjustment fails here.
        EXPECT_EQ(sum_words(*program), 0xB1B0AFBAu) << name;
        EXPECT_LT(program->size(), source.size()) << name;
    }
}

// The refusals of the table rewrite reach the program: no subset, so the
// font goes in whole.
TEST(CffProgram, NameKeyedFontSetsAndMalformedTablesGiveNothing) {
    auto otf = [](const Bytes& table) {
        return parse(sfnt({{"CFF ", table}, {"head", head()}, {"hhea", hhea(10)}, {"maxp", maxp(10)}}, 0x4F54544F));
    };
    // The position comes from the freshly built table through a callback, so the cases hold no
    // fixed offsets. The captureless lambdas below convert to this function pointer.
    auto damaged = [](std::size_t (*where)(const Cff&), std::uint8_t byte) {
        Cff c = build_cff({});
        c.bytes[where(c)] = byte;
        return c.bytes;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"name-keyed", build_cff({.ros = false}).bytes},
        {"a font set", build_cff({.font_set = true}).bytes},
        {"a malformed INDEX", damaged([](const Cff& c) { return c.fd_array + 2; }, 0)},
        {"a malformed DICT", damaged([](const Cff& c) { return c.privates[0] + 1; }, 31)},
    };
    for (const auto& [name, table] : cases) EXPECT_FALSE(font::subset_cff(otf(table), {1})) << name;
    // The control case: the same wrapper with a good table is subset, so the refusals above come
    // from the table and not from the wrapper.
    EXPECT_TRUE(font::subset_cff(otf(build_cff({}).bytes), {1})) << "the undamaged table";
}

TEST(CffProgram, GivesNothingForAFaceWithoutCff) {
    auto face = parse(sfnt({{"head", head()}, {"hhea", hhea(1)}, {"maxp", maxp(1)}}));
    EXPECT_FALSE(font::subset_cff(face, {0}));
}

TEST(CffProgram, GivesNothingWhenEveryGlyphIsUsed) {
    auto face = parse(read_file(data_path(cid_fonts[0])));
    font::GlyphSet all;
    // Having every glyph in use leaves nothing to drop, and the empty result tells the caller to
    // embed the whole font.
    for (std::uint16_t g = 0; g < face.num_glyphs; ++g) all.insert(g);
    EXPECT_FALSE(font::subset_cff(face, all));
}

}  // namespace TAVRINEL_FILE_LOCAL
