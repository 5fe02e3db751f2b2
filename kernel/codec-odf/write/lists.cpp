/*
 * Turns one level of the model's numbering into an ODF bullet or number level, and finds the
 * numbering instance that numbers headings. `list_level` builds the indents and label formatting
 * first, since both kinds of level share them, and then takes the bullet or the number branch. The
 * number branch takes the model's label pattern, such as "%1.%2)", apart into prefix, suffix and
 * count of levels shown, because ODF has no such pattern. No state is kept between calls.
 */
#include "codec-odf/write/lists.h"

#include <algorithm>
#include <cmath>

#include "codec-odf/write/properties.h"
#include "codec-odf/write/text.h"
#include "tavrinel-unicode/utf.h"

namespace codec_odf::write {

namespace {

using tavrinel_text_model::numbering::NumFormat;
using tavrinel_text_model::numbering::Suffix;

constexpr std::int64_t POINTS_PER_LEVEL = 18;
constexpr std::int64_t DEFAULT_FIRST_LINE = -228'600;  // -18 pt: the label hangs

std::string_view follower(Suffix s) {
    switch (s) {
        case Suffix::Tab:
            return "listtab";
        case Suffix::Space:
            return "space";
        case Suffix::Nothing:
            return "nothing";
    }
    // Reached only by a value outside the enumeration; it gets the tab, as `Suffix::Tab` does.
    return "listtab";
}

// The UTF-8 bytes of the character that starts at `pos`.
std::string_view character_at(std::string_view text, std::size_t pos) {
    // `next_utf8` moves `end` past the character, so the view covers it whole. `pos` must lie
    // inside the text; both callers check that first.
    std::size_t end = pos;
    tavrinel_unicode::utf::next_utf8(text, end);
    return text.substr(pos, end - pos);
}

}  // namespace

// `Decimal` and `DecimalZero` share one format. A level of format `None` still goes through the
// number branch of `list_level`, where the empty format leaves just its prefix and suffix.
std::string_view num_format(NumFormat f) {
    switch (f) {
        case NumFormat::Decimal:
        case NumFormat::DecimalZero:
            return "1";
        case NumFormat::LowerLetter:
            return "a";
        case NumFormat::UpperLetter:
            return "A";
        case NumFormat::LowerRoman:
            return "i";
        case NumFormat::UpperRoman:
            return "I";
        case NumFormat::RussianLower:
            return "а, б, .., аа, аб, ... (ru)";
        case NumFormat::RussianUpper:
            return "А, Б, .., Аа, Аб, ... (ru)";
        case NumFormat::Bullet:
        case NumFormat::None:
            return "";
    }
    return "";
}

std::string list_level(const tavrinel_text_model::numbering::Level& level, std::uint8_t n,
                       const tavrinel_text_model::styles::ThemeFonts& theme) {
    const std::int64_t k = std::int64_t{n} + 1;
    // ODF counts levels from 1, so the default for `n` = 2 is 3 times 18, or 54 pt. With the
    // default first line of -18 pt its label then starts at 36 pt. The tab stop below equals the
    // margin, so text after the tab lines up with the lines that follow.
    Length indent = level.para_props.indent_left.value_or(Length{k * POINTS_PER_LEVEL * Length::emu_per_point});
    Length first = level.para_props.indent_first.value_or(Length{DEFAULT_FIRST_LINE});
    std::string properties =
        "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
        "<style:list-level-label-alignment text:label-followed-by=\"" +
        std::string(follower(level.suffix)) + "\" text:list-tab-stop-position=\"" + pt(indent) +
        "\" fo:text-indent=\"" + pt(first) + "\" fo:margin-left=\"" + pt(indent) + "\"/></style:list-level-properties>";
    std::string label = text_attrs(level.char_props, theme);
    if (!label.empty()) label = "<style:text-properties" + label + "/>";
    const std::string level_number = std::to_string(k);

    if (level.format == NumFormat::Bullet) {
        // A bullet is one character, so anything in the level's text after its first character is
        // not written.
        std::string_view bullet = level.text.empty() ? "\u2022" : character_at(level.text, 0);
        return "<text:list-level-style-bullet text:level=\"" + level_number + "\" text:bullet-char=\"" + esc(bullet) +
               "\">" + properties + label + "</text:list-level-style-bullet>";
    }

    std::string_view text = level.text;
    // For "(%1.%2)" the prefix is "(", the suffix ")" and the levels shown 2; the "." between the
    // marks is not carried over. With no "%" the whole text is the prefix and the suffix stays
    // empty.
    std::size_t first_percent = text.find('%');
    std::string_view prefix = text.substr(0, first_percent);
    std::string_view suffix;
    if (first_percent != std::string_view::npos) {
        std::size_t last = text.rfind('%');
        // The character after the last "%" is the level digit and is skipped. A "%" that ends the
        // text leaves the suffix empty.
        if (last + 1 < text.size()) suffix = text.substr(last + 1 + character_at(text, last + 1).size());
    }
    // At least 1, also for a text with no "%".
    std::size_t levels = std::max<std::size_t>(1, static_cast<std::size_t>(std::ranges::count(text, '%')));
    return "<text:list-level-style-number text:level=\"" + level_number + "\" style:num-prefix=\"" + esc(prefix) +
           "\" style:num-suffix=\"" + esc(suffix) + "\" style:num-format=\"" + esc(num_format(level.format)) +
           "\" text:display-levels=\"" + std::to_string(levels) + "\" text:start-value=\"" +
           std::to_string(level.start) + "\">" + properties + label + "</text:list-level-style-number>";
}

std::optional<std::uint32_t> outline_id(const tavrinel_text_model::Document& doc) {
    for (const auto& [id, num] : doc.numbering.nums) {
        // An instance linked to another one is passed over: if 3 links to 5 and 5 links to itself,
        // the answer is 5.
        if (id != 0 && num.outline && num.outline->base == id) return id;
    }
    return std::nullopt;
}

}  // namespace codec_odf::write
