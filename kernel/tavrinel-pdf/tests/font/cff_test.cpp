#include "tavrinel-pdf/font/cff.h"

#include <gtest/gtest.h>

#include "cff.h"
#include "fonts.h"
#include "tavrinel-pdf/font/truetype.h"

namespace {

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
        for (const auto& r : in.records)
            if (r.tag != "CFF " && r.tag != "head")
                EXPECT_EQ(out.table(r.tag), in.table(r.tag)) << name << " " << r.tag;
        expect_subset_of(in.table("CFF "), out.table("CFF "), used);
        EXPECT_EQ(sum_words(*program), 0xB1B0AFBAu) << name;
        EXPECT_LT(program->size(), source.size()) << name;
    }
}

TEST(CffProgram, GivesNothingForAFaceWithoutCff) {
    auto face = parse(sfnt({{"head", head()}, {"hhea", hhea(1)}, {"maxp", maxp(1)}}));
    EXPECT_FALSE(font::subset_cff(face, {0}));
}

TEST(CffProgram, GivesNothingWhenEveryGlyphIsUsed) {
    auto face = parse(read_file(data_path(cid_fonts[0])));
    font::GlyphSet all;
    for (std::uint16_t g = 0; g < face.num_glyphs; ++g) all.insert(g);
    EXPECT_FALSE(font::subset_cff(face, all));
}

}  // namespace
