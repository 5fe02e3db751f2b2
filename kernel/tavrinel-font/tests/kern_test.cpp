/*
 * Checks the kerning a face computes for glyphs 3 and 4 from GPOS and "kern" tables assembled in
 * memory. The builders nest from the inside out: coverage and pair data form subtables, subtables
 * go into lookups, and gpos adds the script and feature lists that lead to them. face_with puts
 * the finished table into a minimal font and parses it, so Face::kern runs on real bytes. Other
 * checks call the layout and kern functions directly on table data, to pin down edge cases such as
 * index wraparound. Offsets are derived from the sizes of the parts, so a changed field width
 * needs its constant changed too.
 */
#include <gtest/gtest.h>

#include "sfnt.h"
#include "tavrinel-font/kern.h"
#include "tavrinel-font/layout.h"

using namespace font_test;
namespace layout = tavrinel_font::layout;
namespace kern = tavrinel_font::kern;
using tavrinel_font::read::Data;
using tavrinel_font::read::tag;

namespace TAVRINEL_FILE_LOCAL {

// A glyph's coverage index is its position in the list: {2, 5, 9} gives glyph 9 the index 2.
// Glyphs are written in the order given, so callers pass them ascending, as the format requires.
Bytes coverage1(std::initializer_list<unsigned> glyphs) {
    Bytes b;
    b.u16(1).u16(static_cast<unsigned>(glyphs.size()));
    for (unsigned g : glyphs) b.u16(g);
    return b;
}

// PairPos format 1 with one pair set per covered first glyph; value format
// 1 is valueFormat1 with the value record given as raw words.
Bytes pair_pos1(unsigned first, std::initializer_list<std::pair<unsigned, std::vector<int>>> pairs,
                unsigned value_format = 0x0004) {
    std::size_t record_words = pairs.begin()->second.size();
    // The pair set is a count, then per pair the second glyph and its value words. The number of
    // words must equal the number of bits set in value_format, which is not checked here: 0x0005
    // has two bits, so its pair is written {4, {11, -22}}.
    Bytes set;
    set.u16(static_cast<unsigned>(pairs.size()));
    for (const auto& [second, words] : pairs) {
        set.u16(second);
        for (int w : words) set.i16(w);
    }
    (void)record_words;
    Bytes cov = coverage1({first});
    Bytes b;
    // Six words make a 12-byte header, so coverage starts at 12. With one glyph it takes 6 bytes,
    // which puts the pair set at 18. The second value format is 0, so the second glyph has no
    // value words.
    b.u16(1).u16(12).u16(value_format).u16(0).u16(1).u16(static_cast<unsigned>(12 + cov.size()));
    return b.add(cov).add(set);
}

// PairPos format 2: left glyphs in class 1, right glyph in class 1, one
// XAdvance per class pair (2 x 2).
Bytes pair_pos2(unsigned left, unsigned right, int value) {
    Bytes cov = coverage1({left});
    // Each class table lists a single glyph and gives it class 1; glyphs outside it fall into
    // class 0.
    Bytes cd1 = Bytes().u16(1).u16(left).u16(1).u16(1);
    Bytes cd2 = Bytes().u16(1).u16(right).u16(1).u16(1);
    // The header is eight words (16 bytes) and the matrix holds four one-word records (8 bytes).
    // Coverage therefore starts at 24, the first class table at 30 and the second at 38.
    std::size_t at = 16 + 4 * 2;
    Bytes b;
    b.u16(2)
        .u16(static_cast<unsigned>(at))
        .u16(4)
        .u16(0)
        .u16(static_cast<unsigned>(at + cov.size()))
        .u16(static_cast<unsigned>(at + cov.size() + cd1.size()))
        .u16(2)
        .u16(2);
    // Rows are left classes and columns right classes, so the last entry belongs to the pair of
    // classes (1, 1).
    b.i16(0).i16(0).i16(0).i16(value);
    return b.add(cov).add(cd1).add(cd2);
}

// The offset 8 is the length of this header (2 + 2 + 4 bytes), counted from its own start. The
// wrapped subtable follows at once, and its inner offsets stay right because they count from its
// own start.
Bytes extension(unsigned type, const Bytes& wrapped) {
    return Bytes().u16(1).u16(type).u32(8).add(wrapped);
}

Bytes lookup(unsigned type, const std::vector<Bytes>& subtables) {
    Bytes b;
    b.u16(type).u16(0).u16(static_cast<unsigned>(subtables.size()));
    // Subtable offsets count from the start of the lookup: 6 bytes of header plus one 2-byte
    // offset each. Two subtables put the first one at 10.
    std::size_t at = 6 + 2 * subtables.size();
    Bytes body;
    for (const Bytes& s : subtables) {
        b.u16(static_cast<unsigned>(at + body.size()));
        body.add(s);
    }
    return b.add(body);
}

// GPOS with one "kern" feature per script: scripts[i] uses features[i].
Bytes gpos(const std::vector<std::string>& scripts, const std::vector<std::vector<unsigned>>& features,
           const std::vector<Bytes>& lookups) {
    Bytes script_list, feature_list, lookup_list;
    script_list.u16(static_cast<unsigned>(scripts.size()));
    Bytes script_bodies;
    // A script record is a 4-byte tag and a 2-byte offset from the start of the script list. Three
    // scripts put the first script table at 2 + 18 = 20 within the list.
    std::size_t script_at = 2 + 6 * scripts.size();
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        script_list.tag(scripts[i]).u16(static_cast<unsigned>(script_at + script_bodies.size()));
        // The first two words are the Script table: its default language system lies 4 bytes in
        // and there are no language-specific ones. The rest is that language system, where 0xFFFF
        // means no required feature and the single feature index is i. This is why scripts and
        // features must have the same length.
        script_bodies.u16(4).u16(0).u16(0).u16(0xFFFF).u16(1).u16(static_cast<unsigned>(i));
    }
    script_list.add(script_bodies);
    feature_list.u16(static_cast<unsigned>(features.size()));
    Bytes feature_bodies;
    std::size_t feature_at = 2 + 6 * features.size();
    for (const auto& f : features) {
        feature_list.tag("kern").u16(static_cast<unsigned>(feature_at + feature_bodies.size()));
        // A feature is a null parameter offset, a count and its lookup indices, kept in the
        // caller's order so that tests can pass them unsorted.
        feature_bodies.u16(0).u16(static_cast<unsigned>(f.size()));
        for (unsigned l : f) feature_bodies.u16(l);
    }
    feature_list.add(feature_bodies);
    lookup_list.u16(static_cast<unsigned>(lookups.size()));
    Bytes lookup_bodies;
    std::size_t lookup_at = 2 + 2 * lookups.size();
    for (const Bytes& l : lookups) {
        lookup_list.u16(static_cast<unsigned>(lookup_at + lookup_bodies.size()));
        lookup_bodies.add(l);
    }
    lookup_list.add(lookup_bodies);
    Bytes b;
    // The header is a 4-byte version and three 2-byte offsets, 10 bytes in all, and the three
    // lists follow it in this order.
    std::size_t s = 10, f = s + script_list.size(), l = f + feature_list.size();
    b.u32(0x00010000).u16(static_cast<unsigned>(s)).u16(static_cast<unsigned>(f)).u16(static_cast<unsigned>(l));
    return b.add(script_list).add(feature_list).add(lookup_list);
}

