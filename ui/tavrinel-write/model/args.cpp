/*
 * Turns the argument list into one options value in a single left-to-right pass that stops at the
 * first bad argument with an error text. An argument is looked up in a table of known words, which
 * says whether the following argument belongs to it; that value is fetched in one place, and a
 * chain of comparisons then converts and stores it. The number readers reject a text they cannot
 * use whole, and the chain turns their empty result into an error that is just the option's name.
 * Input is read during the pass itself, at the point where the option asking for it stands.
 */
#include "tavrinel-write/model/args.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace tavrinel_write {

namespace {

// Decimal digits with at most one leading "+", nothing else, within range.
template <class T>
std::optional<T> unsigned_value(std::string_view text) {
    // Just one sign goes: "+5" reads as 5, while "++5" fails in the digit loop.
    if (text.starts_with('+')) text.remove_prefix(1);
    // An empty text or a lone "+" would pass the digit loop, which has nothing to look at.
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for T is refused, not wrapped: 4294967296 gives no value for a 32-bit T.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The usual decimal float text: optional sign, digits with an optional
// fraction and exponent, or the words for infinity and not-a-number.
std::optional<float> float_value(std::string_view text) {
    // The sign is taken off so that the words and digits below are matched without it, and a "-"
    // is put back before conversion.
    std::string_view body = text;
    bool negative = false;
    if (body.starts_with('+') || body.starts_with('-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (ascii_iequal(body, "inf") || ascii_iequal(body, "infinity"))
        return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    if (ascii_iequal(body, "nan")) return std::numeric_limits<float>::quiet_NaN();
    // Digits on both sides of the point share one count, so "5." and ".5" pass while "." and an
    // empty text fail.
    std::size_t i = 0, digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) ++j;
        const std::size_t start = j;
        while (j < body.size() && body[j] >= '0' && body[j] <= '9') ++j;
        // An exponent mark needs at least one digit after its optional sign: "1e" and "1e+" are
        // refused.
        if (j == start) return std::nullopt;
        i = j;
    }
    if (i != body.size()) return std::nullopt;
    // from_chars takes no leading "+"; out-of-range values round to
    // infinity or zero as the text form means.
    const std::string plain = (negative ? "-" : "") + std::string(body);
    float value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (end != plain.data() + plain.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // On a range error from_chars leaves value at 0 whether the number was too big or too
        // small. strtod tells them apart: "1e400" comes back as infinity.
        const double wide = std::strtod(plain.c_str(), nullptr);
        return static_cast<float>(wide);
    }
    if (ec != std::errc{}) return std::nullopt;
    return value;
}

// One line of standard input without its trailing carriage returns and
// line feeds; a read error is the system's text.
std::expected<std::string, std::string> read_line(std::FILE* input) {
    std::string line;
    for (;;) {
        // Kept as int, because as a char the byte 0xFF could not be told from EOF.
        const int c = std::fgetc(input);
        if (c == EOF) {
            // EOF alone is not a failure: a last line without a line feed is returned as it is,
            // and empty input gives an empty string. EIO stands in when errno holds nothing.
            if (std::ferror(input)) return std::unexpected(std::string(std::strerror(errno != 0 ? errno : EIO)));
            break;
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

enum class Takes : std::uint8_t { Nothing, Value };

struct Word {
    std::string_view text;
    Takes takes;
};

// A word must stand both here and in the chain of parse_args: missing here, its branch is never
// reached; missing there, it is accepted and does nothing. Matching is exact, so the order is
// free.
constexpr Word words[] = {
    {"--tab", Takes::Value},
    {"--size", Takes::Value},
    {"--menu", Takes::Value},
    {"--wait", Takes::Value},
    {"--theme", Takes::Value},
    {"--scale", Takes::Value},
    {"--scene", Takes::Value},
    {"--inset", Takes::Value},
    {"--print", Takes::Nothing},
    {"--window", Takes::Nothing},
    {"--ax-dump", Takes::Nothing},
    {"--frame-log", Takes::Nothing},
    {"--handoff", Takes::Value},
    {"--ax-press", Takes::Value},
    {"--template", Takes::Value},
    {"--screenshot", Takes::Value},
    {"--quit-after", Takes::Value},
    {"--text-input", Takes::Value},
    {"--snap-check", Takes::Nothing},
    {"--dump-frame", Takes::Value},
    {"--system-fonts", Takes::Nothing},
    {"--handoff-path", Takes::Value},
    {"--handoff-title", Takes::Value},
    {"--handoff-clean", Takes::Nothing},
    {"--handoff-stdin", Takes::Nothing},
    {"--clipboard-check", Takes::Value},
};

}  // namespace

std::expected<Opts, std::string> parse_args(std::span<const std::string> args, std::FILE* input) {
    Opts o;
    // Whichever handoff word comes first creates the record and the later ones fill the same one,
    // so their order is free. Even a lone "--handoff-clean" makes it present, with an empty
    // snapshot.
    const auto handoff = [&]() -> Handoff& {
        if (!o.handoff) o.handoff.emplace();
        return *o.handoff;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const Word* word = nullptr;
        for (const Word& w : words)
            if (arg == w.text) word = &w;
        if (word == nullptr) {
            // "--" by itself is an unknown option too, as is "--tab=3", since values come as
            // separate arguments. A single dash does not count: "-x" becomes a path.
            if (arg.size() >= 2 && arg.starts_with("--")) return std::unexpected(UNKNOWN_OPTION_TEXT + arg);
            o.paths.emplace_back(arg);
            continue;
        }
        std::string value;
        if (word->takes == Takes::Value) {
            if (i + 1 >= args.size()) return std::unexpected(arg + VALUE_REQUIRED_TEXT);
            // The next argument is taken whatever it looks like, so "--scene --print" sets the
            // scene to "--print" and does not turn printing on. Advancing i keeps the value from
            // being read again as a path.
            value = args[++i];
        }
        const std::string_view w = word->text;
        if (w == "--tab") {
            o.tab = unsigned_value<std::size_t>(value);
            if (!o.tab) return std::unexpected(std::string(w));
        } else if (w == "--size") {
            // Split at the first "x": "800x600" gives 800 and 600. In "800x600x2" the second half
            // is "600x2", which the digit check refuses, and "x600" fails on its empty width.
            const std::size_t x = value.find('x');
            if (x == std::string::npos) return std::unexpected(std::string(SIZE_FORM_TEXT));
            const auto width = unsigned_value<std::uint32_t>(std::string_view(value).substr(0, x));
            const auto height = unsigned_value<std::uint32_t>(std::string_view(value).substr(x + 1));
            if (!width || !height) return std::unexpected(std::string(w));
            o.width = *width;
            o.height = *height;
        } else if (w == "--menu") {
            o.menu = unsigned_value<std::uint32_t>(value);
            if (!o.menu) return std::unexpected(std::string(w));
        } else if (w == "--wait") {
            // Consumed and ignored.
        } else if (w == "--theme") {
            if (value == "light")
                o.theme = 0;
            else if (value == "dark")
                o.theme = 1;
            else if (value == "hc")
                o.theme = 2;
            else
                return std::unexpected(std::string(THEME_TEXT));
        } else if (w == "--scale") {
            const auto v = float_value(value);
            if (!v) return std::unexpected(std::string(w));
            o.scale = *v;
        } else if (w == "--scene") {
            o.scene = value;
        } else if (w == "--inset") {
            o.inset = float_value(value);
            if (!o.inset) return std::unexpected(std::string(w));
        } else if (w == "--print") {
            o.print = true;
        } else if (w == "--window") {
            o.window = true;
        } else if (w == "--ax-dump") {
            o.ax_dump = true;
        } else if (w == "--frame-log") {
            o.frame_log = true;
        } else if (w == "--handoff") {
            handoff().snapshot = value;
        } else if (w == "--ax-press") {
            o.ax_press = value;
        } else if (w == "--template") {
            o.template_text = value;
        } else if (w == "--screenshot") {
            o.screenshot = value;
        } else if (w == "--quit-after") {
            o.quit_after = unsigned_value<std::uint64_t>(value);
            if (!o.quit_after) return std::unexpected(std::string(w));
        } else if (w == "--text-input") {
            o.text_input = value;
        } else if (w == "--snap-check") {
            o.snap_check = true;
        } else if (w == "--dump-frame") {
            o.dump_frame = value;
        } else if (w == "--system-fonts") {
            o.system_fonts = true;
        } else if (w == "--handoff-path") {
            handoff().source = value;
        } else if (w == "--handoff-title") {
            handoff().title = value;
        } else if (w == "--handoff-clean") {
            handoff().clean = true;
        } else if (w == "--handoff-stdin") {
            auto line = read_line(input);
            if (!line) return std::unexpected(line.error());
            // An empty line still sets a password, an empty one, which differs from none given.
            handoff().password = std::move(*line);
        } else if (w == "--clipboard-check") {
            o.clipboard_check = value;
        }
    }
    // Combinations are left to the callers: a handoff without "--window" parses well, but main
    // adopts it only when both are set.
    return o;
}

}  // namespace tavrinel_write
