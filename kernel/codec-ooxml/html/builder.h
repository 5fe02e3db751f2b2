// Paragraph assembly for imported HTML chunks: the importer walks the
// elements and says where paragraphs start; the builder decides what a new
// paragraph and a run look like from the list, table and inline state.
#pragma once

#include "tavrinel-text-model/content.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // The open paragraph, already in place in the innermost block list; the
    // runs added to it join its inlines when it closes or on para_mut.
    tavrinel_text_model::Paragraph* current = nullptr;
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
    // Finishes the open paragraph, if any.
    void flush();
    // The open paragraph (opening one if none) with every run added so far.
    tavrinel_text_model::Paragraph& para_mut();
    // The run properties of the current inline state; the reference stays
    // valid until the next call.
    const tavrinel_text_model::CharProps& char_props();

    // Adds text in the current inline state to the open paragraph, joining
    // the last run when its properties are the same.
    void add_text(std::string_view text);
    // Text can also be decoded straight into the open paragraph's buffer:
    // add_buffered(from) adds what was appended to text_buffer() since its
    // size was `from`, as add_text would.
    std::string& text_buffer() { return run_text_; }
    void add_buffered(size_t from);
    void add_break();
    // Whether the open paragraph holds any inline.
    bool has_inlines() const;
    // Whether text added now would start a word: nothing yet, a line break,
    // or a text ending in a space before it.
    bool at_word_start() const;

  private:
    // The inline state that shapes run properties, packed: the heading
    // size when there is one, its presence, then bold, italic and underline.
    static uint64_t props_key(const std::optional<uint32_t>& heading_size, bool bold, bool italic, bool underline) {
        const uint64_t heading = heading_size ? (uint64_t{*heading_size} << 1 | 1) : 0;
        return heading << 3 | uint64_t{bold} << 2 | uint64_t{italic} << 1 | uint64_t{underline};
    }
    static constexpr uint64_t NO_KEY = UINT64_MAX;
    // Every distinct set of run properties met so far, once each, as a run
    // with no text yet, so that runs compare by index; states giving equal
    // properties share one. Runs mostly share one state, so a set is built
    // only for a state not met.
    std::vector<tavrinel_text_model::Inline::Text> empty_runs_;
    std::vector<std::pair<uint64_t, uint32_t>> props_of_key_;
    // The last state met for each set of inline flags (the key's low four
    // bits): texts mostly alternate between a few states.
    std::array<std::pair<uint64_t, uint32_t>, 16> recent_ = [] {
        std::array<std::pair<uint64_t, uint32_t>, 16> r;
        r.fill({NO_KEY, 0});
        return r;
    }();
    uint32_t props_index() {
        const uint64_t key = props_key(heading_size, bold > 0, italic > 0, underline > 0);
        const auto& recent = recent_[key & 15];
        return recent.first == key ? recent.second : props_index(key);
    }
    // The slow path, for the current state's key.
    uint32_t props_index(uint64_t key);

    // The open paragraph's runs, kept aside until it closes so that each
    // inline is built once at its final size: texts end to end in one
    // buffer, a run holding where its text ends.
    static constexpr uint32_t LINE_BREAK = UINT32_MAX;
    struct Run {
        uint32_t props;  // index into empty_runs_, or LINE_BREAK
        size_t end;
    };
    std::vector<Run> runs_;
    std::string run_text_;
    void take_runs();
};

}  // namespace codec_ooxml::html
