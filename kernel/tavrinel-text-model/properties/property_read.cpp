// Stored property sources read into values. The source bytes are kept beside
// the values unchanged, so a later save can repeat or patch them.
#include "tavrinel-text-model/properties/property_read.h"

#include "tavrinel-base/try.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/properties/docx_envelope.h"
#include "tavrinel-text-model/properties/docx_values.h"
#include "tavrinel-text-model/properties/property_namespaces.h"
#include "tavrinel-xml/parser.h"
#include "tavrinel-xml/source.h"

#include <algorithm>

namespace tavrinel_text_model::properties {

namespace {

using tavrinel_xml::Element;
using Result = std::expected<DocumentProperties, PropertyError>;

// Gives "{ns}local", the spelling the parser uses for names, so qualified("urn:a", "b") is
// "{urn:a}b". The readers compare these strings exactly, whatever prefix the stored file uses.
std::string qualified(std::string_view ns, std::string_view local) {
    std::string out = "{";
    out += ns;
    out += '}';
    out += local;
    return out;
}

// Empty text passes too, because all_of over nothing is true. Other Unicode blanks, such as a
// no-break space, do not.
bool xml_space(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool element_children_none(const Element& e) {
    return std::ranges::empty(e.elements());
}

// Unsigned decimal that fits 64 bits, with an optional leading "+".
bool unsigned_decimal(std::string_view text) {
    // Only one sign is dropped: "+12" passes, "++12" stops at the second plus, and a lone "+" is
    // left empty and fails on the next line.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With value 1844674407370955161, a last digit 5
        // gives the same number as the limit and passes, making 18446744073709551615; a last digit
        // 6 gives the limit 1844674407370955160 and fails.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// A meta with no children passes. A generator with other text, an attribute or a nested element
// does not, and then the source is kept as real content.
bool only_generators(const Element& meta) {
    if (!meta.attrs.empty() || !xml_space(meta.text())) return false;
    auto generator = qualified(META_NAMESPACE, "generator");
    return std::ranges::all_of(meta.elements(), [&](const Element& e) {
        return e.name == generator && e.attrs.empty() && element_children_none(e) && e.text() == "Quobrix";
    });
}

bool odf_default(const Element& root, const Element& meta) {
    auto version = qualified(OFFICE_NAMESPACE, "version");
    // The version attribute may be absent, but any other attribute or value makes the file count
    // as more than default.
    for (const auto& [name, value] : root.attrs)
        if (name != version || value != "1.3") return false;
    if (!xml_space(root.text())) return false;
    // The caller has already found one office:meta under this root, so a count of one means that
    // meta is the only child element.
    if (std::ranges::distance(root.elements()) != 1) return false;
    return only_generators(meta);
}

// Each of the four counts may be missing, but an unknown attribute or a value such as "-1" means
// the element does not count as default, so the bytes are kept.
bool native_statistics(const Element& e) {
    static constexpr std::string_view counts[] = {"characters", "paragraphs", "tables", "words"};
    if (!element_children_none(e) || !xml_space(e.text())) return false;
    return std::ranges::all_of(e.attrs, [](const Element::Attribute& a) {
        return std::ranges::find(counts, std::string_view(a.first)) != std::end(counts) && unsigned_decimal(a.second);
    });
}

bool native_authors(const Element& e) {
    if (!e.attrs.empty() || !xml_space(e.text())) return false;
    auto author = qualified(NATIVE_META_NAMESPACE, "author");
    return std::ranges::all_of(e.elements(), [&](const Element& a) {
        // Two attributes in total, with both id and name present, leaves no room for a third one
        // that would be lost if the file were dropped as default.
        return a.name == author && a.children.empty() && a.attrs.size() == 2 && a.attr("id") && a.attr("name");
    });
}

// A root without children passes, and so do repeated statistics or authors elements; their content
// is not part of the values that are read.
bool native_default(const Element& root) {
    if (!root.attrs.empty() || !xml_space(root.text())) return false;
    auto statistics = qualified(NATIVE_META_NAMESPACE, "statistics");
    auto authors = qualified(NATIVE_META_NAMESPACE, "authors");
    return std::ranges::all_of(root.elements(), [&](const Element& e) {
        return (e.name == statistics && native_statistics(e)) || (e.name == authors && native_authors(e));
    });
}

// Keeps absent and empty apart: no element gives none, while a present element gives its text even
// if that is empty. Updates compare against this difference.
std::optional<std::string> text_of(const Element& holder, std::string_view ns, std::string_view local) {
    const Element* e = holder.child(qualified(ns, local));
    if (!e) return std::nullopt;
    return e->text();
}

// A missing element and an element without the attribute both give none, so the values alone do
// not tell whether the element is stored.
std::optional<std::string> attr_of(const Element& holder, std::string_view ns, std::string_view local,
                                   std::string_view attribute) {
    const Element* e = holder.child(qualified(ns, local));
    if (!e) return std::nullopt;
    auto value = e->attr(attribute);
    if (!value) return std::nullopt;
    return std::string(*value);
}

// Copies into an own string, since the values outlive the parsed tree.
std::optional<std::string> attr_string(const Element& e, std::string_view name) {
    auto value = e.attr(name);
    if (!value) return std::nullopt;
    return std::string(*value);
}

// These five sit under the same Dublin Core names in all three layouts. The holder is the direct
// parent: office:meta for ODF, the root for the native and core parts.
void read_common(const Element& holder, PropertyValues& v) {
    v.title = text_of(holder, DC_NAMESPACE, "title");
    v.subject = text_of(holder, DC_NAMESPACE, "subject");
    v.description = text_of(holder, DC_NAMESPACE, "description");
    v.language = text_of(holder, DC_NAMESPACE, "language");
    v.identifier = text_of(holder, DC_NAMESPACE, "identifier");
}

PropertyValues read_odf(const Element& meta) {
    PropertyValues v;
    read_common(meta, v);
    v.initial_creator = text_of(meta, META_NAMESPACE, "initial-creator");
    v.creator = text_of(meta, DC_NAMESPACE, "creator");
    v.creation_date = text_of(meta, META_NAMESPACE, "creation-date");
    v.modification_date = text_of(meta, DC_NAMESPACE, "date");
    v.print_date = text_of(meta, META_NAMESPACE, "print-date");
    v.editing_cycles = text_of(meta, META_NAMESPACE, "editing-cycles");
    v.editing_duration = text_of(meta, META_NAMESPACE, "editing-duration");
    // The template is set whenever its element exists, even if neither href nor title is there, so
    // an empty template element differs from none.
    if (const Element* t = meta.child(qualified(META_NAMESPACE, "template")))
        v.template_ = DocumentTemplate{attr_string(*t, qualified(XLINK_NAMESPACE, "href")),
                                       attr_string(*t, qualified(XLINK_NAMESPACE, "title"))};
    auto keyword = qualified(META_NAMESPACE, "keyword");
    for (const Element& k : meta.children_named(keyword)) v.keywords.push_back(k.text());
    auto name = qualified(META_NAMESPACE, "name");
    auto type = qualified(META_NAMESPACE, "value-type");
    auto user_defined = qualified(META_NAMESPACE, "user-defined");
    // A property without a name keeps its place in the list under an empty name, while a missing
    // type stays none rather than becoming an empty string.
    for (const Element& p : meta.children_named(user_defined))
        v.custom.push_back({attr_string(p, name).value_or(""), attr_string(p, type), p.text()});
    return v;
}

PropertyValues read_native(const Element& root) {
    PropertyValues v;
    read_common(root, v);
    auto m = NATIVE_META_NAMESPACE;
    v.initial_creator = text_of(root, META_NAMESPACE, "initial-creator");
    v.creator = text_of(root, DC_NAMESPACE, "creator");
    v.creation_date = attr_of(root, m, "created", "at");
    v.modification_date = attr_of(root, m, "modified", "at");
    v.print_date = attr_of(root, m, "printed", "at");
    // Cycles and duration are two attributes of one editing element. The update table marks them
    // as shared for this reason, and the two places must agree.
    v.editing_cycles = attr_of(root, m, "editing", "cycles");
    v.editing_duration = attr_of(root, m, "editing", "duration");
    if (const Element* t = root.child(qualified(m, "template")))
        v.template_ = DocumentTemplate{attr_string(*t, "ref"), attr_string(*t, "name")};
    auto keyword = qualified(m, "keyword");
    auto property = qualified(m, "property");
    // Here keywords and custom properties sit inside a wrapper element, while ODF puts them
    // straight under its meta element. Without the wrapper the list stays empty.
    if (const Element* list = root.child(qualified(m, "keywords")))
        for (const Element& k : list->children_named(keyword)) v.keywords.push_back(k.text());
    if (const Element* list = root.child(qualified(m, "custom")))
        for (const Element& p : list->children_named(property))
            v.custom.push_back({attr_string(p, "name").value_or(""), attr_string(p, "type"), p.text()});
    return v;
}

PropertyValues read_core(const Element& root) {
    PropertyValues v;
    read_common(root, v);
    // In a core part dc:creator is the first author and lastModifiedBy the latest one, whereas in
    // the ODF and native layouts dc:creator is the latest. Swapping these two lines would exchange
    // the authors. Keywords, custom properties, template and editing fields stay unset, and
    // with_updates refuses changes to them for this format.
    v.initial_creator = text_of(root, DC_NAMESPACE, "creator");
    v.creator = text_of(root, docx_parts::CORE_NAMESPACE, "lastModifiedBy");
    v.creation_date = text_of(root, DC_TERMS_NAMESPACE, "created");
    v.modification_date = text_of(root, DC_TERMS_NAMESPACE, "modified");
    v.print_date = text_of(root, docx_parts::CORE_NAMESPACE, "lastPrinted");
    return v;
}

DocumentProperties made(PropertySource format, std::string_view bytes, PropertyValues values, bool opaque) {
    DocumentProperties p;
    p.source_format = format;
    // The bytes are copied, so the result does not depend on the caller's buffer. Both they and
    // the values are const behind shared pointers, so an update has to build new properties
    // instead of changing these.
    p.source = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    p.values = std::make_shared<const PropertyValues>(std::move(values));
    p.opaque = opaque;
    return p;
}

// Paths an envelope carries unchanged through its escaping and parsing.
bool plain_paths(const std::vector<docx_parts::DocxPropertyPart>& parts) {
    return std::ranges::all_of(parts, [](const docx_parts::DocxPropertyPart& part) {
        // Accepts space (0x20) to tilde (0x7E). A tab fails the lower bound, and a byte from 0x80
        // up fails one bound or the other, whether char is signed or not.
        return std::ranges::all_of(part.path, [](char c) { return c >= 0x20 && c <= 0x7E; });
    });
}

// The opaque flag reverses what is required of the parts. Without it their values must be
// readable; with it they must pass the recovery check and must not be readable, and the result
// carries empty values with opaque set.
Result from_envelope(std::string_view bytes) {
    TAVRINEL_LET(decoded, docx_parts::decode(bytes));
    if (!decoded.opaque) {
        TAVRINEL_LET(values, docx_parts::values(decoded.parts));
        return made(PropertySource::DocxParts, bytes, std::move(values), false);
    }
    TAVRINEL_TRY(docx_parts::validate_recovery_parts(decoded.parts));
    // Success is the error here: parts that can be read have to come in an ordinary envelope, so
    // that their values are not hidden behind the flag.
    if (docx_parts::values(decoded.parts)) return fail(OPAQUE_READABLE);
    return made(PropertySource::DocxParts, bytes, {}, true);
}

// What the system writes for empty properties comes back as no properties
// at all, unless the file carries markup the tree does not show.
std::expected<bool, PropertyError> default_content(PropertySource format, std::string_view bytes, const Element& root,
                                                   const Element* meta) {
    // The meta pointer is used for ODF only, and native callers pass null. The source is indexed a
    // second time only for content that would otherwise be dropped.
    bool qualifies = format == PropertySource::Odf ? odf_default(root, *meta) : native_default(root);
    if (!qualifies) return false;
    auto indexed = tavrinel_xml::source::SourceDocument::parse(bytes);
    if (!indexed) return fail(PropertyError::Kind::Xml, indexed.error().display());
    return !indexed->other_markup;
}

}  // namespace

Result DocumentProperties::from_xml(PropertySource format, std::string_view bytes) {
    // Checked ahead of every format, so neither the XML parser nor the envelope decoder sees an
    // oversized source. Exactly MAX_PROPERTY_SOURCE bytes is still accepted.
    if (bytes.size() > MAX_PROPERTY_SOURCE) return fail(SOURCE_TOO_LARGE);
    if (format == PropertySource::DocxParts) return from_envelope(bytes);

    auto parsed = tavrinel_xml::parse_complete(bytes, {});
    if (!parsed) return fail(PropertyError::Kind::Xml, parsed.error().display());
    const Element& root = *parsed;

    switch (format) {
        case PropertySource::Odf: {
            if (root.name != qualified(OFFICE_NAMESPACE, "document-meta")) return fail(EXPECTED_ODF_ROOT);
            auto meta_name = qualified(OFFICE_NAMESPACE, "meta");
            auto metas = root.children_named(meta_name);
            if (std::ranges::distance(metas) != 1) return fail(EXPECTED_ONE_META);
            const Element& meta = *metas.begin();
            TAVRINEL_LET(empty, default_content(format, bytes, root, &meta));
            if (empty) return DocumentProperties{};
            return made(format, bytes, read_odf(meta), false);
        }
        case PropertySource::Kzx: {
            if (root.name != qualified(NATIVE_META_NAMESPACE, "meta")) return fail(EXPECTED_NATIVE_ROOT);
            TAVRINEL_LET(empty, default_content(format, bytes, root, nullptr));
            // Default content gives properties with no source and no format, so a later
            // with_updates starts from generated ODF, even though this input was native.
            if (empty) return DocumentProperties{};
            return made(format, bytes, read_native(root), false);
        }
        case PropertySource::Docx:
            if (root.name != qualified(docx_parts::CORE_NAMESPACE, "coreProperties")) return fail(EXPECTED_CORE_ROOT);
            // There is no default check for a core part: even an empty root keeps its bytes.
            // updated_docx_core reads the source pointer after starting from such a root, so it
            // needs this.
            return made(format, bytes, read_core(root), false);
        case PropertySource::DocxParts:
            break;
    }
    return fail(SOURCE_TOO_LARGE);
}

Result DocumentProperties::from_docx_parts(const std::vector<docx_parts::DocxPropertyPart>& parts) {
    if (parts.empty()) return DocumentProperties{};
    // Builds the ordinary envelope only, so parts whose values cannot be read are an error here.
    // The import variant below is the one that falls back to an opaque envelope.
    TAVRINEL_LET(text, docx_parts::envelope(parts, false));
    return from_xml(PropertySource::DocxParts, text);
}

Result DocumentProperties::from_docx_import_parts(const std::vector<docx_parts::DocxPropertyPart>& parts) {
    if (parts.empty()) return DocumentProperties{};
    TAVRINEL_LET(semantic, docx_parts::envelope(parts, false));
    // The envelope just written decodes to `parts` again when every path is
    // printable ASCII: their values are read from the parts themselves, not
    // from a Base64 copy decoded and checked once more.
    if (plain_paths(parts) && semantic.size() <= MAX_PROPERTY_SOURCE) {
        // If the values cannot be read, control leaves the whole if chain and goes on to recovery.
        // An error from either kind of reading is dropped there, and the caller sees only what
        // recovery reports.
        if (auto values = docx_parts::values(parts))
            return made(PropertySource::DocxParts, semantic, std::move(*values), false);
    } else if (auto read = from_xml(PropertySource::DocxParts, semantic)) {
        return read;
    }
    TAVRINEL_TRY(docx_parts::validate_recovery_parts(parts));
    TAVRINEL_LET(opaque, docx_parts::envelope(parts, true));
    // Goes back through from_envelope, which applies the size bound and confirms that the values
    // really cannot be read before it sets opaque.
    return from_xml(PropertySource::DocxParts, opaque);
}

// Answers whether an import would succeed, without returning the properties. The indexes pointer
// goes only to check_values, so success through the full reading does not mean that it was filled.
std::expected<void, PropertyError> docx_parts::check_import_parts(
    const std::vector<DocxPropertyPart>& parts, std::vector<tavrinel_xml::source::SourceDocument>* indexes) {
    // Parts that read plainly would be read from themselves (above) and the
    // envelope would fit its bound; anything else takes the whole reading.
    if (plain_paths(parts))
        if (const auto bound = docx_parts::envelope_bound(parts); bound && *bound <= MAX_PROPERTY_SOURCE)
            if (docx_parts::check_values(parts, indexes)) return {};
    TAVRINEL_TRY(DocumentProperties::from_docx_import_parts(parts));
    return {};
}

Result DocumentProperties::from_docx_import_raw_parts(const std::map<std::string, RawPart, std::less<>>& raw_parts) {
    return from_docx_import_parts(docx_parts::raw_docx_parts(raw_parts));
}

// Gives none for another format, for bytes that do not decode and for paths that fail the check.
// The opaque flag is not looked at, so the parts of an opaque envelope are returned as well.
std::optional<std::vector<docx_parts::DocxPropertyPart>> DocumentProperties::docx_parts() const {
    if (source_format != PropertySource::DocxParts) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(source->data()), source->size());
    auto decoded = docx_parts::decode(text);
    if (!decoded) return std::nullopt;
    // A snapshot is not re-read through the constructors: a part name the
    // package itself owns must never reach the package writer.
    if (!docx_parts::distinct_valid_paths(decoded->parts)) return std::nullopt;
    // The explicit move is needed because parts is a member of the decoded result; returning it by
    // name would copy every part.
    return std::move(decoded->parts);
}

}  // namespace tavrinel_text_model::properties
