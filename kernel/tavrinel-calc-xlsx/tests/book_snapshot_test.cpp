/*
 * Pins the wire form of cell styles, passthrough data, notices and drawings by comparing encoded
 * values with literal bytes. Damaged or shortened input must fail with the expected WireError, and
 * values built from a seeded generator must come back equal. The tests share two small helpers
 * over tavrinel_wire and otherwise keep no common state. Literal offsets and byte lists follow the
 * order in which fields are written, so adding, removing or moving a field means updating them
 * along with the encoder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "tavrinel-calc-xlsx/package/audit.h"
#include "tavrinel-calc-xlsx/package/passthrough.h"
#include "tavrinel-calc-xlsx/styles/style_snapshot.h"

namespace TAVRINEL_FILE_LOCAL {

namespace compat = tavrinel_calc_xlsx::compat;
namespace drawing = tavrinel_calc_xlsx::drawing;
namespace style = tavrinel_calc_xlsx::style;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

template <class T>
Bytes encoded(const T& v) {
    Bytes out;
    tavrinel_wire::put(out, v);
    return out;
}

// T occurs only in the return type and cannot be deduced, so callers name it, as in
// decoded<style::CellStyle>(b).
template <class T>
tavrinel_wire::Result<T> decoded(const Bytes& b) {
    return tavrinel_wire::decode<T>(b);
}

TEST(BookSnapshot, CellStyleBytes) {
    // Offsets used below come from this 22-byte default: font name and size options at 0 and 1,
    // bold at 2, halign and valign at 8 and 9, indent at 11, border lines from 12 as a style byte
    // and a colour, unlocked at 20.
    EXPECT_EQ(encoded(style::CellStyle{}), Bytes(22, 0));
    style::CellStyle indented;
    indented.indent = 200;
    const Bytes b = encoded(indented);
    ASSERT_EQ(b.size(), 22u);
    // The indent is one raw byte; as a variable-length integer, 200 would take two and the size
    // would be 23.
    EXPECT_EQ(b[11], 200);
    style::CellStyle sized;
    sized.font_size = 1100;
    // Integers go low seven bits first, with the high bit set while more follow: 1100 = 8 * 128 +
    // 76 gives 0xCC, 0x08. The option's 1 comes before them, so the style grows from 22 to 24
    // bytes.
    EXPECT_EQ(encoded(sized), (Bytes{0, 1, 0xCC, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encoded(style::Line{style::LineStyle::Thin, 0xFFFFFF}), (Bytes{1, 0xFF, 0xFF, 0xFF, 0x07}));
    EXPECT_EQ(decoded<style::CellStyle>(b), indented);
}

TEST(BookSnapshot, CellStyleCorruptInputs) {
    struct Case {
        std::size_t at;
        std::uint8_t byte;
        WireError error;
    };
    const Case cases[] = {
        {8, 8, WireError::invalid("variant")},                                         // halign
        {9, 5, WireError::invalid("variant")},                                         // valign
        {12, 14, WireError::invalid("variant")},                                       // first line style
        {2, 2, WireError::invalid("bool")},                                            // bold
        {0, 2, WireError::invalid("option")},    {20, 2, WireError::invalid("bool")},  // unlocked
    };
    for (const Case& c : cases) {
        // Each case damages one byte of a valid default style, so the expected error can come only
        // from that byte.
        Bytes b(22, 0);
        b[c.at] = c.byte;
        EXPECT_EQ(decoded<style::CellStyle>(b).error(), c.error) << c.at;
    }
    // Inside the second border line.
    EXPECT_EQ(decoded<style::CellStyle>(Bytes(15, 0)).error(), WireError::truncated());
    // A colour above 32 bits.
    Bytes big(22, 0);
    // Five bytes replace the first border's one-byte colour at 13; the erase removes that old
    // zero, now at 18. They carry 35 set bits, too many for a u32, while the fields after them
    // stay aligned.
    big.insert(big.begin() + 13, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    big.erase(big.begin() + 18);
    EXPECT_EQ(decoded<style::CellStyle>(big).error(), WireError::invalid("u32"));
    // The name claims five bytes but two remain. The length is checked against the rest of the
    // input, so the error is a limit and not a truncation.
    Bytes name = {1, 5, 'a', 'b'};
    EXPECT_EQ(decoded<style::CellStyle>(name).error().kind(), WireError::Kind::Limit);
    Bytes bad_utf8 = {1, 1, 0xFF};
    // The 21 zeros supply the remaining fields, leaving the string's 0xFF as the only fault.
    bad_utf8.resize(bad_utf8.size() + 21, 0);
    EXPECT_EQ(decoded<style::CellStyle>(bad_utf8).error(), WireError::invalid("utf-8"));
}

TEST(BookSnapshot, PassthroughBytes) {
    compat::Passthrough empty;
    empty.flavor = compat::Flavor::MacroTemplate;
    // The flavour, the two groups, modules, code name, protection, then no
    // table styles and neither default style name.
    EXPECT_EQ(encoded(empty), (Bytes{3, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Flavours run from 0 to 3. This input is also too short, but decoding stops at the first
    // fault, so the variant error wins; the same holds for the bad option below.
    Bytes b = {4, 0, 0, 0, 0, 0};
    EXPECT_EQ(decoded<compat::Passthrough>(b).error(), WireError::invalid("variant"));
    b = {0, 2, 0, 0, 0, 0};
    EXPECT_EQ(decoded<compat::Passthrough>(b).error(), WireError::invalid("option"));
    b = {0, 0, 0, 0, 0};
    EXPECT_EQ(decoded<compat::Passthrough>(b).error(), WireError::truncated());
}

TEST(BookSnapshot, NoticesShareTheirCode) {
    const compat::Notice n{"Текст", "charts", true};
    EXPECT_EQ(encoded(n), (Bytes{6, 'c', 'h', 'a', 'r', 't', 's', 10, 0xD0, 0xA2, 0xD0, 0xB5, 0xD0, 0xBA, 0xD1, 0x81,
                                 0xD1, 0x82, 1}));
    auto a = decoded<compat::Notice>(encoded(n));
    auto b = decoded<compat::Notice>(encoded(n));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, n);
    // Equal text would not be enough here: equal pointers show that both decoded notices use one
    // interned copy of the code.
    EXPECT_EQ(a->code.data(), b->code.data());
    // 0xAC, 0x02 is the length 300 (44 + 2 * 128). The two zeros at the end give an empty text and
    // a false flag, so only the length of the code can fail.
    Bytes long_code = {0xAC, 0x02};
    long_code.resize(long_code.size() + 300, 'a');
    long_code.push_back(0);
    long_code.push_back(0);
    EXPECT_EQ(decoded<compat::Notice>(long_code).error(), WireError::limit("interned strings"));
}

TEST(BookSnapshot, DrawingLayoutAndCorruptCounts) {
    const drawing::Drawing d{"xl/d.xml", {{"xl/d.xml", {1, 2}, "t"}}};
    EXPECT_EQ(encoded(d), (Bytes{8,   'x', 'l', '/', 'd', '.', 'x', 'm', 'l', 1, 8, 'x',
                                 'l', '/', 'd', '.', 'x', 'm', 'l', 2,   1,   2, 1, 't'}));
    // Counts are checked against what is left: nine parts with no bytes after them, then five data
    // bytes with one present.
    EXPECT_EQ(decoded<drawing::Drawing>(Bytes{0, 9}).error().kind(), WireError::Kind::Limit);
    EXPECT_EQ(decoded<drawing::Part>(Bytes{0, 5, 1}).error().kind(), WireError::Kind::Limit);
}

TEST(BookSnapshot, RandomValuesRoundTrip) {
    // The fixed seed repeats the same 200 rounds on each run, so a failure can be reproduced.
    std::mt19937_64 rng(7);
    auto pick = [&](std::uint64_t n) { return static_cast<std::uint32_t>(rng() % n); };
    auto text = [&] {
        std::string s;
        // Mixes one-byte and two-byte characters, so byte length and character count differ: a
        // start of 3 gives "жqж", five bytes. A start of 0 gives an empty string, which must stay
        // distinct from an absent option.
        for (std::uint32_t i = pick(6); i > 0; --i) s += i % 2 ? "ж" : "q";
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        style::CellStyle s;
        if (pick(2)) s.font_name = text();
        if (pick(2)) s.font_size = pick(UINT32_MAX);
        s.bold = pick(2), s.italic = pick(2), s.underline = style::Underline(pick(5)), s.strike = pick(2);
        if (pick(2)) s.font_color = pick(1 << 24);
        if (pick(2)) s.fill = pick(1 << 24);
        s.halign = static_cast<style::HAlign>(pick(8));
        s.valign = static_cast<style::VAlign>(pick(5));
        s.wrap = pick(2);
        s.indent = static_cast<std::uint8_t>(pick(256));
        for (auto& l : s.borders) l = {static_cast<style::LineStyle>(pick(14)), pick(UINT32_MAX)};
        s.unlocked = pick(2), s.hidden = pick(2);
        EXPECT_EQ(decoded<style::CellStyle>(encoded(s)), s);

        compat::Passthrough p;
        p.flavor = static_cast<compat::Flavor>(pick(4));
        for (std::uint32_t i = pick(3); i > 0; --i) p.modules.push_back(text());
        if (pick(2)) p.code_name = text();
        auto group = [&] {
            drawing::Drawing d{text(), {}};
            for (std::uint32_t i = pick(3); i > 0; --i)
                d.parts.push_back({text(), std::vector<std::uint8_t>(pick(40), static_cast<std::uint8_t>(i)), text()});
            return std::make_shared<const drawing::Drawing>(std::move(d));
        };
        if (pick(2)) p.vba_project = group();
        if (pick(2)) p.external_links = group();
        if (pick(2)) {
            tavrinel_calc_xlsx::protect::WorkbookProtection w;
            w.lock_structure = pick(2), w.lock_windows = pick(2), w.lock_revision = pick(2);
            p.protection = w;
        }
        auto back = decoded<compat::Passthrough>(encoded(p));
        ASSERT_TRUE(back);
        // Decoding builds new drawings, so this equality has to compare the groups' contents, not
        // their pointers.
        EXPECT_EQ(*back, p);
    }
}

TEST(BookSnapshot, CopiesShareTheGroups) {
    compat::Passthrough p;
    p.vba_project = std::make_shared<const drawing::Drawing>(drawing::Drawing{"v", {{"v", {1}, "t"}}});
    const compat::Passthrough copy = p;
    EXPECT_EQ(copy.vba_project.get(), p.vba_project.get());
}

}  // namespace TAVRINEL_FILE_LOCAL
