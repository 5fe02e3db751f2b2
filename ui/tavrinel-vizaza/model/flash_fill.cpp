/*
 * Infers from example results how a row's texts turn into a result, then replays that recipe on
 * other rows. Row::from splits texts into words; learn hands the examples to Search, which works
 * on UTF-32 copies, draws candidate pieces from the first example and covers all results with them
 * in step, left to right. learn then joins neighbouring literals and turns down a recipe that
 * merely repeats one example. run applies a program through piece_text, which works on UTF-8 and
 * must agree with piece32; otherwise a program would write other texts than the search matched.
 */
#include "tavrinel-vizaza/model/flash_fill.h"

#include <algorithm>
#include <unordered_map>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/tool_helpers.h"

namespace tavrinel_vizaza::flash_fill {

namespace {

namespace utf = tavrinel_unicode::utf;
namespace casing = tavrinel_unicode::casing;
namespace props = tavrinel_unicode::props;

using chars::decoded;
using chars::encoded;

bool word_char(char32_t c) {
    return props::is_alphabetic(c) || props::is_numeric(c);
}

// Case 3 looks at index 0 alone, not at word breaks: "anna MARIA" becomes "Anna maria". A mode
// above 3 leaves the text as it is.
std::u32string cased32(std::u32string_view text, Case mode) {
    if (mode == 0 || mode > 3) return std::u32string(text);
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool upper = mode == 2 || (mode == 3 && i == 0);
        if (upper)
            casing::append_upper(out, text[i]);
        else
            casing::append_lower(out, text[i]);
    }
    return out;
}

// The rows as the search reads them: texts and words decoded once.
struct Row32 {
    std::vector<std::u32string> texts;
    std::vector<std::vector<std::u32string>> words;
};

Row32 decode_row(const Row& row) {
    Row32 out;
    for (const std::string& t : row.texts) out.texts.push_back(decoded(t));
    for (const auto& ws : row.words) {
        auto& w = out.words.emplace_back();
        for (const std::string& s : ws) w.push_back(decoded(s));
    }
    return out;
}

// With three words, 2 and -1 both give the last and -3 the first; 3 and -4 give null. The 64-bit
// copy keeps -i from overflowing for the smallest 32-bit index.
const std::u32string* word_at(const std::vector<std::u32string>& words, std::int32_t index) {
    const auto count = static_cast<std::int64_t>(words.size());
    const std::int64_t i = index;
    if (i >= 0) return i < count ? &words[static_cast<std::size_t>(i)] : nullptr;
    return -i <= count ? &words[static_cast<std::size_t>(count + i)] : nullptr;
}

std::optional<std::u32string> piece32(const Row32& row, const Piece& piece) {
    if (const auto* l = std::get_if<Literal>(&piece)) return decoded(l->text);
    if (const auto* c = std::get_if<WholeText>(&piece)) {
        if (c->cell >= row.texts.size()) return std::nullopt;
        return cased32(row.texts[c->cell], c->mode);
    }
    const auto& w = std::get<Word>(piece);
    if (w.cell >= row.words.size()) return std::nullopt;
    const std::u32string* word = word_at(row.words[w.cell], w.index);
    if (!word) return std::nullopt;
    if (w.initial) {
        if (word->empty()) return std::nullopt;
        return cased32(std::u32string_view(*word).substr(0, 1), w.mode);
    }
    return cased32(*word, w.mode);
}

struct Move {
    std::optional<std::size_t> candidate;  // none: the literal character
    char32_t literal = 0;
    std::vector<std::uint32_t> positions;
};

// A node of the depth-first walk, held on an explicit stack instead of the call stack, so a long
// result cannot overflow the latter. `next` is the first move not yet tried.
struct Frame {
    std::vector<std::uint32_t> positions;
    std::uint32_t cost = 0;
    std::vector<Move> moves;
    std::size_t next = 0;
};

// Between rounds `program_` holds one piece for each frame above the root. The first example is
// read without a check, so the list must not be empty; learn sees to that. An object serves one
// run, as the call count and the best program are not reset.
class Search {
  public:
    explicit Search(const std::vector<Example>& examples) {
        for (const Example& e : examples) {
            rows_.push_back(decode_row(e.row));
            results_.push_back(decoded(e.result));
        }
        build_candidates();
    }

    // For "Ivan Petrov" giving "I. Petrov", the initial of word 0 costs 11, "." and " " cost 30
    // each and word 1 costs 10, so the best program costs 81.
    std::optional<Program> run() {
        std::vector<Frame> stack;
        if (auto f = enter(std::vector<std::uint32_t>(results_.size(), 0), 0)) stack.push_back(std::move(*f));
        while (!stack.empty() && !exhausted_) {
            Frame& top = stack.back();
            if (top.next == top.moves.size()) {
                stack.pop_back();
                if (!program_.empty() && !stack.empty()) program_.pop_back();
                continue;
            }
            const Move& move = top.moves[top.next++];
            const Piece piece = move.candidate ? candidates_[*move.candidate]
                                               : Piece{Literal{encoded(std::u32string(1, move.literal))}};
            // Priced before the piece is added, because step_cost looks back through program_ for
            // the previous word.
            const std::uint32_t step = step_cost(piece);
            const std::uint32_t cost = top.cost + step;
            // Must be in place before enter, which copies program_ when the results are complete.
            // If no frame comes back, the piece is removed again, or it would stay in front of the
            // next move's piece.
            program_.push_back(piece);
            if (auto f = enter(move.positions, cost))
                stack.push_back(std::move(*f));
            else
                program_.pop_back();
        }
        return best_;
    }

