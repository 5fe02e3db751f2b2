/*
 * Checks TrueType subsetting, the extraction of a whole face and the SFNT writer on fonts built in
 * memory. Most tests assemble tables, join them with sfnt(), parse the result into a face, call
 * the function under test and read its output back with read_sfnt(), which follows the directory
 * but verifies no checksum. Subset outlines are fetched through the subset's own loca, so a wrong
 * offset shows up as wrong glyph bytes. Some tests reach into the table list by position, so the
 * order in truetype_tables matters: 0 is head, 11 is loca and 12 is glyf.
 */
#include "tavrinel-pdf/font/truetype.h"

#include <gtest/gtest.h>

#include <set>

#include "fonts.h"
#include "tavrinel-pdf/font/sfnt.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
namespace font = tavrinel_pdf::font;

// The sum of all 32-bit words of a finished SFNT file with a head table. It comes out because
// checkSumAdjustment in head is set to this value minus the sum taken with that field at zero.
constexpr std::uint32_t magic = 0xB1B0AFBA;

Bytes dummy(std::size_t n, std::uint8_t fill) {
    return Bytes(n, fill);
}

// Thirteen glyphs: 5 is built from 7 and 9, 9 from 12, 10 from 11 and from
// glyph 40, which the font does not have; 8 has no outline.
std::vector<Bytes> composite_glyphs() {
    std::vector<Bytes> g;
    // Lengths run from 10 to 34 and the fill byte differs as well, so an outline stored under the
    // wrong id cannot compare equal.
    for (int i = 0; i < 13; ++i) g.push_back(simple_glyph(10 + 2 * i, static_cast<std::uint8_t>(0x40 + i)));
    // The flags give the component records different sizes, which a reader must step over exactly.
    // With 0x0001 the record for 7 takes 8 bytes, so the one for 9 starts at byte 18; a wrong step
    // would lose 9 and, through it, 12.
    g[5] = composite_glyph({{7, 0x0001}, {9, 0x0008}});
    g[8] = {};
    g[9] = composite_glyph({{12, 0x0080}});
    // The record for the absent glyph 40 comes first, so the walk has to go on past it to find 11.
    g[10] = composite_glyph({{40, 0x0040}, {11, 0x0000}});
    return g;
}

// Holds tables that drawing needs beside ones it does not, such as OS/2, cmap, name, post and
// GSUB, so that a test can see which ones are dropped.
Tables truetype_tables(const std::vector<Bytes>& glyphs, bool long_loca = false) {
    auto [glyf, loca] = outlines(glyphs, long_loca);
    Writer hmtx;
    // The advance differs for each glyph, and hhea counts as many metrics as there are glyphs, so
    // each takes four bytes here.
    for (std::size_t i = 0; i < glyphs.size(); ++i) hmtx.u16(500 + static_cast<unsigned>(i)).i16(0);
    return {{"head", head(long_loca)},
            {"hhea", hhea(static_cast<unsigned>(glyphs.size()))},
            {"maxp", maxp(static_cast<unsigned>(glyphs.size()))},
            {"OS/2", dummy(96, 1)},
            {"cmap", dummy(12, 2)},
            {"name", dummy(6, 0)},
            {"post", dummy(32, 3)},
            {"cvt ", dummy(6, 4)},
            {"fpgm", dummy(5, 5)},
            {"prep", dummy(7, 6)},
            {"GSUB", dummy(10, 7)},
            {"loca", loca},
            {"glyf", glyf},
            {"hmtx", hmtx.v}};
}

// Each glyph's outline in the subset, through its loca.
std::vector<Bytes> subset_outlines(const Parsed& p, bool long_loca) {
    Bytes glyf = p.table("glyf"), loca = p.table("loca");
    std::size_t width = long_loca ? 4 : 2;
    std::vector<Bytes> out;
    // An outline needs its own entry and the next one, so 14 short entries, 28 bytes, give 13
    // outlines.
    for (std::size_t i = 0; (i + 2) * width <= loca.size(); ++i) {
        // A short loca stores half the byte offset: a stored 6 means byte 12.
        auto at = [&](std::size_t k) -> std::size_t {
            return long_loca ? tavrinel_base::load_be32(loca.data() + k * 4)
                             : std::size_t{tavrinel_base::load_be16(loca.data() + k * 2)} * 2;
        };
        out.emplace_back(glyf.begin() + at(i), glyf.begin() + at(i + 1));
    }
    return out;
}

