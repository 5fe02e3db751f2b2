#include "tavrinel-ffi/sandbox/decoded_book.h"

namespace tavrinel_ffi::sandbox {

void DecodedBook::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, book, formats, default_font, layouts, theme, pivot_caches, property_parts, drawing);
}

tavrinel_wire::Result<DecodedBook> DecodedBook::take(tavrinel_wire::Reader& r) {
    DecodedBook b;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, b.book, b.formats, b.default_font, b.layouts, b.theme, b.pivot_caches,
                                         b.property_parts, b.drawing));
    return b;
}

}  // namespace tavrinel_ffi::sandbox
