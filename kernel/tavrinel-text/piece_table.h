#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The text store of the plain text buffer: edits only append to `added` and
// rearrange the list of pieces; stored text is never moved. Positions are
// byte offsets into the whole UTF-8 text.
namespace tavrinel_text::piece_table {

struct Piece {
    std::uint64_t start = 0;
    std::uint64_t len = 0;
    bool source = false;  // false: `initial`, true: `added`

    bool operator==(const Piece&) const = default;
};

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
    std::vector<Piece> pieces;
    std::uint64_t len = 0;

    std::expected<void, PieceTableError> check_boundary(std::uint64_t position) const;
    std::expected<void, PieceTableError> insert(std::uint64_t position, std::string_view text);
    // Removes [start, end). (`delete` is a C++ keyword.)
    std::expected<void, PieceTableError> delete_range(std::uint64_t start, std::uint64_t end);
    std::string_view piece_str(const Piece& piece) const;

  private:
    struct Holder {
        std::size_t index;        // pieces.size() when the position is the end
        std::uint64_t run_start;  // text offset of the holding piece's first byte
    };
    Holder holder_of(std::uint64_t position) const;
};

}  // namespace tavrinel_text::piece_table
