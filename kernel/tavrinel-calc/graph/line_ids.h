// Stable names for the lines (rows or columns) of one sheet axis. A line
// keeps its id while lines are inserted or deleted before it, so whatever
// is keyed by ids needs no renumbering after a whole-line edit: only this
// table, one entry per line in use, changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrinel_calc::graph {

class LineIds {
  public:
    // What `line` answers for the id of a deleted line.
    static constexpr std::uint32_t GONE = 0xFFFF'FFFF;
    // Ids handed to inserted lines start here, above every line index, so
    // they never meet an id born as a line's index.
    static constexpr std::uint32_t FRESH = 1u << 24;

    // The id of a line. A line never named has its index as its id, and no
    // named line has that id, so looking it up finds nothing.
    std::uint32_t id(std::uint32_t line) const { return line < ids_.size() ? ids_[line] : line; }
    // The id of a line, which from now on follows the line through edits.
    std::uint32_t name(std::uint32_t line) { return line < ids_.size() ? ids_[line] : name_new(line); }
    // The line an id names now, GONE for a deleted one.
    std::uint32_t line(std::uint32_t id) const {
        if (id >= FRESH) return fresh_[id - FRESH];
        return id < born_.size() ? born_[id] : id;
    }

    // `count` lines inserted before `at`; lines pushed to `limit` or past it
    // are gone.
    void insert(std::uint32_t at, std::uint64_t count, std::uint32_t limit);
    // `count` lines deleted from `at` on.
    void erase(std::uint32_t at, std::uint64_t count);

    std::size_t heap_bytes() const {
        return (ids_.capacity() + born_.capacity() + fresh_.capacity()) * sizeof(std::uint32_t);
    }

  private:
    std::uint32_t fresh(std::uint32_t line);
    // `name` for a line past the table.
    std::uint32_t name_new(std::uint32_t line);
    // Where the line of a named id is kept.
    std::uint32_t& line_of(std::uint32_t id) { return id >= FRESH ? fresh_[id - FRESH] : born_[id]; }
    // Writes the line of every id from line `from` on.
    void place_from(std::uint32_t from);

    // Line -> id for lines 0 .. size - 1. It never shrinks, so an index
    // past it has never been an id.
    std::vector<std::uint32_t> ids_;
    // Id -> line for ids born as a line's index, and for fresh ids.
    std::vector<std::uint32_t> born_;
    std::vector<std::uint32_t> fresh_;
};

}  // namespace tavrinel_calc::graph
