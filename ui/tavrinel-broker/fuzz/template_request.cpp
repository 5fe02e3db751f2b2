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
        if (request->path.empty() || request->path.size() > tr::MAX_PATH_BYTES) std::abort();
        std::string lowered(text);
        for (std::size_t i = tr::PREFIX_V1.size(); i < tr::PREFIX_V1.size() + 64; ++i)
            lowered[i] = tavrinel_base::ascii::lower(lowered[i]);
        if (tr::encode(*request) != lowered) std::abort();
    } else if (std::holds_alternative<tr::NotARequest>(decoded) && text.starts_with(tr::PREFIX)) {
        std::abort();
    }
    return 0;
}
