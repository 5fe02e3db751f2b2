/*
 * Applies requested property changes to stored XML by patching byte spans, then reads the patched
 * bytes again to get the new values. with_updates first turns away what the format cannot hold,
 * and plan_of reduces the request to real differences. patched_source then collects replacements
 * against a single index of the old text and applies them together. A table of fields says where
 * each layout keeps each scalar, and its places must match those the readers use. DOCX envelopes
 * go to their own update code, while a single core part takes the same path as the other formats.
 */
#include "tavrinel-text-model/properties/property_updates.h"

#include "tavrinel-base/try.h"
#include "tavrinel-text-model/properties/docx_property_roles.h"
#include "tavrinel-text-model/properties/docx_update.h"
#include "tavrinel-text-model/properties/property_namespaces.h"
#include "tavrinel-text-model/properties/property_patch.h"

#include <map>
#include <utility>

namespace tavrinel_text_model::properties {

using edit::Replacements;

namespace {

using docx_parts::CORE_NAMESPACE;

enum class Layout : std::uint8_t { Odf, Native, DocxCore };

// Where one layout keeps a field. With no attribute the value is the text of the element;
// otherwise it is that attribute, and the text plays no part.
struct Location {
    std::string_view ns;
    std::string_view local;
    std::optional<std::string_view> attribute;
    // Set when the element also holds another field. Clearing then removes just the attribute,
    // since removing the element would take the other value with it.
    bool shared = false;
};

constexpr Location text(std::string_view ns, std::string_view local) {
    return {ns, local, std::nullopt, false};
}
constexpr Location attribute(std::string_view ns, std::string_view local, std::string_view name, bool shared = false) {
    return {ns, local, name, shared};
}

// Ties a requested change to its current value and its places through member pointers, so one loop
// serves all scalars. A change has two levels: the outer optional says whether it was asked for,
// the inner one holds the new value or none to clear it. A scalar left out of the table is ignored
// by both empty() and plan_of.
struct Field {
    Change<std::string> PropertyUpdates::*change;
    std::optional<std::string> PropertyValues::*value;
    Location odf;
    Location native;
    std::optional<Location> docx;  // none: the core part has no place for it
};

// In the order the scalar changes are applied.
const Field FIELDS[] = {
    {&PropertyUpdates::title, &PropertyValues::title, text(DC_NAMESPACE, "title"), text(DC_NAMESPACE, "title"),
     text(DC_NAMESPACE, "title")},
    {&PropertyUpdates::subject, &PropertyValues::subject, text(DC_NAMESPACE, "subject"), text(DC_NAMESPACE, "subject"),
     text(DC_NAMESPACE, "subject")},
    {&PropertyUpdates::description, &PropertyValues::description, text(DC_NAMESPACE, "description"),
     text(DC_NAMESPACE, "description"), text(DC_NAMESPACE, "description")},
    {&PropertyUpdates::language, &PropertyValues::language, text(DC_NAMESPACE, "language"),
     text(DC_NAMESPACE, "language"), text(DC_NAMESPACE, "language")},
    {&PropertyUpdates::identifier, &PropertyValues::identifier, text(DC_NAMESPACE, "identifier"),
     text(DC_NAMESPACE, "identifier"), text(DC_NAMESPACE, "identifier")},
    {&PropertyUpdates::initial_creator, &PropertyValues::initial_creator, text(META_NAMESPACE, "initial-creator"),
     text(META_NAMESPACE, "initial-creator"), text(DC_NAMESPACE, "creator")},
    {&PropertyUpdates::creator, &PropertyValues::creator, text(DC_NAMESPACE, "creator"), text(DC_NAMESPACE, "creator"),
     text(CORE_NAMESPACE, "lastModifiedBy")},
    {&PropertyUpdates::creation_date, &PropertyValues::creation_date, text(META_NAMESPACE, "creation-date"),
     attribute(NATIVE_META_NAMESPACE, "created", "at"), text(DC_TERMS_NAMESPACE, "created")},
    {&PropertyUpdates::modification_date, &PropertyValues::modification_date, text(DC_NAMESPACE, "date"),
     attribute(NATIVE_META_NAMESPACE, "modified", "at"), text(DC_TERMS_NAMESPACE, "modified")},
    {&PropertyUpdates::print_date, &PropertyValues::print_date, text(META_NAMESPACE, "print-date"),
     attribute(NATIVE_META_NAMESPACE, "printed", "at"), text(CORE_NAMESPACE, "lastPrinted")},
    {&PropertyUpdates::editing_cycles, &PropertyValues::editing_cycles, text(META_NAMESPACE, "editing-cycles"),
     attribute(NATIVE_META_NAMESPACE, "editing", "cycles", true), std::nullopt},
    {&PropertyUpdates::editing_duration, &PropertyValues::editing_duration, text(META_NAMESPACE, "editing-duration"),
     attribute(NATIVE_META_NAMESPACE, "editing", "duration", true), std::nullopt},
};

Layout layout_of(PropertySource format) {
    switch (format) {
        case PropertySource::Kzx:
            return Layout::Native;
        case PropertySource::Docx:
            return Layout::DocxCore;
        default:
            // Covers ODF, which also stands in for properties without a source. An envelope does
            // not get this far, as with_updates hands it on earlier.
            return Layout::Odf;
    }
}

const Location& location_of(const Field& f, Layout layout) {
    switch (layout) {
        case Layout::Native:
            return f.native;
        case Layout::DocxCore:
            // The editing fields have no core location, so this relies on with_updates refusing
            // them for a core part and on plan_of skipping fields that were not requested.
            return *f.docx;
        default:
            return f.odf;
    }
}

std::unexpected<PropertyError> failed(const PropertyMessage& message) {
    return fail(message);
}
std::unexpected<PropertyError> failed(const tavrinel_xml::XmlError& e) {
    return fail(PropertyError::Kind::Xml, e.display());
}

}  // namespace

// A request to clear a field counts as a change, because its outer optional is set. Nothing is
// compared with current values, which suits opaque properties, whose values are not known.
bool PropertyUpdates::empty() const {
    for (const auto& f : FIELDS)
        if ((this->*f.change).has_value()) return false;
    return !template_ && !keywords && !custom;
}

namespace {

// The request after the cheap checks: what actually changes.
struct Plan {
    Layout layout = Layout::Odf;
    std::vector<edit::Update> scalars;
    bool keywords = false;
    bool custom = false;
    bool template_ = false;
};

std::expected<Plan, PropertyError> plan_of(const PropertyValues& current, const PropertyUpdates& u, Layout layout) {
    Plan plan;
    plan.layout = layout;
    for (const auto& f : FIELDS) {
        const auto& change = u.*f.change;
        // Drops requests that repeat the current value, so setting title "A" over "A", or clearing
        // an absent title, leaves no scalar in the plan and no edit to the bytes.
        if (!change || *change == current.*f.value) continue;
        const auto& at = location_of(f, layout);
        plan.scalars.push_back({at.ns, at.local, at.attribute, at.shared, *change});
    }
    auto keywords = edit::list_changed(u.keywords, current.keywords);
    if (!keywords) return std::unexpected(std::move(keywords.error()));
    auto custom = edit::list_changed(u.custom, current.custom);
    if (!custom) return std::unexpected(std::move(custom.error()));
    plan.keywords = *keywords;
    plan.custom = *custom;
    // None as the new template means removal and differs from a stored one, so it is planned; an
    // outer none means the template was not mentioned.
    plan.template_ = u.template_ && *u.template_ != current.template_;
    return plan;
}

// Everything one update collects before the replacements are applied.
struct Patch {
    // Held by reference: the index must outlive the patch, and element numbers and spans below are
    // meaningful only for this document.
    const edit::SourceDocument& doc;
    std::size_t container;
    edit::Prefixes reserved;
    Replacements out;
    // Text of elements to be added. It is gathered here and inserted in one go at the end, instead
    // of as several insertions into the same container.
    std::string new_markup;
};

std::expected<void, PropertyError> patch_scalar(
    Patch& p, const edit::Update& u,
    std::map<std::pair<std::string, std::string>, std::vector<const edit::Update*>>& missing) {
    TAVRINEL_LET(found, edit::unique(p.doc, p.container, u.ns, u.local));
    if (!found) {
        // Clearing something that is not stored needs no edit. The pointers kept here refer to
        // entries of the plan, whose list must not change until the new elements are written.
        if (u.value) missing[{std::string(u.ns), std::string(u.local)}].push_back(&u);
        return {};
    }
    std::size_t element = *found;
    // Clearing an unshared field removes its whole element even if the value is an attribute:
    // clearing the native print date drops the printed element. For a shared one the attribute
    // edit below, with no value, does the removal.
    if (!u.value && !u.shared) {
        p.out.push_back({p.doc.elements[element].span, ""});
        return {};
    }
    if (u.attribute)
        return edit::attrs_patch(p.doc, element, {{"", std::string(*u.attribute), u.value}}, p.reserved, p.out);
    // The value is present here: a clearing request has either returned above or, being shared,
    // has an attribute. A shared location without an attribute would break this.
    TAVRINEL_TRY(edit::text_patch(p.doc, element, *u.value, p.out));
    // Dates in the dcterms namespace also carry a type on the element, so new text alone is not
    // enough for them.
    if (u.ns == DC_TERMS_NAMESPACE) return edit::date_type(p.doc, element, p.reserved, p.out);
    return {};
}

// Fields that share an element become one new element.
std::expected<void, PropertyError> new_scalar_elements(
    Patch& p, const std::map<std::pair<std::string, std::string>, std::vector<const edit::Update*>>& missing) {
    // If editing is not stored, cycles "3" and duration "PT5M" share one key and become one
    // element with two attributes. Two elements would not work, as the reader looks up a single
    // child. The map orders new elements by namespace and name, not by the field table.
    for (const auto& [name, updates] : missing) {
        std::vector<edit::AttributeEdit> attributes;
        for (const auto* u : updates)
            if (u->attribute) attributes.push_back({"", std::string(*u->attribute), u->value});
        std::optional<std::string> text;
        // Looking at the first update is enough, since in every layout an element that holds its
        // value as text belongs to one field.
        if (!updates.front()->attribute) text = updates.front()->value;
        TAVRINEL_LET(markup, edit::new_element(p.doc, p.container, name.first, name.second, attributes, text,
                                               p.reserved, name.first == DC_TERMS_NAMESPACE));
        p.new_markup += markup;
    }
    return {};
}

// None means the attribute is absent, while one made only of blanks gives an empty string;
// patch_template treats these two cases differently.
std::optional<std::string> trimmed_attribute(const tavrinel_xml::source::SourceDocument& doc,
                                             const tavrinel_xml::source::SourceElement& e, std::string_view expanded) {
    for (const auto& a : e.attributes) {
        if (a.expanded != expanded) continue;
        std::string value = doc.value(a);
        std::string_view v = value;
        auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (!v.empty() && blank(v.front())) v.remove_prefix(1);
        while (!v.empty() && blank(v.back())) v.remove_suffix(1);
        return std::string(v);
    }
    return std::nullopt;
}

std::expected<void, PropertyError> patch_template(Patch& p, Layout layout,
                                                  const std::optional<DocumentTemplate>& wanted) {
    bool native = layout == Layout::Native;
    TAVRINEL_LET(found, edit::unique(p.doc, p.container, native ? NATIVE_META_NAMESPACE : META_NAMESPACE, "template"));
    if (!wanted) {
        if (found) p.out.push_back({p.doc.elements[*found].span, ""});
        return {};
    }
    std::vector<edit::AttributeEdit> edits;
    if (native) {
        // A none in href or title is passed on as a removal, so the stored template ends up with
        // exactly the wanted pair and does not keep an old title.
        edits = {{"", "ref", wanted->href}, {"", "name", wanted->title}};
    } else {
        // The ODF form cannot be written without a target. This concerns only a template that is
        // being set, as removal has already returned above.
        if (!wanted->href) return failed(TEMPLATE_WITHOUT_HREF);
        edits = {{std::string(XLINK_NAMESPACE), "href", wanted->href},
                 {std::string(XLINK_NAMESPACE), "title", wanted->title}};
        bool typed = false;
        if (found) {
            auto type = trimmed_attribute(p.doc, p.doc.elements[*found], edit::expanded_name(XLINK_NAMESPACE, "type"));
            // Blanks around "simple" are tolerated, but an all-blank type is present and not
            // "simple", so it is refused rather than overwritten.
            if (type && *type != "simple") return failed(UNSUPPORTED_TEMPLATE_TYPE);
            typed = type.has_value();
        }
        // Added only if the stored element has no type, so an existing one keeps its bytes, blanks
        // included.
        if (!typed) edits.push_back({std::string(XLINK_NAMESPACE), "type", "simple"});
    }
    if (found) return edit::attrs_patch(p.doc, *found, edits, p.reserved, p.out);
    TAVRINEL_LET(markup, edit::new_element(p.doc, p.container, native ? NATIVE_META_NAMESPACE : META_NAMESPACE,
                                           "template", edits, std::nullopt, p.reserved, false));
    p.new_markup += markup;
    return {};
}

std::expected<std::size_t, PropertyError> container_of(const edit::SourceDocument& doc, Layout layout) {
    // Element 0 is the root, which holds the fields directly in the native and core layouts. ODF
    // needs one step down, to the meta element under it.
    if (layout != Layout::Odf) return 0;
    TAVRINEL_LET(meta, edit::unique(doc, 0, OFFICE_NAMESPACE, "meta"));
    if (!meta) return failed(MISSING_OFFICE_META);
    return *meta;
}

std::expected<std::string, PropertyError> patched_source(std::string_view text, const PropertyValues& current,
                                                         const PropertyUpdates& u, const Plan& plan) {
    auto doc = edit::SourceDocument::parse(text);
    if (!doc) return failed(doc.error());
    TAVRINEL_LET(container, container_of(*doc, plan.layout));
    // Prefixes used inside values are collected from the whole document before any edit, so that
    // new declarations do not give them another meaning.
    Patch p{*doc, container, edit::opaque_prefixes(*doc), {}, {}};

    std::map<std::pair<std::string, std::string>, std::vector<const edit::Update*>> missing;
    // Existing elements are patched first, and this fills the map of absent ones;
    // new_scalar_elements must therefore run after the whole loop.
    for (const auto& scalar : plan.scalars) TAVRINEL_TRY(patch_scalar(p, scalar, missing));
    TAVRINEL_TRY(new_scalar_elements(p, missing));
    if (plan.template_) TAVRINEL_TRY(patch_template(p, plan.layout, *u.template_));
    bool native = plan.layout == Layout::Native;
    if (plan.keywords)
        TAVRINEL_TRY(edit::list(*doc, p.container, native, "keywords", *u.keywords, current.keywords, p.reserved, p.out,
                                p.new_markup));
    if (plan.custom)
        TAVRINEL_TRY(edit::list(*doc, p.container, native, "custom", *u.custom, current.custom, p.reserved, p.out,
                                p.new_markup));
    // Has to follow every step that may add to new_markup, or that markup would be lost. Nothing
    // has touched the text yet: all spans in the list still refer to the old source, which is why
    // they are applied together below.
    edit::append(*doc, p.container, p.new_markup, p.out);

    auto bytes = doc->with_replacements(p.out);
    if (!bytes) return failed(bytes.error());
    return std::move(*bytes);
}

}  // namespace

std::expected<DocumentProperties, PropertyError> DocumentProperties::with_updates(const PropertyUpdates& u) const {
    // Without readable values there is nothing to compare with, so any request is refused, even
    // one that might change nothing. An empty request gives back the same properties.
    if (opaque) {
        if (u.empty()) return *this;
        return failed(OPAQUE_UPDATE);
    }
    // The envelope's parts are patched one by one where the envelope is updated.
    if (source_format == PropertySource::DocxParts) return docx_parts::apply(*this, u);
    // Refuses the request if one of these is mentioned at all, even to clear it. It must come
    // before planning, which would look up a core location that the editing fields do not have.
    if (source_format == PropertySource::Docx &&
        (u.keywords || u.custom || u.template_ || u.editing_cycles || u.editing_duration))
        return failed(CORE_ONLY_UPDATE);

    auto format = source_format.value_or(PropertySource::Odf);
    TAVRINEL_LET(plan, plan_of(*values, u, layout_of(format)));
    // Returning the properties themselves keeps the stored bytes identical, and properties without
    // a source do not gain one from a request that changes nothing.
    if (plan.scalars.empty() && !plan.keywords && !plan.custom && !plan.template_) return *this;

    std::string fresh;
    std::string_view text;
    if (source_format) {
        text = std::string_view(reinterpret_cast<const char*>(source->data()), source->size());
    } else {
        // The string is declared outside the branch because the view points into it until patching
        // is done.
        fresh = to_odf_xml();
        text = fresh;
    }
    TAVRINEL_LET(patched, patched_source(text, *values, u, plan));
    // Reading back checks the patched bytes against the same rules as a stored file and keeps
    // values and source in step. If only default content is left after a removal, the result may
    // have no source at all.
    return from_xml(format, patched);
}

}  // namespace tavrinel_text_model::properties

