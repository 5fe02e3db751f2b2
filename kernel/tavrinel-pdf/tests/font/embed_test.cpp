/*
 * Checks the PDF objects that write_font makes for one font. Most tests build a small TrueType
 * face from tables made here, change one table or field, and pass it with a map of used glyphs to
 * write, which returns the objects. The expected strings rely on a fixed numbering: 1 is the Type0
 * font, 2 the font program, 3 the descriptor, 4 the descendant font and 5 the ToUnicode map. The
 * helpers then pull a single value out of a dictionary or inflate a stream. Several tests reach
 * into the table list by index, so its order must stay as it is.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "fonts.h"
#include "tavrinel-pdf/font/cff.h"
#include "tavrinel-pdf/font/truetype.h"
#include "tavrinel-pdf/font_entry.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace pdf_test;
namespace font = tavrinel_pdf::font;
namespace object = tavrinel_pdf::object;

// A name table with one Windows English record per (id, text), ASCII only.
Bytes name_table(const std::vector<std::pair<unsigned, std::string>>& names) {
    Writer w, strings;
    // The header takes 6 bytes and each record 12, so the strings start at 6 + 12n: at byte 30 for
    // two names.
    w.u16(0).u16(static_cast<unsigned>(names.size())).u16(static_cast<unsigned>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        w.u16(3).u16(1).u16(0x409).u16(id).u16(static_cast<unsigned>(2 * text.size()));
        // The offset is taken before the text is appended, so it points at the start of this text.
        // With "Test-Regular" and "Test", the records hold length 24 at offset 0 and length 8 at
        // offset 24, as each character takes two bytes.
        w.u16(static_cast<unsigned>(strings.v.size()));
        for (char c : text) strings.u16(static_cast<unsigned char>(c));
    }
    return w.add(strings.v).v;
}

// The angle is 16.16 fixed point, so -12 degrees is passed as -12 * 65536. It fills bytes 4 to 7,
// and the final resize cuts the table where length is shorter: a length of 6 leaves only half of
// the angle.
Bytes post_table(std::int32_t italic_fixed, std::size_t length = 32) {
    Writer w;
    w.u32(0x00030000).u32(static_cast<std::uint32_t>(italic_fixed)).pad_to(length);
    w.v.resize(length);
    return w.v;
}

// The weight is at byte 4 and the cap height at bytes 88 and 89. A length of 89 therefore cuts the
// cap height in two, which lets a test check that a partial field is not read.
Bytes os2_table(unsigned version, unsigned weight, int cap_height, std::size_t length = 96) {
    Writer w;
    w.u16(version).i16(500).u16(weight).pad_to(88).i16(cap_height).pad_to(length);
    w.v.resize(length);
    return w.v;
}

struct FaceSpec {
    unsigned glyphs = 12, h_metrics = 12;
    // The name table must stay first: tests drop it by erasing the first element.
    Tables extra = {{"name", name_table({{6, "Test-Regular"}, {1, "Test"}})},
                    {"OS/2", os2_table(2, 400, 700)},
                    {"post", post_table(0)}};
};

// Tests address these tables by position: head is 0, loca 3 and hmtx 5, with the extra tables
// after them. A new table put in between would make those tests damage the wrong one.
Tables tables_of(const FaceSpec& spec) {
    std::vector<Bytes> glyphs;
    for (unsigned i = 0; i < spec.glyphs; ++i) glyphs.push_back(simple_glyph(12, static_cast<std::uint8_t>(i)));
    auto [glyf, loca] = outlines(glyphs, false);
    Writer hmtx;
    // Glyph i is 500 + i units wide, so a width in the output shows which glyph it came from: 503
    // is glyph 3.
    for (unsigned i = 0; i < spec.h_metrics; ++i) hmtx.u16(500 + i).i16(0);
    Tables t = {
        {"head", head()}, {"hhea", hhea(spec.h_metrics)}, {"maxp", maxp(spec.glyphs)}, {"loca", loca}, {"glyf", glyf},
        {"hmtx", hmtx.v}};
    t.insert(t.end(), spec.extra.begin(), spec.extra.end());
    return t;
}

struct Written {
    object::Objects objects;
    std::uint64_t type0 = 0;
    // A number without a body gives an empty string, so a missing object shows up as a failed
    // comparison.
    std::string body(std::uint64_t n) const { return objects.body(n) ? *objects.body(n) : std::string(); }
    // The dictionary of a stream object, and its data inflated.
    std::string dict(std::uint64_t n) const {
        std::string b = body(n);
        return b.substr(0, b.find("\nstream\n"));
    }
    // Call this only for a stream object, as the markers are not checked for. The 8 is the length
    // of the opening marker, and the end is searched from the back so that packed bytes resembling
    // the marker cannot cut the data short. Data that inflates to more than 4 MiB, or does not
    // inflate, comes back empty.
    Bytes data(std::uint64_t n) const {
        std::string b = body(n);
        std::size_t from = b.find("\nstream\n") + 8, to = b.rfind("\nendstream");
        Bytes packed(b.begin() + from, b.begin() + to), out(1 << 22);
        uLongf size = out.size();
        if (uncompress(out.data(), &size, packed.data(), packed.size()) != Z_OK) return {};
        out.resize(size);
        return out;
    }
    std::string text(std::uint64_t n) const {
        Bytes d = data(n);
        return {d.begin(), d.end()};
    }
};

// The Type0 number is reserved before write_font adds anything, which makes it object 1. The face
// is taken by value, so a test can pass the same face again and compare with it afterwards. A
// glyph mapped to nullopt is used but has no text.
Written write(tavrinel_font::Face face, const std::map<std::uint16_t, std::optional<std::string>>& glyphs) {
    Written w;
    w.type0 = w.objects.reserve();
    font::FontEntry entry{std::move(face), glyphs, w.type0};
    font::write_font(w.objects, entry);
    return w;
}

TEST(WriteFont, WritesTheFiveObjectsOfATrueTypeFont) {
    auto face = parse(sfnt(tables_of({})));
    Written w = write(face, {{3, "f"}, {4, "i"}, {5, std::nullopt}, {9, "\xF0\x9F\x98\x80"}});
    ASSERT_EQ(w.objects.size(), 5u);
    auto program = font::subset_truetype(face, {3, 4, 5, 9});
    EXPECT_EQ(w.data(2), *program);
    // The length is measured between the stream markers instead of being written out, because the
    // packed size may vary with the zlib in use.
    EXPECT_EQ(w.dict(2), "<< /Length1 " + std::to_string(program->size()) + " /Filter /FlateDecode /Length " +
                             std::to_string(w.body(2).find("\nendstream") - w.body(2).find("\nstream\n") - 8) + " >>");
    EXPECT_EQ(w.body(3),
              "<< /Type /FontDescriptor /FontName /DIBVOK+Test-Regular /Flags 4 /FontBBox [-50 -200 950 800] "
              "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 92 /FontFile2 2 0 R >>");
    // Consecutive ids share one array in /W: 3, 4 and 5 form a run, and 9 starts another.
    EXPECT_EQ(w.body(4),
              "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DIBVOK+Test-Regular /CIDSystemInfo << /Registry "
              "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 3 0 R /DW 0 /W [3 [503 504 505] 9 "
              "[509]] /CIDToGIDMap /Identity >>");
    // Glyph 5 has no text, so only three of the four glyphs are listed. The text of glyph 9 is
    // U+1F600, beyond 16 bits, and is written as the surrogate pair D83D DE00.
    EXPECT_EQ(
        w.text(5),
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 "
        "begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n3 beginbfchar\n<0003> <0066>\n<0004> "
        "<0069>\n<0009> <D83DDE00>\nendbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    EXPECT_EQ(w.body(1),
              "<< /Type /Font /Subtype /Type0 /BaseFont /DIBVOK+Test-Regular /Encoding /Identity-H /DescendantFonts "
              "[4 0 R] /ToUnicode 5 0 R >>");
}

TEST(WriteFont, TheSubsetTagFollowsTheNameAndTheGlyphs) {
    auto face = parse(sfnt(tables_of({})));
    // The 11 skips "/BaseFont /", which leaves the six letters in front of the plus sign.
    auto tag = [&](std::map<std::uint16_t, std::optional<std::string>> glyphs) {
        std::string b = write(face, glyphs).body(1);
        std::size_t at = b.find("/BaseFont /") + 11;
        return b.substr(at, 6);
    };
    // The same four glyphs as in the five-object test give the same tag, though their texts
    // differ.
    EXPECT_EQ(tag({{3, "a"}, {4, {}}, {5, {}}, {9, {}}}), "DIBVOK") << "texts do not count";
    EXPECT_EQ(tag({{3, {}}, {4, {}}}), tag({{4, {}}, {3, {}}}));
    EXPECT_NE(tag({{3, {}}, {4, {}}}), tag({{3, {}}, {5, {}}}));
    FaceSpec nameless;
    nameless.extra.erase(nameless.extra.begin());
    EXPECT_EQ(write(parse(sfnt(tables_of(nameless))), {}).body(1).substr(0, 60),
              "<< /Type /Font /Subtype /Type0 /BaseFont /VIAUCI+ /Encoding ")
        << "no name at all: the tag of the empty string and nothing after the +";
}

// Name 6 wins when it has text. Otherwise the family name is used, keeping only printable ASCII
// without spaces; the result may be empty.
TEST(WriteFont, BaseName) {
    struct Case {
        const char* name;
        std::optional<Bytes> name_table;
        std::string family;
        std::string base;
    };
    const Case cases[] = {
        {"the PostScript name", name_table({{6, "Test-Bold"}, {1, "Test"}}), "Test", "Test-Bold"},
        {"an empty PostScript name", name_table({{6, ""}}), "My Family", "MyFamily"},
        {"no PostScript name", name_table({{1, "Test"}}), "Deja Vu Sans", "DejaVuSans"},
        // The name writer escapes the delimiters.
        {"non-ASCII letters dropped", std::nullopt, "Тест Sans\x7F(1)", "Sans#281#29"},
        {"nothing printable", std::nullopt, "\xD0\xA2", ""},
    };
    for (const Case& c : cases) {
        FaceSpec spec;
        spec.extra.erase(spec.extra.begin());
        if (c.name_table) spec.extra.push_back({"name", *c.name_table});
        auto face = parse(sfnt(tables_of(spec)));
        // Set after parsing, so the fallback uses this family and not the one the name table may
        // have given.
        face.family = c.family;
        std::string b = write(face, {}).body(1);
        std::size_t at = b.find("+") + 1;
        EXPECT_EQ(b.substr(at, b.find(" /Encoding") - at), c.base) << c.name;
    }
}

// The given tables replace all the default extras, so a table the case leaves out is really
// absent. A weight of 0 keeps what parsing found.
std::string descriptor_of(const Tables& extra, std::uint16_t weight = 0) {
    FaceSpec spec;
    spec.extra = extra;
    auto face = parse(sfnt(tables_of(spec)));
    if (weight) face.weight_class = weight;
    return write(face, {{1, {}}}).body(3);
}

// The space after the key keeps a short key such as W from matching a longer one. A plain value
// ends at the next space; an array ends where its brackets balance, so "[3 [503 504 505] 9 [509]]"
// comes back whole. A missing key gives "?".
std::string entry(const std::string& dict, const std::string& key) {
    std::size_t at = dict.find("/" + key + " ");
    if (at == std::string::npos) return "?";
    at += key.size() + 2;
    std::size_t end = dict.find(' ', at);
    if (dict[at] == '[') {
        int depth = 0;
        for (end = at; end < dict.size(); ++end) {
            depth += dict[end] == '[' ? 1 : dict[end] == ']' ? -1 : 0;
            if (depth == 0) break;
        }
        ++end;
    }
    return dict.substr(at, end - at);
}

TEST(WriteFont, DescriptorValues) {
    struct Case {
        const char* name;
        Tables extra;
        std::string key, value;
        std::uint16_t weight = 0;
    };
    // Flags are 4 for symbolic plus 64 for italic, hence 68. The StemV values lie on a line from
    // 10 at weight 100 to 230 at weight 900, or 0.275 per unit: 400 gives 92.5, written as 92.
    // Weights outside that range take the value of the nearer end.
    const Case cases[] = {
        {"italic -12", {{"post", post_table(-12 * 65536)}}, "ItalicAngle", "-12"},
        {"italic -12 flags", {{"post", post_table(-12 * 65536)}}, "Flags", "68"},
        {"italic -9.5", {{"post", post_table(-9 * 65536 - 32768)}}, "ItalicAngle", "-9.5"},
        {"upright flags", {{"post", post_table(0)}}, "Flags", "4"},
        {"post of 6 bytes", {{"post", post_table(-12 * 65536, 6)}}, "ItalicAngle", "0"},
        {"no post", {}, "Flags", "4"},
        {"OS/2 version 2 cap height", {{"OS/2", os2_table(2, 400, 712)}}, "CapHeight", "712"},
        {"OS/2 version 1: the ascender", {{"OS/2", os2_table(1, 400, 712)}}, "CapHeight", "800"},
        {"OS/2 of 89 bytes: the ascender", {{"OS/2", os2_table(3, 400, 712, 89)}}, "CapHeight", "800"},
        {"weight 50", {}, "StemV", "10", 50},
        {"weight 100", {}, "StemV", "10", 100},
        {"weight 400", {}, "StemV", "92", 400},
        {"weight 700", {}, "StemV", "175", 700},
        {"weight 900", {}, "StemV", "230", 900},
        {"weight 1000", {}, "StemV", "230", 1000},
        {"no OS/2: weight 400", {}, "StemV", "92"},
    };
    for (const Case& c : cases) EXPECT_EQ(entry(descriptor_of(c.extra, c.weight), c.key), c.value) << c.name;
}

TEST(WriteFont, FontBoxFromHead) {
    struct Case {
        const char* name;
        std::size_t head_length;
        std::string box;
    };
    // The box fills bytes 36 to 43 of head, two bytes a side. A cut at 40 loses the last two
    // sides, and a cut at 41 leaves half of the third, which also counts as 0.
    const Case cases[] = {{"whole head", 54, "[-50 -200 950 800]"},
                          {"head of 40 bytes", 40, "[-50 -200 0 0]"},
                          {"head of 41 bytes", 41, "[-50 -200 0 0]"}};
    for (const Case& c : cases) {
        Tables t = tables_of({});
        t[0].second.resize(c.head_length);
        EXPECT_EQ(entry(write(parse(sfnt(t)), {{1, {}}}).body(3), "FontBBox"), c.box) << c.name;
    }
    // Units per em 2048: every length is scaled to thousandths of the em.
    Tables t = tables_of({});
    // Byte 18 of head holds the units per em. A side of 950 becomes 950 * 1000 / 2048 = 463.8672,
    // rounded to four decimals.
    tavrinel_base::store_be16(t[0].second.data() + 18, 2048);
    EXPECT_EQ(entry(write(parse(sfnt(t)), {{1, {}}}).body(3), "FontBBox"), "[-24.4141 -97.6563 463.8672 390.625]");
}

TEST(WriteFont, Widths) {
    struct Case {
        const char* name;
        FaceSpec spec;
        std::vector<std::uint16_t> glyphs;
        std::string w;
        unsigned upem = 1000;
    };
    FaceSpec few;
    // Only glyphs 0 to 3 have their own advance, so glyphs 4 and 11 repeat the 503 of glyph 3.
    few.h_metrics = 4;
    const Case cases[] = {
        {"runs of consecutive ids", {}, {3, 4, 5, 9}, "[3 [503 504 505] 9 [509]]"},
        {"one glyph", {}, {0}, "[0 [500]]"},
        {"nothing used", {}, {}, "[]"},
        {"past numberOfHMetrics: the last advance", few, {2, 3, 4, 11}, "[2 [502 503 503] 11 [503]]"},
        {"units per em 2048", {}, {1}, "[1 [244.6289]]", 2048},
    };
    for (const Case& c : cases) {
        Tables t = tables_of(c.spec);
        tavrinel_base::store_be16(t[0].second.data() + 18, static_cast<std::uint16_t>(c.upem));
        std::map<std::uint16_t, std::optional<std::string>> glyphs;
        for (std::uint16_t g : c.glyphs) glyphs[g] = std::nullopt;
        EXPECT_EQ(entry(write(parse(sfnt(t)), glyphs).body(4), "W"), c.w) << c.name;
    }
    // An hmtx too short for the glyph's metric gives 0.
    Tables t = tables_of({});
    // Three whole metrics of four bytes and one byte more: glyph 2 still reads 502, while the
    // metric of glyph 3 is incomplete.
    t[5].second.resize(4 * 3 + 1);
    EXPECT_EQ(entry(write(parse(sfnt(t)), {{2, {}}, {3, {}}}).body(4), "W"), "[2 [502 0]]");
}

TEST(WriteFont, ToUnicodeInBlocksOfAHundred) {
    FaceSpec spec;
    spec.glyphs = spec.h_metrics = 300;
    auto face = parse(sfnt(tables_of(spec)));
    std::map<std::uint16_t, std::optional<std::string>> glyphs;
    // The ten multiples of 26 below 260 get no text, and glyph 1 gets an empty one below. That
    // leaves 249 entries, in blocks of 100, 100 and 49.
    for (std::uint16_t g = 0; g < 260; ++g)
        glyphs[g] = g % 26 == 0 ? std::optional<std::string>() : std::string(1, 'a' + g % 26);
    glyphs[1] = "";  // empty texts are not listed
    std::string cmap = write(face, glyphs).text(5);
    std::vector<std::string> counts;
    // Each block header has its entry count at the start of the line, so the text between the line
    // start and the match is that count.
    for (std::size_t at = 0; (at = cmap.find(" beginbfchar\n", at)) != std::string::npos; ++at) {
        std::size_t line = cmap.rfind('\n', at) + 1;
        counts.push_back(cmap.substr(line, at - line));
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"100", "100", "49"}));
    EXPECT_EQ(cmap.find("<0001>"), std::string::npos);
    EXPECT_EQ(cmap.find("<001A>"), std::string::npos);
    EXPECT_NE(cmap.find("<0002> <0063>\n"), std::string::npos);

    // With no text to map, no block is opened, not even one with a count of 0.
    std::string none = write(face, {{3, {}}, {4, ""}}).text(5);
    EXPECT_EQ(none.find("bfchar"), std::string::npos);
    EXPECT_NE(none.find("endcodespacerange\nendcmap\n"), std::string::npos);
}

// A font with CFF outlines goes into FontFile3, and its descendant font has no CIDToGIDMap, unlike
// the TrueType case.
TEST(WriteFont, CffFontsAreCidFontType0WithAnOpenTypeProgram) {
    Bytes source = read_file(data_path("fonts/cid-several-fd.otf"));
    auto face = parse(source);
    Written w = write(face, {{1, "A"}, {6, "\xE3\x81\x82"}});
    EXPECT_TRUE(w.dict(2).starts_with("<< /Subtype /OpenType /Filter /FlateDecode")) << w.dict(2);
    EXPECT_EQ(w.data(2), *font::subset_cff(face, {1, 6}));
    EXPECT_NE(w.body(3).find(" /FontFile3 2 0 R >>"), std::string::npos);
    EXPECT_NE(w.body(4).find("/Subtype /CIDFontType0 "), std::string::npos);
    EXPECT_EQ(w.body(4).find("CIDToGIDMap"), std::string::npos);
    EXPECT_NE(w.text(5).find("<0006> <3042>"), std::string::npos);
}

TEST(WriteFont, WhateverCannotBeSubsetGoesInWhole) {
    // Without loca the outlines cannot be located, so no TrueType subset can be made; element 3 is
    // that table.
    Tables no_loca = tables_of({});
    no_loca.erase(no_loca.begin() + 3);
    auto face = parse(sfnt(no_loca));
    Written w = write(face, {{1, {}}});
    EXPECT_EQ(w.data(2), font::whole_font(face));
    EXPECT_NE(w.dict(2).find("/Length1 " + std::to_string(font::whole_font(face).size())), std::string::npos);

    auto cff = parse(read_file(data_path("fonts/cid-one-fd.otf")));
    std::map<std::uint16_t, std::optional<std::string>> all;
    // With every glyph used, subset_cff returns nothing, which leads to the same fallback by
    // another route.
    for (std::uint16_t g = 0; g < cff.num_glyphs; ++g) all[g] = std::nullopt;
    EXPECT_EQ(write(cff, all).data(2), font::whole_font(cff)) << "no smaller subset: the whole font";
}

TEST(WriteFont, AFontWithGlyfAndCffIsTrueType) {
    FaceSpec spec;
    // The eight filler bytes only make the table present: glyf decides the kind of font even with
    // a CFF table beside it.
    spec.extra.push_back({"CFF ", Bytes(8, 1)});
    Written w = write(parse(sfnt(tables_of(spec))), {{1, {}}});
    EXPECT_NE(w.body(4).find("/CIDFontType2 "), std::string::npos);
    EXPECT_NE(w.body(3).find("/FontFile2 "), std::string::npos);
}

}  // namespace TAVRINEL_FILE_LOCAL
