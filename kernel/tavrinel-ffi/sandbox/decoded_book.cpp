/*
 * Writes a decoded workbook as bytes and reads it back, field by field in one fixed order that
 * both directions must share. The style map has its own pair of functions, which spare encoding or
 * decoding a style equal to the one just before it. After reading, the value and exactly the bytes
 * it came from go to `check_canonical`, and a failure there fails the whole read.
 */
#include "tavrinel-ffi/sandbox/decoded_book.h"

#include "tavrinel-ffi/sandbox/protocol.h"

#include <cstring>
#include <optional>
#include <span>

namespace tavrinel_ffi::sandbox {

namespace compat = tavrinel_calc_xlsx::compat;
using tavrinel_calc_xlsx::style::CellStyle;

namespace {

// Most cells share their style with the cell before them: its encoding is
// copied rather than made again, and read back by comparing bytes. The bytes
// are the map's encoding exactly as the generic form writes it.
void put_styles(tavrinel_wire::Bytes& out, const std::map<CellKey, CellStyle>& styles) {
    tavrinel_wire::put_uint(out, styles.size());
    const CellStyle* last = nullptr;
    tavrinel_wire::Bytes last_bytes;
    for (const auto& [key, style] : styles) {
        tavrinel_wire::put(out, key);
        // Only the immediate predecessor counts: styles A, A, B, A are encoded three times and
        // copied once.
        if (last != nullptr && style == *last) {
            out.insert(out.end(), last_bytes.begin(), last_bytes.end());
        } else {
            std::size_t start = out.size();
            tavrinel_wire::put(out, style);
            // A copy rather than a view, since `out` may move its storage as it grows.
            last_bytes.assign(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
        }
        last = &style;
    }
}

tavrinel_wire::Result<std::map<CellKey, CellStyle>> take_styles(tavrinel_wire::Reader& r) {
    TAVRINEL_LET(count, r.len_prefix());
    TAVRINEL_TRY(r.enter());
    std::map<CellKey, CellStyle> m;
    // A view into the reader's input, not a copy.
    std::span<const std::uint8_t> last_bytes;
    const CellStyle* last = nullptr;
    for (std::uint64_t i = 0; i < count; ++i) {
        TAVRINEL_LET(k, tavrinel_wire::take<CellKey>(r));
        std::span<const std::uint8_t> rest = r.rest();
        // The size test comes first, so that the comparison never runs past the end of the input.
        bool repeat = last != nullptr && rest.size() >= last_bytes.size() &&
                      std::memcmp(last_bytes.data(), rest.data(), last_bytes.size()) == 0;
        std::optional<CellStyle> read;
        if (repeat) {
            // What reading the four borders charges, so later reservations
            // come out as they would.
            (void)r.reservation(4);
            (void)r.raw(last_bytes.size());
        } else {
            auto start = r.pos();
            TAVRINEL_TRY_SET(read, tavrinel_wire::take<CellStyle>(r));
            last_bytes = rest.first(static_cast<std::size_t>(r.pos() - start));
        }
        // Keys in ascending order are appended at the end without a search. With (0,1,1), (0,1,2),
        // (0,1,1) the third key is not past the last, so it replaces the first entry's style.
        auto place = [&](auto&& v) {
            if (m.empty() || m.rbegin()->first < k) return m.emplace_hint(m.end(), k, std::forward<decltype(v)>(v));
            return m.insert_or_assign(k, std::forward<decltype(v)>(v)).first;  // the later duplicate wins
        };
        // Points at the entry inside the map, which stays valid because `std::map` does not move
        // its entries on insertion.
        last = repeat ? &place(*last)->second : &place(std::move(*read))->second;
    }
    r.leave();
    return m;
}

}  // namespace

void DecodedBook::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, book, formats);
    put_styles(out, styles);
    tavrinel_wire::put_all(out, default_font, layouts, theme, pivot_caches, property_parts, drawing);
    tavrinel_wire::put(out, passthrough ? *passthrough : compat::Passthrough{});
    tavrinel_wire::put(out, notices ? *notices : std::vector<compat::Notice>{});
}

tavrinel_wire::Result<DecodedBook> DecodedBook::take(tavrinel_wire::Reader& r) {
    // Taken before anything is read, so that position minus `start` gives this record's length
    // even inside a longer message: from position 1 to 101 it is the first 100 bytes.
    const std::span<const std::uint8_t> from = r.rest();
    const std::uint64_t start = r.pos();
    DecodedBook b;
    compat::Passthrough passthrough;
    std::vector<compat::Notice> notices;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, b.book, b.formats));
    TAVRINEL_TRY_SET(b.styles, take_styles(r));
    TAVRINEL_TRY(tavrinel_wire::take_all(r, b.default_font, b.layouts, b.theme, b.pivot_caches, b.property_parts,
                                         b.drawing, passthrough, notices));
    // Both handles are set after reading, even where the writer's were null.
    b.passthrough = std::make_shared<const compat::Passthrough>(std::move(passthrough));
    b.notices = std::make_shared<const std::vector<compat::Notice>>(std::move(notices));
    TAVRINEL_TRY(check_canonical(b, from.first(static_cast<std::size_t>(r.pos() - start))));
    return b;
}

}  // namespace tavrinel_ffi::sandbox
