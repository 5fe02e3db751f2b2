// The XML parts of a native package as the package layer sees them: a
// document written to named part texts, and named part texts read back into
// a document. Every error is a text the package reports as its XML error.
#pragma once

#include "codec-kzx/parts/content.h"
#include "codec-kzx/parts/metadata.h"
#include "tavrinel-text-model/document.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace codec_kzx::parts {

using metadata::MetaOptions;
using tavrinel_text_model::Document;
using xml::Element;

inline constexpr std::string_view META = "meta.xml";
inline constexpr std::string_view SETTINGS = "settings.xml";
inline constexpr std::string_view STYLES = "styles.xml";
inline constexpr std::string_view CONTENT = "content.xml";
inline constexpr std::string_view COMMENTS = "comments.xml";
// Media type of every XML part.
inline constexpr std::string_view XML_TYPE = "application/xml";

inline constexpr std::string_view DUPLICATE_ODF_FIELD = "duplicate ODF field metadata";
inline constexpr std::string_view BAD_CROP = "g:image crop requires four signed L/T/R/B integers in 1/1000 percent";

struct XmlPart {
    std::string_view name;
    std::string bytes;
};

// meta.xml, settings.xml, styles.xml, content.xml and, when the document has
// comments, comments.xml, in package order, each a whole XML document.
// `media_names` maps media keys of the model to their names in the package.
std::vector<XmlPart> write_xml_parts(const Document& doc, const content::NameMap& media_names,
                                     const MetaOptions& options = {});

// Parses a part with the canonical prefixes and refuses preserved field
// metadata or picture crops that do not check; the parse error is its
// structure form ("XmlError { message: ..., at: ... }").
std::expected<Element, std::string> parse_part(std::string_view bytes);
std::expected<void, std::string> validate_part(const Element& root);

// Reading one part at a time, in the order a package is read: first
// xml::set_style_ids({}), then styles (which installs the thread's hashed
// style ids), settings, content, metadata, and comments with the metadata
// root for their authors. All on one thread.
std::expected<void, std::string> read_styles_part(std::string_view bytes, Document& doc);
std::expected<void, std::string> read_settings_part(std::string_view bytes, Document& doc);
std::expected<void, std::string> read_content_part(std::string_view bytes, Document& doc);
// Replaces the document's properties; gives the parsed root and any warning.
std::expected<metadata::MetaRead, std::string> read_meta_part(std::string_view bytes, Document& doc);
std::expected<void, std::string> read_comments_part(std::string_view bytes, const Element* meta_root, Document& doc);

struct PartBytes {
    std::optional<std::string_view> meta;
    std::optional<std::string_view> settings;
    std::optional<std::string_view> styles;
    std::optional<std::string_view> content;
    std::optional<std::string_view> comments;
};

struct ReadReport {
    std::vector<std::string> warnings;
};

// All present parts in that order, into a document that starts empty.
std::expected<ReadReport, std::string> read_xml_parts(const PartBytes& parts, Document& doc);

}  // namespace codec_kzx::parts
