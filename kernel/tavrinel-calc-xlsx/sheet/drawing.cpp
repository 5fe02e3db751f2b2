/*
 * Writes kept package parts to a snapshot and reads them back. Each take lists its fields in the
 * order its put wrote them. An absent group is one tag byte 0; a present one is tag 1 followed by
 * the group.
 */
#include "tavrinel-calc-xlsx/sheet/drawing.h"

#include <memory>

namespace tavrinel_calc_xlsx::drawing {

void Part::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, name, data, content_type);
}

tavrinel_wire::Result<Part> Part::take(tavrinel_wire::Reader& r) {
    Part p;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, p.name, p.data, p.content_type));
    return p;
}

void Drawing::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, name, parts);
}

tavrinel_wire::Result<Drawing> Drawing::take(tavrinel_wire::Reader& r) {
    Drawing d;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, d.name, d.parts));
    return d;
}

void put_shared(tavrinel_wire::Bytes& out, const SharedDrawing& d) {
    out.push_back(d ? 1 : 0);
    if (d) d->put(out);
}

// Reading a group counts one level of nesting.
tavrinel_wire::Result<SharedDrawing> take_shared(tavrinel_wire::Reader& r) {
    TAVRINEL_LET(tag, r.byte());
    if (tag == 0) return SharedDrawing{};
    if (tag != 1) return std::unexpected(tavrinel_wire::WireError::invalid("option"));
    TAVRINEL_TRY(r.enter());
    TAVRINEL_LET(d, Drawing::take(r));
    r.leave();
    // Each read builds its own handle, so groups that shared one before writing come back as
    // separate objects; same_content still finds them equal.
    return std::make_shared<const Drawing>(std::move(d));
}

}  // namespace tavrinel_calc_xlsx::drawing
