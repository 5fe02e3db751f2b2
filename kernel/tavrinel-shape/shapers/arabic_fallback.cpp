/*
 * Builds GSUB lookups in memory from the face's character map and runs them over a buffer.
 * build_fallback collects glyph pairs and ligatures, has single_lookup and ligature_lookup
 * serialise them in the OpenType binary layout, and stores each with the mask of its feature.
 * apply_fallback parses those bytes again and applies them in stored order. That order matters:
 * the lam-alef ligatures match the positional glyphs that the single substitutions produce.
 */
#include "tavrinel-shape/shapers/arabic_fallback.h"

#include <algorithm>
#include <array>

#include "tavrinel-shape/apply.h"
#include "tavrinel-shape/map.h"

namespace tavrinel_shape::shapers::arabic {

namespace {

// Letter, then its initial, medial, final and isolated presentation forms
// (0 where the character database defines none).
constexpr std::array<std::uint16_t, 5> SHAPING_TABLE[] = {
    {0x0621, 0x0000, 0x0000, 0x0000, 0xFE80}, {0x0622, 0x0000, 0x0000, 0xFE82, 0xFE81},
    {0x0623, 0x0000, 0x0000, 0xFE84, 0xFE83}, {0x0624, 0x0000, 0x0000, 0xFE86, 0xFE85},
    {0x0625, 0x0000, 0x0000, 0xFE88, 0xFE87}, {0x0626, 0xFE8B, 0xFE8C, 0xFE8A, 0xFE89},
    {0x0627, 0x0000, 0x0000, 0xFE8E, 0xFE8D}, {0x0628, 0xFE91, 0xFE92, 0xFE90, 0xFE8F},
    {0x0629, 0x0000, 0x0000, 0xFE94, 0xFE93}, {0x062A, 0xFE97, 0xFE98, 0xFE96, 0xFE95},
    {0x062B, 0xFE9B, 0xFE9C, 0xFE9A, 0xFE99}, {0x062C, 0xFE9F, 0xFEA0, 0xFE9E, 0xFE9D},
    {0x062D, 0xFEA3, 0xFEA4, 0xFEA2, 0xFEA1}, {0x062E, 0xFEA7, 0xFEA8, 0xFEA6, 0xFEA5},
    {0x062F, 0x0000, 0x0000, 0xFEAA, 0xFEA9}, {0x0630, 0x0000, 0x0000, 0xFEAC, 0xFEAB},
    {0x0631, 0x0000, 0x0000, 0xFEAE, 0xFEAD}, {0x0632, 0x0000, 0x0000, 0xFEB0, 0xFEAF},
    {0x0633, 0xFEB3, 0xFEB4, 0xFEB2, 0xFEB1}, {0x0634, 0xFEB7, 0xFEB8, 0xFEB6, 0xFEB5},
    {0x0635, 0xFEBB, 0xFEBC, 0xFEBA, 0xFEB9}, {0x0636, 0xFEBF, 0xFEC0, 0xFEBE, 0xFEBD},
    {0x0637, 0xFEC3, 0xFEC4, 0xFEC2, 0xFEC1}, {0x0638, 0xFEC7, 0xFEC8, 0xFEC6, 0xFEC5},
    {0x0639, 0xFECB, 0xFECC, 0xFECA, 0xFEC9}, {0x063A, 0xFECF, 0xFED0, 0xFECE, 0xFECD},
    {0x0641, 0xFED3, 0xFED4, 0xFED2, 0xFED1}, {0x0642, 0xFED7, 0xFED8, 0xFED6, 0xFED5},
    {0x0643, 0xFEDB, 0xFEDC, 0xFEDA, 0xFED9}, {0x0644, 0xFEDF, 0xFEE0, 0xFEDE, 0xFEDD},
    {0x0645, 0xFEE3, 0xFEE4, 0xFEE2, 0xFEE1}, {0x0646, 0xFEE7, 0xFEE8, 0xFEE6, 0xFEE5},
    {0x0647, 0xFEEB, 0xFEEC, 0xFEEA, 0xFEE9}, {0x0648, 0x0000, 0x0000, 0xFEEE, 0xFEED},
    {0x0649, 0xFBE8, 0xFBE9, 0xFEF0, 0xFEEF}, {0x064A, 0xFEF3, 0xFEF4, 0xFEF2, 0xFEF1},
    {0x0671, 0x0000, 0x0000, 0xFB51, 0xFB50}, {0x0677, 0x0000, 0x0000, 0x0000, 0xFBDD},
    {0x0679, 0xFB68, 0xFB69, 0xFB67, 0xFB66}, {0x067A, 0xFB60, 0xFB61, 0xFB5F, 0xFB5E},
    {0x067B, 0xFB54, 0xFB55, 0xFB53, 0xFB52}, {0x067E, 0xFB58, 0xFB59, 0xFB57, 0xFB56},
    {0x067F, 0xFB64, 0xFB65, 0xFB63, 0xFB62}, {0x0680, 0xFB5C, 0xFB5D, 0xFB5B, 0xFB5A},
    {0x0683, 0xFB78, 0xFB79, 0xFB77, 0xFB76}, {0x0684, 0xFB74, 0xFB75, 0xFB73, 0xFB72},
    {0x0686, 0xFB7C, 0xFB7D, 0xFB7B, 0xFB7A}, {0x0687, 0xFB80, 0xFB81, 0xFB7F, 0xFB7E},
    {0x0688, 0x0000, 0x0000, 0xFB89, 0xFB88}, {0x068C, 0x0000, 0x0000, 0xFB85, 0xFB84},
    {0x068D, 0x0000, 0x0000, 0xFB83, 0xFB82}, {0x068E, 0x0000, 0x0000, 0xFB87, 0xFB86},
    {0x0691, 0x0000, 0x0000, 0xFB8D, 0xFB8C}, {0x0698, 0x0000, 0x0000, 0xFB8B, 0xFB8A},
    {0x06A4, 0xFB6C, 0xFB6D, 0xFB6B, 0xFB6A}, {0x06A6, 0xFB70, 0xFB71, 0xFB6F, 0xFB6E},
    {0x06A9, 0xFB90, 0xFB91, 0xFB8F, 0xFB8E}, {0x06AD, 0xFBD5, 0xFBD6, 0xFBD4, 0xFBD3},
    {0x06AF, 0xFB94, 0xFB95, 0xFB93, 0xFB92}, {0x06B1, 0xFB9C, 0xFB9D, 0xFB9B, 0xFB9A},
    {0x06B3, 0xFB98, 0xFB99, 0xFB97, 0xFB96}, {0x06BA, 0x0000, 0x0000, 0xFB9F, 0xFB9E},
    {0x06BB, 0xFBA2, 0xFBA3, 0xFBA1, 0xFBA0}, {0x06BE, 0xFBAC, 0xFBAD, 0xFBAB, 0xFBAA},
    {0x06C0, 0x0000, 0x0000, 0xFBA5, 0xFBA4}, {0x06C1, 0xFBA8, 0xFBA9, 0xFBA7, 0xFBA6},
    {0x06C5, 0x0000, 0x0000, 0xFBE1, 0xFBE0}, {0x06C6, 0x0000, 0x0000, 0xFBDA, 0xFBD9},
    {0x06C7, 0x0000, 0x0000, 0xFBD8, 0xFBD7}, {0x06C8, 0x0000, 0x0000, 0xFBDC, 0xFBDB},
    {0x06C9, 0x0000, 0x0000, 0xFBE3, 0xFBE2}, {0x06CB, 0x0000, 0x0000, 0xFBDF, 0xFBDE},
    {0x06CC, 0xFBFE, 0xFBFF, 0xFBFD, 0xFBFC}, {0x06D0, 0xFBE6, 0xFBE7, 0xFBE5, 0xFBE4},
    {0x06D2, 0x0000, 0x0000, 0xFBAF, 0xFBAE}, {0x06D3, 0x0000, 0x0000, 0xFBB1, 0xFBB0},
};
// Catches a row lost or doubled when the table is edited.
static_assert(std::size(SHAPING_TABLE) == 76);

// The inputs are already positional forms: initial lam (FEDF) plus a final alef gives the isolated
// ligature, medial lam (FEE0) the final one. Without the single substitutions before it, nothing
// here would match.
constexpr LigatureEntry LAM_ALEF[] = {
    {0xFEDF, 0xFE82, 0xFEF5}, {0xFEE0, 0xFE82, 0xFEF6}, {0xFEDF, 0xFE84, 0xFEF7}, {0xFEE0, 0xFE84, 0xFEF8},
    {0xFEDF, 0xFE88, 0xFEF9}, {0xFEE0, 0xFE88, 0xFEFA}, {0xFEDF, 0xFE8E, 0xFEFB}, {0xFEE0, 0xFE8E, 0xFEFC},
};
// Shadda followed by a vowel sign, both as plain characters, since marks have no positional forms.
constexpr LigatureEntry SHADDA[] = {
    {0x0651, 0x064C, 0xFC5E},
    {0x0651, 0x064E, 0xFC60},
    {0x0651, 0x064F, 0xFC61},
    {0x0651, 0x0650, 0xFC62},
};

// The LookupFlag bit that makes matching step over mark glyphs.
constexpr std::uint16_t IGNORE_MARKS = 0x0008;

// Big-endian, as OpenType requires. Higher bits are dropped, so offsets must stay below 65536; the
// tables above keep them far smaller.
void put16(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// Type, flags, one subtable, and its offset 8, which is the size of this header. The caller must
// append the subtable directly behind it.
std::vector<std::uint8_t> lookup_header(std::uint16_t type, std::uint16_t flags) {
    std::vector<std::uint8_t> out;
    for (std::size_t v : {std::size_t{type}, std::size_t{flags}, std::size_t{1}, std::size_t{8}}) put16(out, v);
    return out;
}

// 0 can stand for "unmapped" because nominal_glyph gives no glyph when the cmap says 0.
std::uint16_t glyph(const ShapeFace& face, std::uint32_t u) {
    return face.nominal_glyph(u).value_or(0);
}

}  // namespace

// Writes a format 2 single substitution followed by a format 1 Coverage. A glyph's place in the
// Coverage selects its substitute, so both loops must run over the pairs in the same order, and
// the glyphs must ascend for the Coverage to be valid.
std::vector<std::uint8_t> single_lookup(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& pairs) {
    auto out = lookup_header(1, IGNORE_MARKS);
    std::size_t n = pairs.size();
    put16(out, 2);
    // Three 2-byte fields and n substitutes come before the Coverage: with 2 pairs it starts at 10
    // and the whole lookup is 26 bytes.
    put16(out, 6 + 2 * n);
    put16(out, n);
    for (const auto& p : pairs) put16(out, p.second);
    put16(out, 1);
    put16(out, n);
    for (const auto& p : pairs) put16(out, p.first);
    return out;
}

// Writes a format 1 ligature substitution with one LigatureSet per first glyph. Entries sharing a
// first glyph must be adjacent, or that glyph would get two sets and appear twice in the Coverage.
std::vector<std::uint8_t> ligature_lookup(const std::vector<LigatureEntry>& entries, std::uint16_t flags) {
    std::vector<std::uint16_t> firsts;
    for (const auto& e : entries)
        if (firsts.empty() || firsts.back() != e.first) firsts.push_back(e.first);
    std::size_t m = firsts.size();
    std::vector<std::uint8_t> sub;
    put16(sub, 1);
    put16(sub, 6 + 2 * m);
    put16(sub, m);
    // Both lam glyphs of LAM_ALEF give m = 2: Coverage at 10, first set at 18. That set holds 4
    // ligatures in 2 + 8 + 24 = 34 bytes, so the second starts at 52.
    std::size_t at = 6 + 2 * m + 4 + 2 * m;  // the first LigatureSet, after the Coverage
    std::vector<std::uint8_t> sets;
    for (std::uint16_t first : firsts) {
        // sets.size() is where the next set will begin, so the offset has to be written before the
        // set grows.
        put16(sub, at + sets.size());
        std::size_t k = std::count_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == first; });
        put16(sets, k);
        std::size_t n = 0;
        // Offsets count from the start of the set, past its count and k offsets, with 6 bytes per
        // ligature: for k = 4 they are 10, 16, 22 and 28.
        for (const auto& e : entries)
            if (e.first == first) put16(sets, 2 + 2 * k + 6 * n++);
        for (const auto& e : entries)
            if (e.first == first) {
                put16(sets, e.ligature);
                // The component count includes the first glyph, but only the second is stored, as
                // the Coverage already names the first.
                put16(sets, 2);
                put16(sets, e.second);
            }
    }
    put16(sub, 1);
    put16(sub, m);
    for (std::uint16_t first : firsts) put16(sub, first);
    sub.insert(sub.end(), sets.begin(), sets.end());
    auto out = lookup_header(4, flags);
    out.insert(out.end(), sub.begin(), sub.end());
    return out;
}