// Short loca offsets can only name even positions, so an odd outline gains one zero byte: 37
// becomes 38, and 38 stays.
Bytes padded_even(Bytes b) {
    b.resize((b.size() + 1) & ~std::size_t{1}, 0);
    return b;
}

TEST(TrueTypeSubset, KeepsTheUsedGlyphsAndTheirComponentsUnderTheirIds) {
    struct Case {
        std::set<std::uint16_t> used;
        // Glyph 0 is in each row, even where nothing is used.
        std::set<std::uint16_t> kept;
    };
    const Case cases[] = {
        {{5}, {0, 5, 7, 9, 12}},  // components of components
        {{9}, {0, 9, 12}},
        {{10}, {0, 10, 11}},  // the component 40 is past numGlyphs
        {{}, {0}},
        {{8}, {0, 8}},     // an empty outline stays empty
        {{13, 200}, {0}},  // ids the font does not have get no place
        {{1, 2, 3}, {0, 1, 2, 3}},
    };
    auto glyphs = composite_glyphs();
    auto face = parse(sfnt(truetype_tables(glyphs)));
    for (const Case& c : cases) {
        auto program = font::subset_truetype(face, c.used);
        ASSERT_TRUE(program);
        auto got = subset_outlines(read_sfnt(*program), false);
        ASSERT_EQ(got.size(), glyphs.size()) << "loca holds numGlyphs + 1 entries";
        for (std::uint16_t g = 0; g < glyphs.size(); ++g) {
            // A dropped glyph keeps its place in loca with zero length. Ids therefore do not
            // shift, and the component ids inside composite glyphs stay valid without being
            // rewritten.
            Bytes want = c.kept.contains(g) ? padded_even(glyphs[g]) : Bytes{};
            EXPECT_EQ(got[g], want) << "glyph " << g;
        }
    }
}

TEST(TrueTypeSubset, KeepsOnlyTheTablesThatDrawGlyphs) {
    auto tables = truetype_tables(composite_glyphs());
    auto face = parse(sfnt(tables));
    auto program = font::subset_truetype(face, {3});
    ASSERT_TRUE(program);
    Parsed p = read_sfnt(*program);
    std::vector<std::string> tags;
    for (const auto& r : p.records) tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}));
    EXPECT_EQ(p.version, 0x00010000u);
    for (const auto& [tag, bytes] : tables)
        if (tag != "glyf" && tag != "loca" && tag != "head" && p.has(tag)) EXPECT_EQ(p.table(tag), bytes) << tag;
    // Bytes 8 to 11 hold checkSumAdjustment, which depends on the whole file, so they are blanked
    // on both sides. The rest must match, including the loca format at byte 50.
    Bytes head_in = tables[0].second, head_out = p.table("head");
    std::fill_n(head_in.begin() + 8, 4, 0), std::fill_n(head_out.begin() + 8, 4, 0);
    EXPECT_EQ(head_out, head_in);
    EXPECT_EQ(sum_words(*program), magic);
}

