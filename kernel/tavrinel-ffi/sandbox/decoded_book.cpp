#include "tavrinel-ffi/sandbox/decoded_book.h"

namespace tavrinel_ffi::sandbox {

namespace compat = tavrinel_calc_xlsx::compat;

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
    TAVRINEL_TRY(tavrinel_wire::take_all(r, b.book, b.formats, b.styles, b.default_font, b.layouts, b.theme,
                                         b.pivot_caches, b.property_parts, b.drawing, passthrough, notices));
    b.passthrough = std::make_shared<const compat::Passthrough>(std::move(passthrough));
    b.notices = std::make_shared<const std::vector<compat::Notice>>(std::move(notices));
    return b;
}

}  // namespace tavrinel_ffi::sandbox
