/*
 * Checks how Face::parse accepts or rejects font files and what the resulting Face reports:
 * fields, character map, metrics and family name. Fonts are put together as lists of tagged
 * tables, mostly starting from basics, then altered, serialized by sfnt and parsed. Tests that
 * expect an error go through try_parse, which keeps the error; the others use parse and work on
 * the Face directly. Many tests are tables of cases whose label is printed on a mismatch.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "sfnt.h"

using namespace font_test;
using tavrinel_font::Face;
using tavrinel_font::FontError;
using Kind = FontError::Kind;

namespace TAVRINEL_FILE_LOCAL {

std::expected<Face, FontError> try_parse(const Bytes& b, std::uint32_t index = 0) {
    return Face::parse(tavrinel_font::SharedBytes::adopt(b.v), index);
}

// Works on its own copy of the list, so one good set of tables can serve many cases. A tag that is
// not in the list changes nothing.
Tables replaced(Tables t, const std::string& tag, Bytes data) {
    for (auto& [name, bytes] : t)
        if (name == tag) bytes = std::move(data);
    return t;
}

Tables without(Tables t, const std::string& tag) {
    std::erase_if(t, [&](auto& e) { return e.first == tag; });
    return t;
}

// Pins both ends of the unitsPerEm range, 16 and 16384, with the values just outside. A head table
// that is too short counts as corrupt, since unitsPerEm ends at byte 20, while a maxp that is too
// short is reported as missing.
TEST(FaceParse, ReportsWhatIsWrong) {
    Tables ok = basics(1, {{500, 0}});
    Bytes record_outside = sfnt(ok);
    // The header still announces four tables, which need 12 + 16 * 4 = 76 bytes; 44 bytes hold two
    // records.
    record_outside.v.resize(12 + 16 * 2);  // the directory itself is cut
    Bytes bad_version = sfnt(ok, 0x00020000);
    struct Case {
        const char* what;
        Bytes font;
        // Nothing here means the font has to parse.
        std::optional<FontError> error;
    } cases[] = {
        {"three bytes", Bytes().add({0, 1, 0}), FontError{Kind::Format, ""}},
        {"unknown sfnt version", bad_version, FontError{Kind::Format, ""}},
        {"directory past the end", record_outside, FontError{Kind::Format, ""}},
        {"no head", sfnt(without(ok, "head")), FontError{Kind::Missing, "head"}},
        {"head of 19 bytes", sfnt(replaced(ok, "head", Bytes().pad_to(19))), FontError{Kind::Corrupt, "head"}},
        {"unitsPerEm 15", sfnt(replaced(ok, "head", head(15))), FontError{Kind::Corrupt, "head"}},
        {"unitsPerEm 16385", sfnt(replaced(ok, "head", head(16385))), FontError{Kind::Corrupt, "head"}},
        {"unitsPerEm 16", sfnt(replaced(ok, "head", head(16))), std::nullopt},
        {"unitsPerEm 16384", sfnt(replaced(ok, "head", head(16384))), std::nullopt},
        {"no hhea", sfnt(without(ok, "hhea")), FontError{Kind::Missing, "hhea"}},
        {"maxp of 5 bytes", sfnt(replaced(ok, "maxp", Bytes().pad_to(5))), FontError{Kind::Missing, "maxp"}},
        {"no tables", sfnt({}), FontError{Kind::Missing, "head"}},
        {"OTTO", sfnt(ok, 0x4F54544F), std::nullopt},
        {"true", sfnt(ok, 0x74727565), std::nullopt},
    };
    for (const Case& c : cases) {
        auto r = try_parse(c.font);
        if (c.error) {
            // Has to stop the test on failure, because calling error() on a result that holds a
            // Face is undefined.
            ASSERT_FALSE(r.has_value()) << c.what;
            EXPECT_EQ(r.error(), *c.error) << c.what;
        } else {
            EXPECT_TRUE(r.has_value()) << c.what;
        }
    }
}

// The display text gives Russian and then English around a slash. The debug form comes from the
// stream operator and leaves out the parentheses when the kind names no table.
TEST(FaceParse, ErrorTextsAndDebugForms) {
    struct Case {
        FontError error;
        const char* display;
        const char* debug;
    } cases[] = {
        {{Kind::Format, ""}, "не шрифт OpenType / not an OpenType font", "Format"},
        {{Kind::Missing, "hhea"}, "нет таблицы hhea / missing table hhea", "Missing(\"hhea\")"},
        {{Kind::Corrupt, "head"}, "повреждена таблица head / corrupt table head", "Corrupt(\"head\")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.display(), c.display);
        std::ostringstream os;
        os << c.error;
        EXPECT_EQ(os.str(), c.debug);
    }
}

TEST(FaceParse, CollectionMembersAndTheirOffsets) {
    Tables first = basics(1, {{100, 0}});
    Tables second = basics(2, {{200, 0}});
    // Two faces after a 20-byte collection header; offsets count from the
    // start of the file.
    Bytes a = sfnt(first, 0x00010000, 20);
    // The second face starts behind the header and the first face, and its table offsets need that
    // same base. The header's 20 bytes are tag, version and count at four bytes each plus two
    // four-byte offsets.
    Bytes b = sfnt(second, 0x00010000, 20 + a.size());
    Bytes ttc;
    ttc.tag("ttcf").u32(0x00010000).u32(2).u32(20).u32(static_cast<std::uint32_t>(20 + a.size())).add(a).add(b);
    auto face1 = try_parse(ttc, 1);
    ASSERT_TRUE(face1.has_value());
    EXPECT_EQ(face1->num_glyphs, 2);
    EXPECT_EQ(face1->advance(0), 200);
    EXPECT_EQ(try_parse(ttc, 0)->advance(0), 100);
    // Two members have the indices 0 and 1, so 2 is the first one outside.
    auto beyond = try_parse(ttc, 2);
    ASSERT_FALSE(beyond.has_value());
    EXPECT_EQ(beyond.error().kind, Kind::Format);
}

TEST(FaceParse, TableRunningPastTheEndIsLeftOut) {
    Tables t = basics(1, {{100, 0}});
    t.push_back({"zzzz", Bytes().pad_to(8)});
    Bytes font = sfnt(t);
    // The directory still gives the table 8 bytes while 4 are left. The parse goes on without it
    // instead of failing, which leaves the four tables from basics.
    font.v.resize(font.size() - 4);  // the last table now runs past the end
    auto face = try_parse(font);
    ASSERT_TRUE(face.has_value());
    EXPECT_FALSE(face->has_table({'z', 'z', 'z', 'z'}));
    EXPECT_TRUE(face->has_table({'h', 'm', 't', 'x'}));
    auto tags = face->table_tags();
    EXPECT_EQ(tags.size(), 4u);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), std::array<char, 4>{'z', 'z', 'z', 'z'}), 0);
}

TEST(FaceFields, DefaultsForShortOptionalTables) {
    Tables t = basics(3, {{500, 0}});
    // The weight lies in bytes 4 and 5 and is still read. The Win ascent would start at byte 74,
    // outside this table, and so reads as 0.
    t.push_back({"OS/2", Bytes().u16(4).u16(500).u16(700).pad_to(64)});  // 66 bytes: no typo metrics
    Face f = parse(sfnt(t));
    EXPECT_EQ(f.weight_class, 700);
    EXPECT_FALSE(f.has_typo_metrics);
    EXPECT_EQ(f.win_ascent, 0);
    // Without an OS/2 table the weight falls back to 400, and without a cmap a character maps to
    // glyph 0.
    Face plain = parse(sfnt(basics(3, {{500, 0}})));
    EXPECT_EQ(plain.weight_class, 400);
    EXPECT_EQ(plain.ascender, 800);
    EXPECT_EQ(plain.descender, -200);
    EXPECT_FALSE(plain.cmap.has_value());
    EXPECT_EQ(plain.glyph_index('A'), 0);
}

Face with_cmap(const Bytes& cmap) {
    Tables t = basics(100, {{500, 0}});
    t.push_back({"cmap", cmap});
    return parse(sfnt(t));
}

// The three subtables send A to 10, 20 and 30, so the glyph number shows which one was chosen.
TEST(CharacterMap, SubtableChoice) {
    // The third value of a segment is a delta added to the code: 0x41 + (10 - 0x41) = 10. The
    // closing 0xFFFF segment with delta 1 wraps to glyph 0.
    Bytes bmp = cmap4({{0x41, 0x41, 10 - 0x41}, {0xFFFF, 0xFFFF, 1}});
    Bytes full = cmap12({{0x41, 0x41, 20}});
    Bytes symbol = cmap4({{0xF041, 0xF041, 30 - 0xF041}, {0xFFFF, 0xFFFF, 1}});
    struct Case {
        const char* what;
        Bytes cmap;
        std::uint16_t glyph_a;
        bool symbol;
    } cases[] = {
        {"(3,10) beats (3,1)", cmap_table({{3, 1, bmp}, {3, 10, full}}), 20, false},
        {"(3,10) beats (3,1) stored after it", cmap_table({{3, 10, full}, {3, 1, bmp}}), 20, false},
        {"symbol beats (3,1), A retried as F041", cmap_table({{3, 1, bmp}, {3, 0, symbol}}), 30, true},
        {"equal ranks: the later record", cmap_table({{0, 3, full}, {3, 1, bmp}}), 10, false},
        {"(0,5) is not a map", cmap_table({{0, 5, bmp}}), 0, false},
        {"format 2 is skipped", cmap_table({{3, 1, Bytes().u16(2).pad_to(600)}, {0, 3, bmp}}), 10, false},
    };
    for (const Case& c : cases) {
        Face f = with_cmap(c.cmap);
        EXPECT_EQ(f.glyph_index('A'), c.glyph_a) << c.what;
        // A cmap with no usable subtable can leave this empty, and reading symbol through an empty
        // optional is undefined.
        if (f.cmap) EXPECT_EQ(f.cmap->symbol, c.symbol) << c.what;
    }
}

// Format 4 adds modulo 65536, so 1 + 65535 gives 0. 0x10041 must not be cut to 0x41, which the
// segment would map to 0x42. In format 12 the glyph grows with the code, 7 + 1 = 8 for 0x1F601,
// and a sum of 0x10000 gives 0 instead of wrapping.
TEST(CharacterMap, LookupEdges) {
    struct Case {
        const char* what;
        Bytes sub;
        std::uint32_t code;
        std::uint16_t glyph;
    } cases[] = {
        {"idDelta 65535 maps 1 to 0", cmap4({{1, 1, -1}, {0xFFFF, 0xFFFF, 1}}), 1, 0},
        {"idDelta wraps modulo 65536", cmap4({{0x10, 0x20, -0x10 + 65536 - 65536}, {0xFFFF, 0xFFFF, 1}}), 0x15, 5},
        {"format 4 ignores the supplementary planes", cmap4({{0, 0xFFFF, 1}}), 0x10041, 0},
        {"format 12 group", cmap12({{0x1F600, 0x1F64F, 7}}), 0x1F601, 8},
        {"format 12 result past 16 bits", cmap12({{0x100, 0x200, 0xFFFF}}), 0x101, 0},
        {"format 13 gives the group's glyph", cmap12({{0x4E00, 0x9FFF, 3}}, 13), 0x5000, 3},
        {"format 6 range", Bytes().u16(6).u16(0).u16(0).u16(0x30).u16(3).u16(4).u16(5).u16(6), 0x32, 6},
        {"format 6 past the range", Bytes().u16(6).u16(0).u16(0).u16(0x30).u16(3).u16(4).u16(5).u16(6), 0x33, 0},
    };
    // The subtables are stored under the same platform and encoding whatever their format, so
    // ranking plays no part here.
    for (const Case& c : cases)
        EXPECT_EQ(with_cmap(cmap_table({{3, 10, c.sub}})).glyph_index_u32(c.code), c.glyph) << c.what;
}

TEST(CharacterMap, VariationSequences) {
    Bytes uvs;
    // One selector (U+FE00): default range 0x41..0x42, mapping 0x43 -> 9.
    uvs.u16(14).u32(0).u32(1).u24(0xFE00).u32(21).u32(29);
    // The header takes 10 bytes and the one selector record 11, hence 21. The range is its first
    // code and the number of further codes, and its table takes 8 bytes, which puts the mappings
    // at 29.
    uvs.u32(1).u24(0x41).u8(1);   // default ranges at 21
    uvs.u32(1).u24(0x43).u16(9);  // mappings at 29
    // Leaves 0x42 unmapped on purpose: it lies in the default range but has no ordinary glyph to
    // fall back on.
    Bytes cmap = cmap_table({{3, 1, cmap4({{0x41, 0x41, 5 - 0x41}, {0xFFFF, 0xFFFF, 1}})}, {0, 5, uvs}});
    Face f = with_cmap(cmap);
    struct Case {
        std::uint32_t code, selector;
        std::optional<std::uint16_t> glyph;
    } cases[] = {
        {0x41, 0xFE00, 5},             // default sequence: the ordinary glyph
        {0x42, 0xFE00, std::nullopt},  // default sequence but unmapped
        {0x43, 0xFE00, 9},
        {0x44, 0xFE00, std::nullopt},
        {0x41, 0xFE01, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(f.glyph_variant(c.code, c.selector), c.glyph) << std::hex << c.code;
}

TEST(Metrics, AdvancesAndExtents) {
    Tables t = basics(4, {{500, 10}, {600, 20}});
    Face f = parse(sfnt(t));
    EXPECT_EQ(f.advance(0), 500);
    EXPECT_EQ(f.advance(3), 600);                  // beyond numberOfHMetrics: the last advance
    EXPECT_FALSE(f.glyph_extents(0).has_value());  // no glyf
    Tables empty = basics(2, {{0, 0}});
    Bytes glyph;
    glyph.i16(1).i16(-5).i16(-20).i16(300).i16(700).u16(0).u16(0).u8(1).u8(0);
    // Short loca entries hold half the byte offset. The glyph has 16 bytes, so the entries are 0,
    // 0 and 8: glyph 0 is empty and glyph 1 spans the data.
    empty.push_back({"loca", Bytes().u16(0).u16(0).u16(static_cast<unsigned>((glyph.size() + 1) / 2))});
    empty.push_back({"glyf", glyph.pad_to((glyph.size() + 1) & ~std::size_t{1})});
    Face g = parse(sfnt(empty));
    EXPECT_EQ(g.glyph_extents(0), (tavrinel_font::GlyphExtents{0, 0, 0, 0}));
    // Left edge, top, width and downward height from the glyph's own box: 300 - (-5) = 305 and -20
    // - 700 = -720.
    EXPECT_EQ(g.glyph_extents(1), (tavrinel_font::GlyphExtents{-5, 700, 305, -720}));
    EXPECT_FALSE(g.glyph_extents(2).has_value());
}

// The tuples hold platform, encoding, language, name ID and text. A lone surrogate becomes U+FFFD
// and the unit after it is kept. That expected string is split in two because a hex escape would
// otherwise swallow the A as another digit.
TEST(Names, RankingAndDamage) {
    Bytes en_family = utf16(u"Family");
    Bytes ru_typo = utf16(u"Семейство");
    Bytes mac = Bytes().add({'M', 0xE9, 'c'});
    struct Case {
        const char* what;
        std::vector<std::tuple<unsigned, unsigned, unsigned, unsigned, Bytes>> records;
        std::optional<std::string> family;
    } cases[] = {
        {"a non-English ID 16 beats an English ID 1",
         {{3, 1, 0x409, 1, en_family}, {3, 1, 0x419, 16, ru_typo}},
         "Семейство"},
        {"within one ID the English record wins", {{3, 1, 0x419, 1, ru_typo}, {3, 1, 0x409, 1, en_family}}, "Family"},
        {"equal scores keep the first", {{3, 1, 0x419, 1, ru_typo}, {3, 1, 0x40C, 1, en_family}}, "Семейство"},
        {"Mac Roman as Latin-1", {{1, 0, 0, 1, mac}}, "Méc"},
        {"unknown encodings are skipped", {{3, 2, 0x409, 1, en_family}}, std::nullopt},
        {"unpaired surrogate",
         {{3, 1, 0x409, 1, Bytes().u16(0xD800).u16(0x41)}},
         "\xEF\xBF\xBD"
         "A"},
        {"pair", {{0, 3, 0, 1, Bytes().u16(0xD83D).u16(0xDE00)}}, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        Tables t = basics(1, {{500, 0}});
        t.push_back({"name", name_table(c.records)});
        Face f = parse(sfnt(t));
        // A face without a usable name has an empty family, not a missing one.
        EXPECT_EQ(f.family, c.family.value_or("")) << c.what;
    }
    // A record list cut short gives no name at all.
    Bytes cut = name_table({{3, 1, 0x409, 1, en_family}, {3, 1, 0x409, 16, en_family}});
    // Keeps the 6-byte header, the first 12-byte record and half of the second, while the count
    // still says two.
    cut.v.resize(6 + 12 + 6);
    Tables t = basics(1, {{500, 0}});
    t.push_back({"name", cut});
    Face f = parse(sfnt(t));
    EXPECT_EQ(f.family, "");
}

}  // namespace TAVRINEL_FILE_LOCAL
