// An INCR transfer as another owner sends it: the first byte's low bit
// picks Latin-1, then each byte's low seven bits give the length of the
// chunk that follows it. Nothing past the limit is taken, and the text is
// valid UTF-8 without NULs, equal to decoding the chunks joined.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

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
    if (size == 0) return 0;
    const bool latin1 = (data[0] & 1) != 0;
    x::IncrText text(latin1, limit);
    std::vector<std::uint8_t> joined;
    for (std::size_t i = 1;;) {
        if (i >= size) return 0;
        const std::size_t n = std::min<std::size_t>(data[i] & 0x7f, size - i - 1);
        const auto state = text.add({data + i + 1, n});
        joined.insert(joined.end(), data + i + 1, data + i + 1 + n);
        i += n + 1;
        if (text.size() > limit) std::abort();
        if (state == x::IncrText::State::TooLarge) return 0;
        if (state == x::IncrText::State::Done) break;
    }
    const std::string got = text.take();
    check_text(got);
    if (got != (latin1 ? x::text_from_latin1(joined) : x::text_from_utf8(joined))) std::abort();
    // Our own text served as STRING reads back as Latin-1 text.
    const std::string served = x::latin1_from_text(got);
    check_text(x::text_from_latin1({reinterpret_cast<const std::uint8_t*>(served.data()), served.size()}));
    return 0;
}
