#include "tavrinel-pdf/cff_subset.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cff.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
namespace cff = tavrinel_pdf::cff_subset;

TEST(CffIndex, Parse) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        std::uint32_t count = 0;
        std::size_t end = 0;
    };
    const Case cases[] = {
        {"empty", {0, 0}, true, 0, 2},
        {"two items", {0, 2, 1, 1, 2, 4, 'a', 'b', 'c'}, true, 2, 9},
        {"three-byte offsets", {0, 1, 3, 0, 0, 1, 0, 0, 2, 'z'}, true, 1, 10},
        {"items may be empty", {0, 2, 1, 1, 1, 1}, true, 2, 6},
        {"offSize 0", {0, 1, 0, 1, 1}, false},
        {"offSize 5", {0, 1, 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
        {"first offset not 1", {0, 1, 1, 2, 3, 'a', 'b'}, false},
        {"offset 0", {0, 2, 1, 1, 0, 2, 'a'}, false},
        {"offsets going back", {0, 2, 1, 1, 3, 2, 'a', 'b'}, false},
        {"data past the table", {0, 1, 1, 1, 4, 'a', 'b'}, false},
        {"offsets past the table", {0, 2, 1, 1, 2}, false},
        {"count cut short", {0}, false},
    };
    for (const Case& c : cases) {
        auto index = cff::Index::parse(span_of(c.bytes), 0);
        ASSERT_EQ(index.has_value(), c.ok) << c.name;
        if (!index) continue;
        EXPECT_EQ(index->count, c.count) << c.name;
        EXPECT_EQ(index->end, c.end) << c.name;
    }
    Bytes two = cases[1].bytes;
    auto index = cff::Index::parse(span_of(two), 0);
    EXPECT_EQ(std::string(index->get(0)->begin(), index->get(0)->end()), "a");
    EXPECT_EQ(std::string(index->get(1)->begin(), index->get(1)->end()), "bc");
    EXPECT_FALSE(index->get(2));
    // An INDEX further into the table counts from its own start.
    Bytes later = {9, 9, 9, 0, 1, 1, 1, 2, 'q'};
    auto at3 = cff::Index::parse(span_of(later), 3);
    ASSERT_TRUE(at3);
    EXPECT_EQ(at3->end, 9u);
    EXPECT_EQ((*at3->get(0))[0], 'q');
}

TEST(CffDict, Parse) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
        std::vector<std::int32_t> values = {};  // the integer operands of the first entry
    };
    std::vector<Case> cases = {
        {"empty", {}, true},
        {"small integer", {139, 17}, true, {0}},
        {"lowest and highest one-byte", {32, 246, 17}, true, {-107, 107}},
        {"two-byte positive", {247, 0, 250, 255, 17}, true, {108, 1131}},
        {"two-byte negative", {251, 0, 254, 255, 17}, true, {-108, -1131}},
        {"three-byte", {28, 0xFF, 0xFE, 17}, true, {-2}},
        {"five-byte", {29, 0, 1, 0, 0, 17}, true, {65536}},
        {"real 1E3", {30, 0x1B, 0x3F, 17}, true},
        {"real ending in the low nibble", {30, 0x2A, 0x5F, 17}, true},
        {"real with the nibble d", {30, 0x1D, 0xFF, 17}, false},
        {"real cut before its f", {30, 0x1B}, false},
        {"real whose high f has a low digit", {30, 0x12, 0xF1, 17}, false},
        {"real with no digit", {30, 0xAF, 17}, false},
        {"two-byte operator", {139, 140, 139, 12, 30}, true, {0, 1, 0}},
        {"two-byte operator cut", {12}, false},
        {"an operator twice", {139, 17, 140, 17}, false},
        {"an operand left at the end", {139, 17, 140}, false},
        {"byte 22", {22, 17}, false},
        {"byte 27", {27, 17}, false},
        {"byte 31", {31, 17}, false},
        {"byte 255", {255, 17}, false},
        {"three-byte cut", {28, 0}, false},
        {"five-byte cut", {29, 0, 0, 0}, false},
        {"two-byte cut", {247}, false},
    };
    Bytes many(48, 139);
    many.push_back(6);
    cases.push_back({"48 operands", many, true, std::vector<std::int32_t>(48, 0)});
    many.insert(many.begin(), 139);
    cases.push_back({"49 operands", many, false});
    for (const Case& c : cases) {
        auto dict = cff::Dict::parse(span_of(c.bytes));
        ASSERT_EQ(dict.has_value(), c.ok) << c.name;
        if (!dict || c.values.empty()) continue;
        std::vector<std::int32_t> got;
        for (const cff::Operand& o : dict->entries[0].operands) got.push_back(o.value);
        EXPECT_EQ(got, c.values) << c.name;
    }
}

