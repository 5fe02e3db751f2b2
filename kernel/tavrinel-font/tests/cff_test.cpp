/*
 * Builds small CFF fonts in memory and checks what Face::outline draws from them. A glyph starts
 * as numbers and operators that charstring turns into bytes; CffFont gathers the charstrings and
 * subroutines, cff_table lays them out, and cff_face wraps the table in an sfnt that draw plays
 * into a Recorder. The tests compare the success flag, the recorded pen text or both. The table
 * holds absolute offsets, so a change to the size or order of one CFF part has to reach the sums
 * in cff_table.
 */
#include <gtest/gtest.h>

#include <variant>

#include "sfnt.h"
#include "support.h"

using namespace font_test;

namespace TAVRINEL_FILE_LOCAL {

struct Op {
    int code;  // 1200 + n for the escaped operators
};
using Token = std::variant<double, Op, std::vector<std::uint8_t>>;

constexpr Op rmoveto{21}, hmoveto{22}, rlineto{5}, vhcurveto{30}, endchar{14}, callsubr{10}, callgsubr{29}, ret{11},
    flex1{1237};

Bytes charstring(std::initializer_list<Token> tokens) {
    Bytes b;
    for (const Token& t : tokens) {
        if (auto* v = std::get_if<double>(&t)) {
            double x = *v;
            // Whole numbers from -107 to 107 take one byte, the value plus 139, so 10 becomes 149.
            // Other whole numbers follow byte 28 in 16 bits and have to fit there; fractions
            // follow byte 255 as 16.16 fixed point, so 1.5 becomes 98304. That cast passes through
            // a signed integer because converting a negative double straight to unsigned is
            // undefined.
            if (x == static_cast<int>(x) && x >= -107 && x <= 107)
                b.u8(static_cast<unsigned>(static_cast<int>(x) + 139));
            else if (x == static_cast<int>(x))
                b.u8(28).i16(static_cast<int>(x));
            else
                b.u8(255).u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(x * 65536)));
        } else if (auto* op = std::get_if<Op>(&t)) {
            // flex1 has code 1237 and goes out as 12, then 37; rlineto is the single byte 5.
            if (op->code >= 1200)
                b.u8(12).u8(static_cast<unsigned>(op->code - 1200));
            else
                b.u8(static_cast<unsigned>(op->code));
        } else {
            for (std::uint8_t byte : std::get<std::vector<std::uint8_t>>(t)) b.u8(byte);
        }
    }
    return b;
}

// An empty INDEX is just its two-byte count. Otherwise there is one offset more than there are
// items, so the last item has an end too: items of 3 and 5 bytes give the offsets 1, 4 and 9.
Bytes index(const std::vector<Bytes>& items) {
    Bytes b;
    b.u16(static_cast<unsigned>(items.size()));
    if (items.empty()) return b;
    b.u8(4);
    // Offsets count from the byte before the data, which makes the first one 1.
    std::uint32_t offset = 1;
    b.u32(offset);
    for (const Bytes& i : items) b.u32(offset += static_cast<std::uint32_t>(i.size()));
    for (const Bytes& i : items) b.add(i);
    return b;
}

// Small values take the five-byte form too, so a DICT's length does not depend on the numbers in
// it. cff_table needs that to measure the Top DICT before its offsets are known.
Bytes dict_number(std::size_t v) {
    return Bytes().u8(29).u32(static_cast<std::uint32_t>(v));
}

struct CffFont {
    // The default for local is one empty list, not no list: cff_table reads element 0, so there
    // has to be at least one.
    CffFont(std::vector<Bytes> g, std::vector<Bytes> global = {}, std::vector<std::vector<Bytes>> local = {{}})
        : glyphs(std::move(g)), global_subrs(std::move(global)), local_subrs(std::move(local)) {}

    std::vector<Bytes> glyphs;
    std::vector<Bytes> global_subrs;
    // One local subroutine list per Font DICT; the Top DICT's own when not CID-keyed.
    std::vector<std::vector<Bytes>> local_subrs;
    std::optional<Bytes> fd_select;  // CID-keyed when present
    bool fd_array_without_select = false;
};

