#pragma once
// Corrections for a misspelt word, from the cheapest and most specific
// sources to the most expensive: case forms, REP pairs, the Russian
// confusions, KEY neighbours, scored single edits, splits, double edits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "tavrinel-spell/dictionary.h"
#include "tavrinel-spell/function_ref.h"

namespace tavrinel_spell::suggest {

// The most suggestions returned, and where every stage stops.
inline constexpr std::size_t MAX_SUGGESTIONS = 10;
// The double-edit stage squares its candidate count; a short alphabet keeps
// it to a few hundred thousand words.
inline constexpr std::size_t DOUBLE_EDIT_ALPHABET = 12;
// Work one call may spend, counted as the characters of the candidates it
// checks (one more for each): a little over the whole double-edit stage of
// a 12-letter word. Long words with an apostrophe or a hyphen would
// otherwise keep that stage busy for minutes; the stage that runs out stops
// and the call returns what the earlier stages found.
inline constexpr std::size_t WORK_BUDGET = 2'000'000;

struct Out {
    std::vector<std::string> list;
    const Dictionary* dictionary = nullptr;
    bool restore_case = false;
    std::size_t work = 0;

    bool ok(std::u32string_view candidate);
    // True when ten suggestions are held.
    bool try_add(std::u32string_view candidate);
    bool full() const { return list.size() >= MAX_SUGGESTIONS; }
    bool exhausted() const { return work >= WORK_BUDGET; }
    bool done() const { return full() || exhausted(); }
};

std::vector<std::string> finish(const std::vector<std::string>& list, CaseKind kind);

// Every single edit of `word`, in the order the scored stage tries them:
// neighbour swaps, deletions, insertions, substitutions, swaps two and
// three apart. `visit` returns true to stop.
bool each_edit(std::u32string_view word, std::u32string_view alphabet, FunctionRef<bool(std::u32string_view)> visit);
std::vector<std::u32string> edits1(std::u32string_view word, std::u32string_view alphabet);

// Whether the double-edit stage builds and checks every candidate, or first
// judges the letter pairs an edit makes and builds only those that may pass
// (the same suggestions, the same work counted).
enum class PairJudging : unsigned char { BuildEvery, JudgeFirst };
// Every single edit of every single edit of `l`, over the alphabet's first
// DOUBLE_EDIT_ALPHABET letters. True when collection is over.
bool double_edits(Out& out, std::u32string_view l, std::u32string_view alphabet,
                  PairJudging judging = PairJudging::JudgeFirst);

// The characters insertions and substitutions use.
std::u32string alphabet_of(const Dictionary& d, std::u32string_view lower);

// Adjacent pairs shared with the misspelling, less the length difference.
std::int64_t score(std::u32string_view misspelt, std::u32string_view candidate);

// The built-in Russian confusions, tried in this order.
struct Confusion {
    std::string_view from, to;
};
extern const Confusion RUSSIAN_CONFUSIONS[23];

}  // namespace tavrinel_spell::suggest
