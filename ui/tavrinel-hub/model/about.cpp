/*
 * Picks the component list out of the built-in notices text. Nothing counts until a line starts
 * with "1. "; from there a bullet opens a component and a licence line fills the one opened last.
 * The split lines are views into the caller's text, which must outlive them, while the components
 * own their strings.
 */
#include "tavrinel-hub/model/about.h"

#include <cstdint>
#include <span>

#include "tavrinel-unicode/props.h"

namespace tavrinel_hub::about {

extern const std::span<const std::uint8_t> NOTICE_TEXTS[1];

std::string_view notices_text() {
    const auto bytes = NOTICE_TEXTS[0];
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

namespace {

constexpr std::string_view FIRST_HEADING = "1. ";
constexpr std::string_view BULLET = "* ";
constexpr std::string_view LICENCE = "Лицензия / licence:";

using tavrinel_unicode::props::trim_white_space;

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed; without this test `end + 1` would wrap to 0 and the
        // loop would never finish.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

std::vector<Component> product_components(std::string_view text) {
    std::vector<Component> out;
    bool inside = false;
    for (const std::string_view line : split_lines(text)) {
        const bool heading = line.starts_with(FIRST_HEADING);
        if (!inside) {
            inside = heading;
            continue;
        }
        // A repeated "1. " line is skipped here, before the digit test below could end the
        // section.
        if (heading || line.empty()) continue;
        // Any ASCII digit first begins the next numbered section; other
        // scripts' digits are ordinary text.
        if (line.front() >= '0' && line.front() <= '9') return out;
        if (line.size() > 1 && line.starts_with(BULLET)) {
            out.push_back({std::string(trim_white_space(line.substr(BULLET.size()))), {}});
            continue;
        }
        const std::string_view trimmed = trim_white_space(line);
        // A licence line ahead of the first bullet is ignored; a second one under the same bullet
        // replaces the first.
        if (trimmed.starts_with(LICENCE) && !out.empty())
            out.back().licence = std::string(trim_white_space(trimmed.substr(LICENCE.size())));
    }
    return out;
}

}  // namespace tavrinel_hub::about
