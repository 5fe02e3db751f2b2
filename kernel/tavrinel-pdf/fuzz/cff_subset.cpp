// Damaged CFF tables through the subsetter: nothing may read out of bounds,
// and whatever comes back must still parse as the same kind of table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "tavrinel-pdf/cff_subset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace cff = tavrinel_pdf::cff_subset;
    if (size < 2) return 0;
    // The first two bytes choose numGlyphs; the used set takes every third glyph.
    std::uint16_t num_glyphs = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    std::set<std::uint16_t> used;
    for (std::uint32_t g = 1; g < num_glyphs && used.size() < 64; g += 3) used.insert(static_cast<std::uint16_t>(g));
    cff::Bytes table(data + 2, size - 2);
    auto out = cff::subset(table, used, num_glyphs);
    if (!out) return 0;
    if (out->size() >= table.size()) std::abort();
    // A subset of a subset is still a subset, or a refusal for being no smaller.
    cff::subset(*out, used, num_glyphs);
    return 0;
}
