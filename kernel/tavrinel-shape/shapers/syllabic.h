#pragma once
// Cutting text into orthographic syllables for the syllabic shapers: small
// patterns over shaper categories, matched by sets of end positions (no
// backtracking), longest match first; the syllable bytes they leave in the
// glyphs; and the services the shapers share (dotted circles for broken
// syllables, clearing the bytes when syllable shaping is over).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "tavrinel-shape/buffer.h"
#include "tavrinel-shape/plan.h"

namespace tavrinel_shape::shapers::syllabic {

// A pattern over category bytes. Children are owned: copying is deep, so a
// grammar is a tree.
struct Re {
    enum Kind : std::uint8_t { Set, Seq, Alt, Opt, Star, Any };
    Kind kind = Any;
    std::uint64_t mask = 0;  // Set: bit c for category c (below 64)
    std::vector<Re> items;   // Seq and Alt: the elements; Opt and Star: the one element

    Re clone() const { return *this; }
};

Re set(std::initializer_list<std::uint8_t> categories);
Re seq(std::vector<Re> items);
Re alt(std::vector<Re> items);
Re opt(Re x);
Re star(Re x);
Re plus(Re x);
Re any();

using Grammar = std::vector<std::pair<Re, std::uint8_t>>;

struct Syllable {
    std::size_t start, end;
    std::uint8_t kind;
};

// Every index at which a match starting at `start` can end, ascending.
std::vector<std::size_t> ends(const Re& re, std::span<const std::uint8_t> categories, std::size_t start);
// Contiguous syllables covering the input: longest match, ties to the
// earlier rule, an unmatched glyph alone with the last rule's kind.
std::vector<Syllable> scan(std::span<const std::uint8_t> categories, const Grammar& grammar);

// A grammar compiled once into one automaton over all its rules, which
// scans as `scan` does without building position lists: shaping cuts every
// run into syllables, so the shapers use this.
class Automaton {
  public:
    explicit Automaton(const Grammar& grammar);
    std::vector<Syllable> scan(std::span<const std::uint8_t> categories) const;

  private:
    struct State {
        std::uint64_t mask = 0;  // categories a step out of this state takes
        bool any = false;
        std::int32_t next = -1;
        std::int32_t rule = -1;           // accepting for this rule
        std::vector<std::int32_t> empty;  // steps that take no glyph
    };
    std::pair<std::int32_t, std::int32_t> build(const Re& re);
    std::int32_t add();
    void add_closure(std::vector<std::uint64_t>& set, std::int32_t state) const;

    // The automaton made deterministic, built up front: per state the
    // rules it accepts (a bit each) and its step on each category (64 for
    // categories of 64 and more), -1 where no match goes on.
    static constexpr std::size_t CATEGORIES = 65;
    struct DfaState {
        std::uint64_t accepts = 0;
        std::int32_t next[CATEGORIES];
    };
    void build_dfa();
    std::vector<DfaState> dfa_;

    std::vector<State> states_;
    // Per state, every state it reaches without taking a glyph (itself too).
    std::vector<std::uint64_t> closures_;
    std::size_t words_ = 0;
    std::vector<std::uint8_t> kinds_;
    std::int32_t start_ = 0;
};

// Writes serial (1-15, wrapping) and kind into every glyph's syllable byte
// and flags a broken syllable. `from` maps array entries to buffer indices
// when some glyphs were left out of the scan.
void record_syllables(buffer::Buffer& b, std::span<const std::uint8_t> categories, const Automaton& grammar,
                      std::uint8_t broken_kind, std::span<const std::size_t> from = {});

// Passes work on syllables of at most this many glyphs; a longer run with
// one syllable byte is taken in pieces.
inline constexpr std::size_t MAX_SYLLABLE = 64;
std::size_t syllable_end(const buffer::Buffer& b, std::size_t start);
inline std::uint8_t kind(const buffer::Info& g) {
    return g.syllable & 0x0F;
}

inline constexpr std::uint32_t DOTTED_CIRCLE = 0x25CC;

// One dotted circle at the front of each broken syllable (after its leading
// repha glyphs when asked), when the face has the glyph.
void insert_dotted_circles(const ShapeFace& face, buffer::Buffer& b, std::uint8_t broken_kind, std::uint8_t category,
                           std::optional<std::uint8_t> repha_category, bool with_position);

void clear_syllables(const plan::Plan& plan, const ShapeFace& face, buffer::Buffer& b);

}  // namespace tavrinel_shape::shapers::syllabic
