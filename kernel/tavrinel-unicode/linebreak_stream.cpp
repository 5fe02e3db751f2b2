// Line-break opportunities in one pass, without a unit list. Each boundary is
// first looked up in a table of answers indexed by the two units around it
// (with the unit before a run of spaces standing in for the spaces); the
// table is filled by running the rules below on each pair and keeping the
// answers that needed nothing else. The other boundaries go through the same
// rules with the rest of the context kept as running state or read ahead in
// the text. line_breaks_by_units is the reference this is tested against.
#include "tavrinel-unicode/linebreak.h"

#include <array>

#include "tavrinel-unicode/two_stage.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::linebreak {
namespace {

using C = LineBreakClass;

// A unit's class, refined by what the rules ask of its first character.
using Kind = std::uint8_t;
constexpr Kind QU_PI = 44;   // initial quotation mark (LB15a, LB19)
constexpr Kind QU_PF = 45;   // final quotation mark (LB15b, LB19)
constexpr Kind OP_EA = 46;   // East Asian opening punctuation, exempt from LB30
constexpr Kind CP_EA = 47;   // East Asian closing parenthesis, exempt from LB30
constexpr Kind DOTTED = 48;  // U+25CC (class AL), which LB28a counts as an aksara
constexpr Kind KINDS = 49;
constexpr Kind NONE = KINDS;  // no unit: before the start or past the end of the text

constexpr Kind kind(C c) {
    return static_cast<Kind>(c);
}

C base(Kind k) {
    switch (k) {
        case QU_PI:
        case QU_PF:
            return C::QU;
        case OP_EA:
            return C::OP;
        case CP_EA:
            return C::CP;
        case DOTTED:
            return C::AL;
        default:
            return static_cast<C>(k);
    }
}

template <typename... Classes>
bool is(Kind k, Classes... classes) {
    return k != NONE && ((base(k) == classes) || ...);
}

constexpr std::uint64_t bit(C c) {
    return std::uint64_t{1} << static_cast<unsigned>(c);
}

// Classes after which a mark starts a unit of its own (LB9, LB10).
constexpr std::uint64_t HARD = bit(C::BK) | bit(C::CR) | bit(C::LF) | bit(C::NL) | bit(C::SP) | bit(C::ZW);
bool hard(Kind k) {
    return k < KINDS && ((HARD >> k) & 1) != 0;
}
bool mark(Kind k) {
    return k == kind(C::CM) || k == kind(C::ZWJ);
}

bool aksara_like(Kind k) {
    return is(k, C::AK, C::AS) || k == DOTTED;
}

Kind kind_of(char32_t c) {
    C cls = line_break_class(c);
    std::uint8_t f = flags(c);
    switch (cls) {
        case C::QU:
            return (f & INITIAL_QUOTE) ? QU_PI : (f & FINAL_QUOTE) ? QU_PF : kind(C::QU);
        case C::OP:
            return (f & EAST_ASIAN) ? OP_EA : kind(C::OP);
        case C::CP:
            return (f & EAST_ASIAN) ? CP_EA : kind(C::CP);
        default:
            return c == 0x25CC ? DOTTED : kind(cls);
    }
}

enum class Outcome : std::uint8_t { Keep, Mandatory, Allowed, Rules };

// Units the rules may look at besides prev, cur and the last non-space unit.
enum class At : std::uint8_t { BeforeLns, BeforePrev, AfterCur, AfterNext };

// The rules from LB19 on (see decide).
template <typename Context>
Outcome decide_after_spaces(Kind prev, Kind cur, Context& ctx) {
    using O = Outcome;
    const C p = base(prev);
    const C c = base(cur);
    if (c == C::QU && cur != QU_PI) return O::Keep;
    if (p == C::QU && prev != QU_PF) return O::Keep;
    if (cur == QU_PI) {
        bool east_asian = (ctx.flags_of_prev() & EAST_ASIAN) && ctx.kind(At::AfterCur) != NONE &&
                          (ctx.flags(At::AfterCur) & EAST_ASIAN);
        if (!east_asian) return O::Keep;
    }
    if (p == C::CB) return O::Allowed;
    bool from_lb25 = false;
    if (prev == QU_PF) {
        if (ctx.kind(At::BeforePrev) == NONE || !(ctx.flags_of_cur() & EAST_ASIAN) ||
            !(ctx.flags(At::BeforePrev) & EAST_ASIAN)) {
            return O::Keep;
        }
        if (is(cur, C::BA, C::HH, C::HY, C::IN, C::NS)) return O::Keep;
        if (c == C::CB) return O::Allowed;
        from_lb25 = true;
    }
    if (!from_lb25) {
        if (c == C::CB) return O::Allowed;
        if (is(prev, C::HY, C::HH) && is(cur, C::AL, C::HL)) {
            Kind before = ctx.kind(At::BeforePrev);
            if (before == NONE || is(before, C::BK, C::CR, C::LF, C::NL, C::SP, C::ZW, C::CB, C::GL)) return O::Keep;
        }
        if (is(cur, C::BA, C::HH, C::HY, C::NS) || p == C::BB) return O::Keep;
        if (is(prev, C::HY, C::HH) && c != C::HL && is(ctx.kind(At::BeforePrev), C::HL)) return O::Keep;
        if (p == C::SY && c == C::HL) return O::Keep;
        if (c == C::IN) return O::Keep;
        if (is(prev, C::AL, C::HL) && is(cur, C::NU, C::PR, C::PO)) return O::Keep;
        if (p == C::NU && is(cur, C::AL, C::HL)) return O::Keep;
        if (p == C::PO && is(cur, C::AL, C::HL)) return O::Keep;
        if (is(prev, C::ID, C::EB, C::EM) && c == C::PO) return O::Keep;
        if (p == C::PR && is(cur, C::ID, C::EB, C::EM, C::AL, C::HL)) return O::Keep;
    }
    // LB25; the scan back over SY and IS is asked of the context only past prev.
    if (is(cur, C::PO, C::PR)) {
        if (is(prev, C::CL, C::CP) ? ctx.numeric_before_prev()
                                   : p == C::NU || (is(prev, C::SY, C::IS) && ctx.numeric_before_prev())) {
            return O::Keep;
        }
    }
    if (c == C::NU) {
        if (is(prev, C::NU, C::PO, C::PR, C::HY, C::IS)) return O::Keep;
        if (p == C::SY && ctx.numeric_before_prev()) return O::Keep;
    }
    if (is(prev, C::PO, C::PR) && c == C::OP) {
        Kind after = ctx.kind(At::AfterCur);
        if (is(after, C::NU)) return O::Keep;
        if (is(after, C::IS) && is(ctx.kind(At::AfterNext), C::NU)) return O::Keep;
    }
    if (p == C::JL && is(cur, C::JL, C::JV, C::H2, C::H3, C::PO)) return O::Keep;
    if (is(prev, C::JV, C::H2) && is(cur, C::JV, C::JT, C::PO)) return O::Keep;
    if (is(prev, C::JT, C::H3) && is(cur, C::JT, C::PO)) return O::Keep;
    if (p == C::PR && is(cur, C::JL, C::JV, C::JT, C::H2, C::H3)) return O::Keep;
    if (is(prev, C::AL, C::HL) && is(cur, C::AL, C::HL)) return O::Keep;
    if (p == C::AP && aksara_like(cur)) return O::Keep;
    if (aksara_like(prev) && is(cur, C::VF, C::VI)) return O::Keep;
    if (p == C::VI && (c == C::AK || cur == DOTTED) && aksara_like(ctx.kind(At::BeforePrev))) return O::Keep;
    if (aksara_like(prev) && aksara_like(cur) && is(ctx.kind(At::AfterCur), C::VF)) return O::Keep;
    if (p == C::IS && is(cur, C::AL, C::HL)) return O::Keep;
    if (is(prev, C::AL, C::HL, C::NU) && cur == kind(C::OP)) return O::Keep;
    if (prev == kind(C::CP) && is(cur, C::AL, C::HL, C::NU)) return O::Keep;
    if (p == C::RI && c == C::RI && ctx.ri_run() % 2 == 1) return O::Keep;
    if (c == C::EM) {
        if (p == C::EB) return O::Keep;
        constexpr std::uint8_t unassigned_pictographic = EXTENDED_PICTOGRAPHIC | UNASSIGNED;
        if ((ctx.flags_of_prev() & unassigned_pictographic) == unassigned_pictographic) return O::Keep;
    }
    return O::Allowed;
}

// The rules, in their order, for the boundary between units of kinds `prev`
// and `cur`, `lns` being the last non-space unit up to prev (NONE if there is
// none). Anything else comes from `ctx`, asked only once a rule needs it:
//   kind(At), flags of prev / cur / At::BeforePrev / At::AfterCur,
//   ri_run() (RI units ending at prev), numeric_before_prev() (scanning back
//   from the unit before prev over SY and IS ends on NU).
// A prev whose last attached character is a ZWJ never gets here: LB8a keeps
// it whatever follows, and nothing before LB8a can apply to such a unit.
template <typename Context>
Outcome decide(Kind prev, Kind cur, Kind lns, Context& ctx) {
    using O = Outcome;
    const C p = base(prev);
    const C c = base(cur);
    if (is(prev, C::BK, C::LF, C::NL)) return O::Mandatory;
    if (p == C::CR) return c == C::LF ? O::Keep : O::Mandatory;
    if (is(cur, C::BK, C::CR, C::LF, C::NL, C::SP, C::ZW)) return O::Keep;
    if (is(lns, C::ZW)) return O::Allowed;
    if (c == C::WJ || p == C::GL || p == C::WJ) return O::Keep;
    if (is(cur, C::CL, C::CP, C::EX, C::SY)) return O::Keep;
    if (c == C::GL && !is(prev, C::SP, C::BA, C::HY, C::HH)) return O::Keep;
    if (is(lns, C::OP)) return O::Keep;
    if (lns == QU_PI) {
        Kind before = ctx.kind(At::BeforeLns);
        if (before == NONE || is(before, C::BK, C::CR, C::LF, C::NL, C::OP, C::QU, C::GL, C::SP, C::ZW)) {
            return O::Keep;
        }
    }
    if (cur == QU_PF) {
        Kind after = ctx.kind(At::AfterCur);
        if (after == NONE || is(after, C::SP, C::GL, C::WJ, C::CL, C::QU, C::CP, C::EX, C::IS, C::SY, C::BK, C::CR,
                                C::LF, C::NL, C::ZW)) {
            return O::Keep;
        }
    }
    if (c == C::IS && p == C::SP) return is(ctx.kind(At::AfterCur), C::NU) ? O::Allowed : O::Keep;
    if (c == C::IS) return O::Keep;
    if (c == C::NS && is(lns, C::CL, C::CP)) return O::Keep;
    if (c == C::B2 && is(lns, C::B2)) return O::Keep;
    if (p == C::SP) return O::Allowed;
    return decide_after_spaces(prev, cur, ctx);
}

// Answers nothing and remembers being asked: a pair whose rules ask for more
// than the two kinds (and the unit before a run of spaces) needs the rules.
struct Probe {
    bool asked = false;
    Kind kind(At) { return asked = true, NONE; }
    std::uint8_t flags(At) { return asked = true, 0; }
    std::uint8_t flags_of_prev() { return asked = true, 0; }
    std::uint8_t flags_of_cur() { return asked = true, 0; }
    std::size_t ri_run() { return asked = true, 0; }
    bool numeric_before_prev() { return asked = true, false; }
};

// Rows 0 to KINDS - 1: prev is that kind (not SP). Rows from SPACE_ROWS: prev
// is SP and the last non-space unit is row - SPACE_ROWS (NONE for none).
constexpr std::size_t SPACE_ROWS = KINDS;
constexpr std::size_t ROWS = SPACE_ROWS + KINDS + 1;

struct Tables {
    TwoStage kinds;
    std::array<Kind, 128> ascii{};
    std::array<std::array<Outcome, KINDS>, ROWS> pairs{};

