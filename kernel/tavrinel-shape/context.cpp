/*
 * Matches contextual and chained contextual subtables at the buffer's cursor and runs the nested
 * lookups of the first rule that fits. context and chain_context test the glyph at the cursor,
 * then pick a rule set by coverage index or glyph class, or in format 3 treat the subtable itself
 * as the single rule. That glyph counts as matched from then on, so the input sequences passed to
 * match_input cover only the glyphs after it. Sequences are compared through match_value and
 * match_coverage, which get a Values or Coverages from the caller's stack. Counts and offsets come
 * from the font, so a sequence is checked to fit its table before matching starts.
 */
#include "tavrinel-shape/context.h"

#include "tavrinel-font/layout.h"

namespace tavrinel_shape::context {

namespace {

using apply::Ctx;
using apply::Matcher;
using ot::class_def;
using ot::coverage;

std::uint16_t glyph_of(const buffer::Info& info) {
    return static_cast<std::uint16_t>(info.codepoint);
}

// How a rule's values are compared: as glyph ids, or as classes of a ClassDef
// (an empty view gives every glyph class 0).
struct Kind {
    bool by_class = false;
    read::Data classes;
};

// The values of one sequence of a rule, checked to fit before matching.
struct Values {
    read::Data view;
    // A byte offset into view and a number of 16-bit values, so item 2 of a list at 4 is read from
    // byte 8.
    std::size_t at = 0, count = 0;
    Kind kind;
};

bool match_value(const Ctx&, const buffer::Info& info, std::size_t item, const void* data) {
    auto v = static_cast<const Values*>(data);
    if (item >= v->count) return false;
    // Dereferenced without a test because context_rule and chain_rule have checked that all count
    // values fit; a new caller must do the same.
    std::uint16_t value = *v->view.u16(v->at + 2 * item);
    if (v->kind.by_class) return class_def(v->kind.classes, glyph_of(info)) == value;
    return value == info.codepoint;
}

// Coverage offsets from the subtable; `skip` is 1 for an input list whose
// first Coverage was already tested on the current glyph.
struct Coverages {
    read::Data sub;
    std::size_t at = 0, count = 0, skip = 0;
};

bool match_coverage(const Ctx&, const buffer::Info& info, std::size_t item, const void* data) {
    auto list = static_cast<const Coverages*>(data);
    // With skip 1, item 0 reads the second offset of the list, the one for the first glyph after
    // the cursor.
    std::size_t k = item + list->skip;
    if (k >= list->count) return false;
    auto offset = list->sub.u16(list->at + 2 * k);
    return offset && coverage(list->sub.from(*offset), glyph_of(info)).has_value();
}

// Returns the coverage index of the glyph at the cursor, which format 1 uses to choose the rule
// set. Index 0 is a valid hit, so callers test for presence, not for a nonzero value.
std::optional<std::uint16_t> covered(const Ctx& c, read::Data sub, std::size_t at) {
    auto offset = sub.u16(at);
    if (!offset) return std::nullopt;
    return coverage(sub.from(*offset), glyph_of(c.buffer.cur()));
}

read::Data class_table(read::Data sub, std::size_t at) {
    std::uint16_t offset = sub.u16(at).value_or(0);
    // An offset of 0 means there is no ClassDef, so it is not followed and the empty view is used.
    return offset == 0 ? read::Data() : sub.from(offset);
}

// Returns true once the input matches, even if the rule has no records. Such a rule still ends the
// search in rule_set, which lets a font exempt a sequence from later rules.
bool apply_rule(Ctx& c, const Values& input, read::Data view, std::size_t records_at, std::size_t record_count) {
    std::size_t end = 0;
    unsigned total = 0;
    if (!apply::match_input(c, input.count, {match_value, &input}, end, total)) return false;
    auto r = records(view, records_at, record_count);
    apply::apply_records(c, input.count, end, r);
    return true;
}

bool context_rule(Ctx& c, read::Data rule, const Kind& kind) {
    auto glyphs = rule.u16(0), lookups = rule.u16(2);
    if (!glyphs || !lookups) return false;
    // The stored count includes the glyph at the cursor, which has no value in the list. A count
    // of 3 means two values at bytes 4 to 7 and records from byte 8. Zero is handled apart because
    // subtracting 1 would wrap.
    std::size_t inputs = *glyphs == 0 ? 0 : *glyphs - 1u;
    if (!rule.fits(4, 2 * inputs)) return false;
    Values input{rule, 4, inputs, kind};
    return apply_rule(c, input, rule, 4 + 2 * inputs, *lookups);
}

bool chain_rule(Ctx& c, read::Data rule, const Kind (&kinds)[3]) {
    auto backtrack = rule.u16(0);
    if (!backtrack || !rule.fits(2, 2 * std::size_t{*backtrack})) return false;
    // Each list starts where the previous one ends, so the offsets are worked out in turn. With
    // one backtrack value, an input count of 2 and one lookahead value, the input count is at 4,
    // the lookahead count at 8, the record count at 12 and the records start at 14.
    std::size_t input_at = 2 + 2 * std::size_t{*backtrack};
    auto input_count = rule.u16(input_at);
    if (!input_count) return false;
    std::size_t inputs = *input_count == 0 ? 0 : *input_count - 1u;
    std::size_t lookahead_at = input_at + 2 + 2 * inputs;
    auto lookahead = rule.u16(lookahead_at);
    if (!lookahead || !rule.fits(input_at + 2, 2 * inputs) || !rule.fits(lookahead_at + 2, 2 * std::size_t{*lookahead}))
        return false;
    std::size_t records_at = lookahead_at + 2 + 2 * std::size_t{*lookahead};
    auto lookups = rule.u16(records_at);
    if (!lookups) return false;

    Values back{rule, 2, *backtrack, kinds[0]}, input{rule, input_at + 2, inputs, kinds[1]},
        ahead{rule, lookahead_at + 2, *lookahead, kinds[2]};
    std::size_t end = 0, ahead_end = 0, start = 0;
    unsigned total = 0;
    // Input has to be matched first: it sets end, where the lookahead starts, and fills the
    // positions that apply_records works on.
    if (!apply::match_input(c, inputs, {match_value, &input}, end, total)) return false;
    if (!apply::match_lookahead(c, *lookahead, {match_value, &ahead}, end, ahead_end)) return false;
    if (*backtrack != 0 && !apply::match_backtrack(c, *backtrack, {match_value, &back}, start)) return false;
    auto r = records(rule, records_at + 2, *lookups);
    apply::apply_records(c, inputs, end, r);
    return true;
}

// Tries the rules of a set in order; the first that applies wins.
bool rule_set(Ctx& c, read::Data set, bool chained, const Kind (&kinds)[3]) {
    std::uint16_t count = set.u16(0).value_or(0);
    for (std::size_t k = 0; k < count; ++k) {
        auto offset = set.u16(2 + 2 * k);
        // A rule with a bad offset is passed over, and the rest of the set is still tried.
        if (!offset || *offset >= set.size()) continue;
        read::Data rule = set.from(*offset);
        // An unchained rule has only an input sequence, so it takes the middle kind.
        if (chained ? chain_rule(c, rule, kinds) : context_rule(c, rule, kinds[1])) return true;
    }
    return false;
}

// The rule set for set index i, from the offsets array at `at` (count before it).
std::optional<read::Data> set_at(read::Data sub, std::size_t count_at, std::size_t i) {
    auto count = sub.u16(count_at);
    if (!count || i >= *count) return std::nullopt;
    auto offset = sub.u16(count_at + 2 + 2 * i);
    // Offset 0 marks an index that has no rules; the subtable then does not apply.
    if (!offset || *offset == 0 || *offset >= sub.size()) return std::nullopt;
    return sub.from(*offset);
}

bool context_format3(Ctx& c, read::Data sub) {
    auto glyphs = sub.u16(2), lookups = sub.u16(4);
    // Zero glyphs must be refused here, since the count minus 1 is used below as a length.
    if (!glyphs || !lookups || *glyphs == 0) return false;
    if (!covered(c, sub, 6)) return false;
    // Starts at 8 because covered has already read the first offset at 6. For three glyphs the
    // offsets lie at 6, 8 and 10, and the records start at 12.
    if (!sub.fits(8, 2 * (*glyphs - 1u))) return false;
    Coverages input{sub, 6, *glyphs, 1};
    std::size_t end = 0;
    unsigned total = 0;
    if (!apply::match_input(c, *glyphs - 1u, {match_coverage, &input}, end, total)) return false;
    auto r = records(sub, 6 + 2 * std::size_t{*glyphs}, *lookups);
    apply::apply_records(c, *glyphs - 1u, end, r);
    return true;
}

bool chain_format3(Ctx& c, read::Data sub) {
    auto backtrack = sub.u16(2);
    if (!backtrack || !sub.fits(4, 2 * std::size_t{*backtrack})) return false;
    std::size_t input_at = 4 + 2 * std::size_t{*backtrack};
    auto inputs = sub.u16(input_at);
    // Unlike the input list in chain_rule, this one includes the glyph at the cursor, so all of
    // its offsets are counted here and the first is skipped when matching.
    if (!inputs || !sub.fits(input_at + 2, 2 * std::size_t{*inputs})) return false;
    std::size_t lookahead_at = input_at + 2 + 2 * std::size_t{*inputs};
    auto lookahead = sub.u16(lookahead_at);
    if (!lookahead || !sub.fits(lookahead_at + 2, 2 * std::size_t{*lookahead})) return false;
    std::size_t records_at = lookahead_at + 2 + 2 * std::size_t{*lookahead};
    // A missing record count is taken as 0, so the subtable can still match and apply without
    // nested lookups.
    std::uint16_t lookups = sub.u16(records_at).value_or(0);
    if (*inputs == 0 || !covered(c, sub, input_at + 2)) return false;

    Coverages input{sub, input_at + 2, *inputs, 1}, ahead{sub, lookahead_at + 2, *lookahead, 0},
        back{sub, 4, *backtrack, 0};
    std::size_t end = 0, ahead_end = 0, start = 0;
    unsigned total = 0;
    if (!apply::match_input(c, *inputs - 1u, {match_coverage, &input}, end, total)) return false;
    if (!apply::match_lookahead(c, *lookahead, {match_coverage, &ahead}, end, ahead_end)) return false;
    if (!apply::match_backtrack(c, *backtrack, {match_coverage, &back}, start)) return false;
    auto r = records(sub, records_at + 2, lookups);
    apply::apply_records(c, *inputs - 1u, end, r);
    return true;
}

}  // namespace

// Reads four bytes per record and stops at the first that does not fit, so a truncated list gives
// fewer than n: with n 3 and 8 bytes left, two are returned.
std::vector<apply::LookupRecord> records(read::Data view, std::size_t at, std::size_t n) {
    std::vector<apply::LookupRecord> out;
    for (std::size_t i = 0; i < n && view.fits(at + 4 * i, 4); ++i)
        out.push_back({*view.u16(at + 4 * i), *view.u16(at + 4 * i + 2)});
    return out;
}

bool context(Ctx& c, read::Data sub) {
    std::uint16_t format = *sub.u16(0);
    // Format 3 is split off before the coverage test because it has a glyph count at byte 2, where
    // the other formats keep their Coverage offset.
    if (format == 3) return context_format3(c, sub);
    auto i = covered(c, sub, 2);
    if (!i) return false;
    if (format == 1) {
        auto set = set_at(sub, 4, *i);
        // Default kinds have by_class false, so rule values are compared as glyph ids.
        const Kind kinds[3] = {};
        return set && rule_set(c, *set, false, kinds);
    }
    if (format == 2) {
        read::Data classes = class_table(sub, 4);
        // Here coverage only decides whether the subtable applies at all; the class of the glyph
        // selects the rule set.
        std::uint16_t klass = class_def(classes, glyph_of(c.buffer.cur()));
        auto set = set_at(sub, 6, klass);
        const Kind kinds[3] = {{true, classes}, {true, classes}, {true, classes}};
        return set && rule_set(c, *set, false, kinds);
    }
    return false;
}

bool chain_context(Ctx& c, read::Data sub) {
    std::uint16_t format = *sub.u16(0);
    if (format == 3) return chain_format3(c, sub);
    auto i = covered(c, sub, 2);
    if (!i) return false;
    if (format == 1) {
        auto set = set_at(sub, 4, *i);
        const Kind kinds[3] = {};
        return set && rule_set(c, *set, true, kinds);
    }
    if (format == 2) {
        // Backtrack, input and lookahead have separate ClassDefs, so one glyph can be in a
        // different class in each. The input class selects the set, and the kinds below must keep
        // this order because chain_rule picks them by index.
        read::Data back = class_table(sub, 4), input = class_table(sub, 6), ahead = class_table(sub, 8);
        std::uint16_t klass = class_def(input, glyph_of(c.buffer.cur()));
        auto set = set_at(sub, 10, klass);
        const Kind kinds[3] = {{true, back}, {true, input}, {true, ahead}};
        return set && rule_set(c, *set, true, kinds);
    }
    return false;
}

}  // namespace tavrinel_shape::context
