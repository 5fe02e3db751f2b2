// Formula rewriting over arbitrary text and offsets: the pieces cover the
// text, a zero shift changes nothing, and valid UTF-8 stays valid.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/refs.h"

using namespace tavrinel_vizaza;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Two small signed offsets first, so shifts stay near the sheet's edges.
    auto dr = static_cast<std::int64_t>(static_cast<std::int16_t>(data[0] | data[1] << 8)) * 17;
    auto dc = static_cast<std::int64_t>(static_cast<std::int8_t>(data[2])) * 3;
    std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
    if (data[3] & 1) dr = -dr;

    std::string joined;
    for (const auto& piece : refs::split_refs(text)) {
        if (piece.start != joined.size()) std::abort();
        joined += piece.text;
    }
    if (joined != text) std::abort();
    if (refs::shift_formula(text, 0, 0) != text) std::abort();
    auto shifted = refs::shift_formula(text, dr, dc);
    if (tavrinel_unicode::utf::valid_utf8(text) && !tavrinel_unicode::utf::valid_utf8(shifted)) std::abort();
    (void)refs::matching_paren(text, data[3]);
    for (const auto& piece : refs::split_refs(text))
        if (piece.is_ref) (void)refs::move_ref(piece.text, dr, dc);
    return 0;
}
