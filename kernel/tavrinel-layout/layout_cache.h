#pragma once
// Paragraph layouts kept between passes over one document. A layout is a
// pure function of its text, runs, objects and style, so a pass after an
// edit takes every unchanged paragraph's lines from here instead of shaping
// and breaking it again. The pages keep their own glyphs, so the layouts far
// from the edit or the opening go first once the cache outgrows its budget:
// laid out again they are the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tavrinel-layout/paragraph.h"

namespace tavrinel_layout::paragraph {

// A few dozen pages of layouts around where the document is edited: every
// paragraph a keystroke's pass reaches is kept, while a long document's
// layouts would otherwise double what its pages hold.
inline constexpr std::size_t LAYOUT_CACHE_BYTES = 8u << 20;

class LayoutCache {
  public:
    explicit LayoutCache(std::size_t budget = LAYOUT_CACHE_BYTES) : budget_(budget) {}

    // `layout_paragraph_with_objects` of the inputs, made at most once per
    // distinct inputs; a cache used with another store starts empty.
    std::shared_ptr<const ParagraphLayout> layout(const font::FontStore& store, std::string_view text,
                                                  std::span<const TextRun> runs, std::span<const InlineObject> objects,
                                                  const ParagraphStyle& style);

    // A whole pass begins: afterwards only the layouts it asked for stay.
    void begin_full_pass();
    void end_full_pass();
    // A pass over part of the document ended. Layouts of edited paragraphs'
    // earlier texts are never asked for again: a layout made since the last
    // whole pass that this pass did not ask for goes (typing makes a new text
    // of one paragraph at every keystroke, and a long paragraph's layout is
    // large). Past twice what the last whole pass left the cache starts over.
    void end_partial_pass();

    // The top-level block a pass is at, and the block it keeps layouts
    // nearest to when over budget (the edit's, or the document's start).
    void at_block(std::size_t block) { block_ = block; }
    void focus_on(std::size_t block) { focus_ = block; }

    std::size_t size() const { return size_; }
    // What the kept layouts and their inputs take, roughly, in bytes.
    std::size_t bytes() const { return bytes_; }

  private:
    struct Entry {
        std::string text;
        std::vector<TextRun> runs;
        std::vector<InlineObject> objects;
        ParagraphStyle style;
        std::shared_ptr<const ParagraphLayout> laid;
        std::uint64_t pass = 0;
        std::size_t block = 0;  // where it was last asked for
        std::size_t cost = 0;
        bool whole = false;  // asked by the last whole pass
    };
    void over_budget();
    void start_over();
    std::unordered_map<std::uint64_t, std::vector<Entry>> entries_;
    const font::FontStore* store_ = nullptr;
    std::size_t size_ = 0, after_full_ = 0, bytes_ = 0;
    std::size_t budget_, block_ = 0, focus_ = 0;
    std::uint64_t pass_ = 0;
    // Buckets holding layouts made since the last whole pass, the only ones
    // a partial pass may let go: its end reads these, not the whole cache.
    std::vector<std::uint64_t> made_;
};

}  // namespace tavrinel_layout::paragraph
