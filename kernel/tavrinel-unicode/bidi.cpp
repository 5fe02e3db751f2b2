#include "tavrinel-unicode/bidi.h"

#include <algorithm>
#include <optional>

#include "tavrinel-unicode/bidi_tables.h"
#include "tavrinel-unicode/two_stage.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_unicode::bidi {
namespace tables = bidi_tables;
using C = BidiClass;

namespace {

// Deepest explicit level (X1).
constexpr std::uint8_t MAX_DEPTH = 125;
// Openers tracked per isolating run sequence (BD16); one more means the
// sequence gets no bracket pairs at all.
constexpr std::size_t MAX_BRACKET_STACK = 63;

enum class Override : std::uint8_t { LeftToRight, RightToLeft, Neutral };

// One entry of the directional status stack.
struct Entry {
    std::uint8_t isolate;
    Override override_status;
    std::uint8_t level;
};

template <typename... Classes>
bool is(C c, Classes... classes) {
    return ((c == classes) || ...);
}

bool is_isolate_initiator(C c) { return is(c, C::FSI, C::LRI, C::RLI); }
bool is_removed(C c) { return is(c, C::BN, C::LRE, C::RLE, C::LRO, C::RLO, C::PDF); }
C direction_of(std::uint8_t level) { return (level & 1) != 0 ? C::R : C::L; }

// EN and AN count as R for N0 and N1.
std::optional<C> strong(C c) {
    if (c == C::L) return C::L;
    if (is(c, C::R, C::AL, C::EN, C::AN)) return C::R;
    return std::nullopt;
}

// U+2329 and U+232A are canonically equivalent to U+3008 and U+3009.
char32_t canonical_bracket(char32_t c) {
    if (c == 0x2329) return 0x3008;
    if (c == 0x232A) return 0x3009;
    return c;
}

const Bracket* find_bracket(char32_t c) {
    return find_key(tables::BRACKETS, tables::BRACKETS_COUNT, canonical_bracket(c),
                    [](const Bracket& b) { return b.code; });
}

class Resolver {
public:
    Resolver(std::vector<char32_t> chars, std::uint8_t direction);
    ParagraphLevels run();

private:
    std::vector<char32_t> chars_;
    std::vector<C> original_;
    std::vector<C> working_;
    std::vector<std::uint8_t> levels_;
    std::vector<std::ptrdiff_t> matching_pdi_;  // per initiator, -1 when unmatched
    std::vector<bool> matched_pdi_;
    std::uint8_t direction_;
    std::uint8_t paragraph_level_ = 0;
    bool has_isolates_ = false;  // without them every level run is a sequence

    std::uint8_t first_strong_level(std::size_t from, bool stop_at_pdi) const;
    void match_isolates();
    void explicit_levels();
    template <typename Visit>
    void for_each_sequence(Visit visit) const;
    void resolve_sequence(const std::vector<std::size_t>& seq, const std::vector<std::uint8_t>& explicit_levels);
    void weak_types(const std::vector<std::size_t>& seq, C sos);
    void bracket_pairs(const std::vector<std::size_t>& seq, C sos, std::uint8_t level);
    void neutrals(const std::vector<std::size_t>& seq, C sos, C eos, std::uint8_t level);
    void line_levels();
};

Resolver::Resolver(std::vector<char32_t> chars, std::uint8_t direction)
    : chars_(std::move(chars)), direction_(direction) {
    original_.reserve(chars_.size());
    for (char32_t c : chars_) {
        original_.push_back(bidi_class(c));
    }
    working_ = original_;
    levels_.assign(chars_.size(), 0);
}

// P2/P3 from `from`: the first L, R or AL outside isolates decides; a B (or,
// for an FSI, its matching PDI) ends the scan with 0.
std::uint8_t Resolver::first_strong_level(std::size_t from, bool stop_at_pdi) const {
    std::size_t depth = 0;
    for (std::size_t i = from; i < original_.size(); ++i) {
        C c = original_[i];
        if (c == C::B) break;
        if (is_isolate_initiator(c)) {
            ++depth;
        } else if (c == C::PDI) {
            if (depth == 0) {
                if (stop_at_pdi) break;
                continue;
            }
            --depth;
        } else if (depth == 0 && c == C::L) {
            return 0;
        } else if (depth == 0 && is(c, C::R, C::AL)) {
            return 1;
        }
    }
    return 0;
}

// BD9. A B does not close open isolates here, just as the explicit rules
// below do not end them at a B: the two passes must agree on which PDI closes
// which initiator, or a PDI after a B would pop an isolate in X6a while its
// initiator's run sequence ended unmatched.
void Resolver::match_isolates() {
    has_isolates_ = std::any_of(original_.begin(), original_.end(),
                                [](C c) { return is_isolate_initiator(c) || c == C::PDI; });
    if (!has_isolates_) {
        return;
    }
    matching_pdi_.assign(original_.size(), -1);
    matched_pdi_.assign(original_.size(), false);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < original_.size(); ++i) {
        C c = original_[i];
        if (is_isolate_initiator(c)) {
            open.push_back(i);
        } else if (c == C::PDI && !open.empty()) {
            matching_pdi_[open.back()] = static_cast<std::ptrdiff_t>(i);
            matched_pdi_[i] = true;
            open.pop_back();
        }
    }
}

