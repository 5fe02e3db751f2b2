#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

// The pieces of a piece table in text order, kept in blocks with each
// block's byte count in a Fenwick tree, so finding the piece at a byte
// offset and putting one in cost about the logarithm of the block count plus
// one block, not a walk over every piece.
namespace tavrinel_text::piece_table {

struct Piece {
    std::uint64_t start = 0;
    std::uint64_t len = 0;
    bool source = false;  // false: `initial`, true: `added`

    bool operator==(const Piece&) const = default;
};

class PieceList {
  public:
    // A piece by block and place in it; `block == block_count()` is the end.
    struct Place {
        std::size_t block = 0;
        std::size_t index = 0;
        std::uint64_t run_start = 0;  // text offset of the piece's first byte
    };

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Piece;
        using difference_type = std::ptrdiff_t;
        using pointer = const Piece*;
        using reference = const Piece&;

        const_iterator() = default;
        const_iterator(const PieceList* list, std::size_t block, std::size_t index)
            : list_(list), block_(block), index_(index) {}
        reference operator*() const { return list_->blocks_[block_][index_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator& other) const { return block_ == other.block_ && index_ == other.index_; }

      private:
        const PieceList* list_ = nullptr;
        std::size_t block_ = 0, index_ = 0;
    };

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // By number in text order; walks the blocks, so for tests and small lists.
    const Piece& operator[](std::size_t i) const;
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, blocks_.size(), 0}; }
    bool operator==(const PieceList& other) const;

    std::size_t block_count() const { return blocks_.size(); }
    // The piece holding the byte at `position`, or the end when `position`
    // is at or past the last byte.
    Place find(std::uint64_t position) const;
    const Piece& at(const Place& place) const { return blocks_[place.block][place.index]; }
    // The piece just before `place`, or nothing at the start.
    const Piece* before(const Place& place) const;
    // Lengthens the piece just before `place` by `bytes`.
    void grow_before(const Place& place, std::uint64_t bytes);
    // Puts `piece` in front of `place`.
    void insert(const Place& place, const Piece& piece);
    // Cuts the piece at `place` after its first `keep` bytes (at least one),
    // drops the `gap` bytes after them, and puts `middle`, when given, between
    // the two parts; a part left empty is dropped.
    void split(const Place& place, std::uint64_t keep, std::uint64_t gap = 0, const Piece* middle = nullptr);
    // Takes `front` bytes off the start of the piece at `place` and `back`
    // off its end, dropping it when nothing is left.
    void trim(const Place& place, std::uint64_t front, std::uint64_t back);
    // Drops the pieces from `from` up to, not including, `to`.
    void erase(const Place& from, const Place& to);

  private:
    // Split above this many; a block's pieces are walked and moved on each edit.
    static constexpr std::size_t MAX_BLOCK = 256;

    std::vector<std::vector<Piece>> blocks_;  // never an empty block
    std::vector<std::uint64_t> bytes_;        // each block's byte count
    std::vector<std::uint64_t> tree_;         // Fenwick tree over `bytes_`
    std::size_t count_ = 0;

    void add_bytes(std::size_t block, std::int64_t delta);
    void split_full(std::size_t block);
    void rebuild();
    std::uint64_t bytes_before(std::size_t block) const;
};

}  // namespace tavrinel_text::piece_table