TEST(CffDict, OperandSpansAndValues) {
    Bytes bytes = {139, 247, 0, 18, 30, 0x1F, 140, 6, 138, 20};
    auto dict = cff::Dict::parse(span_of(bytes));
    ASSERT_TRUE(dict);
    ASSERT_EQ(dict->entries.size(), 3u);
    EXPECT_EQ(dict->entries[0].op, 18);
    EXPECT_EQ(dict->values(18, 2), (std::vector<std::uint32_t>{0, 108}));
    EXPECT_FALSE(dict->values(18, 1)) << "the count must match";
    EXPECT_FALSE(dict->values(6, 2)) << "a real number is no value";
    EXPECT_FALSE(dict->values(20, 1)) << "nor is a negative one";
    EXPECT_FALSE(dict->values(17, 1)) << "nor an absent operator";
    auto field = dict->field();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->start, 1u);
    EXPECT_EQ(field->end, 3u);
    EXPECT_EQ(field->value, 108u);
}

TEST(CffRelocate, RewritesEachFieldInFiveBytes) {
    Bytes dict = {139, 15, 247, 0, 17, 139, 139, 12, 30};
    std::vector<cff::Field> fields = {{2, 4, 108}, {0, 1, 0}};  // out of order: sorted first
    auto plus = [](std::uint32_t v) { return std::optional(v + 1000); };
    EXPECT_EQ(cff::relocate(span_of(dict), fields, plus),
              (Bytes{29, 0, 0, 3, 232, 15, 29, 0, 0, 4, 84, 17, 139, 139, 12, 30}));
    auto same = [](std::uint32_t v) { return std::optional(v); };
    EXPECT_EQ(cff::relocate(span_of(dict), fields, same),
              (Bytes{29, 0, 0, 0, 0, 15, 29, 0, 0, 0, 108, 17, 139, 139, 12, 30}));

    auto none = [](std::uint32_t) { return std::optional<std::uint32_t>(); };
    EXPECT_FALSE(cff::relocate(span_of(dict), fields, none)) << "a mapping that fails";
    auto huge = [](std::uint32_t) { return std::optional<std::uint32_t>(0x80000000); };
    EXPECT_FALSE(cff::relocate(span_of(dict), fields, huge)) << "beyond a signed 32-bit integer";
    EXPECT_FALSE(cff::relocate(span_of(dict), {{0, 4, 1}, {2, 4, 1}}, same)) << "overlapping fields";
    EXPECT_FALSE(cff::relocate(span_of(dict), {{20, 21, 1}}, same)) << "a field past the DICT";
}

TEST(CffIndexWriter, ChoosesTheSmallestOffsetSize) {
    struct Case {
        std::size_t items, each;
        std::uint8_t off_size;
    };
    const Case cases[] = {{1, 254, 1}, {1, 255, 2}, {2, 32767, 2}, {1, 65535, 3}};
    for (const Case& c : cases) {
        std::vector<Bytes> storage(c.items, Bytes(c.each, 7));
        std::vector<cff::Bytes> items(storage.begin(), storage.end());
        auto out = cff::index(items);
        ASSERT_TRUE(out);
        EXPECT_EQ((*out)[2], c.off_size) << c.items << " x " << c.each;
        EXPECT_EQ(*out, index_of(storage));
    }
    // 300 items totalling 70,000 bytes.
    std::vector<Bytes> storage(300, Bytes(233, 1));
    storage[0].resize(233 + 100);
    std::vector<cff::Bytes> items(storage.begin(), storage.end());
    auto out = cff::index(items);
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)[2], 3);
    EXPECT_EQ(cff::index({}), (Bytes{0, 0}));
    std::vector<cff::Bytes> too_many(65536);
    EXPECT_FALSE(cff::index(too_many));
}

