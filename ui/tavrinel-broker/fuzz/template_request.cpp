// Any text decodes to one of the three answers; a request encodes back to
// the same text, its digits lower-cased.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-base/ascii.h"
#include "tavrinel-broker/template_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace tr = tavrinel_broker::template_request;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tr::Decoded decoded = tr::decode(text);
    if (const auto* request = std::get_if<tr::Request>(&decoded)) {
        if (!tr::carried(request->path)) std::abort();
        std::string lowered(text);
        for (std::size_t i = tr::PREFIX_V1.size(); i < tr::PREFIX_V1.size() + tr::DIGEST_DIGITS; ++i)
            lowered[i] = tavrinel_base::ascii::lower(lowered[i]);
        const auto again = tr::encode(request->path, request->digest);
        // A decoded path need not be UTF-8; every other one encodes back.
        if (again ? *again != lowered : again.error() != tr::NOT_UTF8_TEXT) std::abort();
    } else if (std::holds_alternative<tr::NotARequest>(decoded) && text.starts_with(tr::PREFIX)) {
        std::abort();
    }
    return 0;
}
