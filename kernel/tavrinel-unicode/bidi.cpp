#include "tavrinel-unicode/bidi.h"

#include <algorithm>
#include <array>
#include <span>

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
constexpr std::size_t CLASS_COUNT = static_cast<std::size_t>(C::WS) + 1;

// Sets of classes as bit masks: one test per character in the hot loops.
using ClassSet = std::uint32_t;

template <typename... Classes>
constexpr ClassSet set_of(Classes... classes) {
    return ((ClassSet{1} << static_cast<unsigned>(classes)) | ...);
}

constexpr bool in(ClassSet set, C c) {
    return ((set >> static_cast<unsigned>(c)) & 1) != 0;
}

constexpr ClassSet ISOLATE_INITIATORS = set_of(C::FSI, C::LRI, C::RLI);
constexpr ClassSet REMOVED = set_of(C::BN, C::LRE, C::RLE, C::LRO, C::RLO, C::PDF);
constexpr ClassSet EXPLICIT = ISOLATE_INITIATORS | set_of(C::LRE, C::RLE, C::LRO, C::RLO, C::PDF, C::PDI);
constexpr ClassSet RIGHT_TO_LEFT = set_of(C::R, C::AL, C::AN);
constexpr ClassSet NEUTRALS = ISOLATE_INITIATORS | set_of(C::B, C::S, C::WS, C::ON, C::PDI);
// Reset to the paragraph level before a separator or the end (L1).
constexpr ClassSet TRAILING = ISOLATE_INITIATORS | REMOVED | set_of(C::WS, C::PDI);
constexpr ClassSet SEPARATORS = set_of(C::S, C::B);

enum class Override : std::uint8_t { LeftToRight, RightToLeft, Neutral };

// One entry of the directional status stack.
struct Entry {
    std::uint8_t isolate;
    Override override_status;
    std::uint8_t level;
};

C direction_of(std::uint8_t level) {
    return (level & 1) != 0 ? C::R : C::L;
}

// The direction a resolved class counts as in N0 and N1 (EN and AN count as
// R); ON when it has none.
constexpr std::array<C, CLASS_COUNT> STRONG_DIRECTION = [] {
    std::array<C, CLASS_COUNT> a{};
    a.fill(C::ON);
    a[static_cast<std::size_t>(C::L)] = C::L;
    for (C c : {C::R, C::AL, C::EN, C::AN}) a[static_cast<std::size_t>(c)] = C::R;
    return a;
}();

C strong(C c) {
    return STRONG_DIRECTION[static_cast<std::size_t>(c)];
}

// I1 and I2: what a resolved class adds to an even and to an odd level.
constexpr std::array<std::array<std::uint8_t, CLASS_COUNT>, 2> LEVEL_INCREMENT = [] {
    std::array<std::array<std::uint8_t, CLASS_COUNT>, 2> a{};
    a[0][static_cast<std::size_t>(C::R)] = 1;
    a[0][static_cast<std::size_t>(C::AN)] = 2;
    a[0][static_cast<std::size_t>(C::EN)] = 2;
    for (C c : {C::L, C::EN, C::AN}) a[1][static_cast<std::size_t>(c)] = 1;
    return a;
}();

// The class of every code point; ASCII, most of the text, from a flat copy.
class ClassTable {
  public:
    ClassTable() : table_(tables::BIDI_CLASS, tables::BIDI_CLASS_COUNT, static_cast<std::uint8_t>(C::L)) {
        for (char32_t c = 0; c < 0x80; ++c) ascii_[c] = static_cast<C>(table_(c));
    }

    C operator()(char32_t c) const { return c < 0x80 ? ascii_[c] : static_cast<C>(table_(c)); }

  private:
    TwoStage table_;
    std::array<C, 0x80> ascii_{};
};

const ClassTable& class_table() {
    static const ClassTable table;
    return table;
}

// U+2329 and U+232A are canonically equivalent to U+3008 and U+3009.
char32_t canonical_bracket(char32_t c) {
    if (c == 0x2329) return 0x3008;
    if (c == 0x232A) return 0x3009;
    return c;
}

