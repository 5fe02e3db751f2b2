/*
 * Turns the argument list into one options record or a single error text. The parser walks the
 * arguments once, looks each "--" word up in a table that says whether a value follows, and hands
 * word and value to one function that checks and stores them. Everything else is a path. The first
 * bad argument ends the parse, and no partly filled record is returned.
 */
#include "tavrinel-vizaza/main/options.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza {

namespace {

// Decimal digits with one optional leading "+", nothing else.
template <typename T>
std::optional<T> unsigned_number(std::string_view text) {
    // from_chars takes no leading "+", so one is removed here; a second one, as in "++5", fails
    // the digit test below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: 4294967296 overflows 32 bits and sets ec, while "12px" converts to 12
    // but stops before the end.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The usual decimal syntax; only finite scales above 0 make a picture.
std::optional<float> scale_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // A minus is refused here, before conversion, so "-0" fails like any negative scale.
    if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // from_chars also reads "inf" and "nan" as numbers; both are turned away here along with zero.
    if (!std::isfinite(value) || !(value > 0)) return std::nullopt;
    return value;
}

std::expected<Size, std::string> size_value(std::string_view text) {
    // Splits at the first "x": "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" as
    // the height, which is refused.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::unexpected(std::string(SIZE_SHAPE_TEXT));
    const auto w = unsigned_number<std::uint32_t>(text.substr(0, x));
    const auto h = unsigned_number<std::uint32_t>(text.substr(x + 1));
    // The shape was right but a side is not a plain number or does not fit 32 bits, so the error
    // names just the option.
    if (!w || !h) return std::unexpected(std::string("--size"));
    return Size{*w, *h};
}

enum class Word : std::uint8_t {
    Screenshot,
    Theme,
    SizeWord,
    Scale,
    Scene,
    Demo,
    Template,
    ExportPdf,
    PdfScope,
    QuitAfter,
    DumpFrame,
    FrameStats,
    FrameCount,
    AxDump,
    AxPress,
    FrameLog,
};

// One accepted word; `takes_value` makes the parser consume the next argument as well.
struct WordRow {
    std::string_view text;
    Word word;
    bool takes_value;
};

// A new option needs a row here, a Word and a case in store(). The whole argument must match, so
// "--size=800x600" is unknown; the value is a separate argument.
constexpr WordRow WORDS[] = {
    {"--screenshot", Word::Screenshot, true},
    {"--theme", Word::Theme, true},
    {"--size", Word::SizeWord, true},
    {"--scale", Word::Scale, true},
    {"--scene", Word::Scene, true},
    {"--demo", Word::Demo, false},
    {"--template", Word::Template, true},
    {"--export-pdf", Word::ExportPdf, true},
    {"--pdf-scope", Word::PdfScope, true},
    {"--quit-after", Word::QuitAfter, true},
    {"--dump-frame", Word::DumpFrame, true},
    {"--frame-stats", Word::FrameStats, true},
    {"--frame-count", Word::FrameCount, true},
    {"--ax-dump", Word::AxDump, false},
    {"--ax-press", Word::AxPress, true},
    {"--frame-log", Word::FrameLog, false},
};

// Checks a value and writes it to its field. `value` is empty for words that take none, and those
// cases do not read it. Most options overwrite, so the last of several wins.
std::expected<void, std::string> store(Opts& opts, Word word, const std::string& value) {
    switch (word) {
        case Word::Screenshot:
            opts.screenshot = value;
            break;
        case Word::Theme:
            if (value == "light")
                opts.theme = 0;
            else if (value == "dark")
                opts.theme = 1;
            else if (value == "hc")
                opts.theme = 2;
            else
                return std::unexpected(std::string(THEME_TEXT));
            break;
        case Word::SizeWord: {
            auto size = size_value(value);
            if (!size) return std::unexpected(size.error());
            opts.size = *size;
            break;
        }
        case Word::Scale: {
            const auto scale = scale_number(value);
            if (!scale) return std::unexpected(std::string("--scale"));
            opts.scale = *scale;
            break;
        }
        case Word::Scene:
            opts.scene = value;
            break;
        case Word::Demo:
            opts.demo = true;
            break;
        case Word::Template:
            opts.template_text = value;
            break;
        case Word::ExportPdf:
            opts.export_pdf = value;
            break;
        case Word::PdfScope:
            if (value == "sheet")
                opts.pdf_workbook = false;
            else if (value == "workbook")
                opts.pdf_workbook = true;
            else
                return std::unexpected(std::string(SCOPE_TEXT));
            break;
        case Word::QuitAfter: {
            const auto ms = unsigned_number<std::uint64_t>(value);
            if (!ms) return std::unexpected(std::string("--quit-after"));
            opts.quit_after = *ms;
            break;
        }
        case Word::DumpFrame:
            opts.dump_frame = value;
            break;
        case Word::FrameStats:
            opts.frame_stats = value;
            break;
        case Word::FrameCount: {
            const auto n = unsigned_number<std::uint64_t>(value);
            if (!n) return std::unexpected(std::string("--frame-count"));
            // The limit itself is allowed: 30 passes and 29 is refused with its own text, unlike a
            // value that is not a number.
            if (*n < MIN_FRAME_COUNT) return std::unexpected(std::string(FRAME_COUNT_MIN_TEXT));
            opts.frame_count = *n;
            break;
        }
        case Word::AxDump:
            opts.ax_dump = true;
            break;
        case Word::AxPress:
            // Appends where the other cases overwrite, so the order on the command line is kept.
            opts.ax_press.push_back(value);
            break;
        case Word::FrameLog:
            opts.frame_log = true;
            break;
    }
    return {};
}

}  // namespace

std::string shown(std::string_view bytes) {
    std::string out;
    // Only a first guess: a replacement character takes three bytes and may stand for a single bad
    // one, so the text can grow past it.
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) tavrinel_unicode::utf::append_utf8(out, tavrinel_unicode::utf::next_utf8(bytes, pos));
    return out;
}

std::expected<Opts, std::string> parse_options(std::span<const std::string> args) {
    Opts opts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument, "-" and "-x" all count as paths. A file whose name starts with "--"
        // has to be given as "./--name", and a bare "--" is looked up and refused like any unknown
        // word.
        if (arg.size() <= 1 || !arg.starts_with("--")) {
            opts.paths.push_back(arg);
            continue;
        }
        const WordRow* row = nullptr;
        for (const WordRow& r : WORDS)
            if (r.text == arg) row = &r;
        // Passed through shown() because an argument may hold bytes that are not UTF-8.
        if (row == nullptr) return std::unexpected(UNKNOWN_OPTION_TEXT + shown(arg));
        std::string value;
        if (row->takes_value) {
            if (i + 1 >= args.size()) return std::unexpected(std::string(row->text) + VALUE_REQUIRED_TEXT);
            // Takes the next argument whatever it looks like and steps over it: "--scene --demo"
            // sets the scene to "--demo" and leaves the demo off.
            value = args[++i];
        }
        if (auto stored = store(opts, row->word, value); !stored) return std::unexpected(stored.error());
    }
    return opts;
}

}  // namespace tavrinel_vizaza
