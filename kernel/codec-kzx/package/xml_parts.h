#pragma once
// What the package needs of the document's XML parts: how to build them,
// serialise an element, and read each part back into a document. The
// package stores, verifies and orders the parts; it interprets none of them.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codec-kzx/package/part.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"
#include "tavrinel-xml/parser.h"

namespace codec_kzx {

struct XmlParts {
    using Document = tavrinel_text_model::Document;
    using Element = tavrinel_xml::Element;

    // "meta.xml", "settings.xml", "styles.xml", "content.xml" and, when the
    // document has comments, "comments.xml", in that order and serialised.
    std::function<std::vector<Part>(const Document&, const WriteOptions&, const MediaRenames&)> build;
    // The metadata reader's error text for a written "meta.xml", if any.
    std::function<std::optional<std::string>(std::span<const std::uint8_t>)> check_meta;
    // A whole part: declaration, the element written pretty, a final line feed.
    std::function<std::string(const Element&)> document;

    // The canonical prefix of a namespace URI, for every parse of a part.
    tavrinel_xml::PrefixMapper prefix_of;
    // The ODF field reader's error text for a "t:odf-field", if any.
    std::function<std::optional<std::string>(const Element&)> check_odf_field;
    // Whether a "g:image" crop value parses.
    std::function<bool(std::string_view)> crop_parses;

    // Forgets the hashed style identifiers of an earlier read on this thread.
    std::function<void()> reset_style_ids;
    std::function<void(const Element&, Document&)> read_styles;
    std::function<void(const Element&, Document&)> read_settings;
    std::function<void(const Element&, Document&)> read_content;
    // Replaces the document's properties; returns the parsed metadata element.
    std::function<std::expected<Element, std::string>(std::span<const std::uint8_t>, Document&)> read_meta;
    // The comment authors come from the metadata element, when there is one.
    std::function<void(const Element& comments, const Element* meta, Document&)> read_comments;
};

}  // namespace codec_kzx
