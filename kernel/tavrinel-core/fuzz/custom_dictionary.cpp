// The user's word list as read from disk: whatever parses must write back
// to bytes that parse to the same words.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tavrinel-core/dictionary/store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace store = tavrinel_core::dictionary_store;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto words = store::parse(bytes);
    if (!words) return 0;
    std::string written;
    for (const auto& w : *words) {
        if (!store::validate_word(w)) std::abort();
        written += w + "\n";
    }
    const auto again = store::parse(written);
    if (!again || *again != *words) std::abort();
    return 0;
}