// The default of 50 glyphs keeps glyphs 3 and 4 inside the face. A font that does not parse aborts
// the run in parse, so the tables passed here must leave the face readable.
tavrinel_font::Face face_with(std::vector<std::pair<std::string, Bytes>> extra, unsigned glyphs = 50) {
    Tables t = basics(glyphs, {{500, 0}});
    for (auto& e : extra) t.push_back(std::move(e));
    return parse(sfnt(t));
}

// Within one lookup the first subtable that settles the pair wins, even with the value 0; a miss
// moves on to the next subtable. Values of separate lookups are added, and the sum is clamped to
// 16 bits: -20000 twice is -40000, which becomes -32768.
TEST(GposKerning, PairAdjustments) {
    struct Case {
        const char* what;
        std::vector<Bytes> lookups;
        int value;
    } cases[] = {
        {"format 1 pair", {lookup(2, {pair_pos1(3, {{4, {-40}}, {9, {-7}}})})}, -40},
        {"format 1 miss asks the next subtable",
         {lookup(2, {pair_pos1(3, {{5, {-40}}}), pair_pos1(3, {{4, {-12}}})})},
         -12},
        {"format 2 class pair with XAdvance 0 ends its lookup",
         {lookup(2, {pair_pos2(3, 4, 0), pair_pos1(3, {{4, {-40}}})})},
         0},
        {"extension wrapping PairPos", {lookup(9, {extension(2, pair_pos1(3, {{4, {-33}}}))})}, -33},
        {"extension wrapping another type is skipped",
         {lookup(9, {extension(8, pair_pos1(3, {{4, {-33}}})), extension(2, pair_pos1(3, {{4, {-5}}}))})},
         -5},
        {"valueFormat1 0x0005 reads XAdvance after XPlacement",
         {lookup(2, {pair_pos1(3, {{4, {11, -22}}}, 0x0005)})},
         -22},
        {"two lookups sum and clamp",
         {lookup(2, {pair_pos1(3, {{4, {-20000}}})}), lookup(2, {pair_pos1(3, {{4, {-20000}}})})},
         -32768},
        {"a lookup of another type contributes nothing", {lookup(1, {pair_pos1(3, {{4, {-40}}})})}, 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned> all;
        // The one feature names each lookup of the case, so whatever does not count was left out
        // by its type or its subtables.
        for (unsigned i = 0; i < c.lookups.size(); ++i) all.push_back(i);
        auto f = face_with({{"GPOS", gpos({"latn"}, {all}, c.lookups)}});
        EXPECT_EQ(f.kern(3, 4), c.value) << c.what;
    }
}

TEST(GposKerning, FeatureLookupsFromDefaultLanguageSystems) {
    std::vector<Bytes> lookups = {lookup(2, {pair_pos1(3, {{4, {-1}}})}), lookup(2, {pair_pos1(3, {{4, {-2}}})}),
                                  lookup(2, {pair_pos1(3, {{4, {-4}}})})};
    Bytes table = gpos({"cyrl", "latn", "arab"}, {{2, 0}, {0}, {1}}, lookups);
    std::uint32_t scripts[] = {tag("latn"), tag("cyrl")};
    auto found = layout::feature_lookups(Data(table.v), tag("kern"), scripts);
    // cyrl names lookups 2 and 0 and latn names 0 again; the result is ascending and free of
    // duplicates. Lookups 0 and 2 hold -1 and -4, hence the -5 below.
    EXPECT_EQ(found, (std::vector<std::uint16_t>{0, 2}));
    // The face asks latn, cyrl, grek, DFLT and dflt: arab's lookup 1 stays out.
    EXPECT_EQ(face_with({{"GPOS", table}}).kern(3, 4), -5);

    // A script with only language-specific systems contributes nothing.
    Bytes lang_only = table;
    std::size_t script = 10 + 2 + 6 * 3;  // cyrl's Script table
    // A zero offset means the script has no default language system. Only latn's lookup 0 is then
    // left.
    lang_only.v[script] = 0, lang_only.v[script + 1] = 0;
    EXPECT_EQ(layout::feature_lookups(Data(lang_only.v), tag("kern"), scripts), (std::vector<std::uint16_t>{0}));
}

TEST(GposKerning, GposWinsOverKernAndSumsClamp) {
    Bytes kern_table;
    // The subtable length 20 is a 6-byte header, 8 bytes of pair count and search fields, and one
    // 6-byte pair.
    kern_table.u16(0).u16(1).u16(0).u16(6 + 8 + 6).u16(0x0001).u16(1).u16(0).u16(0).u16(0).u16(3).u16(4).i16(-99);
    auto f = face_with(
        {{"GPOS", gpos({"DFLT"}, {{0, 1}},
                       {lookup(2, {pair_pos1(3, {{4, {30000}}})}), lookup(2, {pair_pos1(3, {{4, {30000}}})})})},
         {"kern", kern_table}});
    // 30000 + 30000 exceeds 16 bits and is clamped. The second check shows that the same "kern"
    // table is read when there is no GPOS.
    EXPECT_EQ(f.kern(3, 4), 32767);
    EXPECT_EQ(face_with({{"kern", kern_table}}).kern(3, 4), -99);
}

// The low byte of coverage holds the flags the cases vary: 1 is horizontal, 2 minimum, 4
// cross-stream. The high byte is the format, here 0. The three search fields after the pair count
// are left 0.
Bytes format0(unsigned coverage, std::initializer_list<std::tuple<unsigned, unsigned, int>> pairs) {
    Bytes body;
    body.u16(static_cast<unsigned>(pairs.size())).u16(0).u16(0).u16(0);
    for (auto [l, r, v] : pairs) body.u16(l).u16(r).i16(v);
    return Bytes().u16(0).u16(static_cast<unsigned>(6 + body.size())).u16(coverage).add(body);
}

Bytes ot_kern(std::initializer_list<Bytes> subtables) {
    Bytes b;
    b.u16(0).u16(static_cast<unsigned>(subtables.size()));
    for (const Bytes& s : subtables) b.add(s);
    return b;
}

// A format 2 subtable: glyphs 3.. in the left class table, 4.. in the right.
Bytes format2(unsigned header_size, bool apple) {
    // Offsets count from the start of the subtable, header included. With the 6-byte header the
    // left classes are at 14, the right ones at 22 and the array at 28.
    std::size_t left = header_size + 8, right = left + 8, array = right + 6;
    Bytes body;
    // The row width is written as 0 because the class values already carry byte offsets. A left
    // value is the offset of a row and a right value the distance into it: the pair (3, 4) reads
    // 28 + 2 = 30, which holds -31, and (4, 4) reads 32 + 2 = 34, which holds -17.
    body.u16(0).u16(static_cast<unsigned>(left)).u16(static_cast<unsigned>(right)).u16(static_cast<unsigned>(array));
    body.u16(3).u16(2).u16(static_cast<unsigned>(array)).u16(static_cast<unsigned>(array + 4));  // left: 3, 4
    body.u16(4).u16(1).u16(2);                                                                   // right: 4
    body.i16(-5).i16(-31).i16(0).i16(-17);
    Bytes h;
    if (apple)
        h.u32(static_cast<std::uint32_t>(header_size + body.size())).u16(0x0002).u16(0);
    else
        h.u16(0).u16(static_cast<unsigned>(header_size + body.size())).u16(0x0201);
    return h.add(body);
}

// The two layouts differ in header size and in where the format sits: the low byte of coverage for
// Apple, the high byte for OpenType. Apple marks a vertical subtable with 0x8000, while OpenType
// sets bit 0 for a horizontal one.
TEST(KernTable, LegacySubtables) {
    Bytes apple_vertical;
    apple_vertical.u32(0x00010000)
        .u32(1)
        .u32(8 + 8 + 6)
        .u16(0x8000)
        .u16(0)
        .u16(1)
        .u16(0)
        .u16(0)
        .u16(0)
        .u16(3)
        .u16(4)
        .i16(-50);
    Bytes apple_format3;
    // glyphCount 6, one value, left classes 1, right classes 1.
    apple_format3.u32(0x00010000).u32(1).u32(8 + 6 + 2 + 12 + 1).u16(0x0003).u16(0);
    // All glyphs are in class 0 on both sides, so the pair reads index 0 and through it the single
    // value -44.
    apple_format3.u16(6).u8(1).u8(1).u8(1).u8(0).i16(-44).add({0, 0, 0, 0, 0, 0}).add({0, 0, 0, 0, 0, 0}).u8(0);
    Bytes ot3 = Bytes().u16(0).u16(1).u16(0).u16(6 + 21).u16(0x0301);
    ot3.add(Bytes().u16(6).u8(1).u8(1).u8(1).u8(0).i16(-44).add({0, 0, 0, 0, 0, 0}).add({0, 0, 0, 0, 0, 0}).u8(0));
    struct Case {
        const char* what;
        Bytes table;
        unsigned glyphs;
        int value;
    } cases[] = {
        {"a minimum subtable does not count",
         ot_kern({format0(0x0003, {{3, 4, -100}}), format0(0x0001, {{3, 4, -10}})}), 50, -10},
        {"two horizontal subtables sum", ot_kern({format0(0x0001, {{3, 4, -100}}), format0(0x0001, {{3, 4, -10}})}), 50,
         -110},
        {"a cross-stream subtable does not count", ot_kern({format0(0x0005, {{3, 4, -100}})}), 50, 0},
        {"Apple layout, only vertical", apple_vertical, 50, 0},
        {"format 2", ot_kern({format2(6, false)}), 50, -31},
        {"format 2, Apple layout", Bytes().u32(0x00010000).u32(1).add(format2(8, true)), 50, -31},
        {"format 3, Apple layout", apple_format3, 50, -44},
        {"format 3 in the OpenType layout is not read", ot3, 50, 0},
        {"sums clamp", ot_kern({format0(0x0001, {{3, 4, -20000}}), format0(0x0001, {{3, 4, -20000}})}), 50, -32768},
    };
    for (const Case& c : cases) EXPECT_EQ(face_with({{"kern", c.table}}, c.glyphs).kern(3, 4), c.value) << c.what;
}

TEST(KernTable, Format2GlyphBeyondTheFaceUsesClassZero) {
    Bytes t = ot_kern({format2(6, false)});
    auto subs = kern::subtables(Data(t.v));
    ASSERT_EQ(subs.size(), 1u);
    // With 4 glyphs, glyph 4 lies beyond the face: its right class value is
    // 0, so the pair reads the array's first entry.
    EXPECT_EQ(kern::value(Data(t.v), subs[0], 4, 3, 4), -5);
    EXPECT_EQ(kern::value(Data(t.v), subs[0], 50, 3, 4), -31);
    EXPECT_EQ(kern::value(Data(t.v), subs[0], 50, 4, 4), -17);
}

TEST(KernTable, SplittingStopsAfterAShortLength) {
    Bytes t;
    // The header claims three subtables, but the first gives its length as 2, less than its own
    // 6-byte header. It is still listed, at offset 4 after the table header, and nothing after it
    // is.
    t.u16(0).u16(3).u16(0).u16(2).u16(0x0001).u16(0).u16(0).u16(0).u16(0);
    auto subs = kern::subtables(Data(t.v));
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].offset, 4u);
    EXPECT_TRUE(subs[0].horizontal);
}