TEST(TrueTypeSubset, LongLocaOutlinesStartOnFourBytes) {
    // Glyph 1 is 37 bytes long, which only the long format can say.
    Bytes g0 = simple_glyph(12, 1), g1 = simple_glyph(37, 2), g2 = simple_glyph(10, 3);
    // The source outlines are packed without padding, so glyph 2 starts at the odd offset 49.
    Bytes glyf = g0;
    glyf.insert(glyf.end(), g1.begin(), g1.end());
    glyf.insert(glyf.end(), g2.begin(), g2.end());
    auto face = parse(sfnt({{"head", head(true)},
                            {"hhea", hhea(3)},
                            {"maxp", maxp(3)},
                            {"loca", loca({0, 12, 49, 59}, true)},
                            {"glyf", glyf}}));
    auto program = font::subset_truetype(face, {1, 2});
    ASSERT_TRUE(program);
    Parsed p = read_sfnt(*program);
    // Each outline is padded to a multiple of four: 12 + 37 = 49 rounds up to 52, and 52 + 10 = 62
    // rounds up to 64.
    EXPECT_EQ(p.table("loca"), loca({0, 12, 52, 64}, true));
    Bytes want = g0;
    want.insert(want.end(), g1.begin(), g1.end());
    want.insert(want.end(), {0, 0, 0});
    want.insert(want.end(), g2.begin(), g2.end());
    want.insert(want.end(), {0, 0});
    EXPECT_EQ(p.table("glyf"), want);
}

TEST(TrueTypeSubset, NoGlyphsGiveOneLocaEntry) {
    auto face = parse(sfnt({{"head", head()}, {"hhea", hhea(0)}, {"maxp", maxp(0)}, {"loca", {}}, {"glyf", {}}}));
    auto program = font::subset_truetype(face, {});
    ASSERT_TRUE(program);
    Parsed p = read_sfnt(*program);
    // loca has numGlyphs + 1 entries, so zero glyphs still need one, two bytes in the short
    // format, although the source table is empty.
    EXPECT_EQ(p.table("loca"), (Bytes{0, 0}));
    EXPECT_TRUE(p.table("glyf").empty());
}

TEST(TrueTypeSubset, UnreadableLocaEntriesGiveEmptyOutlines) {
    auto glyphs = composite_glyphs();
    auto tables = truetype_tables(glyphs);
    auto& loca = tables[11].second;
    loca.resize(2 * 4);  // entries for glyphs 0 to 3 only
    auto face = parse(sfnt(tables));
    // Glyph 2 needs entries 2 and 3, the last ones left. Glyph 6 needs entries 6 and 7, which are
    // gone, and comes out empty instead of making the call fail.
    auto program = font::subset_truetype(face, {2, 6});
    ASSERT_TRUE(program);
    auto got = subset_outlines(read_sfnt(*program), false);
    ASSERT_EQ(got.size(), glyphs.size());
    EXPECT_EQ(got[2], glyphs[2]);
    EXPECT_TRUE(got[6].empty());
}

TEST(TrueTypeSubset, GivesNothingWhereTheFontAllowsNoSubset) {
    // Builds fresh tables on each call, so the damage done for one case does not reach another.
    auto base = [] { return truetype_tables(composite_glyphs()); };
    auto without = [&](std::string_view tag) {
        Tables t = base();
        std::erase_if(t, [&](const auto& e) { return e.first == tag; });
        return t;
    };
    // Glyph 1's outline ends 100 bytes past glyf.
    Tables past_glyf = base();
    // Byte 4 is entry 2, the end of glyph 1 and also the start of glyph 2. glyf is 258 bytes long,
    // so the stored value is (258 + 100) / 2 = 179, which reads as offset 358.
    tavrinel_base::store_be16(past_glyf[11].second.data() + 4,
                              static_cast<std::uint16_t>((past_glyf[12].second.size() + 100) / 2));
    Tables short_head = base();
    // The loca format sits at bytes 50 and 51, so a head of 50 bytes ends just before it.
    short_head[0].second = head(false, 50);
    struct Case {
        const char* name;
        Tables tables;
        std::set<std::uint16_t> used;
    };
    const Case cases[] = {
        {"no loca", without("loca"), {1}},
        {"no glyf", without("glyf"), {1}},
        {"head of 50 bytes", short_head, {1}},
        {"a used outline past glyf", past_glyf, {1}},
    };
    // parse throws when a face cannot be read, so reaching the expectation shows that the refusal
    // comes from subset_truetype.
    for (const Case& c : cases) EXPECT_FALSE(font::subset_truetype(parse(sfnt(c.tables)), c.used)) << c.name;
    // The same damage in a glyph nobody uses is no reason to refuse.
    EXPECT_TRUE(font::subset_truetype(parse(sfnt(past_glyf)), {2}));
}

