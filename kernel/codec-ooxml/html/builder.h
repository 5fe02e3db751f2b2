// Paragraph assembly for imported HTML chunks: the importer walks the
// elements and says where paragraphs start; the builder decides what a new
// paragraph and a run look like from the list, table and inline state.
#pragma once

#include "tavrinel-text-model/content.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace codec_ooxml::html {

// A table the importer is building: its rows so far and whether the chunk
// asked for borders.
struct TableBuild {
    tavrinel_text_model::Table table;
    bool border = false;
};

struct ListLevel {
    bool ordered = false;
    uint32_t counter = 0;
};

inline constexpr uint8_t NO_ALIGNMENT = 255;
inline constexpr int64_t LIST_INDENT = 228600;      // 0.25 in per level
inline constexpr int64_t PARAGRAPH_SPACE = 177800;  // 14 pt before and after
inline constexpr int64_t DEFAULT_SIZE = 152400;     // 12 pt
inline constexpr int64_t HALF_POINT = 6350;

struct Builder {
    std::optional<tavrinel_text_model::Paragraph> current;
    // The body first, never removed; each table cell being built pushes its own.
    std::vector<std::vector<tavrinel_text_model::Block>> lists;
    std::vector<TableBuild> tables;
    std::vector<ListLevel> list_stack;
    std::optional<uint32_t> heading_size;  // half-points
    uint32_t bold = 0;
    uint32_t italic = 0;
    uint32_t underline = 0;

    Builder() : lists(1) {}

    // Finishes the open paragraph, then starts one; `alignment` is an
    // alignment code or NO_ALIGNMENT; a compact paragraph has no spacing.
    void open(uint8_t alignment, bool compact);
    // Appends the open paragraph, if any, to the innermost block list.
    void flush();
    tavrinel_text_model::Paragraph& para_mut();
    tavrinel_text_model::CharProps char_props() const;
};

}  // namespace codec_ooxml::html
