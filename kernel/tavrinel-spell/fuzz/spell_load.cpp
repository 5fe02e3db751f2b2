// Affix and word-list bytes, split where the first byte says, through
// loading, then checking a few short words of the list and suggesting one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tavrinel-spell/dictionary.h"
#include "tavrinel-spell/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t cut = rest.size() * data[0] / 256;
    auto dict = tavrinel_spell::Dictionary::from_bytes(rest.substr(0, cut), rest.substr(cut));
    if (!dict) return 0;
    std::u32string words = tavrinel_spell::text::chars(rest.substr(cut));
    std::size_t start = 0;
    for (int i = 0; i < 4 && start < words.size(); ++i) {
        std::size_t end = words.find_first_of(U"\n/ ", start);
        if (end == std::u32string::npos) end = words.size();
        std::u32string_view w = std::u32string_view(words).substr(start, std::min<std::size_t>(end - start, 12));
        std::string word = tavrinel_spell::text::utf8(w);
        (void)dict->check(word);
        (void)dict->check(word + "q");
        // One suggestion call per input: a call may spend its whole work
        // budget, and the fuzzer should spend its time on new inputs.
        if (i == 0) (void)dict->suggest(word + "q");
        start = end + 1;
    }
    return 0;
}