TEST(CffCharset, IdentityOnly) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t glyphs;
        std::optional<std::size_t> end;
    };
    const Case cases[] = {
        {"format 0", {0, 0, 1, 0, 2, 0, 3}, 4, 7},
        {"format 0 out of order", {0, 0, 1, 0, 3, 0, 2}, 4, {}},
        {"format 1", {1, 0, 1, 2}, 4, 4},
        {"format 1 in two ranges", {1, 0, 1, 0, 0, 2, 1}, 4, 7},
        {"format 1 past numGlyphs", {1, 0, 1, 5}, 4, {}},
        {"format 2", {2, 0, 1, 0, 2}, 4, 5},
        {"format 2 starting at 2", {2, 0, 2, 0, 1}, 4, {}},
        {"a lone .notdef", {0}, 1, 1},
        {"format 3", {3, 0, 1, 0, 2}, 4, {}},
        {"cut short", {0, 0, 1, 0}, 4, {}},
    };
    for (const Case& c : cases) {
        auto range = cff::identity_charset(span_of(c.bytes), 0, c.glyphs);
        ASSERT_EQ(range.has_value(), c.end.has_value()) << c.name;
        if (range) EXPECT_EQ(range->end, *c.end) << c.name;
    }
}

TEST(CffFdSelect, ValidOnly) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t glyphs, fds;
        std::optional<std::size_t> end;
    };
    const Case cases[] = {
        {"format 0", {0, 0, 1, 0}, 3, 2, 4},
        {"format 0 with an unknown Font DICT", {0, 0, 2, 0}, 3, 2, {}},
        {"format 0 cut short", {0, 0, 1}, 3, 2, {}},
        {"format 3", {3, 0, 2, 0, 0, 0, 0, 2, 1, 0, 5}, 5, 2, 11},
        {"format 3 not from glyph 0", {3, 0, 1, 0, 1, 0, 0, 5}, 5, 1, {}},
        {"format 3 ranges not rising", {3, 0, 2, 0, 0, 0, 0, 0, 1, 0, 5}, 5, 2, {}},
        {"format 3 range past numGlyphs", {3, 0, 2, 0, 0, 0, 0, 5, 0, 0, 5}, 5, 1, {}},
        {"format 3 with an unknown Font DICT", {3, 0, 1, 0, 0, 1, 0, 5}, 5, 1, {}},
        {"format 3 wrong sentinel", {3, 0, 1, 0, 0, 0, 0, 4}, 5, 1, {}},
        {"format 3 no ranges", {3, 0, 0, 0, 5}, 5, 1, {}},
        {"format 3 more ranges than glyphs", {3, 0, 3, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 2}, 2, 1, {}},
        {"format 1", {1, 0, 0}, 2, 1, {}},
    };
    for (const Case& c : cases) {
        auto range = cff::fd_select(span_of(c.bytes), 0, c.glyphs, c.fds);
        ASSERT_EQ(range.has_value(), c.end.has_value()) << c.name;
        if (range) EXPECT_EQ(range->end, *c.end) << c.name;
    }
}

TEST(CffSubset, EmptiesTheUnusedGlyphsInPlace) {
    Cff source = build_cff({});
    auto out = cff::subset(span_of(source.bytes), {3, 7}, 10);
    ASSERT_TRUE(out);
    expect_subset_of(source.bytes, *out, {3, 7});
    // Before the Top DICT nothing moves; the global subroutines keep their bytes.
    EXPECT_EQ(slice(*out, 0, source.top_index), slice(source.bytes, 0, source.top_index));
}

