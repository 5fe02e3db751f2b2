// Icon sources and path data from arbitrary bytes: nothing may crash, and
// every failure must be one of the parser's own texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "tavrinel-ui/svg.h"

namespace {

// Takes one or more digits and then tail off the front of s. A failure can leave s partly
// consumed, so a caller must give up on it, as both below do.
bool digits_then(std::string_view& s, std::string_view tail) {
    std::size_t n = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
    if (n == 0) return false;
    s.remove_prefix(n);
    if (!s.starts_with(tail)) return false;
    s.remove_prefix(tail.size());
    return true;
}

bool known_error(std::string_view e) {
    for (std::string_view fixed :
         {"незакрытый тег / unclosed tag", "пустой круг / empty circle", "path без d / path without d",
          "пустой прямоугольник / empty rect", "путь должен начинаться с команды / path must start with a command",
          "пустой путь / empty path"})
        if (e == fixed) return true;
    if (std::string_view s = e; s.starts_with("число в позиции ")) {
        // strlen counts bytes, as remove_prefix does; the Cyrillic letters take more than one
        // each.
        s.remove_prefix(std::strlen("число в позиции "));
        // For "число в позиции 12 / number at 12" the first call takes 12 and the middle text, the
        // second the last 12; the empty check then refuses anything after it. The two numbers are
        // not compared.
        return digits_then(s, " / number at ") && digits_then(s, "") && s.empty();
    }
    if (std::string_view s = e; s.starts_with("флаг дуги в позиции ")) {
        s.remove_prefix(std::strlen("флаг дуги в позиции "));
        return digits_then(s, " / arc flag") && s.empty();
    }
    if (std::string_view s = e; s.starts_with("команда ") && s.size() > 9) {
        const char c = s[std::strlen("команда ")];
        return c >= 'A' && c <= 'Z' && s.substr(std::strlen("команда ") + 1) == " не поддержана / unsupported";
    }
    for (std::string_view element : {"circle ", "rect "})
        if (e.starts_with(element))
            return e.ends_with(": cannot parse float from empty string") || e.ends_with(": invalid float literal");
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // With no first byte there is no mode to read, and size - 1 would wrap.
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // An odd first byte tests icon sources, an even one bare path data; the rest of the input is
    // the text.
    if (data[0] & 1) {
        auto icon = tavrinel_ui::svg::parse_icon(text);
        if (!icon && !known_error(icon.error())) std::abort();
    } else {
        auto path = tavrinel_ui::svg::parse_path(text);
        if (!path && !known_error(path.error())) std::abort();
    }
    return 0;
}
