/*
 * Inserts U+25CC before the last character of each listed sequence of the run's script, in one
 * pass over the buffer. vowel_constraints takes the script's rows from live_rows, which leaves out
 * rows that a shorter row already answers for, and match compares them with the input at a given
 * position. The input is searched first, and an output pass is opened only once a match is known,
 * with everything before it copied over unchanged. The rows hold Unicode values and are compared
 * with codepoint, so this has to run while that field still holds characters rather than glyph
 * ids.
 */
#include "tavrinel-shape/shapers/vowel_constraints.h"

#include <algorithm>
#include <vector>

namespace tavrinel_shape::shapers::syllabic {

namespace {

struct Row {
    Tag script;
    // Rows written with two values get a zero third element from aggregate initialisation, and
    // length() depends on that. A longer sequence needs a larger array and a new length().
    std::uint32_t cps[3];  // 0 ends a two-character sequence
};

// Row order doesn't affect the result: once dominated rows are gone, two different rows of one
// script can't match at the same position.
constexpr Row rows[] = {
    {tag("Deva"), {0x0905, 0x0946}},
    {tag("Deva"), {0x0905, 0x093E}},
    {tag("Deva"), {0x0930, 0x094D, 0x0907}},
    {tag("Deva"), {0x0909, 0x0941}},
    {tag("Deva"), {0x090F, 0x0945}},
    {tag("Deva"), {0x090F, 0x0946}},
    {tag("Deva"), {0x090F, 0x0947}},
    {tag("Deva"), {0x0905, 0x0949}},
    {tag("Deva"), {0x0906, 0x0945}},
    {tag("Deva"), {0x0905, 0x094A}},
    {tag("Deva"), {0x0906, 0x0946}},
    {tag("Deva"), {0x0905, 0x094B}},
    {tag("Deva"), {0x0906, 0x0947}},
    {tag("Deva"), {0x0905, 0x094C}},
    {tag("Deva"), {0x0906, 0x0948}},
    {tag("Deva"), {0x0905, 0x0945}},
    {tag("Deva"), {0x0905, 0x093A}},
    {tag("Deva"), {0x0905, 0x093B}},
    {tag("Deva"), {0x0906, 0x093A}},
    {tag("Deva"), {0x0905, 0x094F}},
    {tag("Deva"), {0x0905, 0x0956}},
    {tag("Deva"), {0x0905, 0x0957}},
    {tag("Beng"), {0x0985, 0x09BE}},
    {tag("Beng"), {0x098B, 0x09C3}},
    {tag("Beng"), {0x098C, 0x09E2}},
    {tag("Guru"), {0x0A05, 0x0A3E}},
    {tag("Guru"), {0x0A72, 0x0A3F}},
    {tag("Guru"), {0x0A72, 0x0A40}},
    {tag("Guru"), {0x0A73, 0x0A41}},
    {tag("Guru"), {0x0A73, 0x0A42}},
    {tag("Guru"), {0x0A72, 0x0A47}},
    {tag("Guru"), {0x0A05, 0x0A48}},
    {tag("Guru"), {0x0A73, 0x0A4B}},
    {tag("Guru"), {0x0A05, 0x0A4C}},
    {tag("Gujr"), {0x0A85, 0x0ABE}},
    {tag("Gujr"), {0x0A85, 0x0AC5}},
    {tag("Gujr"), {0x0A85, 0x0AC7}},
    {tag("Gujr"), {0x0A85, 0x0AC8}},
    {tag("Gujr"), {0x0A85, 0x0AC9}},
    {tag("Gujr"), {0x0A85, 0x0ACB}},
    {tag("Gujr"), {0x0A85, 0x0ABE, 0x0AC5}},
    {tag("Gujr"), {0x0A85, 0x0ACC}},
    {tag("Gujr"), {0x0A85, 0x0ABE, 0x0AC8}},
    {tag("Gujr"), {0x0AC5, 0x0ABE}},
    {tag("Orya"), {0x0B05, 0x0B3E}},
    {tag("Orya"), {0x0B0F, 0x0B57}},
    {tag("Orya"), {0x0B13, 0x0B57}},
    {tag("Taml"), {0x0B85, 0x0BC2}},
    {tag("Telu"), {0x0C12, 0x0C55}},
    {tag("Telu"), {0x0C12, 0x0C4C}},
    {tag("Telu"), {0x0C3F, 0x0C55}},
    {tag("Telu"), {0x0C46, 0x0C55}},
    {tag("Telu"), {0x0C4A, 0x0C55}},
    {tag("Knda"), {0x0C89, 0x0CBE}},
    {tag("Knda"), {0x0C92, 0x0CCC}},
    {tag("Knda"), {0x0C8B, 0x0CBE}},
    {tag("Mlym"), {0x0D07, 0x0D57}},
    {tag("Mlym"), {0x0D09, 0x0D57}},
    {tag("Mlym"), {0x0D0E, 0x0D46}},
    {tag("Mlym"), {0x0D12, 0x0D3E}},
    {tag("Mlym"), {0x0D12, 0x0D57}},
    {tag("Sinh"), {0x0D85, 0x0DCF}},
    {tag("Sinh"), {0x0D85, 0x0DD0}},
    {tag("Sinh"), {0x0D85, 0x0DD1}},
    {tag("Sinh"), {0x0D8B, 0x0DDF}},
    {tag("Sinh"), {0x0D8D, 0x0DD8}},
    {tag("Sinh"), {0x0D8F, 0x0DDF}},
    {tag("Sinh"), {0x0D91, 0x0DCA}},
    {tag("Sinh"), {0x0D91, 0x0DD9}},
    {tag("Sinh"), {0x0D91, 0x0DDA}},
    {tag("Sinh"), {0x0D91, 0x0DDC}},
    {tag("Sinh"), {0x0D91, 0x0DDD}},
    {tag("Sinh"), {0x0D91, 0x0DDE}},
    {tag("Sinh"), {0x0D94, 0x0DDF}},
    {tag("Brah"), {0x11005, 0x11038}},
    {tag("Brah"), {0x1100B, 0x1103E}},
    {tag("Brah"), {0x1100F, 0x11042}},
    {tag("Takr"), {0x11680, 0x116AD}},
    {tag("Takr"), {0x11686, 0x116B2}},
    {tag("Takr"), {0x11680, 0x116B4}},
    {tag("Takr"), {0x11680, 0x116B5}},
    {tag("Khoj"), {0x11200, 0x1122C}},
    {tag("Khoj"), {0x11240, 0x1122E}},
    {tag("Khoj"), {0x11206, 0x1122C}},
    {tag("Khoj"), {0x11200, 0x11231}},
    {tag("Khoj"), {0x11200, 0x11233}},
    {tag("Khoj"), {0x11200, 0x1122C, 0x11231}},
    {tag("Khoj"), {0x1122C, 0x11230}},
    {tag("Khoj"), {0x1122C, 0x11231}},
    {tag("Sind"), {0x112B0, 0x112E0}},
    {tag("Sind"), {0x112B0, 0x112E5}},
    {tag("Sind"), {0x112B0, 0x112E6}},
    {tag("Sind"), {0x112B0, 0x112E7}},
    {tag("Sind"), {0x112B0, 0x112E8}},
    {tag("Tirh"), {0x11481, 0x114B0}},
    {tag("Tirh"), {0x114AA, 0x114B5}},
    {tag("Tirh"), {0x114AA, 0x114B6}},
    {tag("Tirh"), {0x1148B, 0x114BA}},
    {tag("Tirh"), {0x1148D, 0x114BA}},
    {tag("Modi"), {0x11600, 0x11639}},
    {tag("Modi"), {0x11600, 0x1163A}},
    {tag("Modi"), {0x11601, 0x11639}},
    {tag("Modi"), {0x11601, 0x1163A}},
};
static_assert(std::size(rows) == 103);

std::size_t length(const Row& r) {
    return r.cps[2] ? 3 : 2;
}

// A row is covered by an earlier one of the same script that is a prefix
// of it, and a shorter row replaces a longer one it is a prefix of: what
// matches are the rows no other row of the script is a prefix of.
bool dominated(const Row& r) {
    for (const Row& o : rows) {
        // Only a strictly shorter row can dominate, so two-character rows all stay. Gujarati
        // {0A85, 0ABE} drops {0A85, 0ABE, 0AC5}, while Devanagari {0930, 094D, 0907} stays because
        // no row holds just 0930 094D.
        if (&o == &r || o.script != r.script || length(o) >= length(r)) continue;
        if (std::equal(o.cps, o.cps + length(o), r.cps)) return true;
    }
    return false;
}

const std::vector<const Row*>& live_rows() {
    // Computed on the first call and kept. The pointers refer to the constexpr table, which has
    // static storage, so they stay valid for the whole run of the program.
    static const std::vector<const Row*> live = [] {
        std::vector<const Row*> out;
        for (const Row& r : rows)
            if (!dominated(r)) out.push_back(&r);
        return out;
    }();
    return live;
}

// The number of characters of the sequence matching at glyph i, or 0.
std::size_t match(const buffer::Buffer& b, std::size_t i, const std::vector<const Row*>& script_rows) {
    std::uint32_t first = b.info[i].codepoint;
    for (const Row* r : script_rows) {
        if (r->cps[0] != first) continue;
        std::size_t n = length(*r);
        // A sequence that would run past the end of the input is passed over before its characters
        // are read; a shorter row may still fit.
        if (i + n > b.len) continue;
        bool all = true;
        for (std::size_t k = 1; k < n && all; ++k) all = b.info[i + k].codepoint == r->cps[k];
        if (all) return n;
    }
    return 0;
}

}  // namespace

void vowel_constraints(buffer::Buffer& b, std::optional<Tag> script) {
    if (!script) return;
    std::vector<const Row*> script_rows;
    for (const Row* r : live_rows())
        if (r->script == *script) script_rows.push_back(r);
    if (script_rows.empty()) return;
    // Most runs hold no such sequence: look before copying the buffer, at
    // the few characters a sequence can start with.
    std::vector<std::uint32_t> starts;
    // Many rows share a first character: the 22 Devanagari rows start with only five different
    // ones, so this list is much cheaper to test than the rows.
    for (const Row* r : script_rows)
        if (std::find(starts.begin(), starts.end(), r->cps[0]) == starts.end()) starts.push_back(r->cps[0]);
    auto may_start = [&](std::uint32_t u) { return std::find(starts.begin(), starts.end(), u) != starts.end(); };
    // Written as first + 1 < b.len because b.len - 1 would wrap around on an empty buffer. The
    // shortest sequence has two characters, so the last glyph can't start one.
    std::size_t first = 0;
    while (first + 1 < b.len && !(may_start(b.info[first].codepoint) && match(b, first, script_rows) != 0)) ++first;
    if (first + 1 >= b.len) return;
    b.clear_output();
    b.next_glyphs(first);
    // A failed room check leaves the cursor where it is, so without the test of successful this
    // loop would not end.
    while (b.idx + 1 < b.len && b.successful) {
        std::size_t n = match(b, b.idx, script_rows);
        if (n == 0) {
            b.next_glyph();
            continue;
        }
        // The circle goes before the last character of the sequence, not after the first: 0930
        // 094D 0907 becomes 0930 094D 25CC 0907.
        b.next_glyphs(n - 1);
        b.output_glyph(0x25CC);
        // The circle must not count as a continuation of the character before it. After a failed
        // insertion the last output entry is not the circle, so its flags are left alone.
        if (b.successful) b.out_info[b.out_len - 1].props &= static_cast<std::uint16_t>(~buffer::CONTINUATION);
        // This moves past the whole sequence, so matches don't overlap. Khojki 11200 1122C 11231
        // gets one circle, before 1122C, and the pair 1122C 11231 is not tested again.
        b.next_glyph();
    }
    // When the loop has run to its end at most one glyph is still unread; sync carries it over and
    // makes the output the buffer's content.
    b.sync();
}

}  // namespace tavrinel_shape::shapers::syllabic