TEST(TrueTypeSubset, AShortLocaThatWouldOverflowGivesNoSubset) {
    // Glyphs 1 and 3 share one 70,000-byte outline: each fits a short loca,
    // both copied do not, and a wrapped offset would garble every glyph after.
    Bytes big = simple_glyph(70000, 9);
    Bytes glyf = simple_glyph(10, 1);
    glyf.insert(glyf.end(), big.begin(), big.end());
    // Glyphs 1 and 3 both span 10 to 70010. Glyph 2 lies between them with its start after its end
    // and is not asked for.
    auto face = parse(sfnt({{"head", head()},
                            {"hhea", hhea(4)},
                            {"maxp", maxp(4)},
                            {"loca", loca({0, 10, 70010, 10, 70010}, false)},
                            {"glyf", glyf}}));
    EXPECT_TRUE(font::subset_truetype(face, {1}));
    // The largest offset a short loca can hold is 65535 * 2 = 131070. One copy ends at 10 + 70000
    // = 70010, two at 140010.
    EXPECT_FALSE(font::subset_truetype(face, {1, 3}));
}

TEST(WholeFont, TakesOneFaceOutOfACollection) {
    Tables first = {{"head", head()}, {"hhea", hhea(1)}, {"maxp", maxp(1)}, {"glyf", dummy(8, 1)}};
    Tables second = {
        {"head", head()}, {"hhea", hhea(2)}, {"maxp", maxp(2)}, {"CFF ", dummy(9, 2)}, {"hmtx", dummy(8, 3)}};
    Bytes a = sfnt(first, 0x00010000, 20), b;
    // Table offsets in a collection count from the start of the file, so each face is built with
    // its final position. The header with two face offsets takes 20 bytes, and the second face
    // follows the first.
    b = sfnt(second, 0x4F54544F, 20 + a.size());
    Writer ttc;
    ttc.tag("ttcf").u32(0x00010000).u32(2).u32(20).u32(static_cast<std::uint32_t>(20 + a.size())).add(a).add(b);
    auto face = parse(ttc.v, 1);

    Parsed p = read_sfnt(font::whole_font(face));
    EXPECT_EQ(p.version, 0x4F54544Fu) << "a CFF face gets the OTTO version";
    std::vector<std::string> tags;
    for (const auto& r : p.records) tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"CFF ", "head", "hhea", "hmtx", "maxp"}));
    // head is left out because its checksum adjustment is computed anew for the extracted file.
    for (const auto& [tag, bytes] : second)
        if (tag != "head") EXPECT_EQ(p.table(tag), bytes) << tag;
    EXPECT_EQ(sum_words(p.file), magic);

    EXPECT_EQ(read_sfnt(font::whole_font(parse(ttc.v, 0))).version, 0x00010000u);
}

TEST(WholeFont, LeavesOutTablesOutsideTheFile) {
    auto face = parse(sfnt({{"head", head()}, {"hhea", hhea(1)}, {"maxp", maxp(1)}, {"kern", dummy(8, 1)}}));
    // The length is changed after parsing, so whole_font meets it directly. A table that starts
    // after the directory and is as long as the file must end outside it.
    face.tables[3].length = face.bytes().size();
    Parsed p = read_sfnt(font::whole_font(face));
    EXPECT_EQ(p.records.size(), 3u);
    EXPECT_FALSE(p.has("kern"));
}

TEST(BuildSfnt, DirectoryHeaderFollowsTheTableCount) {
    struct Case {
        std::size_t tables;
        std::uint16_t search_range, entry_selector, range_shift;
    };
    // The search range is 16 times the largest power of two not above the table count, the
    // selector is that power's exponent, and the shift is what remains of 16 times the count. Nine
    // tables give 8 * 16 = 128, 3 and 144 - 128 = 16.
    const Case cases[] = {{9, 128, 3, 16}, {7, 64, 2, 48}, {16, 256, 4, 0}, {1, 16, 0, 0}, {2, 32, 1, 0}};
    for (const Case& c : cases) {
        font::TableList list;
        for (std::size_t i = 0; i < c.tables; ++i)
            list.push_back({{'t', 'a', 'b', char('a' + i)}, Bytes(3, static_cast<std::uint8_t>(i))});
        Parsed p = read_sfnt(font::build_sfnt(font::sfnt_truetype, list));
        EXPECT_EQ(p.records.size(), c.tables);
        EXPECT_EQ(p.search_range, c.search_range) << c.tables;
        EXPECT_EQ(p.entry_selector, c.entry_selector) << c.tables;
        EXPECT_EQ(p.range_shift, c.range_shift) << c.tables;
    }
}

