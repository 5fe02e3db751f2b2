/*
 * Builds pattern trees over category bytes, matches them against a run, and stamps the resulting
 * syllables into the glyph buffer. The free functions walk the tree directly with lists of
 * positions, while Automaton turns a whole grammar into a state graph and then into a transition
 * table, so its scan is a table walk. record_syllables stores that scan's result in the syllable
 * bytes and in a flag. The dotted circle and syllable_end helpers depend on those bytes, so
 * recording has to come first.
 */
#include "tavrinel-shape/shapers/syllabic.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tavrinel-shape/shape_face.h"

namespace tavrinel_shape::shapers::syllabic {

namespace {

// Position lists serve as sets: ascending order lets a caller read the longest match with back(),
// and dropping duplicates bounds the work by the input length rather than by the number of ways to
// match.
void sort_unique(std::vector<std::size_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

// Categories of 64 and more get no bit, because shifting a 64-bit value that far is undefined.
// Glyphs of such categories can only be matched by an Any node.
Re set(std::initializer_list<std::uint8_t> categories) {
    Re r;
    r.kind = Re::Set;
    for (std::uint8_t c : categories)
        if (c < 64) r.mask |= std::uint64_t{1} << c;
    return r;
}

Re seq(std::vector<Re> items) {
    Re r;
    r.kind = Re::Seq;
    r.items = std::move(items);
    return r;
}

Re alt(std::vector<Re> items) {
    Re r;
    r.kind = Re::Alt;
    r.items = std::move(items);
    return r;
}

Re opt(Re x) {
    Re r;
    r.kind = Re::Opt;
    r.items.push_back(std::move(x));
    return r;
}

Re star(Re x) {
    Re r;
    r.kind = Re::Star;
    r.items.push_back(std::move(x));
    return r;
}

// Rewritten as x followed by star(x), so neither matcher needs a case for it. The clone is taken
// before x is moved away.
Re plus(Re x) {
    Re first = x.clone();
    return seq({std::move(first), star(std::move(x))});
}

Re any() {
    return Re{};
}

// Maps one start to the set of reachable ends; an empty result means no match. A start at the end
// of the input is allowed: Set and Any fail there, while Opt and Star still yield p itself.
std::vector<std::size_t> ends(const Re& re, std::span<const std::uint8_t> cats, std::size_t p) {
    std::size_t n = cats.size();
    switch (re.kind) {
        case Re::Set:
            if (p < n && cats[p] < 64 && (re.mask >> cats[p] & 1)) return {p + 1};
            return {};
        case Re::Any:
            if (p < n) return {p + 1};
            return {};
        case Re::Seq: {
            // Starting from {p} makes an empty sequence match without taking a glyph. For opt(A)
            // followed by A over the categories A A, `at` goes from {0} to {0, 1} to {1, 2}.
            std::vector<std::size_t> at{p};
            for (const Re& item : re.items) {
                std::vector<std::size_t> next;
                for (std::size_t q : at) {
                    auto e = ends(item, cats, q);
                    next.insert(next.end(), e.begin(), e.end());
                }
                sort_unique(next);
                if (next.empty()) return {};
                at = std::move(next);
            }
            return at;
        }
        case Re::Alt: {
            std::vector<std::size_t> out;
            for (const Re& item : re.items) {
                auto e = ends(item, cats, p);
                out.insert(out.end(), e.begin(), e.end());
            }
            sort_unique(out);
            return out;
        }
        case Re::Opt: {
            auto out = ends(re.items[0], cats, p);
            out.push_back(p);
            sort_unique(out);
            return out;
        }
        case Re::Star: {
            // `out` holds the ends found so far, `work` those not yet extended by another
            // repetition. A position enters both at most once, so the loop ends.
            std::vector<std::size_t> out{p}, work{p};
            while (!work.empty()) {
                std::size_t q = work.back();
                work.pop_back();
                for (std::size_t e : ends(re.items[0], cats, q)) {
                    // Ends that do not advance cannot loop.
                    if (e <= q || std::find(out.begin(), out.end(), e) != out.end()) continue;
                    out.push_back(e);
                    work.push_back(e);
                }
            }
            // The worklist finds positions in no fixed order, and callers take back() as the
            // longest. Duplicates were already kept out above.
            std::sort(out.begin(), out.end());
            return out;
        }
    }
    return {};
}

std::vector<Syllable> scan(std::span<const std::uint8_t> cats, const Grammar& grammar) {
    std::vector<Syllable> out;
    std::size_t n = cats.size();
    // Must return before grammar.back() is reached below, which needs at least one rule. Each
    // glyph becomes a syllable of kind 0.
    if (grammar.empty()) {
        for (std::size_t i = 0; i < n; ++i) out.push_back({i, i + 1, 0});
        return out;
    }
    for (std::size_t s = 0; s < n;) {
        std::optional<Syllable> best;
        for (const auto& [re, kind] : grammar) {
            auto e = ends(re, cats, s);
            // A match that takes nothing is ignored, since s would otherwise not advance.
            if (e.empty() || e.back() <= s) continue;
            if (!best || e.back() > best->end) best = Syllable{s, e.back(), kind};
        }
        Syllable taken = best.value_or(Syllable{s, s + 1, grammar.back().second});
        out.push_back(taken);
        s = taken.end;
    }
    return out;
}

// Returns an index rather than a reference, because states_ keeps growing during the build and may
// move its elements.
std::int32_t Automaton::add() {
    states_.emplace_back();
    return static_cast<std::int32_t>(states_.size() - 1);
}

// Thompson's construction: every pattern becomes a fragment with one entry
// and one exit state.
std::pair<std::int32_t, std::int32_t> Automaton::build(const Re& re) {
    std::int32_t in = add(), out = add();
    switch (re.kind) {
        case Re::Set:
        case Re::Any:
            states_[in].mask = re.mask;
            states_[in].any = re.kind == Re::Any;
            states_[in].next = out;
            break;
        case Re::Seq: {
            // Chains the fragments with empty steps. With no items, `in` leads straight to `out`.
            std::int32_t at = in;
            for (const Re& item : re.items) {
                auto [a, b] = build(item);
                states_[at].empty.push_back(a);
                at = b;
            }
            states_[at].empty.push_back(out);
            break;
        }
        case Re::Alt:
            for (const Re& item : re.items) {
                auto [a, b] = build(item);
                states_[in].empty.push_back(a);
                states_[b].empty.push_back(out);
            }
            break;
        case Re::Opt:
        case Re::Star: {
            auto [a, b] = build(re.items[0]);
            states_[in].empty.push_back(a);
            // This direct step is what lets Opt and Star match nothing. Star differs only in the
            // step from the fragment's exit back to its entry.
            states_[in].empty.push_back(out);
            states_[b].empty.push_back(out);
            if (re.kind == Re::Star) states_[b].empty.push_back(a);
            break;
        }
    }
    return {in, out};
}

Automaton::Automaton(const Grammar& grammar) {
    start_ = add();
    for (std::size_t k = 0; k < grammar.size(); ++k) {
        auto [a, b] = build(grammar[k].first);
        states_[start_].empty.push_back(a);
        // Each rule has an exit state of its own, so one number per state is enough. k is also the
        // rule's priority and its index into kinds_.
        states_[b].rule = static_cast<std::int32_t>(k);
        kinds_.push_back(grammar[k].second);
    }
    if (kinds_.size() > 64) std::abort();  // the rules a state accepts are a 64-bit mask
    // Each closure is a row of words_ words with one bit per state, so all states must exist by
    // now; 130 states need (130 + 63) / 64 = 3 words.
    words_ = (states_.size() + 63) / 64;
    closures_.assign(states_.size() * words_, 0);
    std::vector<std::int32_t> work;
    for (std::size_t s = 0; s < states_.size(); ++s) {
        std::uint64_t* set = closures_.data() + s * words_;
        set[s >> 6] |= std::uint64_t{1} << (s & 63);
        work.assign(1, static_cast<std::int32_t>(s));
        while (!work.empty()) {
            std::int32_t at = work.back();
            work.pop_back();
            for (std::int32_t t : states_[static_cast<std::size_t>(at)].empty) {
                std::uint64_t bit = std::uint64_t{1} << (t & 63);
                // The closure bit doubles as a visited mark, which ends the walk on the cycles
                // that Star creates.
                if (set[t >> 6] & bit) continue;
                set[t >> 6] |= bit;
                work.push_back(t);
            }
        }
    }
    build_dfa();
}

void Automaton::add_closure(std::vector<std::uint64_t>& set, std::int32_t state) const {
    const std::uint64_t* from = closures_.data() + static_cast<std::size_t>(state) * words_;
    for (std::size_t w = 0; w < words_; ++w) set[w] |= from[w];
}

// Subset construction over the categories, once per grammar.
void Automaton::build_dfa() {
    std::map<std::vector<std::uint64_t>, std::int32_t> index;
    std::vector<std::vector<std::uint64_t>> sets;
    std::vector<std::uint64_t> first(words_);
    add_closure(first, start_);
    // The start set gets number 0, the state in which the scan begins every syllable.
    index[first] = 0;
    sets.push_back(first);
    for (std::size_t d = 0; d < sets.size(); ++d) {
        DfaState out;
        // A copy, because push_back below can reallocate `sets` while this set is still being
        // read.
        const std::vector<std::uint64_t> set = sets[d];
        // bits &= bits - 1 clears the lowest set bit and the trailing zero count names it: bit 5
        // of word 1 is state 69.
        for (std::size_t w = 0; w < words_; ++w)
            for (std::uint64_t bits = set[w]; bits; bits &= bits - 1) {
                const State& st = states_[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
                if (st.rule >= 0) out.accepts |= std::uint64_t{1} << st.rule;
            }
        // Only states with `any` can step on the last column, since a mask has no bit for it.
        for (std::size_t c = 0; c < CATEGORIES; ++c) {
            std::vector<std::uint64_t> next(words_);
            bool any = false;
            for (std::size_t w = 0; w < words_; ++w)
                for (std::uint64_t bits = set[w]; bits; bits &= bits - 1) {
                    const State& st = states_[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))];
                    if (st.next >= 0 && (st.any || (c < 64 && (st.mask >> c & 1)))) {
                        add_closure(next, st.next);
                        any = true;
                    }
                }
            if (!any) {
                out.next[c] = -1;
                continue;
            }
            // A set seen before keeps its number; a new one joins the queue that the outer loop is
            // walking. emplace copies `next` as the key, so it can be moved afterwards.
            auto [it, added] = index.emplace(next, static_cast<std::int32_t>(sets.size()));
            if (added) sets.push_back(std::move(next));
            out.next[c] = it->second;
        }
        dfa_.push_back(out);
    }
}

std::vector<Syllable> Automaton::scan(std::span<const std::uint8_t> cats) const {
    std::vector<Syllable> out;
    std::size_t n = cats.size();
    if (kinds_.empty()) {
        for (std::size_t i = 0; i < n; ++i) out.push_back({i, i + 1, 0});
        return out;
    }
    // longest[k] is the furthest end at which rule k accepted. The value s covers both no match
    // and an empty match, and neither counts below.
    std::vector<std::size_t> longest(kinds_.size());
    for (std::size_t s = 0; s < n;) {
        std::fill(longest.begin(), longest.end(), s);
        std::int32_t d = 0;
        for (std::size_t p = s;; ++p) {
            for (std::uint64_t bits = dfa_[static_cast<std::size_t>(d)].accepts; bits; bits &= bits - 1)
                longest[static_cast<std::size_t>(__builtin_ctzll(bits))] = p;
            // Tested after the accepts are read, so a match that ends exactly with the input is
            // recorded.
            if (p == n) break;
            d = dfa_[static_cast<std::size_t>(d)].next[std::min<std::size_t>(cats[p], 64)];
            if (d < 0) break;
        }
        std::optional<Syllable> best;
        for (std::size_t k = 0; k < kinds_.size(); ++k)
            if (longest[k] > s && (!best || longest[k] > best->end)) best = Syllable{s, longest[k], kinds_[k]};
        Syllable taken = best.value_or(Syllable{s, s + 1, kinds_.back()});
        out.push_back(taken);
        s = taken.end;
    }
    return out;
}

// The byte is serial << 4 | kind, so a kind must fit in four bits: serial 3 and kind 8 give 0x38.
// The serial tells apart neighbours of the same kind, and as it is never 0, no recorded byte is 0.
void record_syllables(buffer::Buffer& b, std::span<const std::uint8_t> cats, const Automaton& grammar,
                      std::uint8_t broken_kind, std::span<const std::size_t> from) {
    auto syllables = grammar.scan(cats);
    std::uint8_t serial = 1;
    for (std::size_t k = 0; k < syllables.size(); ++k) {
        const Syllable& s = syllables[k];
        if (s.kind == broken_kind) b.scratch_flags |= buffer::HAS_BROKEN_SYLLABLE;
        std::size_t start = from.empty() ? s.start : from[s.start];
        // With `from`, a syllable runs up to the buffer index where the next one starts, so glyphs
        // left out of the scan take the byte of the syllable before them. Left-out glyphs ahead of
        // the first entry are not written.
        std::size_t end = from.empty() ? s.end : (k + 1 < syllables.size() ? from[syllables[k + 1].start] : b.len);
        for (std::size_t i = start; i < end && i < b.len; ++i)
            b.info[i].syllable = static_cast<std::uint8_t>(serial << 4 | s.kind);
        serial = serial == 15 ? 1 : serial + 1;
    }
}

// Expects start < b.len. The result is at least start + 1, so loops that step by it always
// advance. A run of 70 equal bytes comes back as 64 glyphs and then 6.
std::size_t syllable_end(const buffer::Buffer& b, std::size_t start) {
    std::size_t end = start + 1, limit = std::min(b.len, start + MAX_SYLLABLE);
    while (end < limit && b.info[end].syllable == b.info[start].syllable) ++end;
    return end;
}

void insert_dotted_circles(const ShapeFace& face, buffer::Buffer& b, std::uint8_t broken_kind, std::uint8_t category,
                           std::optional<std::uint8_t> repha_category, bool with_position) {
    // These tests precede clear_output, so the buffer stays untouched when nothing is broken or
    // the face lacks the circle.
    if (!(b.scratch_flags & buffer::HAS_BROKEN_SYLLABLE) || !face.has_cmap()) return;
    auto circle = face.nominal_glyph(DOTTED_CIRCLE);
    if (!circle) return;
    b.clear_output();
    b.idx = 0;
    std::uint8_t last = 0;
    while (b.idx < b.len && b.successful) {
        const buffer::Info& g = b.cur();
        std::uint8_t syllable = g.syllable;
        if (syllable == last || (syllable & 0x0F) != broken_kind) {
            b.next_glyph();
            continue;
        }
        // output_info does not consume the current glyph, so the loop meets it again; `last` then
        // lets it pass instead of adding another circle.
        last = syllable;
        // Copied before the repha loop moves the cursor, so the circle carries the values of the
        // syllable's first glyph.
        std::uint32_t mask = g.mask, cluster = g.cluster;
        if (repha_category)
            while (b.idx < b.len && b.successful && b.cur().syllable == syllable &&
                   b.cur().shaper_category == *repha_category)
                b.next_glyph();
        buffer::Info dot;
        dot.codepoint = *circle;
        dot.mask = mask;
        dot.cluster = cluster;
        dot.syllable = syllable;
        dot.shaper_category = category;
        dot.shaper_position = with_position ? 14 : 0;
        b.output_info(dot);
    }
    b.sync();
}

// With every byte 0, syllable_end sees one run through the whole buffer, cut only by MAX_SYLLABLE.
void clear_syllables(const plan::Plan&, const ShapeFace&, buffer::Buffer& b) {
    for (std::size_t i = 0; i < b.len; ++i) b.info[i].syllable = 0;
}

}  // namespace tavrinel_shape::shapers::syllabic