  private:
    // One call of the search: a frame to walk, or nothing when it returned.
    std::optional<Frame> enter(const std::vector<std::uint32_t>& positions, std::uint32_t cost) {
        if (++calls_ > SEARCH_BUDGET) {
            exhausted_ = true;
            return std::nullopt;
        }
        // Each step adds cost, so a prefix that already costs as much as the best program cannot
        // beat it. On a tie the program found first stays.
        if (best_ && best_cost_ <= cost) return std::nullopt;
        bool done = true;
        for (std::size_t e = 0; e < results_.size(); ++e)
            if (positions[e] < results_[e].size()) done = false;
        if (done) {
            best_ = program_;
            best_cost_ = cost;
            return std::nullopt;
        }
        Frame f{positions, cost, moves(positions), 0};
        return f;
    }

    std::vector<Move> moves(const std::vector<std::uint32_t>& positions) const {
        std::vector<Move> out;
        const std::u32string& first = results_[0];
        if (positions[0] < first.size()) {
            if (auto bucket = by_first_char_.find(first[positions[0]]); bucket != by_first_char_.end()) {
                for (std::size_t k : bucket->second) {
                    std::vector<std::uint32_t> next(results_.size());
                    bool fits = true;
                    for (std::size_t e = 0; e < results_.size() && fits; ++e) {
                        const auto& text = texts_[k][e];
                        const std::u32string& result = results_[e];
                        // Positions never pass the end of a result, so the subtraction cannot
                        // wrap. An empty text is refused because it would add cost without
                        // advancing.
                        if (!text || text->empty() || result.size() - positions[e] < text->size() ||
                            result.compare(positions[e], text->size(), *text) != 0)
                            fits = false;
                        else
                            next[e] = positions[e] + static_cast<std::uint32_t>(text->size());
                    }
                    if (fits) out.push_back({k, 0, std::move(next)});
                }
            }
            bool same = true;
            for (std::size_t e = 1; e < results_.size() && same; ++e)
                same = positions[e] < results_[e].size() && results_[e][positions[e]] == first[positions[0]];
            if (same) {
                std::vector<std::uint32_t> next = positions;
                for (auto& p : next) ++p;
                out.push_back({std::nullopt, first[positions[0]], std::move(next)});
            }
        }
        // Steps that cover more of the first result go first, so that a cheap program tends to
        // turn up early and prune the rest. The sort is stable: among steps of one character the
        // literal stays behind the candidates.
        std::stable_sort(out.begin(), out.end(),
                         [](const Move& a, const Move& b) { return a.positions[0] > b.positions[0]; });
        return out;
    }

    // Word 1 of two costs 10 as index 1 but 12 as index -1, so counting from the front wins where
    // both fit the examples.
    std::uint32_t step_cost(const Piece& piece) const {
        if (const auto* l = std::get_if<Literal>(&piece))
            return LITERAL_CHAR_COST * static_cast<std::uint32_t>(decoded(l->text).size());
        if (const auto* c = std::get_if<WholeText>(&piece)) return c->mode == 0 ? 10 : 11;
        const auto& w = std::get<Word>(piece);
        std::uint32_t cost = 10 + (w.mode != 0) + (w.initial ? 1 : 0) + (w.index < 0 ? 2 : 0);
        for (auto it = program_.rbegin(); it != program_.rend(); ++it)
            if (const auto* last = std::get_if<Word>(&*it)) {
                // Repeating a word or going back within a cell costs 5 more: words 0 then 1 come
                // to 20, words 1 then 0 to 25. The nearest earlier word counts, even with literals
                // in between.
                if (last->cell == w.cell && last->index >= 0 && w.index >= 0 && w.index <= last->index) cost += 5;
                break;
            }
        return cost;
    }

    // The first example alone supplies the candidates, since a usable one must yield text there. A
    // cell with w words gives 4 + 16w of them, so 36 for two words: both index directions, four
    // cases, whole word or initial.
    void build_candidates() {
        const Row32& row = rows_[0];
        for (std::uint32_t cell = 0; cell < row.texts.size(); ++cell) {
            for (Case m = 0; m < 4; ++m) candidates_.push_back(WholeText{cell, m});
            const auto w = static_cast<std::int32_t>(row.words[cell].size());
            std::vector<std::int32_t> indices;
            for (std::int32_t i = 0; i < w; ++i) indices.push_back(i);
            for (std::int32_t i = -w; i <= -1; ++i) indices.push_back(i);
            for (std::int32_t i : indices)
                for (Case m = 0; m < 4; ++m)
                    for (bool initial : {false, true}) candidates_.push_back(Word{cell, i, m, initial});
        }
        texts_.resize(candidates_.size());
        for (std::size_t k = 0; k < candidates_.size(); ++k) {
            for (const Row32& r : rows_) texts_[k].push_back(piece32(r, candidates_[k]));
            if (const auto& t = texts_[k][0]; t && !t->empty()) by_first_char_[(*t)[0]].push_back(k);
        }
    }

