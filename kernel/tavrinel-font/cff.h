#pragma once
// CFF (version 1) outlines: the container, the DICTs, and the Type 2
// charstring interpreter, including CID-keyed fonts.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tavrinel-font/glyf.h"
#include "tavrinel-font/read.h"

namespace tavrinel_font::cff {

// Operand stack depth of the Type 2 format.
static constexpr std::size_t MAX_STACK = 48;
// Tokens one glyph may execute, across all its subroutine calls, so a
// crafted font cannot loop or recurse into unbounded work.
static constexpr std::uint32_t MAX_TOKENS = 200000;
// Subroutine nesting allowed by the Type 2 format.
static constexpr unsigned MAX_DEPTH = 10;

class Index {
  public:
    static std::optional<Index> parse(read::Data table, std::size_t at);

    std::uint16_t count() const { return count_; }
    // Where the next structure starts.
    std::size_t end() const { return end_; }
    std::optional<read::Data> element(std::size_t i) const;

  private:
    std::optional<std::size_t> offset(std::size_t i) const;

    read::Data table_;
    std::uint16_t count_ = 0;
    std::uint8_t off_size_ = 0;
    std::size_t offsets_ = 0, base_ = 0, end_ = 0;
};

struct Dict {
    std::optional<std::size_t> char_strings;
    std::optional<std::size_t> private_size, private_offset;
    std::optional<std::size_t> subrs;
    std::optional<std::size_t> fd_array, fd_select;
};

Dict parse_dict(read::Data bytes);

enum class Result : std::uint8_t { Continue, EndOfGlyph, Error };

struct State {
    explicit State(glyf::Pen& pen) : sink(&pen) {}

    float stack[MAX_STACK];
    std::size_t height = 0;
    glyf::Pen* sink;
    std::size_t hints = 0;
    float x = 0, y = 0;
    std::uint32_t tokens = 0;
    bool width_seen = false;
    bool open = false;
    bool drawn = false;

    void curve_to(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3);
};

Result run(State& state, read::Data charstring, const Index& global, const std::optional<Index>& local, unsigned depth);

// Draws a glyph from the "CFF " table; true when anything was drawn.
bool outline(read::Data table, std::uint16_t glyph, glyf::Pen& pen);

}  // namespace tavrinel_font::cff
