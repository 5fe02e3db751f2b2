// Recovery-code text as people type it: whatever parses must be the code of
// its 20 bytes, so the 32 symbols written back, grouped by dashes, parse to
// the same bytes.
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-crypto/envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tavrinel_crypto::envelope::parse_recovery_code;
    auto code = parse_recovery_code({reinterpret_cast<const char*>(data), size});
    if (!code) return 0;
    constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::string text;
    unsigned acc = 0, bits = 0, symbols = 0;
    for (std::uint8_t b : *code) {
        acc = acc << 8 | b;
        for (bits += 8; bits >= 5; bits -= 5) {
            if (symbols > 0 && symbols % 4 == 0) text += '-';
            text += alphabet[(acc >> (bits - 5)) & 31];
            ++symbols;
        }
    }
    auto again = parse_recovery_code(text);
    if (!again || *again != *code) std::abort();
    return 0;
}
