/*
 * Collects which folded characters may stand side by side in a word the dictionary accepts, and
 * packs them into a bit table. The constructor folds the characters, records the affix texts and
 * notes how far each affix flag strips; `add_root` then notes, per flag, the characters roots
 * leave next to an affix; `finish` joins the two and hands the table over. The calls must come in
 * that order, with every root added before `finish`. A missing pair would lose valid suggestions,
 * so doubtful cases allow more.
 */
#include "tavrinel-spell/letter_pairs.h"

#include <algorithm>

#include "tavrinel-spell/text.h"

namespace tavrinel_spell {

namespace {

void put(std::array<std::uint64_t, 4>& set, std::uint8_t c) {
    set[c >> 6] |= std::uint64_t{1} << (c & 63);
}

bool has(const std::array<std::uint64_t, 4>& set, std::size_t c) {
    return set[c >> 6] >> (c & 63) & 1;
}

void add_length(std::vector<std::size_t>& lengths, std::size_t length) {
    if (std::find(lengths.begin(), lengths.end(), length) == lengths.end()) lengths.push_back(length);
}

}  // namespace

LetterPairs::Builder::Builder(const aff::Aff& aff)
    : aff_(aff),
      fold_(TABLE_END, WILD),
      judged_(TABLE_END, false),
      class_of_fold_(TABLE_END, UNSEEN),
      bits_(256 * WORDS, 0) {
    // A word is checked as written, lower-cased and title-cased: a character
    // folds to the lower form of its upper form, and is judged only when its
    // own lower and upper forms fold alike, so every case form of a
    // candidate meets the same pairs.
    std::vector<char32_t> lower(TABLE_END, WILD), upper(TABLE_END, WILD);
    for (char32_t c = 0; c < TABLE_END; ++c) {
        const std::u32string one(1, c);
        const std::u32string lo = text::lower(one), up = text::upper(one);
        // A character left here keeps fold WILD, so it gets no class and its pairs are not judged.
        if (lo.size() != 1 || up.size() != 1 || lo[0] >= TABLE_END || up[0] >= TABLE_END) continue;
        const std::u32string folded = text::lower(up);
        if (folded.size() != 1 || folded[0] >= TABLE_END) continue;
        lower[c] = lo[0];
        upper[c] = up[0];
        fold_[c] = folded[0];
    }
    // WILD is tested first because `lower` and `upper` hold WILD for such a character, which would
    // index far outside the table.
    for (char32_t c = 0; c < TABLE_END; ++c)
        judged_[c] = fold_[c] != WILD && fold_[lower[c]] == fold_[c] && fold_[upper[c]] == fold_[c];

    // Suffixes whose flag is in `continued_flags` are not registered: `finish` lets them follow
    // any character, so no strip lengths are needed.
    for (const auto& e : aff_.suffixes) {
        allow_inside(e.add);
        if (e.add.empty() || std::binary_search(aff_.continued_flags.begin(), aff_.continued_flags.end(), e.flag))
            continue;
        auto [at, fresh] = flag_index_.try_emplace(e.flag, flags_.size());
        if (fresh) flags_.emplace_back();
        add_length(flags_[at->second].suffix_strips, e.strip.size());
    }
    std::size_t longest_prefix_strip = 0;
    for (const auto& p : aff_.prefixes) {
        allow_inside(p.add);
        if (p.add.empty()) continue;
        auto [at, fresh] = flag_index_.try_emplace(p.flag, flags_.size());
        if (fresh) flags_.emplace_back();
        add_length(flags_[at->second].prefix_strips, p.strip.size());
        longest_prefix_strip = std::max(longest_prefix_strip, p.strip.size());
    }
    dense_index_.assign(DENSE_FLAGS, NO_FLAG);
    for (const auto& [flag, at] : flag_index_)
        if (flag < DENSE_FLAGS) dense_index_[flag] = static_cast<std::uint32_t>(at);
    // One set per strip length, at the same index. They are sized here because the strip lists are
    // complete only after both loops.
    for (auto& f : flags_) {
        f.ends.assign(f.suffix_strips.size(), Set{});
        f.starts.assign(f.prefix_strips.size(), Set{});
    }
    if (!aff_.prefixes.empty()) {
        cross_heads_.assign(longest_prefix_strip + 1, Set{});
        for (const auto& e : aff_.suffixes) {
            if (!e.cross_product) continue;
            // With a root part of r characters left before the suffix, a prefix that strips s
            // characters is followed by character s - r of the add. So `cross_heads_[s]` gathers
            // positions 0 to s: for a strip of 2, the first three characters.
            for (std::size_t j = 0; j < e.add.size() && j <= longest_prefix_strip; ++j) {
                const std::uint8_t c = class_for(e.add[j]);
                if (c == UNJUDGED) continue;
                for (std::size_t s = j; s <= longest_prefix_strip; ++s) put(cross_heads_[s], c);
            }
        }
    }
}

std::uint8_t LetterPairs::Builder::class_for(char32_t c) {
    if (c >= TABLE_END || fold_[c] == WILD) return UNJUDGED;
    std::uint8_t& id = class_of_fold_[fold_[c]];
    if (id == UNSEEN) {
        // Past the limit pairs go unrecorded, so the table would refuse valid words; the flag
        // makes `finish` return an inactive one.
        if (classes_ >= MAX_CLASSES) {
            overflow_ = true;
            return UNJUDGED;
        }
        id = static_cast<std::uint8_t>(classes_++);
    }
    return id;
}

void LetterPairs::Builder::allow(std::uint8_t first, std::uint8_t second) {
    if (first == UNJUDGED || second == UNJUDGED) return;
    bits_[first * WORDS + (second >> 6)] |= std::uint64_t{1} << (second & 63);
}

void LetterPairs::Builder::allow_inside(std::u32string_view text) {
    std::uint8_t previous = UNJUDGED;
    for (char32_t c : text) {
        const std::uint8_t now = class_for(c);
        allow(previous, now);
        previous = now;
    }
}

std::size_t LetterPairs::Builder::at_length(const std::vector<std::size_t>& lengths, std::size_t length) {
    return static_cast<std::size_t>(std::find(lengths.begin(), lengths.end(), length) - lengths.begin());
}

void LetterPairs::Builder::add_root(std::u32string_view key, std::span<const aff::Flag> flags) {
    allow_inside(key);
    const std::size_t n = key.size();
    for (aff::Flag flag : flags) {
        std::size_t at;
        if (flag < DENSE_FLAGS) {
            if (dense_index_[flag] == NO_FLAG) continue;
            at = dense_index_[flag];
        } else {
            auto found = flag_index_.find(flag);
            if (found == flag_index_.end()) continue;
            at = found->second;
        }
        FlagSets& f = flags_[at];
        for (std::size_t k = 0; k < f.suffix_strips.size(); ++k) {
            const std::size_t s = f.suffix_strips[k];
            // A root no longer than the strip leaves no character to meet the affix, and the test
            // also keeps the index from wrapping. With key happy and strip 1, key[3], the second
            // p, is recorded.
            if (n <= s) continue;
            if (const std::uint8_t c = class_for(key[n - 1 - s]); c != UNJUDGED) put(f.ends[k], c);
        }
        for (std::size_t k = 0; k < f.prefix_strips.size(); ++k) {
            const std::size_t s = f.prefix_strips[k];
            if (n <= s) continue;
            if (const std::uint8_t c = class_for(key[s]); c != UNJUDGED) put(f.starts[k], c);
        }
    }
}

LetterPairs LetterPairs::Builder::finish() {
    // Where a suffix meets its root: the root's character before the strip.
    // A suffix that can hold another suffix inside it meets any character.
    for (const auto& e : aff_.suffixes) {
        if (e.add.empty()) continue;
        // The constructor already gave classes to the add characters, so `classes_` does not grow
        // during these loops.
        const std::uint8_t head = class_for(e.add.front());
        if (head == UNJUDGED) continue;
        auto found = flag_index_.find(e.flag);
        const bool any = std::binary_search(aff_.continued_flags.begin(), aff_.continued_flags.end(), e.flag);
        for (std::size_t c = 0; c < classes_; ++c) {
            // `any` is tested first: a continued flag shared with a prefix can have an index but
            // no matching strip length, and `at_length` would then return one past the end.
            const bool meets =
                any ||
                (found != flag_index_.end() &&
                 has(flags_[found->second].ends[at_length(flags_[found->second].suffix_strips, e.strip.size())], c));
            if (meets) allow(static_cast<std::uint8_t>(c), head);
        }
    }
    // Where a prefix meets its root: the root's character after the strip,
    // or for a cross product a suffix's character when the root is short.
    for (const auto& p : aff_.prefixes) {
        if (p.add.empty()) continue;
        const std::uint8_t tail = class_for(p.add.back());
        if (tail == UNJUDGED) continue;
        const FlagSets& f = flags_[flag_index_.at(p.flag)];
        Set meets = f.starts[at_length(f.prefix_strips, p.strip.size())];
        if (p.cross_product)
            for (std::size_t w = 0; w < WORDS; ++w) meets[w] |= cross_heads_[p.strip.size()][w];
        for (std::size_t c = 0; c < classes_; ++c)
            if (has(meets, c)) allow(tail, static_cast<std::uint8_t>(c));
    }
    LetterPairs out;
    if (overflow_) return out;
    out.classes_.assign(TABLE_END, UNJUDGED);
    for (char32_t c = 0; c < TABLE_END; ++c) {
        if (!judged_[c]) continue;
        const std::uint8_t id = class_of_fold_[fold_[c]];
        // A judged character without a class gets ABSENT, whose row and column hold no bits, so a
        // pair of it with another judged character is refused.
        out.classes_[c] = id == UNSEEN ? ABSENT : id;
    }
    // The pair bits are moved, not copied, so the builder is spent after this.
    out.bits_ = std::move(bits_);
    out.active_ = true;
    return out;
}

}  // namespace tavrinel_spell
