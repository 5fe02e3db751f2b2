/*
 * Writes a drawing and its parts to the wire format and reads them back. Each take must list its
 * fields in the same order as the matching put.
 */
#include "tavrinel-calc-xlsx/package/drawing.h"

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

}  // namespace tavrinel_calc_xlsx::drawing