// Positional lookups are stored before the ligatures, which depend on their output.
std::optional<Fallback> build_fallback(const map::Map& m, const ShapeFace& face) {
    Fallback f;
    // In the column order of SHAPING_TABLE; column + 1 skips the letter itself.
    const Tag features[] = {tag("init"), tag("medi"), tag("fina"), tag("isol")};
    for (std::size_t column = 0; column < 4; ++column) {
        std::uint32_t mask = m.mask(features[column]);
        // A feature without a mask bit could not select any glyph, so its lookup is not built.
        if (mask == 0) continue;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
        for (const auto& row : SHAPING_TABLE) {
            if (row[column + 1] == 0) continue;
            std::uint16_t g1 = glyph(face, row[0]), g2 = glyph(face, row[column + 1]);
            // Dropped when either character is unmapped, or when letter and form share a glyph and
            // the substitution would change nothing.
            if (g1 && g2 && g1 != g2) pairs.emplace_back(g1, g2);
        }
        // Letters may share a glyph in the cmap. The stable sort keeps table order among them, so
        // unique leaves the earliest row and the keys meet single_lookup's precondition.
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        pairs.erase(
            std::unique(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            pairs.end());
        if (!pairs.empty()) f.lookups.push_back({single_lookup(pairs), mask});
    }
    if (std::uint32_t mask = m.mask(tag("rlig"))) {
        auto add = [&](std::span<const LigatureEntry> table, std::uint16_t flags) {
            std::vector<LigatureEntry> entries;
            for (const auto& e : table) {
                LigatureEntry g{glyph(face, e.first), glyph(face, e.second), glyph(face, e.ligature)};
                // A ligature needs its two parts and its result in the face; otherwise the entry
                // is left out.
                if (g.first && g.second && g.ligature) entries.push_back(g);
            }
            std::stable_sort(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            if (!entries.empty()) f.lookups.push_back({ligature_lookup(entries, flags), mask});
        };
        // Marks are ignored so that a vowel sign between lam and alef does not block the ligature.
        // The shadda pairs consist of marks themselves, so that lookup must see them.
        add(LAM_ALEF, IGNORE_MARKS);
        add(SHADDA, 0);
    }
    if (f.lookups.empty()) return std::nullopt;
    return f;
}

// Each lookup runs over the whole buffer before the next starts, so later ones see the glyphs
// earlier ones produced. One that fails to parse is skipped.
void apply_fallback(const Fallback& f, const ShapeFace& face, buffer::Buffer& b) {
    for (const FallbackLookup& l : f.lookups) {
        read::Data bytes(std::span<const std::uint8_t>(l.bytes));
        auto lookup = ot::parse_lookup(bytes, 0, true);
        if (!lookup) continue;
        // The synthesised lookup is the whole table its context sees.
        LayoutTableRef table{ot::LayoutTable(read::Data(), 0, true), {Digest::full()}};
        // Must be the table's single lookup, so that it lines up with the single digest and with
        // index 0 passed to apply_string.
        table.lookups.lookups.push_back(std::make_shared<const ot::Lookup>(*lookup));
        apply::Ctx c(face, table, bytes, map::GSUB, b);
        // Limits the lookup to glyphs carrying the feature's bit, which setup_masks gave them from
        // their joining form.
        c.lookup_mask = l.mask;
        apply::apply_string(c, *lookup, 0);
    }
}

}  // namespace tavrinel_shape::shapers::arabic