// Private DICT followed by its Subrs INDEX.
Bytes private_dict(const std::vector<Bytes>& subrs) {
    // The Subrs offset counts from the start of the Private DICT. Five bytes of number and one of
    // operator make 6, which points right behind the DICT.
    Bytes p;
    if (!subrs.empty()) p.add(dict_number(6)).u8(19);
    return p.add(subrs.empty() ? Bytes() : index(subrs));
}

// Counts the DICT without the INDEX behind it, and has to agree with what private_dict writes.
std::size_t private_dict_size(const std::vector<Bytes>& subrs) {
    return subrs.empty() ? 0 : 6;
}

Bytes cff_table(const CffFont& s) {
    bool cid = s.fd_select.has_value() || s.fd_array_without_select;
    Bytes top_placeholder;
    auto top_dict = [&](std::size_t charstrings, std::size_t priv, std::size_t priv_size, std::size_t fd_array,
                        std::size_t fd_select) {
        Bytes d;
        d.add(dict_number(charstrings)).u8(17);
        d.add(dict_number(priv_size)).add(dict_number(priv)).u8(18);
        if (cid) d.add(dict_number(fd_array)).u8(12).u8(36);
        if (s.fd_select) d.add(dict_number(fd_select)).u8(12).u8(37);
        return d;
    };
    Bytes head_part;
    head_part.add({1, 0, 4, 4}).add(index({Bytes().tag("T")}));
    // The Top DICT holds the charstrings' offset, and that offset depends on the Top DICT's size.
    // Measuring it with zeros breaks the circle, since the real values take the same room.
    std::size_t top_size = index({top_dict(0, 0, 0, 0, 0)}).size();
    // The empty String INDEX and the Global Subr INDEX have no offset in the Top DICT. A reader
    // finds them by walking on from it, so they have to follow it in this order.
    Bytes tail = Bytes().add(index({})).add(index(s.global_subrs));
    std::size_t charstrings_at = head_part.size() + top_size + tail.size();
    Bytes charstrings = index(s.glyphs);
    std::vector<Bytes> privates;
    for (const auto& subrs : s.local_subrs) privates.push_back(private_dict(subrs));
    std::size_t at = charstrings_at + charstrings.size();
    std::vector<std::size_t> private_at;
    Bytes privates_bytes;
    for (const Bytes& p : privates) {
        // Taken before the bytes are added, so it is the start of this Private DICT in the table.
        private_at.push_back(at + privates_bytes.size());
        privates_bytes.add(p);
    }
    at += privates_bytes.size();
    std::vector<Bytes> font_dicts;
    for (std::size_t i = 0; i < privates.size(); ++i)
        font_dicts.push_back(
            Bytes().add(dict_number(private_dict_size(s.local_subrs[i]))).add(dict_number(private_at[i])).u8(18));
    Bytes fd_array = index(font_dicts);
    std::size_t fd_array_at = at, fd_select_at = at + fd_array.size();
    // The first local list doubles as the Top DICT's own Private DICT, which counts when the font
    // is not CID-keyed.
    Bytes top = top_dict(charstrings_at, private_at[0], private_dict_size(s.local_subrs[0]), fd_array_at, fd_select_at);
    // This add grows head_part itself, so charstrings_at had to be computed earlier. The parts go
    // out in the order in which their offsets were summed.
    Bytes out = head_part.add(index({top})).add(tail).add(charstrings).add(privates_bytes);
    if (cid) out.add(fd_array);
    if (s.fd_select) out.add(*s.fd_select);
    return out;
}

tavrinel_font::Face cff_face(const CffFont& s) {
    unsigned n = static_cast<unsigned>(s.glyphs.size());
    Tables t = {
        {"head", head()}, {"hhea", hhea(1)}, {"maxp", maxp(n)}, {"hmtx", hmtx({{500, 0}})}, {"CFF ", cff_table(s)}};
    return parse(sfnt(t, 0x4F54544F));
}

std::pair<bool, std::string> draw(const CffFont& s, std::uint16_t glyph = 0) {
    Recorder pen;
    bool drawn = cff_face(s).outline(glyph, pen);
    return {drawn, pen.text};
}