// Paired brackets by code point: 1 + the index in the bracket table, 0 for
// none. The same answers as searching the table, in two loads.
const TwoStage& bracket_table() {
    static const TwoStage table = [] {
        std::vector<std::uint8_t> flat(TwoStage::LIMIT, 0);
        for (std::size_t i = 0; i < tables::BRACKETS_COUNT; ++i) {
            flat[tables::BRACKETS[i].code] = static_cast<std::uint8_t>(i + 1);
        }
        return TwoStage(flat, 0);
    }();
    return table;
}

const Bracket* find_bracket(char32_t c) {
    std::uint8_t entry = bracket_table()(c);
    return entry == 0 ? nullptr : &tables::BRACKETS[entry - 1];
}

// One isolating run sequence: its classes, resolved in place, and where each
// of its characters sits in the paragraph.
struct Sequence {
    std::span<C> types;
    std::span<const std::size_t> index;  // empty when the sequence is the whole paragraph
    std::uint8_t level;
    C sos;
    C eos;

    std::size_t at(std::size_t k) const { return index.empty() ? k : index[k]; }
};

// W1-W3 in one forward pass, written as selects: the classes of mixed text
// change too often for branches to be predicted.
void resolve_nsm_and_arabic(std::span<C> types, C sos) {
    C carried = sos;  // what a mark here becomes (W1)
    C last_strong = sos;
    for (C& c : types) {
        C w = c == C::NSM ? carried : c;
        carried = in(ISOLATE_INITIATORS | set_of(C::PDI), w) ? C::ON : w;
        last_strong = in(set_of(C::L, C::R, C::AL), w) ? w : last_strong;
        w = w == C::EN && last_strong == C::AL ? C::AN : w;
        c = w == C::AL ? C::R : w;
    }
}

// W4-W7 in one forward pass. W4 and W5 look at the neighbours as W3 left
// them: no change W4 or W5 makes can alter what the other sees.
void resolve_numbers(std::span<C> types, C sos) {
    const std::size_t n = types.size();
    C last_strong = sos;
    auto separators_and_european = [&](C w) {  // W6, W7
        w = in(set_of(C::ET, C::ES, C::CS), w) ? C::ON : w;
        last_strong = w == C::L || w == C::R ? w : last_strong;
        return w == C::EN && last_strong == C::L ? C::L : w;
    };
    C previous = C::ON;  // as W3 left it
    for (std::size_t k = 0; k < n;) {
        C w = types[k];
        if (w == C::ET) {
            std::size_t end = k + 1;
            while (end < n && types[end] == C::ET) ++end;
            bool touches = previous == C::EN || (end < n && types[end] == C::EN);
            std::fill(types.begin() + static_cast<std::ptrdiff_t>(k), types.begin() + static_cast<std::ptrdiff_t>(end),
                      separators_and_european(touches ? C::EN : C::ON));
            previous = C::ET;
            k = end;
            continue;
        }
        C next = k + 1 < n ? types[k + 1] : C::ON;
        bool between_european = previous == C::EN && next == C::EN;
        bool between_arabic = previous == C::AN && next == C::AN;
        C joined = (w == C::ES || w == C::CS) && between_european ? C::EN : w == C::CS && between_arabic ? C::AN : w;
        previous = w;
        types[k] = separators_and_european(joined);
        ++k;
    }
}

// N1, N2, then I1, I2 into `levels`. A backward pass notes for each
// neutral the direction after its run, so the forward pass resolves every
// character without branching on run boundaries.
void resolve_neutrals_and_levels(const Sequence& seq, std::vector<C>& after, std::span<std::uint8_t> levels) {
    const std::size_t n = seq.types.size();
    after.resize(n);
    C next = seq.eos;
    for (std::size_t k = n; k-- > 0;) {
        C c = seq.types[k];
        after[k] = next;
        next = in(NEUTRALS, c) ? next : strong(c);
    }
    const auto& increment = LEVEL_INCREMENT[seq.level & 1];
    const C embedding = direction_of(seq.level);
    C before = seq.sos;
    for (std::size_t k = 0; k < n; ++k) {
        C c = seq.types[k];
        bool neutral = in(NEUTRALS, c);
        C resolved = !neutral ? c : before == after[k] ? before : embedding;
        before = neutral ? before : strong(c);
        levels[seq.at(k)] = static_cast<std::uint8_t>(seq.level + increment[static_cast<std::size_t>(resolved)]);
    }
}

