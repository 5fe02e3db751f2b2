/*
 * Finds line-break opportunities the way the rules are stated. The text is first folded into
 * units, each a character with its attached marks; then every boundary between neighbouring units
 * runs through the rules in order until one decides. The order carries meaning: later rules rely
 * on the earlier ones having let the pair through. The numeric rule and the per-character class
 * and flag lookups are also open to other callers, and the two lookup tables behind them are built
 * on first use.
 */
#include "tavrinel-unicode/linebreak.h"

#include <optional>

#include "tavrinel-unicode/linebreak_tables.h"
#include "tavrinel-unicode/two_stage.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::linebreak {
namespace tables = linebreak_tables;
using C = LineBreakClass;

namespace {

template <typename... Classes>
bool is(C c, Classes... classes) {
    return ((c == classes) || ...);
}

// A mark after one of these has nothing to attach to and becomes a unit of its own.
bool breaks_after_hard(C c) {
    return is(c, C::BK, C::CR, C::LF, C::NL, C::SP, C::ZW);
}

const TwoStage& class_table() {
    static const TwoStage table(tables::LINE_BREAK_CLASS, tables::LINE_BREAK_CLASS_COUNT,
                                static_cast<std::uint8_t>(C::AL));
    return table;
}

const TwoStage& flag_table() {
    static const TwoStage table(tables::FLAGS, tables::FLAGS_COUNT, 0);
    return table;
}

// Folds marks into the unit before them, so no unit has class CM or ZWJ and the rules need no case
// for marks. A unit keeps the start, flags and class of its first character.
std::vector<Unit> build_units(std::string_view text) {
    const TwoStage& class_of = class_table();
    const TwoStage& flags_of = flag_table();
    // One unit per character at most: count lead bytes so the list never moves.
    std::size_t characters = 0;
    for (char b : text) {
        characters += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    }
    std::vector<Unit> units;
    units.reserve(characters);
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        char32_t c = utf::next_utf8(text, pos);
        C cls = static_cast<C>(class_of(c));
        bool joiner = cls == C::ZWJ;
        if (cls == C::CM || joiner) {
            if (!units.empty() && !breaks_after_hard(units.back().break_class)) {
                // Overwritten by each mark, since only the last one counts: a letter, ZWJ and then
                // a combining accent ends with zwj false.
                units.back().zwj = joiner;  // LB9: the mark joins the unit before
                continue;
            }
            cls = C::AL;  // LB10
        }
        units.push_back(Unit{start, flags_of(c), cls, c == 0x25CC, joiner});
    }
    return units;
}

// The outcome of the rules for one boundary: Next when no rule applied yet,
// Keep for "no break" (which ends the search like a break does).
enum class D : std::uint8_t { Next, Keep, Mandatory, Allowed };

// Holds a reference to the units, so the list must outlive it. Indexes are signed so that the
// rules can look before the first unit or past the last one; `at` and `flag` then answer nullopt
// and false.
class Decider {
  public:
    explicit Decider(const std::vector<Unit>& units) : u_(units) {}

    D decide(std::size_t i) const;

  private:
    const std::vector<Unit>& u_;

    // Class of the unit at index i, or nullopt outside the text.
    std::optional<C> at(std::ptrdiff_t i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= u_.size()) {
            return std::nullopt;
        }
        return u_[static_cast<std::size_t>(i)].break_class;
    }
    bool flag(std::ptrdiff_t i, std::uint8_t f) const {
        return i >= 0 && static_cast<std::size_t>(i) < u_.size() && (u_[static_cast<std::size_t>(i)].flags & f) != 0;
    }
    // Index of the first non-SP unit scanning back from `from`, or -1.
    std::ptrdiff_t last_non_space(std::ptrdiff_t from) const {
        while (from >= 0 && u_[static_cast<std::size_t>(from)].break_class == C::SP) {
            --from;
        }
        return from;
    }
    bool aksara_like(std::ptrdiff_t i) const {
        auto c = at(i);
        // `at` has checked the range before the list is indexed directly.
        return c && (is(*c, C::AK, C::AS) || u_[static_cast<std::size_t>(i)].dotted_circle);
    }

    D early_rules(std::size_t i) const;
    D quotation_rules(std::size_t i, bool& skip_to_lb25) const;
    D late_rules(std::size_t i, bool from_lb25) const;
};

