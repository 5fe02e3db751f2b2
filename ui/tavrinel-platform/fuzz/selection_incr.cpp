// An INCR transfer as another owner sends it: each input byte below 0x80
// starts a chunk of that many following bytes. The assembly never holds more
// than its limit, and the text it gives is valid UTF-8 without NULs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "tavrinel-platform/x11/selection.h"

namespace x = tavrinel_platform::x11;

namespace {

constexpr std::size_t limit = 1024;

void check_text(const std::string& text) {
    if (text.find('\0') != std::string::npos) std::abort();
    const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
    if (x::text_from_utf8({b, text.size()}) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    x::IncrAssembly assembly(limit);
    std::size_t i = 0;
    for (;;) {
        if (i >= size) return 0;
        const std::size_t n = std::min<std::size_t>(data[i] & 0x7f, size - i - 1);
        const auto state = assembly.add({data + i + 1, n});
        i += n + 1;
        if (assembly.size() > limit) std::abort();
        if (state == x::IncrAssembly::State::TooLarge) return 0;
        if (state == x::IncrAssembly::State::Done) break;
    }
    const auto bytes = assembly.take();
    check_text(x::text_from_utf8(bytes));
    check_text(x::text_from_latin1(bytes));
    // Our own text served as STRING reads back as Latin-1 text.
    const std::string latin1 = x::latin1_from_text(x::text_from_utf8(bytes));
    check_text(x::text_from_latin1({reinterpret_cast<const std::uint8_t*>(latin1.data()), latin1.size()}));
    return 0;
}
