/*
 * Checks and applies text edits given as byte offsets, keeping the text as pieces that point into
 * two buffers, `initial` and `added`. An insertion appends its bytes to `added` and a deletion
 * only changes pieces, so existing pieces keep pointing at the same bytes. Positions are checked
 * before anything changes, so a returned error leaves the table as it was. After a successful edit
 * `len` moves by the same amount as the pieces' total, which later range checks depend on.
 */
#include "tavrinel-text/piece_table.h"

namespace tavrinel_text::piece_table {

std::string PieceTableError::display() const {
    struct Visitor {
        std::string operator()(const OutOfRange& e) const {
            auto at = std::to_string(e.index), len = std::to_string(e.len);
            return "позиция " + at + " за концом текста длиной " + len + " / position " + at +
                   " is beyond the text length " + len;
        }
        std::string operator()(const NotCharBoundary& e) const {
            auto at = std::to_string(e.index);
            return "позиция " + at + " внутри символа / position " + at + " is inside a character";
        }
        std::string operator()(const BadRange& e) const {
            auto end = std::to_string(e.end), start = std::to_string(e.start);
            return "конец диапазона " + end + " раньше его начала " + start + " / range end " + end +
                   " is before its start " + start;
        }
    };
    // The visitor needs an overload for each alternative of `kind`, or this does not compile.
    return std::visit(Visitor{}, kind);
}

// The view points into the buffer itself, so one into `added` may dangle after the next insertion.
std::string_view PieceTable::piece_str(const Piece& piece) const {
    const std::string& buffer = piece.source ? added : initial;
    return std::string_view(buffer).substr(piece.start, piece.len);
}

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: in the pair D1 8F, 8F masks to 80 and matches,
// D1 masks to C0 and does not.
bool continuation(const std::string& buffer, std::uint64_t at) {
    return (static_cast<unsigned char>(buffer[at]) & 0xC0) == 0x80;
}

}  // namespace

// A piece's first byte counts as a boundary without being read, which relies on pieces being cut
// only at checked positions.
bool PieceTable::inside_char(const PieceList::Place& h, std::uint64_t position) const {
    if (h.block >= pieces.block_count() || position == h.run_start) return false;
    const Piece& piece = pieces.at(h);
    return continuation(piece.source ? added : initial, piece.start + (position - h.run_start));
}

std::expected<void, PieceTableError> PieceTable::check_boundary(std::uint64_t position) const {
    if (position > len) {
        return std::unexpected(PieceTableError{OutOfRange{position, len}});
    }
    if (position == 0 || position == len) {
        return {};
    }
    if (inside_char(pieces.find(position), position)) {
        return std::unexpected(PieceTableError{NotCharBoundary{position}});
    }
    return {};
}

// Makes `position` the start of a piece, or the end of the list. The second find is needed because
// the split may also have divided the block.
PieceList::Place PieceTable::cut_at(std::uint64_t position) {
    PieceList::Place h = pieces.find(position);
    if (h.block < pieces.block_count() && position > h.run_start) {
        pieces.split(h, position - h.run_start);
        h = pieces.find(position);
    }
    return h;
}

std::expected<void, PieceTableError> PieceTable::insert(std::uint64_t position, std::string_view text) {
    if (position > len) {
        return std::unexpected(PieceTableError{OutOfRange{position, len}});
    }
    const PieceList::Place h = pieces.find(position);
    if (inside_char(h, position)) {
        return std::unexpected(PieceTableError{NotCharBoundary{position}});
    }
    // Comes after the checks, so a bad position is reported even for empty text.
    if (text.empty()) {
        return {};
    }
    std::uint64_t a = added.size();
    added.append(text);
    const Piece inserted{a, text.size(), true};
    // The piece can grow only if it ends where `added` ended before the append: after "ab" at 0,
    // typing "c" gives a = 2 and 0 + 2 == 2.
    const Piece* previous = pieces.before(h);
    if (h.block < pieces.block_count() && position > h.run_start) {
        pieces.split(h, position - h.run_start, 0, &inserted);
    } else if (previous != nullptr && previous->source && previous->start + previous->len == a) {
        // Typing at the end of the previous insertion grows that piece.
        pieces.grow_before(h, text.size());
    } else {
        pieces.insert(h, inserted);
    }
    len += text.size();
    return {};
}

std::expected<void, PieceTableError> PieceTable::delete_range(std::uint64_t start, std::uint64_t end) {
    if (end < start) {
        return std::unexpected(PieceTableError{BadRange{start, end}});
    }
    if (start > len) {
        return std::unexpected(PieceTableError{OutOfRange{start, len}});
    }
    const PieceList::Place first = pieces.find(start);
    if (inside_char(first, start)) {
        return std::unexpected(PieceTableError{NotCharBoundary{start}});
    }
    // An `end` exactly on the piece's end takes the general path below, so here at least one byte
    // of the piece remains after the deletion.
    if (first.block < pieces.block_count() && end < first.run_start + pieces.at(first).len) {
        // Both ends in one piece, the usual case of a short deletion.
        if (inside_char(first, end)) {
            return std::unexpected(PieceTableError{NotCharBoundary{end}});
        }
        if (start == end) {
            return {};
        }
        const std::uint64_t keep = start - first.run_start;
        // split must keep at least one byte, so a deletion from the piece's start goes to trim.
        if (keep == 0) {
            pieces.trim(first, end - start, 0);
        } else {
            pieces.split(first, keep, end - start);
        }
        len -= end - start;
        return {};
    }
    if (auto ok = check_boundary(end); !ok) {
        return ok;
    }
    // Reached with equal ends only at the end of the text; other empty ranges returned above.
    if (start == end) {
        return {};
    }
    // Cuts leave the byte total alone, so `end` still holds after the first. With two 10-byte
    // pieces, deleting 4 to 15 makes 4, 6, 5, 5 and erases the middle two.
    cut_at(start);
    cut_at(end);
    // Found again: cutting at the end may have moved pieces between blocks.
    pieces.erase(pieces.find(start), pieces.find(end));
    len -= end - start;
    return {};
}

}  // namespace tavrinel_text::piece_table
