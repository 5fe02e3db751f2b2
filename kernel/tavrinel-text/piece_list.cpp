/*
 * Finds and edits pieces by byte offset inside a list divided into blocks. find turns an offset
 * into a Place, the edits change the block's vector there, and add_bytes carries the net byte
 * change into bytes_ and tree_. When blocks are added or removed the tree nodes no longer line up,
 * so rebuild derives them again from bytes_. Between calls blocks_, bytes_ and tree_ have equal
 * lengths and no block is empty. An edit may move pieces or split a block, so look a Place up
 * again afterwards.
 */
#include "tavrinel-text/piece_list.h"

#include <algorithm>
#include <bit>

namespace tavrinel_text::piece_table {

// Stepping off the last piece gives {blocks_.size(), 0}, which equals end(). One hop is enough
// because no block is empty.
PieceList::const_iterator& PieceList::const_iterator::operator++() {
    if (++index_ == list_->blocks_[block_].size()) {
        ++block_;
        index_ = 0;
    }
    return *this;
}

const Piece& PieceList::operator[](std::size_t i) const {
    std::size_t b = 0;
    while (i >= blocks_[b].size()) i -= blocks_[b++].size();
    return blocks_[b][i];
}

bool PieceList::operator==(const PieceList& other) const {
    return count_ == other.count_ && std::equal(begin(), end(), other.begin());
}

// A negative delta wraps when cast, and the unsigned addition then subtracts it. `i & (~i + 1)` is
// the lowest set bit of the one-based node number: with 8 blocks, a change in block 4 touches
// nodes 5, 6 and 8.
void PieceList::add_bytes(std::size_t block, std::int64_t delta) {
    bytes_[block] += static_cast<std::uint64_t>(delta);
    for (std::size_t i = block + 1; i <= tree_.size(); i += i & (~i + 1))
        tree_[i - 1] += static_cast<std::uint64_t>(delta);
}

void PieceList::rebuild() {
    tree_.assign(bytes_.begin(), bytes_.end());
    // Ascending order matters: a node has received all its children's sums before it is added to
    // its own parent.
    for (std::size_t i = 1; i <= tree_.size(); ++i) {
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= tree_.size()) tree_[parent - 1] += tree_[i - 1];
    }
}

std::uint64_t PieceList::bytes_before(std::size_t block) const {
    std::uint64_t sum = 0;
    // Clearing the lowest bit jumps over the blocks already summed: for block 6, node 6 covers
    // blocks 4 and 5, node 4 covers blocks 0 to 3.
    for (std::size_t i = block; i > 0; i -= i & (~i + 1)) sum += tree_[i - 1];
    return sum;
}

PieceList::Place PieceList::find(std::uint64_t position) const {
    // The first block whose bytes reach past `position`, by descending the tree.
    std::size_t block = 0;
    std::uint64_t before = 0;
    // `<=` sends an offset on a block border to the later block. With block sizes 10, 20, 5 and
    // position 10, step 2 fails (30 > 10), step 1 passes (10 <= 10), giving block 1 with 10 bytes
    // before it. An empty tree skips the loop and yields the end.
    for (std::size_t step = std::bit_floor(tree_.size()); step > 0; step >>= 1) {
        if (block + step <= tree_.size() && before + tree_[block + step - 1] <= position) {
            block += step;
            before += tree_[block - 1];
        }
    }
    if (block >= blocks_.size()) return {blocks_.size(), 0, before};
    std::uint64_t run = before;
    const std::vector<Piece>& pieces = blocks_[block];
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (run + pieces[i].len > position) return {block, i, run};
        run += pieces[i].len;
    }
    return {blocks_.size(), 0, run};  // not reached: the block's bytes pass `position`
}

// Works for the end place too, where it gives the last piece. The pointer goes into a block's
// vector, so use it before the next edit.
const Piece* PieceList::before(const Place& place) const {
    if (place.index > 0) return &blocks_[place.block][place.index - 1];
    if (place.block == 0) return nullptr;
    return &blocks_[place.block - 1].back();
}

// Needs a piece in front of `place`; at {0, 0} the block number would wrap.
void PieceList::grow_before(const Place& place, std::uint64_t bytes) {
    const std::size_t block = place.index > 0 ? place.block : place.block - 1;
    std::vector<Piece>& pieces = blocks_[block];
    Piece& piece = place.index > 0 ? pieces[place.index - 1] : pieces.back();
    piece.len += bytes;
    add_bytes(block, static_cast<std::int64_t>(bytes));
}