// LB4 to LB18.
D Decider::early_rules(std::size_t i) const {
    // In the rules, p is the unit before the boundary, p + 1 the unit after it and p + 2 the one
    // beyond.
    const std::ptrdiff_t p = static_cast<std::ptrdiff_t>(i) - 1;
    const C prev = u_[i - 1].break_class;
    const C cur = u_[i].break_class;
    if (is(prev, C::BK, C::LF, C::NL)) return D::Mandatory;
    if (prev == C::CR) return cur == C::LF ? D::Keep : D::Mandatory;
    // No break comes before a space, so the opportunity falls after the whole run of spaces.
    if (is(cur, C::BK, C::CR, C::LF, C::NL, C::SP, C::ZW)) return D::Keep;
    // Without spaces this is p itself, so the tests on lns_class cover both the adjacent pair and
    // the pair parted by spaces.
    std::ptrdiff_t lns = last_non_space(p);
    auto lns_class = at(lns);
    if (lns_class == C::ZW) return D::Allowed;
    if (cur == C::WJ || u_[i - 1].zwj || prev == C::GL || prev == C::WJ) return D::Keep;
    if (is(cur, C::CL, C::CP, C::EX, C::SY)) return D::Keep;
    if (cur == C::GL && !is(prev, C::SP, C::BA, C::HY, C::HH)) return D::Keep;
    if (lns_class == C::OP) return D::Keep;
    // An opening quotation mark holds what follows, even across spaces, only if it stands at the
    // start of the text or after one of these classes.
    if (lns_class == C::QU && flag(lns, INITIAL_QUOTE)) {
        auto before = at(lns - 1);
        if (!before || is(*before, C::BK, C::CR, C::LF, C::NL, C::OP, C::QU, C::GL, C::SP, C::ZW)) return D::Keep;
    }
    if (cur == C::QU && flag(p + 1, FINAL_QUOTE)) {
        auto after = at(p + 2);
        if (!after || is(*after, C::SP, C::GL, C::WJ, C::CL, C::QU, C::CP, C::EX, C::IS, C::SY, C::BK, C::CR, C::LF,
                         C::NL, C::ZW)) {
            return D::Keep;
        }
    }
    // In "a .5" the break is allowed before the point because a digit follows; in "a ." it is not.
    if (cur == C::IS && prev == C::SP) return at(p + 2) == C::NU ? D::Allowed : D::Keep;
    if (cur == C::IS) return D::Keep;
    if (cur == C::NS && (lns_class == C::CL || lns_class == C::CP)) return D::Keep;
    if (cur == C::B2 && lns_class == C::B2) return D::Keep;
    // From here on neither side of the boundary is a space, which the later rules count on.
    if (prev == C::SP) return D::Allowed;
    return D::Next;
}

// LB19 to LB20 with the East Asian context of LB19a. Sets `skip_to_lb25`
// when a closing quotation mark leaves the decision to LB25 and after.
D Decider::quotation_rules(std::size_t i, bool& skip_to_lb25) const {
    const std::ptrdiff_t p = static_cast<std::ptrdiff_t>(i) - 1;
    const C prev = u_[i - 1].break_class;
    const C cur = u_[i].break_class;
    if (cur == C::QU && !flag(p + 1, INITIAL_QUOTE)) return D::Keep;
    if (prev == C::QU && !flag(p, FINAL_QUOTE)) return D::Keep;
    if (cur == C::QU) {
        // Only an initial quotation mark gets here. A break before it stays possible only when the
        // units on both sides of it are East Asian.
        if (!(flag(p, EAST_ASIAN) && at(p + 2) && flag(p + 2, EAST_ASIAN))) return D::Keep;
    }
    if (prev == C::CB) return D::Allowed;
    if (prev == C::QU) {
        // Here prev is a final quotation mark; p == 0 means that no unit stands before it.
        if (p == 0 || !flag(p + 1, EAST_ASIAN) || !flag(p - 1, EAST_ASIAN)) return D::Keep;
        if (is(cur, C::BA, C::HH, C::HY, C::IN, C::NS)) return D::Keep;
        if (cur == C::CB) return D::Allowed;
        // The rules skipped this way either test cur for a class already answered above or need a
        // prev other than QU.
        skip_to_lb25 = true;
    }
    return D::Next;
}

