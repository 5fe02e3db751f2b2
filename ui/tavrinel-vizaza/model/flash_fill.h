#pragma once
// Flash fill's programs and their learning: a program is a list of pieces
// (fixed texts, whole source texts, single words) whose outputs are joined;
// learning is a depth-first branch-and-bound search under a call budget.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrinel_vizaza::flash_fill {

// Calls of the search in one learning run: past them the best program so
// far stands, so a long example cannot hold the window.
inline constexpr std::uint32_t SEARCH_BUDGET = 200'000;

// Cost of one literal character against a plain copied word (10): a
// literal character weighs as much as three words.
inline constexpr std::uint32_t LITERAL_CHAR_COST = 30;

// 0 unchanged, 1 lower, 2 upper, 3 first character upper and the rest lower.
using Case = std::uint8_t;

// The source texts of one sheet row and their words: maximal runs of
// Unicode letters and digits.
struct Row {
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> words;
    static Row from(std::vector<std::string> texts);
};

struct Literal {
    std::string text;
    bool operator==(const Literal&) const = default;
};
struct WholeText {
    std::uint32_t cell = 0;
    Case mode = 0;
    bool operator==(const WholeText&) const = default;
};
struct Word {
    std::uint32_t cell = 0;
    std::int32_t index = 0;  // from the end when negative: -1 the last word
    Case mode = 0;
    bool initial = false;
    bool operator==(const Word&) const = default;
};
using Piece = std::variant<Literal, WholeText, Word>;
using Program = std::vector<Piece>;

struct Example {
    Row row;
    std::string result;
};

std::string cased(std::string_view text, Case mode);
// Nothing when the piece does not apply to the row.
std::optional<std::string> piece_text(const Row& row, const Piece& piece);
// The program's output, nothing when a piece does not apply.
std::optional<std::string> run(const Row& row, const Program& program);

// Nothing when no acceptable program was found.
std::optional<Program> learn(const std::vector<Example>& examples);

// "W0.-1c3i" for a word (cell 0, last word, case 3, initial), "C1c2" for a
// whole text, "L'. '" for a literal; pieces joined by spaces.
std::string describe(const Program& program);

}  // namespace tavrinel_vizaza::flash_fill
