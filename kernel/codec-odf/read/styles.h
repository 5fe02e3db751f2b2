// The reader's style registry: the style-like definitions of the content and
// styles parts, kept as parsed elements and looked up by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec-odf/error.h"
#include "tavrinel-xml/element.h"

namespace codec_odf::read::styles {

// Where a list or data style was defined: the automatic styles of the content
// part (0) or of the styles part (1), or the common styles (2).
using Scope = std::uint8_t;
inline constexpr Scope CONTENT_AUTOMATIC = 0;
inline constexpr Scope STYLES_AUTOMATIC = 1;
inline constexpr Scope COMMON = 2;

struct Styles {
    // Data styles (number:date-style and the like) under (scope, name), each
    // list in document order.
    std::map<std::pair<Scope, std::string>, std::vector<tavrinel_xml::Element>, std::less<>> data_styles;

    // A chain of conditions deeper than this, or more styles than the next
    // limit in one field, is a cycle or an attack, not a format anyone made.
    static constexpr std::size_t MAX_DATA_STYLE_CHAIN = 32;
    static constexpr std::size_t MAX_DATA_STYLES = 256;

    // The data style `name` seen from `scope` (falling back to the common
    // styles), with every style its conditions apply: those first, each once,
    // in depth-first order of first reference. `filter` picks among several
    // kinds filed under one name by element name.
    std::expected<std::vector<tavrinel_xml::Element>, OdtError> field_formats(
        Scope scope, std::string_view name, std::optional<std::string_view> filter) const;

  private:
    struct Walk {
        std::set<std::string, std::less<>> in_progress;
        std::set<std::string, std::less<>> done;
        std::vector<tavrinel_xml::Element> out;
    };
    std::expected<void, OdtError> visit(Scope scope, std::string_view name, std::optional<std::string_view> filter,
                                        Walk& walk) const;
};

}  // namespace codec_odf::read::styles
