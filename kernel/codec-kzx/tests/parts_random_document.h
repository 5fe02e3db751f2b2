// Seeded random documents that exercise every part: all inline kinds,
// markers that nest and markers that do not, nested tables with spans and
// merges, long non-ASCII style ids, numbering overrides, fields, pictures
// with crops, shapes, preserved objects, notes and comments.
#pragma once

#include "tavrinel-text-model/document.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace parts_random {

using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;

class Generator {
  public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    Document document();
    // Bigger documents for the benchmark: `pages` of about 500 words each.
    Document long_document(int pages);

  private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < percent; }
    std::int64_t number(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
    }
    Length len() { return Length{number(-100000, 10000000)}; }
    std::string text(int max);
    std::string id();
    std::string style_ref();
    template <class T>
    std::optional<T> maybe(T v, int percent = 30) {
        return chance(percent) ? std::optional<T>(std::move(v)) : std::nullopt;
    }
    std::optional<bool> flag() { return chance(30) ? std::optional<bool>(chance(50)) : std::nullopt; }
    Alignment alignment() { return static_cast<Alignment>(below(7)); }
    AnchorRel rel() { return static_cast<AnchorRel>(below(6)); }
    std::optional<Border> border();

    CharProps char_props();
    ParaProps para_props();
    Anchor anchor();
    numbering::Level level();
    std::vector<Inline> inlines(int depth);
    Inline graphic(int depth);
    Paragraph paragraph(int depth);
    Table table(int depth);
    std::vector<Block> blocks(int depth, int max);
    StyleSheet styles();
    Section section();

    std::mt19937 rng_;
    std::vector<std::string> style_ids_;
};

}  // namespace parts_random