TEST(CffSubset, ShortOffsetsGrowAndEverythingAfterMoves) {
    Cff source = build_cff({.offset_width = 3});
    auto out = cff::subset(span_of(source.bytes), {1}, 10);
    ASSERT_TRUE(out);
    expect_subset_of(source.bytes, *out, {1});
    auto after = find_structures(*out), before = find_structures(source.bytes);
    ASSERT_TRUE(after && before);
    EXPECT_EQ(after->top.size(), before->top.size() + 4 * 2);
    auto top = cff::Dict::parse(span_of(after->top));
    EXPECT_EQ(top->values(15, 1)->at(0), source.charset + 8) << "the charset follows the longer Top DICT";
}

TEST(CffSubset, SeveralFontDictsWithAndWithoutSubroutines) {
    CffSpec spec;
    spec.fds = std::vector<FontDictSpec>(3);
    spec.fds[1].subrs.reset();
    spec.fds[2].font_ops = {139, 140, 12, 38};  // FontName
    spec.fd_select = Writer().u8(0).add({0, 1, 2, 0, 1, 2, 0, 1, 2, 0}).v;
    Cff source = build_cff(spec);
    auto out = cff::subset(span_of(source.bytes), {2, 4, 9}, 10);
    ASSERT_TRUE(out);
    expect_subset_of(source.bytes, *out, {2, 4, 9});
}

TEST(CffSubset, RefusesWhatItDoesNotPlainlyUnderstand) {
    struct Case {
        const char* name;
        Bytes table;
        std::set<std::uint16_t> used = {1};
        std::uint16_t glyphs = 10;
    };
    auto with = [](auto change) {
        CffSpec spec;
        change(spec);
        return build_cff(spec).bytes;
    };
    auto damaged = [](std::size_t (*where)(const Cff&), std::initializer_list<std::uint8_t> bytes) {
        Cff c = build_cff({});
        std::copy(bytes.begin(), bytes.end(), c.bytes.begin() + where(c));
        return c.bytes;
    };
    Bytes ok = build_cff({}).bytes;
    std::vector<Case> cases = {
        {"name-keyed", with([](CffSpec& s) { s.ros = false; })},
        {"a font set", with([](CffSpec& s) { s.font_set = true; })},
        {"a charset that is not the identity", with([](CffSpec& s) { s.charset = Writer().u8(2).u16(2).u16(8).v; })},
        {"Encoding in the Top DICT", with([](CffSpec& s) {
             s.top_ops = {139, 16};
         })},
        {"Private in the Top DICT", with([](CffSpec& s) {
             s.top_ops = {139, 139, 18};
         })},
        {"PostScript in the Top DICT", with([](CffSpec& s) {
             s.top_ops = {139, 12, 21};
         })},
        {"charstring type 1", with([](CffSpec& s) {
             s.top_ops = {140, 12, 6};
         })},
        {"CIDFontType 1", with([](CffSpec& s) {
             s.top_ops = {140, 12, 33};
         })},
        {"ROS with a real number", with([](CffSpec& s) { s.ros = false, s.top_ops = {139, 30, 0x1F, 139, 12, 30}; })},
        {"257 Font DICTs", with([](CffSpec& s) { s.fds = std::vector<FontDictSpec>(257, FontDictSpec{.subrs = {}}); })},
        {"a Font DICT operator outside the list", with([](CffSpec& s) {
             s.fds[0].font_ops = {139, 12, 31};
         })},
        {"a Font DICT without Private", with([](CffSpec& s) { s.fds[0].has_private = false; })},
        {"a Private DICT operator outside the list", with([](CffSpec& s) {
             s.fds[0].private_ops = {139, 13};
         })},
        {"a Private DICT ending in an operand", with([](CffSpec& s) {
             s.fds[0].private_ops = {139, 6, 139};
         })},
        {"Subrs before the end of the Private DICT", with([](CffSpec& s) { s.fds[0].subrs_offset = 0; })},
        {"Subrs past the table", with([](CffSpec& s) { s.fds[0].subrs_offset = 100000; })},
        {"an FDSelect naming a missing Font DICT",
         with([](CffSpec& s) { s.fd_select = Writer().u8(3).u16(1).u16(0).u8(1).u16(10).v; })},
        {"a charset inside the CharStrings", with([](CffSpec& s) { s.charset_in_glyph = 2; })},
        {"an FDSelect inside the CharStrings", with([](CffSpec& s) { s.fd_select_in_glyph = 2; })},
        {"a Private DICT among the global subroutines", with([](CffSpec& s) { s.private_in_gsubr = 0; })},
        {"the charset named twice in the Top DICT", with([](CffSpec& s) {
             s.top_ops = {139, 15};
         })},
        {"a glyph past numGlyphs", ok, {10}},
        {"numGlyphs 0", ok, {}, 0},
        {"numGlyphs other than the CharStrings count", ok, {1}, 11},
        {"every glyph used: nothing smaller", ok, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"major version 2", damaged([](const Cff&) -> std::size_t { return 0; }, {2})},
        {"header size 3", damaged([](const Cff&) -> std::size_t { return 2; }, {3})},
        {"offSize 0 in the header", damaged([](const Cff&) -> std::size_t { return 3; }, {0})},
        {"a CharStrings INDEX with offSize 5", damaged([](const Cff& c) { return c.charstrings + 2; }, {5})},
        {"a CharStrings INDEX not starting at 1", damaged([](const Cff& c) { return c.charstrings + 3; }, {2})},
        {"an FDArray INDEX going back", damaged([](const Cff& c) { return c.fd_array + 4; }, {0})},
        {"a Top DICT with a reserved byte", damaged([](const Cff& c) { return c.top_index + 5; }, {255})},
        {"a global subroutine INDEX running off", damaged([](const Cff& c) { return c.gsubr_end - 5; }, {0xFF})},
        {"a table of 3 bytes", {1, 0, 4}},
    };
    for (const Case& c : cases) EXPECT_FALSE(cff::subset(span_of(c.table), c.used, c.glyphs)) << c.name;
}

