// Decodes arbitrary text; whatever decodes must encode back to text that
// decodes to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-cipher/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace b64 = tavrinel_cipher::base64;
    auto decoded = b64::decode({reinterpret_cast<const char*>(data), size});
    if (!decoded) return 0;
    auto again = b64::decode(b64::encode(*decoded));
    if (!again || *again != *decoded) std::abort();
    return 0;
}
