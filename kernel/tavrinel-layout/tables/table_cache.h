#pragma once
// Top-level table rows kept between passes over one document. A table whose
// layout reads nothing of the pass's running state (no list numbers, note
// marks, page fields or drawings with text) lays out the same at the same
// width, so a pass after an edit takes its rows from here when the table
// and its paragraphs are the same objects with the same content.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "tavrinel-layout/tables/table_layout.h"

namespace tavrinel_layout::document {

class TableCache {
  public:
    // The rows of a top-level table, or none when they depend on the pass's state.
    std::shared_ptr<const std::vector<RowBox>> rows(const Ctx& ctx, const Table& table, Length width);

    // A whole pass begins: the styles may have changed, so nothing kept holds.
    void begin_full_pass();
    void end_full_pass();
    // A pass over part of the document ended; the kept rows of edited tables
    // are never asked for again: rows made since the last whole pass that this
    // pass did not ask for go (each keystroke in a cell makes a copy of the
    // whole table), and past a bound the cache starts over.
    void end_partial_pass();

    std::size_t size() const { return size_; }

  private:
    struct Entry {
        const Table* address = nullptr;
        std::vector<const Paragraph*> paragraphs;
        Table table;
        Length width;
        std::shared_ptr<const std::vector<RowBox>> rows;
        std::uint64_t pass = 0;
        bool whole = false;  // asked by the last whole pass
    };
    std::unordered_map<std::uint64_t, std::vector<Entry>> entries_;
    std::size_t size_ = 0, after_full_ = 0;
    const font::FontStore* store_ = nullptr;
    std::uint64_t pass_ = 0;
    std::vector<std::uint64_t> made_;  // buckets holding rows made since the last whole pass
};

}  // namespace tavrinel_layout::document
