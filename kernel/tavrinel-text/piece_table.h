#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-text/piece_list.h"

// The text store of the plain text buffer: edits only append to `added` and
// rearrange the list of pieces; stored text is never moved. Positions are
// byte offsets into the whole UTF-8 text.
namespace tavrinel_text::piece_table {

struct OutOfRange {
    std::uint64_t index;
    std::uint64_t len;
    bool operator==(const OutOfRange&) const = default;
};

struct NotCharBoundary {
    std::uint64_t index;
    bool operator==(const NotCharBoundary&) const = default;
};

struct BadRange {
    std::uint64_t start;
    std::uint64_t end;
    bool operator==(const BadRange&) const = default;
};

struct PieceTableError {
    std::variant<OutOfRange, NotCharBoundary, BadRange> kind;

    bool operator==(const PieceTableError&) const = default;
    std::string display() const;
};

class PieceTable {
  public:
    std::string initial;
    std::string added;
    PieceList pieces;
    std::uint64_t len = 0;

    std::expected<void, PieceTableError> check_boundary(std::uint64_t position) const;
    std::expected<void, PieceTableError> insert(std::uint64_t position, std::string_view text);
    // Removes [start, end). (`delete` is a C++ keyword.)
    std::expected<void, PieceTableError> delete_range(std::uint64_t start, std::uint64_t end);
    std::string_view piece_str(const Piece& piece) const;

  private:
    // Whether `position`, in the piece at `h`, falls after a character's first byte.
    bool inside_char(const PieceList::Place& h, std::uint64_t position) const;
    // Makes `position` the start of a piece (or the end of the text) and gives that piece.
    PieceList::Place cut_at(std::uint64_t position);
};

}  // namespace tavrinel_text::piece_table
