#include "tavrinel-ffi/sandbox/decoded_book.h"

namespace tavrinel_ffi::sandbox {

namespace compat = tavrinel_calc_xlsx::compat;

namespace {

// A cell map as the generic map reads it, but appending at the end while the
// keys come in order, as `put` writes them: no search of the tree per cell.
// A key out of order or repeated goes through the generic insertion, the
// later entry winning.
template <class V>
tavrinel_wire::Result<std::map<CellKey, V>> take_cell_map(tavrinel_wire::Reader& r) {
    TAVRINEL_LET(count, r.len_prefix());
    TAVRINEL_TRY(r.enter());
    std::map<CellKey, V> m;
    for (std::uint64_t i = 0; i < count; ++i) {
        TAVRINEL_LET(key, tavrinel_wire::take<CellKey>(r));
        TAVRINEL_LET(value, tavrinel_wire::take<V>(r));
        if (m.empty() || m.rbegin()->first < key) {
            m.emplace_hint(m.end(), std::move(key), std::move(value));
        } else {
            m.insert_or_assign(std::move(key), std::move(value));
        }
    }
    r.leave();
    return m;
}

}  // namespace

void DecodedBook::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, book, formats, styles, default_font, layouts, theme, pivot_caches, property_parts,
                           drawing);
    tavrinel_wire::put(out, passthrough ? *passthrough : compat::Passthrough{});
    tavrinel_wire::put(out, notices ? *notices : std::vector<compat::Notice>{});
}

tavrinel_wire::Result<DecodedBook> DecodedBook::take(tavrinel_wire::Reader& r) {
    DecodedBook b;
    compat::Passthrough passthrough;
    std::vector<compat::Notice> notices;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, b.book));
    TAVRINEL_TRY_SET(b.formats, take_cell_map<std::string>(r));
    TAVRINEL_TRY_SET(b.styles, take_cell_map<tavrinel_calc_xlsx::style::CellStyle>(r));
    TAVRINEL_TRY(tavrinel_wire::take_all(r, b.default_font, b.layouts, b.theme, b.pivot_caches, b.property_parts,
                                         b.drawing, passthrough, notices));
    b.passthrough = std::make_shared<const compat::Passthrough>(std::move(passthrough));
    b.notices = std::make_shared<const std::vector<compat::Notice>>(std::move(notices));
    return b;
}

}  // namespace tavrinel_ffi::sandbox