// X1-X8. The text is one paragraph: a B inside it takes the paragraph level
// but does not reset the stack (unlike X8).
void Resolver::explicit_levels() {
    std::vector<Entry> stack{{0, Override::Neutral, paragraph_level_}};
    stack.reserve(MAX_DEPTH + 2);
    std::size_t overflow_isolates = 0;
    std::size_t overflow_embeddings = 0;
    std::size_t valid_isolates = 0;
    auto apply_override = [&](std::size_t i) {
        if (stack.back().override_status == Override::LeftToRight) working_[i] = C::L;
        if (stack.back().override_status == Override::RightToLeft) working_[i] = C::R;
    };
    auto next_level = [&](bool odd) {
        std::uint8_t top = stack.back().level;
        return static_cast<std::uint8_t>(odd ? (top + 1) | 1 : (top + 2) & ~1);
    };
    for (std::size_t i = 0; i < original_.size(); ++i) {
        C c = original_[i];
        levels_[i] = stack.back().level;
        switch (c) {
        case C::RLE: case C::LRE: case C::RLO: case C::LRO: {
            std::uint8_t level = next_level(is(c, C::RLE, C::RLO));
            if (level <= MAX_DEPTH && overflow_isolates == 0 && overflow_embeddings == 0) {
                Override o = c == C::LRO ? Override::LeftToRight
                             : c == C::RLO ? Override::RightToLeft : Override::Neutral;
                stack.push_back({0, o, level});
            } else if (overflow_isolates == 0) {
                ++overflow_embeddings;
            }
            break;
        }
        case C::RLI: case C::LRI: case C::FSI: {
            apply_override(i);
            bool rtl = c == C::RLI || (c == C::FSI && first_strong_level(i + 1, true) == 1);
            std::uint8_t level = next_level(rtl);
            if (level <= MAX_DEPTH && overflow_isolates == 0 && overflow_embeddings == 0) {
                stack.push_back({1, Override::Neutral, level});
                ++valid_isolates;
            } else {
                ++overflow_isolates;
            }
            break;
        }
        case C::PDI:
            if (overflow_isolates > 0) {
                --overflow_isolates;
            } else if (valid_isolates > 0) {
                overflow_embeddings = 0;
                while (stack.back().isolate == 0) stack.pop_back();
                stack.pop_back();
                --valid_isolates;
            }
            levels_[i] = stack.back().level;
            apply_override(i);
            break;
        case C::PDF:
            if (overflow_isolates > 0) {
            } else if (overflow_embeddings > 0) {
                --overflow_embeddings;
            } else if (stack.back().isolate == 0 && stack.size() > 1) {
                stack.pop_back();
            }
            break;
        case C::B:
            levels_[i] = paragraph_level_;
            break;
        case C::BN:
            break;
        default:
            apply_override(i);
            break;
        }
    }
}

// X10/BD13: level runs over the remaining characters, chained through
// matched isolate pairs; `visit` gets each sequence in the order of its
// first run. The buffers are flat to keep allocations per paragraph few.
template <typename Visit>
void Resolver::for_each_sequence(Visit visit) const {
    struct Run {
        std::size_t begin;  // into `remaining`
        std::size_t end;
    };
    std::vector<std::size_t> remaining;
    remaining.reserve(original_.size());
    std::vector<Run> runs;
    for (std::size_t i = 0; i < original_.size(); ++i) {
        if (is_removed(original_[i])) continue;
        if (runs.empty() || levels_[remaining.back()] != levels_[i]) {
            runs.push_back({remaining.size(), remaining.size()});
        }
        remaining.push_back(i);
        runs.back().end = remaining.size();
    }
    std::vector<std::size_t> seq;
    if (!has_isolates_) {
        for (const auto& run : runs) {
            seq.assign(remaining.begin() + static_cast<std::ptrdiff_t>(run.begin),
                       remaining.begin() + static_cast<std::ptrdiff_t>(run.end));
            visit(seq);
        }
        return;
    }
    // Indexed by character: the run that starts there. A flat table is
    // cheaper than a hash map at paragraph sizes and finds the same runs.
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> run_starting_at(original_.size(), NONE);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        run_starting_at[remaining[runs[r].begin]] = r;
    }
    for (const auto& run : runs) {
        std::size_t first = remaining[run.begin];
        if (original_[first] == C::PDI && matched_pdi_[first]) continue;
        seq.assign(remaining.begin() + static_cast<std::ptrdiff_t>(run.begin),
                   remaining.begin() + static_cast<std::ptrdiff_t>(run.end));
        while (is_isolate_initiator(original_[seq.back()]) && matching_pdi_[seq.back()] >= 0) {
            std::size_t next = run_starting_at[static_cast<std::size_t>(matching_pdi_[seq.back()])];
            if (next == NONE) break;
            seq.insert(seq.end(), remaining.begin() + static_cast<std::ptrdiff_t>(runs[next].begin),
                       remaining.begin() + static_cast<std::ptrdiff_t>(runs[next].end));
        }
        visit(seq);
    }
}

