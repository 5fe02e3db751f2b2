/*
 * Turns the program's arguments into one role for the process. choose tries the special first
 * words, then a lone worker switch, and hands whatever is left to parse_options. That loop looks
 * each word up in OPTIONS, takes the next argument when the row asks for one, and lets apply check
 * the value and store it in an Opts that starts from the defaults. Errors travel back as text, the
 * first one ending the parse, and choose wraps that text in a Refusal.
 */
#include "tavrinel-hub/main/command_line.h"

#include <charconv>
#include <cmath>

#include "tavrinel-base/ascii.h"
#include "tavrinel-hub/bridge/workers/process/worker_limits.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_hub::command_line {

namespace {

// The text of an argument, each ill-formed sequence as U+FFFD.
std::string lossy(std::string_view raw) {
    namespace utf = tavrinel_unicode::utf;
    std::string out;
    // The size is only a first guess: a single bad byte becomes the three bytes of U+FFFD, so the
    // result can be longer than the input.
    out.reserve(raw.size());
    // The loop has no step of its own; next_utf8 moves pos past what it read.
    for (std::size_t pos = 0; pos < raw.size();) utf::append_utf8(out, utf::next_utf8(raw, pos));
    return out;
}

// A new option needs an enumerator here, a row in OPTIONS and a case in apply.
enum class Option : std::uint8_t {
    Screenshot,
    Theme,
    Size,
    Scale,
    Scene,
    QuitAfter,
    DumpFrame,
    AxDump,
    FrameLog,
    TemplatesOrg,
    TextInput,
    UpdateSmoke,
};

struct OptionRow {
    std::string_view word;
    Option option;
    // When false, the loop leaves the following argument alone and apply gets an empty string.
    bool takes_value;
};

constexpr OptionRow OPTIONS[] = {
    {"--screenshot", Option::Screenshot, true},
    {"--theme", Option::Theme, true},
    {"--size", Option::Size, true},
    {"--scale", Option::Scale, true},
    {"--scene", Option::Scene, true},
    {"--quit-after", Option::QuitAfter, true},
    {"--dump-frame", Option::DumpFrame, true},
    {"--ax-dump", Option::AxDump, false},
    {"--frame-log", Option::FrameLog, false},
    {"--templates-org", Option::TemplatesOrg, true},
    {"--text-input", Option::TextInput, true},
    {"--update-smoke", Option::UpdateSmoke, true},
};

// TEXT_UPDATE_SMOKE spells out the same three words for the user, so the two have to change
// together.
constexpr std::string_view UPDATE_SMOKE_MODES[] = {"install", "restart", "rollback"};

// Splits at the first lowercase x: "1440x900" gives 1440 and 900. Without an x, as in "1440" or
// "1440X900", the error shows the expected form; a side that does not parse gives the shorter
// text.
std::expected<Size, std::string> parse_size(std::string_view value) {
    std::size_t x = value.find('x');
    if (x == std::string_view::npos) return std::unexpected(std::string(TEXT_SIZE_FORM));
    auto width = tavrinel_base::ascii::parse_unsigned<std::uint32_t>(value.substr(0, x));
    auto height = tavrinel_base::ascii::parse_unsigned<std::uint32_t>(value.substr(x + 1));
    if (!width || !height) return std::unexpected(std::string(TEXT_SIZE));
    return Size{*width, *height};
}

// Decimal notation only: an optional sign, digits, a fraction, an exponent;
// the result must be a finite number above 0.
std::expected<float, std::string> parse_scale(std::string_view value) {
    std::string_view digits = value;
    // from_chars does not take a leading plus, so one is dropped here: "+1.5" is read as "1.5".
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // from_chars would also read "inf" and "nan", so the first character must be a digit, a point
    // or a minus. A minus gets this far, but "-2" then fails the test for a value above 0 and
    // "-inf" the finite test.
    bool shaped = !digits.empty() &&
                  (tavrinel_base::ascii::is_digit(digits.front()) || digits.front() == '.' || digits.front() == '-');
    float out = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out, std::chars_format::general);
    // The end check refuses leftovers: "1.5x" stops at the x, and "0x10" reads 0 and stops there
    // too. "1e99" does not fit a float and is refused through ec.
    if (!shaped || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(out) || !(out > 0))
        return std::unexpected(std::string(TEXT_SCALE));
    return out;
}

