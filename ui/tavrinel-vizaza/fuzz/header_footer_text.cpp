// Any stored header or footer text through the preview, the editor's split
// and its join: nothing crashes, valid UTF-8 stays valid, the preview stays
// within what the read cap allows, and what the editor stores opens and
// stores back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/header_footer.h"

using namespace tavrinel_vizaza;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const print::HfValues values{1'000'000, "Лист1", "31.12.2026", "23:59"};
    const print::HfSections parts = print::hf_parts(text, values);
    // "Лист1" and the date are the longest things a two-byte code can stand for.
    const std::size_t shown = parts.left.size() + parts.centre.size() + parts.right.size();
    if (shown > print::MAX_HF_READ_BYTES * values.date.size()) std::abort();
    const print::HfSections fields = print::hf_fields(text);
    const std::string joined = print::hf_join(fields);
    const bool valid = tavrinel_unicode::utf::valid_utf8(text);
    if (valid) {
        for (const std::string* s :
             {&parts.left, &parts.centre, &parts.right, &fields.left, &fields.centre, &fields.right, &joined})
            if (!tavrinel_unicode::utf::valid_utf8(*s)) std::abort();
    }
    // The join doubles a lone "&", so the first pass may change the text; a
    // text near the cap grows by the section codes. Past that it is stable.
    if (valid && joined.size() < print::MAX_HF_READ_BYTES && print::hf_join(print::hf_fields(joined)) != joined)
        std::abort();
    return 0;
}
