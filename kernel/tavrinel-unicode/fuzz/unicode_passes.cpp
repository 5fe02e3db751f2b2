// The Unicode passes over arbitrary bytes read as UTF-8: NFC with its
// shortcut equals the plain algorithm and is idempotent; bidi gives one
// level per scalar value within the embedding limit and the paragraph level
// asked for; the one-pass line breaker agrees with the rule-by-rule one and
// ends with a mandatory break at the text's end.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-unicode/bidi.h"
#include "tavrinel-unicode/linebreak.h"
#include "tavrinel-unicode/normalize.h"
#include "tavrinel-unicode/utf.h"

namespace {

namespace uni = tavrinel_unicode;

// Explicit embeddings go 125 deep; resolving can raise a level by one or two.
constexpr std::uint8_t MAX_LEVEL = 126;

std::size_t scalars(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n) (void)uni::utf::next_utf8(text, pos);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t direction = data[0] % 3;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    auto nfc = uni::normalize::nfc(text);
    if (nfc != uni::normalize::nfc_plain(text) || !uni::utf::valid_utf8(nfc)) std::abort();
    if (uni::normalize::nfc(nfc) != nfc) std::abort();

    auto bidi = uni::bidi::levels(text, direction);
    if (bidi.levels.size() != scalars(text) || bidi.paragraph_level > 1) std::abort();
    if (direction < 2 && bidi.paragraph_level != direction) std::abort();
    for (auto level : bidi.levels)
        if (level > MAX_LEVEL) std::abort();

    auto breaks = uni::linebreak::line_breaks(text);
    if (breaks != uni::linebreak::line_breaks_by_units(text)) std::abort();
    if (!text.empty() && (breaks.empty() || breaks.back().first != text.size() ||
                          breaks.back().second != uni::linebreak::Break::Mandatory))
        std::abort();
    for (std::size_t i = 1; i < breaks.size(); ++i)
        if (breaks[i - 1].first >= breaks[i].first) std::abort();
    return 0;
}