namespace tavrinel_text_model::properties::edit {

std::string empty_docx_core() {
    // The prefix is free to choose, since the reader compares the namespace and local name and not
    // the prefix.
    return "<c:coreProperties xmlns:c='" + std::string(CORE_NAMESPACE) + "'/>";
}

// Gives the new text of the core part, or none if it need not be written. Without a core part it
// starts from an empty root, so a request with no scalar changes does not create a part.
std::expected<std::optional<std::string>, PropertyError> updated_docx_core(const std::optional<std::string_view>& core,
                                                                           const PropertyUpdates& updates) {
    std::string fallback;
    if (!core) fallback = empty_docx_core();
    TAVRINEL_LET(read, DocumentProperties::from_xml(PropertySource::Docx, core ? *core : std::string_view(fallback)));
    PropertyUpdates scalars = updates;
    // These five are taken out because with_updates would refuse the whole request for a core part
    // if one of them were set. The caller's updates stay as they are, as only the copy is changed.
    scalars.keywords.reset();
    scalars.custom.reset();
    scalars.template_.reset();
    scalars.editing_cycles.reset();
    scalars.editing_duration.reset();
    TAVRINEL_LET(updated, read.with_updates(scalars));
    // with_updates returns its own object when the plan is empty, so equality here means that the
    // old part can stay.
    if (updated == read) return std::nullopt;
    return std::string(updated.source->begin(), updated.source->end());
}

}  // namespace tavrinel_text_model::properties::edit
