// Any typed text through autocorrect and the automatic link: nothing
// crashes, valid UTF-8 stays valid, a formula or explicit text passes
// unchanged, and a link target is never empty.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/autocorrect.h"

using namespace tavrinel_vizaza;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string fixed = autocorrect::autocorrect(text);
    if (tavrinel_unicode::utf::valid_utf8(text) && !tavrinel_unicode::utf::valid_utf8(fixed)) std::abort();
    if (!text.empty() && (text.front() == '=' || text.front() == '\'') && fixed != text) std::abort();
    if (auto link = autocorrect::auto_link(fixed); link && link->empty()) std::abort();
    return 0;
}
