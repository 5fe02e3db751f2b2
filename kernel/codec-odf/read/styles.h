// The reader's style registry: the style-like definitions of the content and
// styles parts, kept as parsed elements and looked up by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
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

// Which part a list of automatic styles came from.
using Origin = std::uint8_t;
inline constexpr Origin CONTENT_PART = 0;
inline constexpr Origin STYLES_PART = 1;

// A style by family ("paragraph", "text", ...) and name, as written.
using StyleKey = std::pair<std::string, std::string>;

// Every entry is a complete copy of its element; references between entries
// stay texts inside them. Filled before the body is read, then only read.
struct Styles {
    // The "style:name" of the first named "style:master-page".
    std::optional<std::string> first_master_page;
    std::optional<tavrinel_xml::Element> outline_style;
    // Every "style:style" of "office:styles".
    std::map<StyleKey, tavrinel_xml::Element, std::less<>> common;
    // Every "style:style" of "office:automatic-styles", by origin.
    std::map<StyleKey, tavrinel_xml::Element, std::less<>> automatic[2];
    std::map<std::string, tavrinel_xml::Element, std::less<>> master_pages;
    std::map<std::string, tavrinel_xml::Element, std::less<>> page_layouts;
    // "draw:fill-image" name to its picture's "xlink:href".
    std::map<std::string, std::string, std::less<>> fill_images;
    std::map<std::pair<Scope, std::string>, tavrinel_xml::Element, std::less<>> list_styles;
    // "style:font-face" name to its "svg:font-family", quotes trimmed.
    std::map<std::string, std::string, std::less<>> font_faces;
    // Data styles (number:date-style and the like) under (scope, name), each
    // list in document order.
    std::map<std::pair<Scope, std::string>, std::vector<tavrinel_xml::Element>, std::less<>> data_styles;

    // A parent chain longer than this is a cycle or an attack.
    static constexpr std::size_t MAX_PARENT_CHAIN = 32;

    // The style sheet's identifier of a style as seen from a part:
    // "odt:0:paragraph:P1" for an automatic style of that origin,
    // "odt:paragraph:Standard" otherwise, defined or not.
    std::string id(Origin origin, std::string_view family, std::string_view name) const;
    // The style and its ancestors, the most distant first; parents are looked
    // up among the common styles only, and a missing one ends the chain.
    std::expected<std::vector<tavrinel_xml::Element>, OdtError> chain(Origin origin, std::string_view family,
                                                                      std::string_view name) const;
    // `chain` without the copies, for the lookups of every paragraph and span;
    // valid while the registry is not changed.
    std::expected<std::vector<const tavrinel_xml::Element*>, OdtError> lineage(Origin origin, std::string_view family,
                                                                               std::string_view name) const;
    // The style a part sees under this family and name: its own automatic
    // style first, then the common one; nothing when neither exists.
    const tavrinel_xml::Element* find(Origin origin, std::string_view family, std::string_view name) const;
    // One property element merged along the chain: the nearest style wins
    // attribute by attribute (an overridden attribute moves to the end), and
    // the children come whole from the nearest style that has any. Without a
    // name, the bare element.
    std::expected<tavrinel_xml::Element, OdtError> props(Origin origin, std::string_view family,
                                                         std::optional<std::string_view> name,
                                                         std::string_view property) const;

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

// The styles whose parent is defined nowhere, as (family, parent name), in
// the registry's key order, one at a time.
class MissingParents {
  public:
    using Known = std::function<bool(const StyleKey&)>;
    MissingParents(const std::map<StyleKey, tavrinel_xml::Element, std::less<>>& styles, Known known)
        : styles_(styles), at_(styles.begin()), known_(std::move(known)) {}
    std::optional<StyleKey> next();

  private:
    const std::map<StyleKey, tavrinel_xml::Element, std::less<>>& styles_;
    std::map<StyleKey, tavrinel_xml::Element, std::less<>>::const_iterator at_;
    Known known_;
};

}  // namespace codec_odf::read::styles