class Resolver {
  public:
    Resolver(std::string_view text, std::uint8_t direction);
    ParagraphLevels run();

  private:
    std::vector<char32_t> chars_;
    std::vector<C> original_;
    std::vector<C> types_;
    std::vector<std::uint8_t> explicit_levels_;
    std::vector<std::uint8_t> levels_;
    std::vector<std::ptrdiff_t> matching_pdi_;  // per initiator, -1 when unmatched
    std::vector<bool> matched_pdi_;
    ClassSet present_ = 0;  // every class the text holds
    std::uint8_t direction_;
    std::uint8_t paragraph_level_ = 0;

    // Reused from sequence to sequence.
    std::vector<std::size_t> sequence_index_;
    std::vector<C> sequence_types_;
    struct Open {
        char32_t pair;
        std::size_t position;
    };
    std::vector<Open> openers_;
    std::vector<std::pair<std::size_t, std::size_t>> pairs_;
    std::vector<C> after_neutrals_;

    std::uint8_t first_strong_level(std::size_t from, bool stop_at_pdi) const;
    void match_isolates();
    void explicit_levels();
    void resolve_sequences();
    void resolve(const Sequence& seq);
    void bracket_pairs(const Sequence& seq);
    void line_levels();
};

// Decodes and classifies in one pass.
Resolver::Resolver(std::string_view text, std::uint8_t direction) : direction_(direction) {
    const ClassTable& classes = class_table();
    // Sized for the worst case, one character per byte, then cut to fit.
    chars_.resize(text.size());
    original_.resize(text.size());
    std::size_t n = 0;
    ClassSet present = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) {
        char32_t c = utf::next_utf8(text, pos);
        C cls = classes(c);
        chars_[n] = c;
        original_[n] = cls;
        present |= set_of(cls);
    }
    chars_.resize(n);
    original_.resize(n);
    present_ = present;
}

