// Decodes arbitrary text both ways. Whatever decodes must encode back to text
// that decodes to the same bytes; a canonical text is the encoding of its
// bytes, and the lenient reading agrees with it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-cipher/encodings/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace b64 = tavrinel_cipher::base64;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto canonical = b64::decode(text, b64::Form::Canonical)) {
        if (b64::encode(*canonical) != text) std::abort();
        auto lenient = b64::decode(text);
        if (!lenient || *lenient != *canonical) std::abort();
    }
    auto decoded = b64::decode(text);
    if (!decoded) return 0;
    auto again = b64::decode(b64::encode(*decoded));
    if (!again || *again != *decoded) std::abort();
    return 0;
}