// The five-operand vhcurveto runs from (0, 0) over (0, 1) and (2, 4); 4 moves the end right to x =
// 6, and the fifth operand lifts it from y = 4 to 9. In the flex1 case the two sums tie at 10, and
// a tie counts as vertical: the last operand moves y to 17 while x returns to its starting 0.
TEST(CffOutline, Charstrings) {
    std::vector<Token> many;
    struct Case {
        const char* what;
        Bytes glyph;
        bool drawn;
        std::string want;
    } cases[] = {
        {"rmoveto with three operands takes the first as the width",
         charstring({999.0, 10.0, 20.0, rmoveto, 5.0, 0.0, rlineto, endchar}), true, "M 10 20;L 15 20;Z"},
        {"hmoveto without operands", charstring({hmoveto, 5.0, 0.0, rlineto, endchar}), false, ""},
        {"only endchar draws nothing", charstring({endchar}), false, ""},
        {"a second moveto closes the first contour",
         charstring({0.0, 0.0, rmoveto, 10.0, 0.0, rlineto, 0.0, 10.0, rmoveto, 5.0, 0.0, rlineto}), true,
         "M 0 0;L 10 0;Z;M 10 10;L 15 10;Z"},
        {"vhcurveto with five operands", charstring({0.0, 0.0, rmoveto, 1.0, 2.0, 3.0, 4.0, 5.0, vhcurveto, endchar}),
         true, "M 0 0;C 0 1 2 4 6 9;Z"},
        {"vhcurveto with six operands ignores the last two",
         charstring({0.0, 0.0, rmoveto, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, vhcurveto, endchar}), true,
         "M 0 0;C 0 1 2 4 6 4;Z"},
        {"flex1 whose deltas sum to (10, 10) ends with (-10, a10)",
         charstring({0.0, 0.0, rmoveto, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 6.0, 6.0, 7.0, flex1, endchar}), true,
         "M 0 0;C 1 1 2 2 3 3;C 4 4 10 10 0 17;Z"},
        {"fixed-point operands", charstring({1.5, -2.25, rmoveto, 0.125, 0.0, rlineto, endchar}), true,
         "M 1.5 -2.25;L 1.625 -2.25;Z"},
        {"an escape byte at the end", charstring({0.0, 0.0, rmoveto, 5.0, 0.0, rlineto}).add({12}), false, ""},
        {"a missing operand byte", charstring({0.0, 0.0, rmoveto}).add({28, 1}), false, ""},
    };
    for (const Case& c : cases) {
        auto [drawn, text] = draw(CffFont({c.glyph}));
        EXPECT_EQ(drawn, c.drawn) << c.what;
        // A charstring can fail after some pen calls were made, so the text of a failed glyph is
        // left unchecked.
        if (c.drawn) {
            EXPECT_EQ(text, c.want) << c.what;
        }
    }
}

// The moveto empties the stack first, so 48 ones form 24 full pairs for rlineto; one more push
// fails the glyph.
TEST(CffOutline, OperandStackHoldsFortyEight) {
    auto pushes = [](int n) {
        Bytes b = charstring({0.0, 0.0, rmoveto});
        for (int i = 0; i < n; ++i) b.add(charstring({1.0}));
        return b.add(charstring({rlineto, endchar}));
    };
    EXPECT_TRUE(draw(CffFont({pushes(48)})).first);
    EXPECT_FALSE(draw(CffFont({pushes(49)})).first);
}

// Each line costs three tokens, two operands and the operator, so 66,000 lines with the opening
// moveto make 198,003 and still pass.
TEST(CffOutline, TokenBudget) {
    auto lines = [](int n) {
        Bytes b = charstring({0.0, 0.0, rmoveto});
        for (int i = 0; i < n; ++i) b.add(charstring({1.0, 1.0, rlineto}));
        return b;
    };
    EXPECT_TRUE(draw(CffFont({lines(66000)})).first);
    EXPECT_FALSE(draw(CffFont({lines(66667)})).first);  // 3 + 200,001 tokens
}

// The subroutine at index `target` draws; the others only return.
std::vector<Bytes> subrs(std::size_t count, std::size_t target) {
    std::vector<Bytes> out(count, charstring({ret}));
    out[target] = charstring({7.0, 0.0, rlineto, ret});
    return out;
}

