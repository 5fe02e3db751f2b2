// Header and footer texts with every code, then pages painted with them: the
// input's first byte sets the flags and the scale, its NUL-separated parts are
// the six texts. Whatever the texts, painting answers pages.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_print/paint.h"
#include "tavrinel-ffi/tavrinel.h"

// Bit 0 of the first byte sets different_first, bit 1 different_odd_even, bit 2 picks "ru", and
// the upper five bits give a scale from 10 to 382. For 0x0D that is a Russian book, a first page
// of its own and scale 10 + 1 * 12 = 22.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Set before shared_store() is called below; the last argument 0 keeps a value already in the
    // environment.
    static const bool named = [] {
        ::setenv("QUOBRIX_FONTS_DIR", "build/fonts", 0);
        return true;
    }();
    (void)named;
    const auto& fonts = tavrinel_layout::font::shared_store();
    if (!fonts || size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    TavrinelBook* book = nullptr;
    if (tavrinel_book_new(flags & 4 ? "ru" : "en", &book) != 0) std::abort();
    for (uint32_t r = 0; r < 3; ++r) (void)tavrinel_book_set_input(book, 0, r * 40, r, "x");
    auto& setup = book->layout_of(0)->page_setup;
    auto& hf = setup.header_footer;
    std::string* texts[] = {&hf.odd_header,  &hf.odd_footer,   &hf.even_header,
                            &hf.even_footer, &hf.first_header, &hf.first_footer};
    for (std::string* text : texts) {
        // Without a NUL, find gives npos and substr takes all that is left, so "a\0b" sets
        // odd_header to "a", odd_footer to "b" and the other four texts to empty.
        const std::size_t nul = rest.find('\0');
        *text = std::string(rest.substr(0, nul));
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    }
    hf.different_first = flags & 1;
    hf.different_odd_even = flags & 2;
    setup.scale = 10 + (flags >> 3) * 12;
    namespace sp = tavrinel_ffi::sheet::print;
    auto plan = sp::prepare(*book, 0, *fonts, std::nullopt, false, {}, {});
    if (!plan) std::abort();
    const auto all = sp::render_prepared(*book, 0, *fonts, *plan, false, 0);
    if (all.size() != plan->pages.size()) std::abort();
    // With true, the last page alone is asked for and exactly one must come back; the index relies
    // on the plan having a page.
    const auto one = sp::render_prepared(*book, 0, *fonts, *plan, true, plan->pages.size() - 1);
    if (one.size() != 1) std::abort();
    tavrinel_book_free(book);
    return 0;
}