TEST(CffSubset, AcceptsTheNeighboursOfEachRefusal) {
    auto with = [](auto change) {
        CffSpec spec;
        change(spec);
        return build_cff(spec).bytes;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"undamaged", build_cff({}).bytes},
        {"256 Font DICTs", with([](CffSpec& s) { s.fds = std::vector<FontDictSpec>(256, FontDictSpec{.subrs = {}}); })},
        {"charstring type 2 and CIDFontType 0", with([](CffSpec& s) { s.top_ops = {141, 12, 6, 139, 12, 33}; })},
        {"CIDFontVersion and CIDFontRevision 1", with([](CffSpec& s) { s.top_ops = {140, 12, 31, 140, 12, 32}; })},
        {"names, notices and metrics in the Top DICT", with([](CffSpec& s) {
             s.top_ops = {139, 0, 140, 1, 139, 139, 139, 139, 5, 139, 12, 3, 140, 12, 31, 139, 12, 22};
         })},
        {"FontName and FontMatrix in a Font DICT",
         with([](CffSpec& s) { s.fds[0].font_ops = {139, 12, 38, 139, 139, 139, 139, 139, 139, 12, 7}; })},
        {"the hinting values of a Private DICT",
         with([](CffSpec& s) { s.fds[0].private_ops = {139, 12, 9, 139, 12, 14, 139, 12, 17, 139, 10, 139, 21}; })},
        {"an FDSelect of format 0", with([](CffSpec& s) { s.fd_select = Bytes(11, 0); })},
        {"no Subrs", with([](CffSpec& s) { s.fds[0].subrs.reset(); })},
        {"a charset of format 0", with([](CffSpec& s) {
             Writer w;
             w.u8(0);
             for (unsigned i = 1; i < 10; ++i) w.u16(i);
             s.charset = w.v;
         })},
    };
    for (const auto& [name, table] : cases) {
        auto out = cff::subset(span_of(table), {1}, 10);
        ASSERT_TRUE(out) << name;
        expect_subset_of(table, *out, {1});
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
