// The strict parsers of ODF attribute values. Each gives a value or fails with
// the Russian message the content reader fails the whole package read with:
// an odd value is refused rather than guessed at.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codec-odf/error.h"
#include "tavrinel-core/units.h"
#include "tavrinel-text-model/numbering.h"
#include "tavrinel-text-model/styles.h"
#include "tavrinel-xml/element.h"

namespace codec_odf::read {

using Attributes = std::span<const tavrinel_xml::Element::Attribute>;

// A count from 1 to `max`; 1 without the attribute.
std::expected<std::uint64_t, OdtError> count(Attributes attrs, std::string_view name, std::uint64_t max);
// The same for a value already found: `name` is the attribute's, for the
// message.
std::expected<std::uint64_t, OdtError> count_value(std::optional<std::string_view> value, std::string_view name,
                                                   std::uint64_t max);
// A "style:num-format" value: none without the attribute is the decimal
// default, the empty value shows no number, an unknown one falls back.
tavrinel_text_model::numbering::NumFormat number_format(std::optional<std::string_view> value);
// "1"/"true" or "0"/"false"; false without the attribute.
std::expected<bool, OdtError> boolean(Attributes attrs, std::string_view name);

// The whole text as a decimal number with an optional sign, fraction and
// exponent, or nothing; "inf", "nan" and overflows read as numbers for the
// callers' range checks to refuse.
std::optional<double> decimal(std::string_view text);
// The whole text as an unsigned 32-bit number, one leading "+" allowed.
std::optional<std::uint32_t> unsigned32(std::string_view text);
// The text without the apostrophes and quotation marks at either end.
std::string_view unquoted(std::string_view text);

}  // namespace codec_odf::read

namespace codec_odf::read::styles {

using tavrinel_core::units::Length;

// Beyond this a length is no page measure but damage, and EMU products of it
// still fit 64 bits with room to spare.
inline constexpr double MAX_LENGTH_POINTS = 1'000'000.0;

// "2.54cm", "1in", "0" and the like; the unit in lower case, white space
// around the whole text allowed.
std::expected<Length, OdtError> length(std::string_view text);
// "#rrggbb"; nothing for "auto" and "transparent".
std::expected<std::optional<std::uint32_t>, OdtError> color(std::string_view text);
// "width style colour" or "none"; the style is not interpreted.
std::expected<std::optional<tavrinel_text_model::styles::Border>, OdtError> border(std::string_view text);

}  // namespace codec_odf::read::styles
