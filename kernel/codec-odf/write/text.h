// The small text producers every ODF part we write shares. Automatic styles
// are shared by comparing their text, so each output is exact to the byte.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tavrinel-core/units.h"
#include "tavrinel-text-model/styles.h"
#include "tavrinel-xml/element.h"

namespace codec_odf::write {

using tavrinel_core::units::Length;

// Appends ` name="value"`; the value is finished attribute text.
inline void attr(std::string& out, std::string_view name, std::string_view value) {
    out.append(" ").append(name).append("=\"").append(value).append("\"");
}

// Points with at most six decimals, trailing zeros dropped: "12pt", "-0.5pt".
std::string pt(Length length);
std::string pt(std::int64_t emu);
// An object's width or height in points. Readers refuse an object with no
// extent, so below one EMU (a zero extent in a DOCX drawing) it is written as
// one EMU, the smallest length `pt` keeps: "0.000079pt".
std::string extent(Length length);
// Element text: quotes, ampersands and angle brackets as references; the
// characters XML cannot hold (controls but tab, LF and CR; U+FFFE, U+FFFF)
// dropped.
std::string esc(std::string_view text);
// `esc` appended to `out`.
void append_escaped(std::string& out, std::string_view text);
// An attribute value: `esc`, with CR, LF and tab as character references so
// that attribute normalisation keeps them.
std::string field_attr(std::string_view text);
// A valid XML name for any text: other characters as "_xHHHH_", and "S" in
// front of what cannot start a name.
std::string ncname(std::string_view text);

struct Language {
    std::string language;                // lower case
    std::optional<std::string> country;  // two letters, upper case
    bool operator==(const Language&) const = default;
};
// A language tag such as "ru-RU" or "EN_us" split as ODF wants it.
Language lang(std::string_view tag);

// "#rrggbb" of the low 24 bits.
std::string color(std::uint32_t rgb);
// "{width} solid {colour}" for a line of some width, else "none".
std::string border(const std::optional<tavrinel_text_model::styles::Border>& b);

// A preserved element written back, its "style:name" and
// "style:apply-style-name" values renamed through `names` where it has them.
using StyleNames = std::map<std::string, std::string, std::less<>>;
std::string format_xml(const tavrinel_xml::Element& element, const StyleNames& names);

}  // namespace codec_odf::write
