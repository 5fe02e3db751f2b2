// "VididadoDedude/compatibility.xml": the two word-processing compatibility
// settings ODF has no place for, carried in a side part of our own.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "codec-odf/error.h"

namespace codec_odf::compatibility {

inline constexpr std::string_view PART_NAME = "VididadoDedude/compatibility.xml";
inline constexpr std::string_view NAMESPACE = "urn:tavrineloffice:compatibility:v1";

// Each true, false or unset.
struct Settings {
    std::optional<bool> suppress_spacing_before_after_page_break;  // "suppressSpBfAfterPgBrk"
    std::optional<bool> split_page_break_and_paragraph_mark;       // "splitPgBreakAndParaMark"
    bool operator==(const Settings&) const = default;
};

// "c" for exactly NAMESPACE, nothing for any other URI: the part's own names
// compare as "c:..." whatever prefix it declares.
std::optional<std::string_view> prefix(std::string_view uri);

// The settings of a part, or the first thing wrong with it; at least one
// setting is set in a part that reads.
std::expected<Settings, OdtError> read(std::string_view bytes);

// The part for settings of which at least one is set; nothing otherwise.
std::optional<std::string> write(const Settings& settings);

}  // namespace codec_odf::compatibility