// P2/P3 from `from`: the first L, R or AL outside isolates decides; a B (or,
// for an FSI, its matching PDI) ends the scan with 0.
std::uint8_t Resolver::first_strong_level(std::size_t from, bool stop_at_pdi) const {
    std::size_t depth = 0;
    for (std::size_t i = from; i < original_.size(); ++i) {
        C c = original_[i];
        if (c == C::B) break;
        if (in(ISOLATE_INITIATORS, c)) {
            ++depth;
        } else if (c == C::PDI) {
            if (depth == 0) {
                if (stop_at_pdi) break;
                continue;
            }
            --depth;
        } else if (depth == 0 && c == C::L) {
            return 0;
        } else if (depth == 0 && in(set_of(C::R, C::AL), c)) {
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
    matching_pdi_.assign(original_.size(), -1);
    matched_pdi_.assign(original_.size(), false);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < original_.size(); ++i) {
        C c = original_[i];
        if (in(ISOLATE_INITIATORS, c)) {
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
        if (stack.back().override_status == Override::LeftToRight) types_[i] = C::L;
        if (stack.back().override_status == Override::RightToLeft) types_[i] = C::R;
    };
    auto next_level = [&](bool odd) {
        std::uint8_t top = stack.back().level;
        return static_cast<std::uint8_t>(odd ? (top + 1) | 1 : (top + 2) & ~1);
    };
    for (std::size_t i = 0; i < original_.size(); ++i) {
        C c = original_[i];
        explicit_levels_[i] = stack.back().level;
        switch (c) {
            case C::RLE:
            case C::LRE:
            case C::RLO:
            case C::LRO: {
                std::uint8_t level = next_level(c == C::RLE || c == C::RLO);
                if (level <= MAX_DEPTH && overflow_isolates == 0 && overflow_embeddings == 0) {
                    Override o = c == C::LRO   ? Override::LeftToRight
                                 : c == C::RLO ? Override::RightToLeft
                                               : Override::Neutral;
                    stack.push_back({0, o, level});
                } else if (overflow_isolates == 0) {
                    ++overflow_embeddings;
                }
                break;
            }
            case C::RLI:
            case C::LRI:
            case C::FSI: {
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
                explicit_levels_[i] = stack.back().level;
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
                explicit_levels_[i] = paragraph_level_;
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
// matched isolate pairs, each sequence resolved in the order of its first
// run. sos and eos come from the explicit levels of the neighbouring
// remaining characters.
void Resolver::resolve_sequences() {
    struct Run {
        std::size_t begin;  // into `remaining`
        std::size_t end;
    };
    std::vector<std::size_t> remaining;
    remaining.reserve(original_.size());
    std::vector<Run> runs;
    for (std::size_t i = 0; i < original_.size(); ++i) {
        if (in(REMOVED, original_[i])) continue;
        if (runs.empty() || explicit_levels_[remaining.back()] != explicit_levels_[i]) {
            runs.push_back({remaining.size(), remaining.size()});
        }
        remaining.push_back(i);
        runs.back().end = remaining.size();
    }
    const bool has_isolates = !matching_pdi_.empty();
    // Indexed by character: the run that starts there. A flat table is
    // cheaper than a hash map at paragraph sizes and finds the same runs.
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> run_starting_at(has_isolates ? original_.size() : 0, NONE);
    for (std::size_t r = 0; has_isolates && r < runs.size(); ++r) {
        run_starting_at[remaining[runs[r].begin]] = r;
    }
    auto level_beside = [&](std::size_t at_remaining) {
        return at_remaining < remaining.size() ? explicit_levels_[remaining[at_remaining]] : paragraph_level_;
    };
    for (const auto& first_run : runs) {
        std::size_t first = remaining[first_run.begin];
        if (has_isolates && original_[first] == C::PDI && matched_pdi_[first]) continue;
        sequence_index_.clear();
        const Run* run = &first_run;
        while (true) {
            sequence_index_.insert(sequence_index_.end(), remaining.begin() + static_cast<std::ptrdiff_t>(run->begin),
                                   remaining.begin() + static_cast<std::ptrdiff_t>(run->end));
            std::size_t last = sequence_index_.back();
            if (!has_isolates || !in(ISOLATE_INITIATORS, original_[last]) || matching_pdi_[last] < 0) break;
            std::size_t next = run_starting_at[static_cast<std::size_t>(matching_pdi_[last])];
            if (next == NONE) break;
            run = &runs[next];
        }
        std::uint8_t level = explicit_levels_[first];
        std::uint8_t before = first_run.begin == 0 ? paragraph_level_ : level_beside(first_run.begin - 1);
        std::uint8_t after =
            in(ISOLATE_INITIATORS, original_[sequence_index_.back()]) ? paragraph_level_ : level_beside(run->end);
        sequence_types_.resize(sequence_index_.size());
        for (std::size_t k = 0; k < sequence_index_.size(); ++k) sequence_types_[k] = types_[sequence_index_[k]];
        resolve({sequence_types_, sequence_index_, level, direction_of(std::max(level, before)),
                 direction_of(std::max(level, after))});
    }
}

// Rules with nothing to act on in this paragraph are skipped: W1-W3 change
// only marks, AL and the EN after it, W4-W7 only numbers and separators,
// and only ON characters can be brackets.
void Resolver::resolve(const Sequence& seq) {
    if ((present_ & set_of(C::NSM, C::AL)) != 0) resolve_nsm_and_arabic(seq.types, seq.sos);
    if ((present_ & set_of(C::EN, C::ES, C::CS, C::ET)) != 0) resolve_numbers(seq.types, seq.sos);
    if (in(present_, C::ON)) bracket_pairs(seq);
    resolve_neutrals_and_levels(seq, after_neutrals_, levels_);
}

// BD16 and N0.
void Resolver::bracket_pairs(const Sequence& seq) {
    std::span<C> types = seq.types;
    openers_.clear();
    pairs_.clear();
    for (std::size_t k = 0; k < types.size(); ++k) {
        if (types[k] != C::ON) continue;
        char32_t c = chars_[seq.at(k)];
        const Bracket* b = find_bracket(c);
        if (b == nullptr) continue;
        if (b->opening != 0) {
            if (openers_.size() == MAX_BRACKET_STACK) return;
            openers_.push_back({canonical_bracket(b->pair), k});
            continue;
        }
        char32_t closing = canonical_bracket(c);
        for (std::size_t s = openers_.size(); s-- > 0;) {
            if (openers_[s].pair == closing) {
                pairs_.emplace_back(openers_[s].position, k);
                openers_.resize(s);
                break;
            }
        }
    }
    std::sort(pairs_.begin(), pairs_.end());
    const C e = direction_of(seq.level);
    const C opposite = e == C::L ? C::R : C::L;
    for (auto [open, close] : pairs_) {
        bool has_e = false;
        bool has_opposite = false;
        for (std::size_t k = open + 1; k < close && !has_e; ++k) {
            C s = strong(types[k]);
            has_e = s == e;
            has_opposite = has_opposite || s == opposite;
        }
        C resolved;
        if (has_e) {
            resolved = e;
        } else if (has_opposite) {
            resolved = seq.sos;
            for (std::size_t k = open; k-- > 0;) {
                if (C s = strong(types[k]); s != C::ON) {
                    resolved = s;
                    break;
                }
            }
        } else {
            continue;
        }
        for (std::size_t bracket : {open, close}) {
            types[bracket] = resolved;
            for (std::size_t k = bracket + 1; k < types.size() && original_[seq.at(k)] == C::NSM; ++k) {
                types[k] = resolved;
            }
        }
    }
}

// L1 on the original classes, then removed characters take the level of the
// character before them.
void Resolver::line_levels() {
    const bool has_separators = (present_ & SEPARATORS) != 0;
    bool trailing = true;
    for (std::size_t i = original_.size(); i-- > 0;) {
        C c = original_[i];
        if (in(SEPARATORS, c)) {
            levels_[i] = paragraph_level_;
            trailing = true;
        } else if (trailing && in(TRAILING, c)) {
            levels_[i] = paragraph_level_;
        } else if (has_separators) {
            trailing = false;
        } else {
            break;  // nothing before this can be at a line's end
        }
    }
    if ((present_ & REMOVED) == 0) return;
    std::uint8_t previous = paragraph_level_;
    for (std::size_t i = 0; i < original_.size(); ++i) {
        if (in(REMOVED, original_[i]))
            levels_[i] = previous;
        else
            previous = levels_[i];
    }
}

ParagraphLevels Resolver::run() {
    paragraph_level_ = direction_ == 2 ? first_strong_level(0, false) : (direction_ == 1 ? 1 : 0);
    ParagraphLevels result;
    result.paragraph_level = paragraph_level_;
    if (original_.empty()) {
        return result;
    }
    // Nothing right-to-left and no explicit formatting in a left-to-right
    // paragraph: every rule leaves every character at level 0.
    if (paragraph_level_ == 0 && (present_ & (RIGHT_TO_LEFT | EXPLICIT)) == 0) {
        result.levels.assign(original_.size(), 0);
        return result;
    }
    types_ = original_;
    levels_.resize(original_.size());
    if ((present_ & EXPLICIT) != 0) {
        if ((present_ & (ISOLATE_INITIATORS | set_of(C::PDI))) != 0) match_isolates();
        explicit_levels_.resize(original_.size());
        explicit_levels();
        resolve_sequences();
    } else if ((present_ & REMOVED) != 0) {
        explicit_levels_.assign(original_.size(), paragraph_level_);
        resolve_sequences();
    } else {
        // One level and nothing removed: the paragraph is one sequence.
        C edge = direction_of(paragraph_level_);
        resolve({types_, {}, paragraph_level_, edge, edge});
    }
    line_levels();
    result.levels = std::move(levels_);
    return result;
}

}  // namespace

BidiClass bidi_class(char32_t c) {
    return class_table()(c);
}

ParagraphLevels levels(std::string_view text, std::uint8_t direction) {
    return Resolver(text, direction).run();
}

}  // namespace tavrinel_unicode::bidi
