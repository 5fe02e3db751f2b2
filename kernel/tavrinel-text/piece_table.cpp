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
    return std::visit(Visitor{}, kind);
}

PieceTable::Holder PieceTable::holder_of(std::uint64_t position) const {
    std::uint64_t run_start = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (run_start + pieces[i].len > position) {
            return {i, run_start};
        }
        run_start += pieces[i].len;
    }
    return {pieces.size(), run_start};
}

std::string_view PieceTable::piece_str(const Piece& piece) const {
    const std::string& buffer = piece.source ? added : initial;
    return std::string_view(buffer).substr(piece.start, piece.len);
}

std::expected<void, PieceTableError> PieceTable::check_boundary(std::uint64_t position) const {
    if (position > len) {
        return std::unexpected(PieceTableError{OutOfRange{position, len}});
    }
    if (position == 0 || position == len) {
        return {};
    }
    Holder h = holder_of(position);
    const Piece& piece = pieces[h.index];
    if (position == h.run_start) {
        return {};
    }
    const std::string& buffer = piece.source ? added : initial;
    auto byte = static_cast<unsigned char>(buffer[piece.start + (position - h.run_start)]);
    if ((byte & 0xC0) == 0x80) {
        return std::unexpected(PieceTableError{NotCharBoundary{position}});
    }
    return {};
}

std::expected<void, PieceTableError> PieceTable::insert(std::uint64_t position, std::string_view text) {
    if (auto ok = check_boundary(position); !ok) {
        return ok;
    }
    if (text.empty()) {
        return {};
    }
    std::uint64_t a = added.size();
    added.append(text);
    Piece inserted{a, text.size(), true};
    Holder h = holder_of(position);
    if (h.index < pieces.size() && position > h.run_start) {
        Piece& held = pieces[h.index];
        std::uint64_t kept = position - h.run_start;
        Piece rest{held.start + kept, held.len - kept, held.source};
        held.len = kept;
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(h.index) + 1, {inserted, rest});
    } else if (h.index > 0 && pieces[h.index - 1].source && pieces[h.index - 1].start + pieces[h.index - 1].len == a) {
        // Typing at the end of the previous insertion grows that piece.
        pieces[h.index - 1].len += text.size();
    } else {
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(h.index), inserted);
    }
    len += text.size();
    return {};
}

std::expected<void, PieceTableError> PieceTable::delete_range(std::uint64_t start, std::uint64_t end) {
    if (end < start) {
        return std::unexpected(PieceTableError{BadRange{start, end}});
    }
    if (auto ok = check_boundary(start); !ok) {
        return ok;
    }
    if (auto ok = check_boundary(end); !ok) {
        return ok;
    }
    if (start == end) {
        return {};
    }
    Holder first = holder_of(start);
    Holder last = holder_of(end);
    std::vector<Piece> result(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(first.index));
    if (start > first.run_start) {
        Piece head = pieces[first.index];
        head.len = start - first.run_start;
        result.push_back(head);
    }
    if (last.index < pieces.size()) {
        Piece tail = pieces[last.index];
        std::uint64_t skip = end - last.run_start;
        tail.start += skip;
        tail.len -= skip;
        result.push_back(tail);
        result.insert(result.end(), pieces.begin() + static_cast<std::ptrdiff_t>(last.index) + 1, pieces.end());
    }
    pieces = std::move(result);
    len -= end - start;
    return {};
}

}  // namespace tavrinel_text::piece_table