// The operand plus a bias gives the index, and the bias depends on the list's length: 107 below
// 1,240 subroutines, 1,131 below 33,900, then 32,768. The counts sit on both sides of each limit,
// for local and global lists.
TEST(CffOutline, SubroutineBias) {
    struct Case {
        std::size_t count;
        double number;  // the operand that reaches index 0
    } cases[] = {{1239, -107}, {1240, -1131}, {33899, -1131}, {33900, -32768}};
    for (const Case& c : cases) {
        Bytes glyph = charstring({0.0, 0.0, rmoveto, c.number, callsubr, endchar});
        CffFont local{{glyph}, {}, {subrs(c.count, 0)}};
        EXPECT_EQ(draw(local).second, "M 0 0;L 7 0;Z") << c.count;
        Bytes global_glyph = charstring({0.0, 0.0, rmoveto, c.number, callgsubr, endchar});
        CffFont global{{global_glyph}, subrs(c.count, 0)};
        EXPECT_EQ(draw(global).second, "M 0 0;L 7 0;Z") << c.count;
    }
}

// With short lists the bias is 107, so -107 reaches index 0 and -104 reaches index 3, one past a
// list of three. In the empty-stack case rmoveto has already used up the operands.
TEST(CffOutline, SubroutineFailures) {
    Bytes calls_itself = charstring({-107.0, callsubr});
    struct Case {
        const char* what;
        CffFont spec;
    } cases[] = {
        {"a subroutine that calls itself",
         {{charstring({0.0, 0.0, rmoveto, -107.0, callsubr, endchar})}, {}, {{calls_itself}}}},
        {"callsubr without local subroutines", CffFont({charstring({0.0, 0.0, rmoveto, -107.0, callsubr, endchar})})},
        {"callsubr with an empty stack", {{charstring({0.0, 0.0, rmoveto, callsubr, endchar})}, {}, {subrs(3, 0)}}},
        {"a subroutine number past the list",
         {{charstring({0.0, 0.0, rmoveto, -104.0, callsubr, endchar})}, {}, {subrs(3, 0)}}},
    };
    for (const Case& c : cases) EXPECT_FALSE(draw(c.spec).first) << c.what;
}

// Three Font DICTs whose subroutine 0 draws lines of different lengths.
CffFont cid_font(std::optional<Bytes> fd_select) {
    // The four glyphs are identical, so the line's length tells which Font DICT was chosen: its
    // number plus one.
    Bytes glyph = charstring({0.0, 0.0, rmoveto, -107.0, callsubr, endchar});
    CffFont s({glyph, glyph, glyph, glyph});
    s.local_subrs = {{charstring({1.0, 0.0, rlineto, ret})},
                     {charstring({2.0, 0.0, rlineto, ret})},
                     {charstring({3.0, 0.0, rlineto, ret})}};
    s.fd_select = std::move(fd_select);
    s.fd_array_without_select = !s.fd_select;
    return s;
}

TEST(CffOutline, FontDictSelection) {
    // Format 3: glyphs 0..1 use Font DICT 1, glyph 2 Font DICT 2; the
    // sentinel 3 leaves glyph 3 to Font DICT 0.
    Bytes format3 = Bytes().u8(3).u16(2).u16(0).u8(1).u16(2).u8(2).u16(3);
    // One byte per glyph after the format: glyph 2 gets Font DICT 1 and so a line of length 2.
    Bytes format0 = Bytes().u8(0).add({2, 2, 1, 0});
    struct Case {
        const char* what;
        CffFont spec;
        std::uint16_t glyph;
        std::string want;
    } cases[] = {
        {"format 3, first range", cid_font(format3), 1, "M 0 0;L 2 0;Z"},
        {"format 3 maps glyph 2 to Font DICT 2", cid_font(format3), 2, "M 0 0;L 3 0;Z"},
        {"format 3, past the sentinel", cid_font(format3), 3, "M 0 0;L 1 0;Z"},
        {"format 0", cid_font(format0), 2, "M 0 0;L 2 0;Z"},
        {"FDArray without FDSelect is not CID-keyed", cid_font(std::nullopt), 2, "M 0 0;L 1 0;Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(draw(c.spec, c.glyph).second, c.want) << c.what;
}

}  // namespace TAVRINEL_FILE_LOCAL