// sos and eos come from the explicit levels: resolving an earlier sequence
// must not change the next one's boundaries.
void Resolver::resolve_sequence(const std::vector<std::size_t>& seq, const std::vector<std::uint8_t>& explicit_levels) {
    std::uint8_t level = explicit_levels[seq.front()];
    std::uint8_t before = paragraph_level_;
    for (std::size_t i = seq.front(); i-- > 0;) {
        if (!is_removed(original_[i])) {
            before = explicit_levels[i];
            break;
        }
    }
    std::uint8_t after = paragraph_level_;
    if (!is_isolate_initiator(original_[seq.back()])) {
        for (std::size_t i = seq.back() + 1; i < original_.size(); ++i) {
            if (!is_removed(original_[i])) {
                after = explicit_levels[i];
                break;
            }
        }
    }
    C sos = direction_of(std::max(level, before));
    C eos = direction_of(std::max(level, after));
    weak_types(seq, sos);
    bracket_pairs(seq, sos, level);
    neutrals(seq, sos, eos, level);
    for (std::size_t i : seq) {
        C c = working_[i];
        if ((levels_[i] & 1) == 0) {
            if (c == C::R) levels_[i] += 1;
            else if (is(c, C::AN, C::EN)) levels_[i] += 2;
        } else if (is(c, C::L, C::EN, C::AN)) {
            levels_[i] += 1;
        }
    }
}

// W1-W7.
void Resolver::weak_types(const std::vector<std::size_t>& seq, C sos) {
    const std::size_t n = seq.size();
    auto w = [&](std::size_t k) -> C& { return working_[seq[k]]; };
    for (std::size_t k = 0; k < n; ++k) {
        if (w(k) != C::NSM) continue;
        if (k == 0) {
            w(k) = sos;
        } else {
            C prev = w(k - 1);
            w(k) = is_isolate_initiator(prev) || prev == C::PDI ? C::ON : prev;
        }
    }
    C last_strong = sos;
    for (std::size_t k = 0; k < n; ++k) {
        if (is(w(k), C::L, C::R, C::AL)) last_strong = w(k);
        if (w(k) == C::EN && last_strong == C::AL) w(k) = C::AN;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (w(k) == C::AL) w(k) = C::R;
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
        C prev = w(k - 1);
        C next = w(k + 1);
        if (w(k) == C::ES && prev == C::EN && next == C::EN) w(k) = C::EN;
        else if (w(k) == C::CS && prev == C::EN && next == C::EN) w(k) = C::EN;
        else if (w(k) == C::CS && prev == C::AN && next == C::AN) w(k) = C::AN;
    }
    for (std::size_t k = 0; k < n;) {
        if (w(k) != C::ET) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < n && w(end) == C::ET) ++end;
        bool touches = (k > 0 && w(k - 1) == C::EN) || (end < n && w(end) == C::EN);
        if (touches) {
            for (std::size_t j = k; j < end; ++j) w(j) = C::EN;
        }
        k = end;
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (is(w(k), C::ET, C::ES, C::CS)) w(k) = C::ON;
    }
    last_strong = sos;
    for (std::size_t k = 0; k < n; ++k) {
        if (is(w(k), C::L, C::R)) last_strong = w(k);
        if (w(k) == C::EN && last_strong == C::L) w(k) = C::L;
    }
}

