// A style's text-properties attributes as the model's character properties.
#include <charconv>
#include <cmath>
#include <limits>

#include "codec-odf/read/reader.h"
#include "tavrinel-base/try.h"

namespace codec_odf::read {

using tavrinel_text_model::styles::FontSet;
using tavrinel_text_model::styles::VertAlign;

namespace {

// Searches the whole list, so a caller in the middle of a pass also sees attributes that come
// later.
std::optional<std::string_view> first(Attributes attrs, std::string_view name) {
    for (const auto& [n, v] : attrs) {
        if (n == name) return std::string_view(v);
    }
    return std::nullopt;
}

// True for "bold" or a whole number from 600 up: "700" and "+700" are heavy, while "500", "normal"
// and "700x" are not. A number too large for 32 bits fails to parse and counts as not heavy.
bool heavy(std::string_view v) {
    if (v == "bold") return true;
    // from_chars does not accept a leading plus sign.
    if (v.starts_with('+')) v.remove_prefix(1);
    std::uint32_t weight = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), weight);
    return !v.empty() && ec == std::errc() && end == v.data() + v.size() && weight >= 600;
}

bool slanted(std::string_view v) {
    return v == "italic" || v == "oblique";
}

}  // namespace

// One pass over the attributes sets the fields they name and leaves the rest as constructed.
// Languages and fonts are put together after it, because each needs several attributes that may
// come in any order. `base` is the size that percentages refer to; a malformed colour or size
// fails the whole call.
std::expected<CharProps, OdtError> Reader::chars(Attributes attrs, std::optional<Length> base) {
    CharProps c;
    FontSet fonts;
    // A declared face gives its stored family; an undeclared name is taken as the family itself,
    // without quotes.
    auto face = [&](std::string_view v) {
        auto found = styles.font_faces.find(v);
        return found != styles.font_faces.end() ? found->second : std::string(unquoted(v));
    };
    auto size = [&](std::string_view v) -> std::expected<Length, OdtError> {
        Length out;
        if (v.ends_with('%')) {
            auto number = decimal(v.substr(0, v.size() - 1));
            if (!number) return std::unexpected(bad("неверный относительный кегль"));
            if (!std::isfinite(*number) || *number <= 0 || *number > 10000)
                return std::unexpected(bad("кегль вне диапазона"));
            warn("Относительный кегль преобразован в абсолютный размер.");
            // With a base of 12 points, "150%" gives 150 * 12 / 100 = 18 points, or 228600 EMU.
            // With no base, 12 points is assumed.
            double points = base ? static_cast<double>(base->emu) / 12700.0 : 12.0;
            double emu = std::round(*number * points / 100.0 * 12700.0);
            if (std::isnan(emu)) emu = 0;
            constexpr double MAX = static_cast<double>(std::numeric_limits<std::int64_t>::max());
            // As a double the limit rounds up to 2^63, which no longer fits the integer, so the
            // test is >= and comes before the cast.
            out.emu = emu >= MAX ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(emu);
        } else {
            TAVRINEL_TRY_SET(out, styles::length(v));
        }
        // Also catches a tiny percentage that was rounded down to 0 EMU.
        if (out.emu <= 0) return std::unexpected(bad("неположительный кегль"));
        return out;
    };

    for (const auto& [qname, value] : attrs) {
        std::string_view n = qname;
        if (n == "fo:color") {
            TAVRINEL_TRY_SET(c.color, styles::color(value));
        } else if (n == "fo:background-color") {
            TAVRINEL_TRY_SET(c.highlight, styles::color(value));
        } else if (n == "fo:font-family") {
            fonts.ascii = std::string(unquoted(value));
        } else if (n == "style:font-name") {
            auto found = styles.font_faces.find(std::string_view(value));
            // This field is shared with fo:font-family, so whichever attribute comes later wins.
            fonts.ascii = found != styles.font_faces.end() ? found->second : value;
        } else if (n == "style:font-name-asian" || n == "style:font-family-asian") {
            fonts.east_asian = face(value);
        } else if (n == "style:font-name-complex" || n == "style:font-family-complex") {
            fonts.complex = face(value);
        } else if (n == "fo:font-size") {
            TAVRINEL_TRY_SET(c.size, size(value));
        } else if (n == "style:font-size-asian") {
            TAVRINEL_LET(asian, size(value));
            // The model has one size for Western and Asian text. The Western one assigns without
            // asking, so it wins in either order; the Asian one only fills a gap, but is still
            // parsed and can fail.
            if (!c.size) c.size = asian;
        } else if (n == "style:font-size-complex") {
            TAVRINEL_TRY_SET(c.size_cs, size(value));
        } else if (n == "fo:font-weight") {
            c.bold = heavy(value);
        } else if (n == "style:font-weight-asian") {
            // The Asian weight counts only when no Western weight is given anywhere in the list.
            // The two are compared as written, so "bold" and "700" are reported as different.
            auto western = first(attrs, "fo:font-weight");
            if (!western) {
                c.bold = heavy(value);
            } else if (*western != value) {
                warn("Различающийся вес азиатского шрифта не перенесён.");
            }
        } else if (n == "style:font-weight-complex") {
            c.bold_cs = heavy(value);
        } else if (n == "fo:font-style") {
            c.italic = slanted(value);
        } else if (n == "style:font-style-asian") {
            auto western = first(attrs, "fo:font-style");
            if (!western) {
                c.italic = slanted(value);
            } else if (*western != value) {
                warn("Отдельное начертание азиатского шрифта не перенесено.");
            }
        } else if (n == "style:font-style-complex") {
            c.italic_cs = slanted(value);
        } else if (n == "style:text-underline-style") {
            c.underline = value != "none";
        } else if (n == "style:text-line-through-style") {
            c.strike = value != "none";
        } else if (n == "fo:text-transform") {
            c.caps = value == "uppercase";
        } else if (n == "text:display") {
            c.hidden = value == "none";
        } else if (n == "style:text-position") {
            // Only the direction survives: "super 58%" becomes plain superscript and its size is
            // dropped. "0% 100%" is the baseline without a warning; "33% 58%" is also read as
            // baseline, but with one.
            if (value.starts_with("super")) {
                c.vert_align = VertAlign::Superscript;
            } else if (value.starts_with("sub")) {
                c.vert_align = VertAlign::Subscript;
            } else {
                c.vert_align = VertAlign::Baseline;
                if (!value.starts_with('0'))
                    warn("Произвольное смещение текста относительно базовой линии не перенесено.");
            }
        } else if (n == "fo:language" || n == "fo:country" || n == "style:language-asian" ||
                   n == "style:country-asian" || n == "style:language-complex" || n == "style:country-complex" ||
                   n == "fo:hyphenate" || n == "fo:hyphenation-remain-char-count" ||
                   n == "fo:hyphenation-push-char-count" || n == "style:text-underline-width" ||
                   n == "style:text-underline-color" || n == "style:text-line-through-type") {
        } else {
            // The empty branch above lists names that pass without this warning; of those, the
            // language and country ones are read after the loop.
            warn("Свойство символов не перенесено: " + std::string(n));
        }
    }

    // "ru" with "RU" gives "ru-RU", and "ru" with a country of "none" gives "ru". A missing
    // language or "none" gives nothing, even when a country is present.
    auto language = [&](std::string_view lang_name, std::string_view country_name) -> std::optional<std::string> {
        auto lang = first(attrs, lang_name);
        if (!lang || *lang == "none") return std::nullopt;
        auto country = first(attrs, country_name);
        if (country && *country != "none") return std::string(*lang) + "-" + std::string(*country);
        return std::string(*lang);
    };
    c.lang = language("fo:language", "fo:country");
    c.lang_east_asia = language("style:language-asian", "style:country-asian");
    c.lang_bidi = language("style:language-complex", "style:country-complex");
    auto named = [](const std::optional<std::string>& f) { return f && !f->empty(); };
    // A font set whose names are all empty is not attached, so it does not pass for a choice of
    // fonts.
    if (named(fonts.ascii) || named(fonts.east_asian) || named(fonts.complex)) c.fonts = std::move(fonts);
    return c;
}

}  // namespace codec_odf::read