    Tables() : kinds(all_kinds(), kind(C::AL)) {
        for (char32_t c = 0; c < 128; ++c) ascii[c] = kinds(c);
        for (std::size_t row = 0; row < ROWS; ++row) {
            Kind prev = row < SPACE_ROWS ? static_cast<Kind>(row) : kind(C::SP);
            Kind lns = row < SPACE_ROWS ? prev : static_cast<Kind>(row - SPACE_ROWS);
            for (Kind cur = 0; cur < KINDS; ++cur) {
                Probe probe;
                Outcome o = decide(prev, cur, lns, probe);
                pairs[row][cur] = probe.asked ? Outcome::Rules : o;
            }
        }
    }

    static std::vector<std::uint8_t> all_kinds() {
        std::vector<std::uint8_t> flat(TwoStage::LIMIT);
        for (char32_t c = 0; c < TwoStage::LIMIT; ++c) flat[c] = kind_of(c);
        return flat;
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// Kind and first character of the unit starting at `pos` after a unit of
// kind `unit` (whose marks are skipped first); NONE at the end of the text.
Kind unit_after(const Tables& t, std::string_view text, std::size_t& pos, Kind unit, char32_t& first) {
    while (pos < text.size()) {
        first = utf::next_utf8(text, pos);
        Kind k = t.kinds(first);
        if (!mark(k)) return k;
        if (hard(unit)) return kind(C::AL);
    }
    return NONE;
}

// What is known of the text behind the boundary being decided.
struct Behind {
    Kind prev = NONE;
    Kind before_prev = NONE;
    Kind lns = NONE;
    Kind before_lns = NONE;
    char32_t prev_char = 0;
    char32_t before_prev_char = 0;
    bool prev_zwj = false;
    bool numeric_at_prev = false;  // LB25's scan back over SY and IS from prev ends on NU
    bool numeric_before_prev = false;
    std::size_t ri_run = 0;
    std::size_t row = SPACE_ROWS + NONE;

    void push(Kind k, char32_t first, bool zwj) {
        const C c = base(k);
        numeric_before_prev = numeric_at_prev;
        numeric_at_prev = c == C::NU || ((c == C::SY || c == C::IS) && numeric_at_prev);
        ri_run = c == C::RI ? ri_run + 1 : 0;
        if (c != C::SP) {
            before_lns = prev;
            lns = k;
            row = k;
        } else {
            row = SPACE_ROWS + lns;
        }
        before_prev = prev;
        before_prev_char = prev_char;
        prev = k;
        prev_char = first;
        prev_zwj = zwj;
    }
};

// The context of one boundary for the rules: the state behind, and the text
// ahead read on demand from just after cur's first character.
struct Around {
    const Tables& t;
    const Behind& behind;
    std::string_view text;
    std::size_t ahead;
    Kind cur;
    char32_t cur_char;
    Kind after_cur = NONE;
    Kind after_next = NONE;
    char32_t after_cur_char = 0;
    bool read_cur = false;
    bool read_next = false;

    Kind kind(At at) {
        switch (at) {
            case At::BeforeLns:
                return behind.before_lns;
            case At::BeforePrev:
                return behind.before_prev;
            case At::AfterCur:
                read_after_cur();
                return after_cur;
            case At::AfterNext:
                read_after_cur();
                if (!read_next) {
                    char32_t ignored = 0;
                    after_next = after_cur == NONE ? NONE : unit_after(t, text, ahead, after_cur, ignored);
                    read_next = true;
                }
                return after_next;
        }
        return NONE;
    }
    std::uint8_t flags(At at) {
        switch (at) {
            case At::BeforePrev:
                return linebreak::flags(behind.before_prev_char);
            case At::AfterCur:
                read_after_cur();
                return after_cur == NONE ? 0 : linebreak::flags(after_cur_char);
            default:
                return 0;
        }
    }
    std::uint8_t flags_of_prev() { return linebreak::flags(behind.prev_char); }
    std::uint8_t flags_of_cur() { return linebreak::flags(cur_char); }
    std::size_t ri_run() { return behind.ri_run; }
    bool numeric_before_prev() { return behind.numeric_before_prev; }

    void read_after_cur() {
        if (!read_cur) {
            after_cur = unit_after(t, text, ahead, cur, after_cur_char);
            read_cur = true;
        }
    }
};

}  // namespace

std::vector<std::pair<std::size_t, Break>> line_breaks(std::string_view text) {
    std::vector<std::pair<std::size_t, Break>> out;
    if (text.empty()) {
        return out;
    }
    const Tables& t = tables();
    // About one opportunity per word; a few more for ideographic text.
    out.reserve(text.size() / 4 + 1);
    Behind behind;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        auto b = static_cast<unsigned char>(text[pos]);
        char32_t c = b;
        Kind k;
        if (b < 0x80) {
            k = t.ascii[b];
            ++pos;
        } else {
            c = utf::next_utf8(text, pos);
            k = t.kinds(c);
        }
        const bool joiner = k == kind(C::ZWJ);
        if (mark(k)) {
            if (start != 0 && !hard(behind.prev)) {
                behind.prev_zwj = joiner;  // LB9
                continue;
            }
            k = kind(C::AL);  // LB10
        }
        if (start != 0) {
            Outcome o = behind.prev_zwj ? Outcome::Keep : t.pairs[behind.row][k];
            if (o == Outcome::Rules) {
                Around around{t, behind, text, pos, k, c};
                o = decide(behind.prev, k, behind.lns, around);
            }
            if (o == Outcome::Mandatory || o == Outcome::Allowed) {
                out.emplace_back(start, o == Outcome::Mandatory ? Break::Mandatory : Break::Allowed);
            }
        }
        behind.push(k, c, joiner);
    }
    out.emplace_back(text.size(), Break::Mandatory);
    return out;
}

}  // namespace tavrinel_unicode::linebreak