TEST(BuildSfnt, SortsPadsAndChecksumsTheTables) {
    Bytes head_bytes = head();
    std::fill_n(head_bytes.begin() + 8, 4, 0xEE);  // a stale adjustment
    font::TableList list{{{'m', 'a', 'x', 'p'}, {1, 2, 3, 4, 5}},
                         {{'O', 'S', '/', '2'}, {9, 9}},
                         {{'h', 'e', 'a', 'd'}, head_bytes},
                         {{'c', 'm', 'a', 'p'}, {0xFF, 0xFF, 0xFF, 0xFF, 0x01}}};
    Bytes file = font::build_sfnt(font::sfnt_cff, list);
    Parsed p = read_sfnt(file);
    EXPECT_EQ(p.version, 0x4F54544Fu);
    std::vector<std::string> tags;
    for (const auto& r : p.records) tags.push_back(r.tag);
    EXPECT_EQ(tags, (std::vector<std::string>{"OS/2", "cmap", "head", "maxp"})) << "byte order: capitals first";

    struct Want {
        std::uint32_t checksum, offset, length;
    };
    // Four directory records end at 12 + 4 * 16 = 76, where the first table starts. Each next one
    // begins on a multiple of four: 76 + 2 goes to 80, 80 + 5 to 88, 88 + 54 to 144, and 144 + 5
    // gives the file size of 152.
    const Want want[] = {
        {0x09090000, 76, 2},
        {0x00FFFFFF, 80, 5},  // 0xFFFFFFFF + 0x01000000 wraps
        {sum_words([&] {
             Bytes h = head_bytes;
             // The directory checksum of head is taken with checkSumAdjustment at zero, so the
             // stale bytes must not count.
             std::fill_n(h.begin() + 8, 4, 0);
             return h;
         }()),
         88, 54},
        {0x01020304 + 0x05000000, 144, 5},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.records[i].checksum, want[i].checksum) << p.records[i].tag;
        EXPECT_EQ(p.records[i].offset, want[i].offset) << p.records[i].tag;
        EXPECT_EQ(p.records[i].length, want[i].length) << p.records[i].tag;
    }
    EXPECT_EQ(file.size(), 152u);
    // OS/2 fills bytes 76 and 77, so 78 is its first padding byte.
    EXPECT_EQ(file[78], 0) << "padding is zero";
    EXPECT_EQ(sum_words(file), magic);
    std::uint32_t adjustment = tavrinel_base::load_be32(file.data() + 88 + 8);
    EXPECT_NE(adjustment, 0xEEEEEEEEu);
}

TEST(BuildSfnt, WithoutHeadTheFileIsTheTablesAsGiven) {
    // Equal tags are neither merged nor refused. The payloads 1 and 3 tell the two tables apart
    // after sorting.
    font::TableList list{{{'b', 'b', 'b', 'b'}, {1}}, {{'a', 'a', 'a', 'a'}, {2}}, {{'b', 'b', 'b', 'b'}, {3}}};
    Parsed p = read_sfnt(font::build_sfnt(font::sfnt_truetype, list));
    ASSERT_EQ(p.records.size(), 3u);
    EXPECT_EQ(p.records[0].tag, "aaaa");
    EXPECT_EQ(p.file[p.records[1].offset], 1) << "equal tags keep their order";
    EXPECT_EQ(p.file[p.records[2].offset], 3);
}

}  // namespace TAVRINEL_FILE_LOCAL