// LB20 (CB after) to LB31; with `from_lb25` the rules before LB25 are skipped.
D Decider::late_rules(std::size_t i, bool from_lb25) const {
    const std::ptrdiff_t p = static_cast<std::ptrdiff_t>(i) - 1;
    const C prev = u_[i - 1].break_class;
    const C cur = u_[i].break_class;
    if (!from_lb25) {
        if (cur == C::CB) return D::Allowed;
        // A hyphen that begins a word stays with it: in "a -b" the unit before the hyphen is a
        // space, so "-b" is kept whole.
        if (is(prev, C::HY, C::HH) && is(cur, C::AL, C::HL)) {
            auto before = at(p - 1);
            if (!before || is(*before, C::BK, C::CR, C::LF, C::NL, C::SP, C::ZW, C::CB, C::GL)) return D::Keep;
        }
        if (is(cur, C::BA, C::HH, C::HY, C::NS) || prev == C::BB) return D::Keep;
        if (is(prev, C::HY, C::HH) && at(p - 1) == C::HL && cur != C::HL) return D::Keep;
        if (prev == C::SY && cur == C::HL) return D::Keep;
        if (cur == C::IN) return D::Keep;
        if (is(prev, C::AL, C::HL) && is(cur, C::NU, C::PR, C::PO)) return D::Keep;
        if (prev == C::NU && is(cur, C::AL, C::HL)) return D::Keep;
        if (prev == C::PO && is(cur, C::AL, C::HL)) return D::Keep;
        if (is(prev, C::ID, C::EB, C::EM) && cur == C::PO) return D::Keep;
        if (prev == C::PR && is(cur, C::ID, C::EB, C::EM, C::AL, C::HL)) return D::Keep;
    }
    if (lb25(u_, i)) return D::Keep;
    // The parts of a Hangul syllable block stay together, and a block keeps a following PO or a
    // preceding PR.
    if (prev == C::JL && is(cur, C::JL, C::JV, C::H2, C::H3, C::PO)) return D::Keep;
    if (is(prev, C::JV, C::H2) && is(cur, C::JV, C::JT, C::PO)) return D::Keep;
    if (is(prev, C::JT, C::H3) && is(cur, C::JT, C::PO)) return D::Keep;
    if (prev == C::PR && is(cur, C::JL, C::JV, C::JT, C::H2, C::H3)) return D::Keep;
    if (is(prev, C::AL, C::HL) && is(cur, C::AL, C::HL)) return D::Keep;
    // LB28a: Brahmic orthographic syllables.
    if (prev == C::AP && aksara_like(p + 1)) return D::Keep;
    if (aksara_like(p) && is(cur, C::VF, C::VI)) return D::Keep;
    if (prev == C::VI && aksara_like(p - 1) && (cur == C::AK || u_[i].dotted_circle)) return D::Keep;
    if (aksara_like(p) && aksara_like(p + 1) && at(p + 2) == C::VF) return D::Keep;
    if (prev == C::IS && is(cur, C::AL, C::HL)) return D::Keep;
    // East Asian brackets are exempt here and in the next rule: "f(" holds together, but a
    // fullwidth bracket may start a new line.
    if (is(prev, C::AL, C::HL, C::NU) && cur == C::OP && !flag(p + 1, EAST_ASIAN)) return D::Keep;
    if (prev == C::CP && !flag(p, EAST_ASIAN) && is(cur, C::AL, C::HL, C::NU)) return D::Keep;
    if (prev == C::RI && cur == C::RI) {
        std::size_t run = 0;
        for (std::ptrdiff_t j = p; j >= 0 && u_[static_cast<std::size_t>(j)].break_class == C::RI; --j) {
            ++run;
        }
        // Regional indicators pair up from the start of their run. With four in a row, the runs
        // before the three boundaries are 1, 2 and 3 long, so only the middle boundary may break.
        if (run % 2 == 1) return D::Keep;
    }
    if (cur == C::EM && (prev == C::EB || (flag(p, EXTENDED_PICTOGRAPHIC) && flag(p, UNASSIGNED)))) return D::Keep;
    return D::Allowed;
}