    std::vector<Row32> rows_;
    std::vector<std::u32string> results_;
    std::vector<Piece> candidates_;
    // texts_[candidate][example]
    std::vector<std::vector<std::optional<std::u32string>>> texts_;
    // Candidates by the first character of their text on the first example,
    // in generation order: only those can match where the first example stands.
    std::unordered_map<char32_t, std::vector<std::size_t>> by_first_char_;
    Program program_;
    std::optional<Program> best_;
    std::uint32_t best_cost_ = 0;
    std::uint32_t calls_ = 0;
    bool exhausted_ = false;
};

}  // namespace

// An empty text still gets an empty word list, so a cell number means the same in `words` and
// `texts`, as build_candidates needs. "Petrov, I. 2" gives the words "Petrov", "I" and "2".
Row Row::from(std::vector<std::string> texts) {
    Row row;
    for (const std::string& t : texts) {
        auto& words = row.words.emplace_back();
        std::string current;
        for (std::size_t i = 0; i < t.size();) {
            const std::size_t start = i;
            const char32_t c = utf::next_utf8(t, i);
            if (word_char(c)) {
                current.append(t, start, i - start);
            } else if (!current.empty()) {
                words.push_back(std::move(current));
                current.clear();
            }
        }
        if (!current.empty()) words.push_back(std::move(current));
    }
    row.texts = std::move(texts);
    return row;
}

std::string cased(std::string_view text, Case mode) {
    if (mode == 0) return std::string(text);
    return encoded(cased32(decoded(text), mode));
}

std::optional<std::string> piece_text(const Row& row, const Piece& piece) {
    if (const auto* l = std::get_if<Literal>(&piece)) return l->text;
    if (const auto* c = std::get_if<WholeText>(&piece)) {
        if (c->cell >= row.texts.size()) return std::nullopt;
        return cased(row.texts[c->cell], c->mode);
    }
    const auto& w = std::get<Word>(piece);
    if (w.cell >= row.words.size()) return std::nullopt;
    const auto& words = row.words[w.cell];
    const auto count = static_cast<std::int64_t>(words.size());
    const std::int64_t i = w.index;
    if (i >= count || -i > count) return std::nullopt;
    const std::string& word = words[static_cast<std::size_t>(i >= 0 ? i : count + i)];
    if (!w.initial) return cased(word, w.mode);
    if (word.empty()) return std::nullopt;
    // next_utf8 moves `end` past one whole character, so a letter of several bytes is not split.
    std::size_t end = 0;
    utf::next_utf8(word, end);
    return cased(std::string_view(word).substr(0, end), w.mode);
}

// One piece that does not fit voids the whole output: a program that uses word 1 gives nothing for
// a one-word row, not a partial text.
std::optional<std::string> run(const Row& row, const Program& program) {
    std::string out;
    for (const Piece& p : program) {
        auto t = piece_text(row, p);
        if (!t) return std::nullopt;
        out += *t;
    }
    return out;
}

std::optional<Program> learn(const std::vector<Example>& examples) {
    if (examples.empty()) return std::nullopt;
    // If all results were empty, the search would be complete at its first call with a program of
    // no pieces.
    for (const Example& e : examples)
        if (e.result.empty()) return std::nullopt;
    auto best = Search(examples).run();
    if (!best) return std::nullopt;
    // The search emits literals one character at a time; joining turns "." and " " into ". "
    // without changing the output.
    Program joined;
    for (Piece& p : *best) {
        if (auto* l = std::get_if<Literal>(&p); l && !joined.empty())
            if (auto* prev = std::get_if<Literal>(&joined.back())) {
                prev->text += l->text;
                continue;
            }
        joined.push_back(std::move(p));
    }
    // From a single example, literals alone would just write that same result in every row.
    // Several examples sharing one constant result are accepted.
    const bool literal_only =
        std::all_of(joined.begin(), joined.end(), [](const Piece& p) { return std::holds_alternative<Literal>(p); });
    if (literal_only && examples.size() == 1) return std::nullopt;
    return joined;
}

std::string describe(const Program& program) {
    std::string out;
    for (const Piece& p : program) {
        if (!out.empty()) out += ' ';
        if (const auto* l = std::get_if<Literal>(&p)) {
            out += "L'" + l->text + "'";
        } else if (const auto* c = std::get_if<WholeText>(&p)) {
            out += "C" + std::to_string(c->cell) + "c" + std::to_string(c->mode);
        } else {
            const auto& w = std::get<Word>(p);
            out += "W" + std::to_string(w.cell) + "." + std::to_string(w.index) + "c" + std::to_string(w.mode) +
                   (w.initial ? "i" : "");
        }
    }
    return out;
}

}  // namespace tavrinel_vizaza::flash_fill
