// Texts typed or pasted into a form: the grammar of the paragraph form reads
// them without failing, a stop stays within 0 to 600 mm, a line spacing
// within its rule's range, and a field keeps its bound and valid UTF-8.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/app/form/form.h"
#include "tavrinel-write/app/form/format.h"

namespace app = tavrinel_write::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto n = app::format::num(bytes); n && !std::isfinite(*n)) std::abort();
    if (const auto tabs = app::format::parse_tabs(bytes)) {
        for (const auto& t : *tabs)
            if (t.position < 0 || t.position > 600 * 36000 || t.alignment > 3 || t.leader > 3) std::abort();
        // What the form shows of the stops reads back as the same stops.
        const auto again = app::format::parse_tabs(app::format::tabs_text(*tabs));
        if (!again || app::format::tabs_text(*again) != app::format::tabs_text(*tabs)) std::abort();
    }
    if (const auto line = app::format::parse_spacing(bytes)) {
        if (line->rule == 0 && (line->value < 24 || line->value > 2400)) std::abort();
        if (line->rule != 0 && (line->value < 12700 || line->value > 1584 * 12700)) std::abort();
    }
    std::string field;
    app::form::add_typed(field, bytes);
    app::form::add_pasted(field, bytes);
    app::form::pop_char(field);
    if (field.size() > app::form::FIELD_LIMIT || !tavrinel_unicode::utf::valid_utf8(field)) std::abort();
    return 0;
}
