/*
 * Turns a document into named XML texts and reads such texts back. On writing, other modules build
 * one element tree for each part, and part_text declares its namespaces and serialises it. On
 * reading, parse_part parses the bytes and checks the whole tree before a module copies it into
 * the document; metadata goes through its own reader instead. The readers fill one shared Document
 * and depend on the style ids held by xml::set_style_ids, so read_xml_parts fixes their order. The
 * first error ends the read, and what earlier parts stored in the document stays there.
 */
#include "codec-kzx/parts/xml_parts.h"

#include "codec-kzx/parts/comments.h"
#include "codec-kzx/parts/fields.h"
#include "codec-kzx/parts/graphics.h"
#include "codec-kzx/parts/settings.h"
#include "codec-kzx/parts/styles.h"
#include "tavrinel-base/try.h"

#include <sstream>

namespace codec_kzx::parts {

namespace {

// Prefixes declared on the root of each part. The comments part has no list of its own and is
// written with CONTENT_NS.
constexpr std::string_view META_NS[] = {"m", "dc"};
constexpr std::string_view SETTINGS_NS[] = {"m"};
constexpr std::string_view STYLES_NS[] = {"m", "t", "tb"};
constexpr std::string_view CONTENT_NS[] = {"m", "w", "t", "tb", "g"};

std::string part_text(Element root, std::span<const std::string_view> prefixes) {
    return xml::document(xml::with_ns(std::move(root), prefixes));
}

// Walks the tree depth first, one call per nesting level, and stops at the first error. A field
// start without ODF metadata passes, a single one must be readable, and two are refused before
// either is read.
std::expected<void, std::string> check_tree(const Element& e) {
    if (e.name == "t:field-start") {
        auto odf = e.children_named("t:odf-field");
        auto count = std::ranges::distance(odf);
        if (count > 1) return std::unexpected(std::string(DUPLICATE_ODF_FIELD));
        if (count == 1)
            if (auto field = content::read_odf_field(*odf.begin()); !field) return std::unexpected(field.error());
    }
    for (const Element& c : e.elements())
        if (auto checked = check_tree(c); !checked) return checked;
    return {};
}

// An image without a crop attribute passes; one is refused only when the attribute is present and
// image_crop gives no value for it.
std::expected<void, std::string> check_crops(const Element& e) {
    if (e.name == "g:image")
        if (auto crop = e.attr("crop"); crop && !content::image_crop(*crop))
            return std::unexpected(std::string(BAD_CROP));
    for (const Element& c : e.elements())
        if (auto checked = check_crops(c); !checked) return checked;
    return {};
}

}  // namespace

std::vector<XmlPart> write_xml_parts(const Document& doc, const content::NameMap& media_names,
                                     const MetaOptions& options) {
    std::vector<XmlPart> out;
    out.push_back({META, part_text(metadata::meta_el(doc, options), META_NS)});
    out.push_back({SETTINGS, part_text(styles::settings_el(doc.settings, media_names), SETTINGS_NS)});
    out.push_back({STYLES, part_text(styles::styles_el(doc.styles, doc.numbering.abstracts), STYLES_NS)});
    out.push_back({CONTENT, part_text(content::document_el(doc, media_names), CONTENT_NS)});
    // A document without comments gets no comments part, which read_xml_parts accepts as an absent
    // optional.
    if (!doc.comments.empty())
        out.push_back({COMMENTS, part_text(comments::comments_el(doc, media_names), CONTENT_NS)});
    return out;
}

std::expected<Element, std::string> parse_part(std::string_view bytes) {
    auto parsed = tavrinel_xml::parse(bytes, xml::prefix_mapper());
    if (!parsed) {
        std::ostringstream debug;
        debug << parsed.error();
        return std::unexpected(debug.str());
    }
    // The modules that take the tree next hand no error back to the functions below, so bad field
    // metadata and crops have to be refused here.
    TAVRINEL_TRY(check_tree(*parsed));
    TAVRINEL_TRY(check_crops(*parsed));
    return std::move(*parsed);
}

std::expected<void, std::string> validate_part(const Element& root) {
    if (auto checked = check_tree(root); !checked) return checked;
    return check_crops(root);
}

std::expected<void, std::string> read_styles_part(std::string_view bytes, Document& doc) {
    TAVRINEL_LET(root, parse_part(bytes));
    styles::read_styles(root, doc.styles, doc.numbering);
    return {};
}

std::expected<void, std::string> read_settings_part(std::string_view bytes, Document& doc) {
    TAVRINEL_LET(root, parse_part(bytes));
    doc.settings = styles::read_settings(root);
    return {};
}

std::expected<void, std::string> read_content_part(std::string_view bytes, Document& doc) {
    TAVRINEL_LET(root, parse_part(bytes));
    content::read_document(root, doc);
    return {};
}

std::expected<metadata::MetaRead, std::string> read_meta_part(std::string_view bytes, Document& doc) {
    // Properties are replaced only when the read succeeds. They are copied rather than moved,
    // since the caller receives the same result.
    auto read = metadata::read(bytes);
    if (read) doc.properties = read->properties;
    return read;
}

// Author data lives in the metadata part. With a null meta_root the comments are still read,
// against an empty author map.
std::expected<void, std::string> read_comments_part(std::string_view bytes, const Element* meta_root, Document& doc) {
    TAVRINEL_LET(root, parse_part(bytes));
    doc.comments =
        comments::read_comments(root, meta_root ? comments::read_authors(*meta_root) : comments::AuthorMap{});
    return {};
}

std::expected<ReadReport, std::string> read_xml_parts(const PartBytes& parts, Document& doc) {
    ReadReport report;
    // Drops ids left by an earlier package; otherwise a package with no styles part would be read
    // against them.
    xml::set_style_ids({});
    if (parts.styles) TAVRINEL_TRY(read_styles_part(*parts.styles, doc));
    if (parts.settings) TAVRINEL_TRY(read_settings_part(*parts.settings, doc));
    if (parts.content) TAVRINEL_TRY(read_content_part(*parts.content, doc));
    // Declared outside the block because the comments reader below takes a pointer to its root,
    // which must still be alive then.
    std::optional<metadata::MetaRead> meta;
    if (parts.meta) {
        TAVRINEL_LET(r, read_meta_part(*parts.meta, doc));
        // The warning is taken before r is moved from on the next line. A warning does not stop
        // the read.
        if (r.warning) report.warnings.push_back(*r.warning);
        meta = std::move(r);
    }
    if (parts.comments) TAVRINEL_TRY(read_comments_part(*parts.comments, meta ? &meta->root : nullptr, doc));
    return report;
}

}  // namespace codec_kzx::parts