// Needs 1 <= i < the number of units. Next does not come out of here, as late_rules ends in Keep
// or Allowed.
D Decider::decide(std::size_t i) const {
    // The commonest pairs, answered as the rules below answer them: letters
    // stay together (LB28), ideographs part unless joined by a ZWJ (LB8a).
    const C prev = u_[i - 1].break_class;
    const C cur = u_[i].break_class;
    if (is(prev, C::AL, C::HL) && is(cur, C::AL, C::HL)) {
        return D::Keep;
    }
    if (prev == C::ID && cur == C::ID) {
        return u_[i - 1].zwj ? D::Keep : D::Allowed;
    }
    D d = early_rules(i);
    if (d != D::Next) {
        return d;
    }
    bool skip_to_lb25 = false;
    d = quotation_rules(i, skip_to_lb25);
    if (d != D::Next) {
        return d;
    }
    return late_rules(i, skip_to_lb25);
}

}  // namespace

// Gives the class of the character alone, so CM and ZWJ do appear here, unlike in a unit.
LineBreakClass line_break_class(char32_t c) {
    return static_cast<C>(class_table()(c));
}

std::uint8_t flags(char32_t c) {
    return flag_table()(c);
}

bool is_extended_pictographic(char32_t c) {
    return (flags(c) & EXTENDED_PICTOGRAPHIC) != 0;
}

// Needs 1 <= i < units.size(). Looks back over any number of SY and IS units to find the digit
// that makes a sequence numeric, and ahead by at most two units past cur.
bool lb25(const std::vector<Unit>& units, std::size_t i) {
    auto cls = [&](std::ptrdiff_t j) -> std::optional<C> {
        if (j < 0 || static_cast<std::size_t>(j) >= units.size()) return std::nullopt;
        return units[static_cast<std::size_t>(j)].break_class;
    };
    const std::ptrdiff_t p = static_cast<std::ptrdiff_t>(i) - 1;
    const C prev = units[i - 1].break_class;
    const C cur = units[i].break_class;
    // May return -1, for which `cls` gives nullopt, and that does not equal NU.
    auto skip_sy_is = [&](std::ptrdiff_t j) {
        while (j >= 0 && is(units[static_cast<std::size_t>(j)].break_class, C::SY, C::IS)) --j;
        return j;
    };
    if (is(cur, C::PO, C::PR)) {
        std::ptrdiff_t j = p;
        // One closing bracket may stand between number and sign: for the "%" in "(1.5)%", j steps
        // from ")" to "5", a NU, so there is no break.
        if (is(prev, C::CL, C::CP)) --j;
        if (cls(skip_sy_is(j)) == C::NU) return true;
    }
    if (cur == C::NU) {
        // In "1/2" the scan from "/" reaches the 1 and keeps the 2; in "a/2" it reaches a letter,
        // and SY is not among the classes of the next test.
        if (cls(skip_sy_is(p)) == C::NU) return true;
        if (is(prev, C::PO, C::PR, C::HY, C::IS)) return true;
    }
    if (is(prev, C::PO, C::PR) && cur == C::OP) {
        // Keeps a sign with a bracketed number, as in "$(5" or, with a leading point, "$(.5".
        if (cls(p + 2) == C::NU) return true;
        if (cls(p + 2) == C::IS && cls(p + 3) == C::NU) return true;
    }
    return false;
}

std::vector<std::pair<std::size_t, Break>> line_breaks_by_units(std::string_view text) {
    std::vector<std::pair<std::size_t, Break>> out;
    if (text.empty()) {
        return out;
    }
    std::vector<Unit> units = build_units(text);
    out.reserve(units.size() / 4 + 1);
    Decider decider(units);
    // Starts at 1, so the start of the text is not reported. "a b" gives (2, Allowed) from this
    // loop and (3, Mandatory) from the end.
    for (std::size_t i = 1; i < units.size(); ++i) {
        D d = decider.decide(i);
        if (d == D::Mandatory || d == D::Allowed) {
            out.emplace_back(units[i].start, d == D::Mandatory ? Break::Mandatory : Break::Allowed);
        }
    }
    // Cannot repeat an offset from the loop, since each unit starts before the end of the text.
    out.emplace_back(text.size(), Break::Mandatory);
    return out;
}

}  // namespace tavrinel_unicode::linebreak