TEST(LayoutPrimitives, CoverageAndClassEdges) {
    // One range covers glyphs 10 to 12 with start index 65535. Glyph 11 would have index 65536,
    // which is 0 in 16 bits.
    Bytes wrap = Bytes().u16(2).u16(1).u16(10).u16(12).u16(65535);
    Bytes classes = Bytes().u16(1).u16(10).u16(3).u16(7).u16(8).u16(9);
    Bytes ranges = Bytes().u16(2).u16(2).u16(5).u16(9).u16(1).u16(20).u16(30).u16(2);
    struct Case {
        const char* what;
        // The optional keeps a real index 0 apart from a glyph that is not covered. The results
        // are plain numbers, so they outlive the temporary tables they were read from.
        std::optional<std::uint16_t> got, want;
    } coverage_cases[] = {
        {"start index 65535, first glyph", layout::coverage(Data(wrap.v), 10), 65535},
        {"start index 65535, second glyph wraps", layout::coverage(Data(wrap.v), 11), 0},
        {"outside the range", layout::coverage(Data(wrap.v), 13), std::nullopt},
        {"format 1 hit", layout::coverage(Data(coverage1({2, 5, 9}).v), 9), 2},
        {"format 1 miss", layout::coverage(Data(coverage1({2, 5, 9}).v), 6), std::nullopt},
        {"short table", layout::coverage(Data(Bytes().u16(1).v), 1), std::nullopt},
    };
    for (const Case& c : coverage_cases) EXPECT_EQ(c.got, c.want) << c.what;
    struct ClassCase {
        std::uint16_t glyph, want;
        const Bytes* table;
    } class_cases[] = {{9, 0, &classes}, {10, 7, &classes}, {12, 9, &classes}, {13, 0, &classes},
                       {4, 0, &ranges},  {7, 1, &ranges},   {25, 2, &ranges},  {31, 0, &ranges}};
    for (const ClassCase& c : class_cases) EXPECT_EQ(layout::class_def(Data(c.table->v), c.glyph), c.want) << c.glyph;
}

}  // namespace TAVRINEL_FILE_LOCAL
