// Any stored header or footer text through the preview, the editor's split
// and its join: nothing crashes, valid UTF-8 stays valid, the preview stays
// within what the read cap allows, and a split of the joined fields gives
// the same fields back.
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
    // A final lone "&" may be dropped by the join, and a text near the cap
    // grows by the section codes; elsewhere the round trip is exact.
    if (valid && !text.ends_with('&') && text.size() + 8 < print::MAX_HF_READ_BYTES &&
        print::hf_fields(joined) != fields)
        std::abort();
    return 0;
}