void PieceList::insert(const Place& place, const Piece& piece) {
    std::size_t block = place.block, index = place.index;
    if (blocks_.empty()) {
        blocks_.emplace_back();
        // The tree needs a node for the new block before add_bytes can update it.
        bytes_.push_back(0);
        rebuild();
        block = index = 0;
    } else if (block == blocks_.size()) {
        block = blocks_.size() - 1;
        index = blocks_[block].size();
    }
    std::vector<Piece>& pieces = blocks_[block];
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(index), piece);
    ++count_;
    add_bytes(block, static_cast<std::int64_t>(piece.len));
    split_full(block);
}

// A block of 257 pieces keeps 128 and hands 129 to a new block right after it. Later blocks shift
// by one, hence the rebuild.
void PieceList::split_full(std::size_t block) {
    std::vector<Piece>& pieces = blocks_[block];
    if (pieces.size() <= MAX_BLOCK) return;
    std::vector<Piece> upper(pieces.begin() + MAX_BLOCK / 2, pieces.end());
    pieces.resize(MAX_BLOCK / 2);
    std::uint64_t moved = 0;
    for (const Piece& p : upper) moved += p.len;
    bytes_[block] -= moved;
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
    bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(block) + 1, moved);
    rebuild();
}

void PieceList::split(const Place& place, std::uint64_t keep, std::uint64_t gap, const Piece* middle) {
    std::vector<Piece>& pieces = blocks_[place.block];
    Piece& held = pieces[place.index];
    // Taken before `held` is shortened, and keep + gap must not exceed its length. Start 100,
    // length 10, keep 4, gap 3 leaves 100 to 103 and a rest of 3 bytes from 107.
    const Piece rest{held.start + keep + gap, held.len - keep - gap, held.source};
    held.len = keep;
    Piece added[2];
    std::size_t n = 0;
    if (middle != nullptr) added[n++] = *middle;
    if (rest.len > 0) added[n++] = rest;
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(place.index) + 1, added, added + n);
    count_ += n;
    // The rest was already counted in this block, so only the middle's bytes less the gap change
    // the total.
    const std::int64_t grown = middle != nullptr ? static_cast<std::int64_t>(middle->len) : 0;
    if (grown != static_cast<std::int64_t>(gap)) add_bytes(place.block, grown - static_cast<std::int64_t>(gap));
    split_full(place.block);
}

void PieceList::trim(const Place& place, std::uint64_t front, std::uint64_t back) {
    Piece& held = blocks_[place.block][place.index];
    if (front + back >= held.len) return erase(place, {place.block, place.index + 1, 0});
    held.start += front;
    held.len -= front + back;
    add_bytes(place.block, -static_cast<std::int64_t>(front + back));
}

void PieceList::erase(const Place& from, const Place& to_place) {
    Place to = to_place;
    // The start of a block is the end of the one before.
    if (to.index == 0 && to.block > from.block) to = {to.block - 1, blocks_[to.block - 1].size(), 0};
    // May leave its block empty; the end of erase removes such blocks. It updates the tree, so it
    // must run while block numbers still match the nodes.
    const auto drop = [&](std::size_t block, std::size_t begin, std::size_t end) {
        std::vector<Piece>& pieces = blocks_[block];
        std::uint64_t gone = 0;
        for (std::size_t i = begin; i < end; ++i) gone += pieces[i].len;
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(begin),
                     pieces.begin() + static_cast<std::ptrdiff_t>(end));
        count_ -= end - begin;
        add_bytes(block, -static_cast<std::int64_t>(gone));
    };
    if (from.block == blocks_.size()) return;
    if (from.block == to.block) {
        if (from.index >= to.index) return;
        drop(from.block, from.index, to.index);
        // The block survives, so the tree is already right and needs no rebuild.
        if (!blocks_[from.block].empty()) return;
    } else {
        // The tail of the first block, whole blocks, the head of the last.
        drop(from.block, from.index, blocks_[from.block].size());
        if (to.block < blocks_.size()) drop(to.block, 0, to.index);
        for (std::size_t b = from.block + 1; b < to.block && b < blocks_.size(); ++b) count_ -= blocks_[b].size();
        const std::size_t end = std::min(to.block, blocks_.size());
        if (from.block + 1 < end) {
            blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(from.block) + 1,
                          blocks_.begin() + static_cast<std::ptrdiff_t>(end));
            bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(from.block) + 1,
                         bytes_.begin() + static_cast<std::ptrdiff_t>(end));
        }
    }
    // Going backwards keeps the numbers of blocks still to be visited unchanged by an erase.
    for (std::size_t b = blocks_.size(); b-- > 0;) {
        if (!blocks_[b].empty()) continue;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
        bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(b));
    }
    rebuild();
}

}  // namespace tavrinel_text::piece_table
