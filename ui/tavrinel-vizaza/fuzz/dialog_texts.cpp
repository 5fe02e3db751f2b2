// What is typed into the colour fields, the size field and the function
// wizard's search: no reading crashes, a colour is 24 bits and writes back
// as itself, a component is at most 255, a shown size parses back finite, a
// size the dialog takes shows as itself to the hundredth and one past its
// range is refused with the range's text, and a search keeps only entries
// of the catalogue, each once.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/styling/sizing.h"

using namespace tavrinel_vizaza;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto rgb = app::color_dialog::parse_hex(text)) {
        if (*rgb > 0xFFFFFF) std::abort();
        app::ColorDialog d;
        d.set(*rgb);
        if (d.color() != rgb) std::abort();
    }
    if (auto c = app::color_dialog::parse_component(text); c && *c > 255) std::abort();
    if (auto n = app::parse_typed_number(text); n && std::isfinite(*n)) {
        const std::string shown = app::format::size_text(*n);
        const auto back = app::parse_typed_number(shown);
        if (!back || !std::isfinite(*back)) std::abort();
        for (bool rows : {true, false}) {
            const double limit = rows ? app::format::MAX_ROW_POINTS : app::format::MAX_COL_CHARS;
            const auto refused = app::format::size_refusal(*n, rows);
            if (refused.has_value() != (*n < 0 || *n > limit)) std::abort();
            if (refused && *refused != (rows ? app::format::ROW_RANGE_TEXT : app::format::COL_RANGE_TEXT)) std::abort();
            if (!refused && std::fabs(*back - *n) > 0.005 + 1e-9) std::abort();
        }
    }
    static const std::vector<book::FunctionInfo> catalog = {
        {"СУММ", "СУММ(число1; …)", "Математические", "Суммирует аргументы"},
        {"ДСУММ", "ДСУММ(база; поле; критерий)", "Базы данных", "Суммирует числа в поле"},
        {"ДАТА", "ДАТА(год; месяц; день)", "Дата и время", "Число даты"}};
    const auto found = app::wizard_matches(catalog, text, std::nullopt);
    std::set<const book::FunctionInfo*> seen(found.begin(), found.end());
    if (seen.size() != found.size() || found.size() > catalog.size()) std::abort();
    for (const auto* f : found)
        if (f < catalog.data() || f >= catalog.data() + catalog.size()) std::abort();
    return 0;
}