// Checks one value and stores it, leaving opts untouched when it returns an error. Paths keep the
// raw bytes, since a file name need not be UTF-8, while scene and text_input go through lossy.
// Giving an option twice is allowed, and the later value replaces the earlier one.
std::expected<void, std::string> apply(Opts& opts, Option option, const std::string& raw) {
    switch (option) {
        case Option::Screenshot:
            opts.screenshot = std::filesystem::path(raw);
            return {};
        case Option::Theme:
            if (raw == "light")
                opts.theme = Theme::Light;
            else if (raw == "dark")
                opts.theme = Theme::Dark;
            else if (raw == "hc")
                opts.theme = Theme::HighContrast;
            else
                return std::unexpected(std::string(TEXT_THEME));
            return {};
        case Option::Size: {
            auto size = parse_size(raw);
            if (!size) return std::unexpected(size.error());
            opts.size = *size;
            return {};
        }
        case Option::Scale: {
            auto scale = parse_scale(raw);
            if (!scale) return std::unexpected(scale.error());
            opts.scale = *scale;
            return {};
        }
        case Option::Scene:
            opts.scene = lossy(raw);
            return {};
        case Option::QuitAfter: {
            auto ms = tavrinel_base::ascii::parse_unsigned<std::uint64_t>(raw);
            if (!ms) return std::unexpected(std::string(TEXT_QUIT_AFTER));
            opts.quit_after = *ms;
            return {};
        }
        case Option::DumpFrame:
            opts.dump_frame = std::filesystem::path(raw);
            return {};
        case Option::AxDump:
            opts.ax_dump = true;
            return {};
        case Option::FrameLog:
            opts.frame_log = true;
            return {};
        case Option::TemplatesOrg:
            opts.templates_org = std::filesystem::path(raw);
            return {};
        case Option::TextInput:
            opts.text_input = lossy(raw);
            return {};
        case Option::UpdateSmoke:
            for (auto mode : UPDATE_SMOKE_MODES) {
                if (raw == mode) {
                    opts.update_smoke = std::string(mode);
                    return {};
                }
            }
            return std::unexpected(std::string(TEXT_UPDATE_SMOKE));
    }
    // Each enumerator returns inside the switch, so this only gives the function a result after
    // it.
    return {};
}

}  // namespace

std::expected<Opts, std::string> parse_options(std::span<const std::string> args) {
    Opts opts;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        const OptionRow* row = nullptr;
        // A word that is not UTF-8 names no option, whatever its bytes.
        if (tavrinel_unicode::utf::valid_utf8(word))
            for (const auto& r : OPTIONS)
                if (r.word == word) row = &r;
        if (!row) return std::unexpected(std::string(TEXT_UNKNOWN) + lossy(word));
        std::string value;
        if (row->takes_value) {
            // Only a missing argument counts as no value. The next word is taken even if it looks
            // like an option: "--theme --size" hands "--size" to the theme, which refuses it.
            if (i + 1 >= args.size()) return std::unexpected(word + std::string(TEXT_VALUE_REQUIRED));
            value = args[++i];
        }
        auto applied = apply(opts, row->option, value);
        if (!applied) return std::unexpected(applied.error());
    }
    return opts;
}

// The order of the tests decides the role. With no arguments at all, parse_options returns the
// defaults and the result is a DisplayRole.
Role choose(std::span<const std::string> args) {
    std::optional<std::string_view> candidate;
    // A worker switch counts only when it stands alone; with a further argument it goes to the
    // option loop, which has no such word and refuses it.
    if (args.size() == 1 && tavrinel_unicode::utf::valid_utf8(args[0])) candidate = args[0];
    if (!args.empty() && args[0] == "--env-check") {
        // Arguments after the path are not looked at.
        if (args.size() < 2) return Refusal{std::string(TEXT_ENV_CHECK_USAGE)};
        return EnvCheckRole{std::filesystem::path(args[1])};
    }
    if (!args.empty() && args[0] == "--update-helper") {
        UpdateHelperRole helper;
        for (const auto& a : args.subspan(1)) helper.args.push_back(lossy(a));
        return helper;
    }
    if (candidate) {
        if (auto worker = worker_limits::find(*candidate)) return WorkerRole{worker->worker_switch};
    }
    auto opts = parse_options(args);
    if (!opts) return Refusal{opts.error()};
    return DisplayRole{std::move(*opts)};
}

}  // namespace tavrinel_hub::command_line