// BD16 and N0.
void Resolver::bracket_pairs(const std::vector<std::size_t>& seq, C sos, std::uint8_t level) {
    struct Open {
        char32_t pair;
        std::size_t position;
    };
    std::vector<Open> stack;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t k = 0; k < seq.size(); ++k) {
        if (working_[seq[k]] != C::ON) continue;
        const Bracket* b = find_bracket(chars_[seq[k]]);
        if (b == nullptr) continue;
        if (b->opening != 0) {
            if (stack.size() == MAX_BRACKET_STACK) return;
            stack.push_back({canonical_bracket(b->pair), k});
            continue;
        }
        char32_t closing = canonical_bracket(chars_[seq[k]]);
        for (std::size_t s = stack.size(); s-- > 0;) {
            if (stack[s].pair == closing) {
                pairs.emplace_back(stack[s].position, k);
                stack.resize(s);
                break;
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    const C e = direction_of(level);
    for (auto [open, close] : pairs) {
        bool has_e = false;
        bool has_opposite = false;
        for (std::size_t k = open + 1; k < close; ++k) {
            auto s = strong(working_[seq[k]]);
            if (s == e) has_e = true;
            else if (s) has_opposite = true;
        }
        C resolved;
        if (has_e) {
            resolved = e;
        } else if (has_opposite) {
            C context = sos;
            for (std::size_t k = open; k-- > 0;) {
                if (auto s = strong(working_[seq[k]])) {
                    context = *s;
                    break;
                }
            }
            resolved = context;
        } else {
            continue;
        }
        for (std::size_t bracket : {open, close}) {
            working_[seq[bracket]] = resolved;
            for (std::size_t k = bracket + 1; k < seq.size() && original_[seq[k]] == C::NSM; ++k) {
                working_[seq[k]] = resolved;
            }
        }
    }
}

// N1, N2.
void Resolver::neutrals(const std::vector<std::size_t>& seq, C sos, C eos, std::uint8_t level) {
    auto neutral = [](C c) { return is(c, C::B, C::S, C::WS, C::ON, C::FSI, C::LRI, C::RLI, C::PDI); };
    const std::size_t n = seq.size();
    for (std::size_t k = 0; k < n;) {
        if (!neutral(working_[seq[k]])) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < n && neutral(working_[seq[end]])) ++end;
        C before = k == 0 ? sos : strong(working_[seq[k - 1]]).value_or(sos);
        C after = end == n ? eos : strong(working_[seq[end]]).value_or(eos);
        C resolved = before == after ? before : direction_of(level);
        for (std::size_t j = k; j < end; ++j) working_[seq[j]] = resolved;
        k = end;
    }
}

// L1 on the original classes, then removed characters take the level of the
// character before them.
void Resolver::line_levels() {
    const std::size_t n = original_.size();
    auto trailing = [](C c) { return is(c, C::WS, C::FSI, C::LRI, C::RLI, C::PDI) || is_removed(c); };
    std::size_t run_start = n;
    for (std::size_t i = 0; i <= n; ++i) {
        bool at_separator = i == n || is(original_[i], C::S, C::B);
        if (at_separator) {
            for (std::size_t j = run_start; j < i; ++j) levels_[j] = paragraph_level_;
            if (i < n) levels_[i] = paragraph_level_;
            run_start = n;
        } else if (trailing(original_[i])) {
            if (run_start == n) run_start = i;
        } else {
            run_start = n;
        }
    }
    std::uint8_t previous = paragraph_level_;
    for (std::size_t i = 0; i < n; ++i) {
        if (is_removed(original_[i])) levels_[i] = previous;
        else previous = levels_[i];
    }
}

ParagraphLevels Resolver::run() {
    paragraph_level_ = direction_ == 2 ? first_strong_level(0, false) : (direction_ == 1 ? 1 : 0);
    ParagraphLevels result;
    result.paragraph_level = paragraph_level_;
    if (chars_.empty()) {
        return result;
    }
    // Nothing right-to-left and no explicit formatting in a left-to-right
    // paragraph: every rule leaves every character at level 0.
    bool plain = paragraph_level_ == 0 &&
                 std::none_of(original_.begin(), original_.end(), [](C c) {
                     return is(c, C::R, C::AL, C::AN, C::LRE, C::RLE, C::LRO, C::RLO, C::PDF, C::LRI, C::RLI,
                               C::FSI, C::PDI);
                 });
    if (plain) {
        result.levels.assign(chars_.size(), 0);
        return result;
    }
    match_isolates();
    explicit_levels();
    const std::vector<std::uint8_t> explicit_levels = levels_;
    for_each_sequence([&](const std::vector<std::size_t>& seq) { resolve_sequence(seq, explicit_levels); });
    line_levels();
    result.levels = std::move(levels_);
    return result;
}

}  // namespace

BidiClass bidi_class(char32_t c) {
    static const TwoStage table(tables::BIDI_CLASS, tables::BIDI_CLASS_COUNT, static_cast<std::uint8_t>(C::L));
    return static_cast<C>(table(c));
}

ParagraphLevels levels(std::string_view text, std::uint8_t direction) {
    std::vector<char32_t> chars;
    chars.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        chars.push_back(utf::next_utf8(text, pos));
    }
    return Resolver(std::move(chars), direction).run();
}

}  // namespace tavrinel_unicode::bidi
