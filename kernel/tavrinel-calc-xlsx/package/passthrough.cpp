/*
 * Compares the kept workbook data and moves it to and from its wire form. put and take must name
 * the fields in the same order, as the reader takes them strictly in sequence.
 */
#include "tavrinel-calc-xlsx/package/passthrough.h"

namespace tavrinel_calc_xlsx::compat {

// The part groups go through same_content because == on shared pointers would compare only
// addresses.
bool operator==(const Passthrough& a, const Passthrough& b) {
    return a.modules == b.modules && a.code_name == b.code_name && a.protection == b.protection &&
           drawing::same_content(a.vba_project, b.vba_project) &&
           drawing::same_content(a.external_links, b.external_links) && a.flavor == b.flavor &&
           a.table_styles == b.table_styles;
}

void Passthrough::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_tag(out, static_cast<std::uint64_t>(flavor));
    drawing::put_shared(out, vba_project);
    tavrinel_wire::put_all(out, modules, code_name);
    drawing::put_shared(out, external_links);
    tavrinel_wire::put_all(out, protection, table_styles);
}

tavrinel_wire::Result<Passthrough> Passthrough::take(tavrinel_wire::Reader& r) {
    Passthrough p;
    // Four is the number of Flavor values, so a new one needs this raised too.
    TAVRINEL_LET(flavor, r.tag(4));
    p.flavor = static_cast<Flavor>(flavor);
    TAVRINEL_TRY_SET(p.vba_project, drawing::take_shared(r));
    TAVRINEL_TRY(tavrinel_wire::take_all(r, p.modules, p.code_name));
    TAVRINEL_TRY_SET(p.external_links, drawing::take_shared(r));
    TAVRINEL_TRY_SET(p.protection, tavrinel_wire::take<std::optional<protect::WorkbookProtection>>(r));
    TAVRINEL_TRY(tavrinel_wire::take_all(r, p.table_styles));
    return p;
}

}  // namespace tavrinel_calc_xlsx::compat
