/*
 * Builds small text edits for stored property XML so that everything outside an edit keeps its
 * exact characters. The patch functions read spans from the parsed SourceDocument and push
 * replacements, whose offsets refer to the whole original text; fragment applies a set of them to
 * one element and returns its markup. Names picks prefixes for new markup and collects the
 * namespace declarations it had to invent, so its user must place those declarations on the
 * element being written, after the last name has been asked for.
 */
#include "tavrinel-text-model/properties/property_patch.h"

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/escape.h"
#include "tavrinel-xml/parser.h"

#include <algorithm>

namespace tavrinel_text_model::properties::edit {

using tavrinel_xml::source::Span;

std::string expanded_name(std::string_view ns, std::string_view local) {
    std::string out = "{";
    out += ns;
    out += '}';
    out += local;
    return out;
}

namespace {

// Attributes in no namespace are indexed by their bare local name.
std::string attribute_expanded(std::string_view ns, std::string_view local) {
    return ns.empty() ? std::string(local) : expanded_name(ns, local);
}

// These are the characters that keep a run going in prefixes. The colon is among them so that a
// qualified name stays in one run.
bool token_char(char32_t c) {
    return c == '-' || c == '.' || c == ':' || c == '_' || tavrinel_unicode::props::is_alphabetic(c) ||
           tavrinel_unicode::props::is_numeric(c);
}

// Where new attributes go: before "/>" or before ">".
std::size_t attribute_insert_point(const tavrinel_xml::source::SourceElement& e) {
    // For "<a>" at offset 0 the start tag ends at 3 and the point is 2; for "<a/>" it ends at 4
    // and the point is again 2. Text inserted here must begin with a space.
    return e.end_tag ? e.start_tag.end - 1 : e.start_tag.end - 2;
}

}  // namespace

std::string escaped(std::string_view text, std::optional<char> quote) {
    using namespace tavrinel_xml::escape;
    // The carriage return always, or a reader turns it into a line feed; in
    // an attribute value tab and line feed too, and the quote it stands in.
    Options how{Quotes::kept, GreaterThan::reference, Breaks::carriage_return, Forbidden::replaced, Malformed::kept};
    if (quote) {
        how.breaks = Breaks::all;
        if (*quote == '"') how.quotes = Quotes::double_quote;
        if (*quote == '\'') how.quotes = Quotes::single_quote;
    }
    return tavrinel_xml::escape::escaped(text, how);
}

// Looks at direct children only. An absent property is a successful empty result, while a second
// match is an error, because an edit could not tell which of the two is meant.
std::expected<std::optional<std::size_t>, PropertyError> unique(const SourceDocument& doc, std::size_t parent,
                                                                std::string_view ns, std::string_view local) {
    auto wanted = expanded_name(ns, local);
    std::optional<std::size_t> found;
    for (auto child : doc.elements[parent].children) {
        if (doc.elements[child].expanded != wanted) continue;
        if (found)
            return fail(PropertyError::Kind::Malformed, "свойство документа задано дважды: " + std::string(local) +
                                                            " / Ambiguous document property: " + std::string(local));
        found = child;
    }
    return found;
}

// Collects whatever looks like a prefix in free text: the part of each run before its first colon.
// "see xsd:string" yields "xsd", "a:b:c" yields "a", and ":x" yields nothing because the part
// before the colon is empty. Taking too many is harmless, since these names are only avoided when
// a new prefix is chosen.
void prefixes(std::string_view text, Prefixes& out) {
    std::size_t pos = 0;
    std::size_t run_start = 0;
    std::optional<std::size_t> first_colon;
    bool in_run = false;
    auto close_run = [&](std::size_t end) {
        if (in_run && first_colon && *first_colon > run_start)
            out.emplace(text.substr(run_start, *first_colon - run_start));
        in_run = false;
        first_colon.reset();
        (void)end;
    };
    while (pos < text.size()) {
        std::size_t at = pos;
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (!token_char(c)) {
            close_run(at);
            continue;
        }
        if (!in_run) {
            in_run = true;
            run_start = at;
        }
        if (c == ':' && !first_colon) first_colon = at;
    }
    close_run(text.size());
}

// Attribute values and text may hold qualified names that the parser does not resolve. Their
// prefixes are reserved so that a newly declared prefix does not give such a name a meaning it did
// not have.
Prefixes opaque_prefixes(const SourceDocument& doc) {
    Prefixes out;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        for (const auto& a : doc.elements[i].attributes) prefixes(doc.value(a), out);
        if (auto text = doc.text_value(i)) prefixes(*text, out);
    }
    return out;
}

std::string Names::prefix(std::string_view ns) {
    // A stored prefix that is not a valid name would make the new markup
    // unreadable to strict parsers: declare a fresh one instead.
    for (const auto& [p, uri] : bindings) {
        if (uri == ns && tavrinel_xml::chars::valid_prefix(p)) return p;
    }
    // With mp0 already bound and mp1 reserved, the result is mp2. The new binding is recorded, so
    // a later request for the same namespace reuses it and declares nothing more.
    for (std::size_t counter = 0;; ++counter) {
        auto candidate = "mp" + std::to_string(counter);
        if (bindings.contains(candidate) || reserved_prefixes.contains(candidate)) continue;
        bindings.emplace(candidate, std::string(ns));
        declarations += " xmlns:" + candidate + "=\"" + escaped(ns, '"') + "\"";
        return candidate;
    }
}

std::string Names::name(std::string_view ns, std::string_view local, bool attribute) {
    if (ns.empty()) return std::string(local);
    if (!attribute) {
        // The default namespace applies to elements but not to unprefixed attributes, so an
        // attribute in a namespace goes on to get a prefix.
        auto def = bindings.find("");
        if (def != bindings.end() && def->second == ns) return std::string(local);
    }
    return prefix(ns) + ":" + std::string(local);
}

// Replaces the whole text of an element that has no child elements; nested markup is refused
// because the new text has no defined place in it.
std::expected<void, PropertyError> text_patch(const SourceDocument& doc, std::size_t element, std::string_view text,
                                              Replacements& out) {
    const auto& e = doc.elements[element];
    if (!e.children.empty())
        return fail(PropertyError::Kind::Opaque, "вложенная разметка в свойстве документа: " + e.name +
                                                     " / Opaque content in document property: " + e.name);
    auto content = escaped(text);
    // The first text span takes all the new content and the others are emptied, so whatever
    // separates them in the source stays. Putting the text in each span would repeat it.
    if (!e.text_spans.empty()) {
        out.push_back({e.text_spans.front(), std::move(content)});
        for (std::size_t i = 1; i < e.text_spans.size(); ++i) out.push_back({e.text_spans[i], ""});
    } else if (!e.end_tag) {
        // A self-closing tag has no content to write into: "<a/>" becomes "<a>text</a>" by
        // replacing its last two characters.
        out.push_back({Span{e.start_tag.end - 2, e.start_tag.end}, ">" + content + "</" + e.name + ">"});
    } else {
        out.push_back({Span{e.content.end, e.content.end}, std::move(content)});
    }
    return {};
}

// Attributes are matched by expanded name. An edit without a value removes the attribute, an equal
// value changes nothing, and a different one is written over the old value, escaped for the quote
// already in use.
std::expected<void, PropertyError> attrs_patch(const SourceDocument& doc, std::size_t element,
                                               const std::vector<AttributeEdit>& edits, const Prefixes& reserved,
                                               Replacements& out) {
    auto bindings = doc.namespace_bindings(element);
    if (!bindings) return fail(MISSING_SCOPE);
    const auto& e = doc.elements[element];
    Names names(std::move(*bindings), reserved);
    std::string added;
    for (const auto& edit : edits) {
        auto wanted = attribute_expanded(edit.ns, edit.local);
        auto it =
            std::find_if(e.attributes.begin(), e.attributes.end(), [&](const auto& a) { return a.expanded == wanted; });
        if (it != e.attributes.end()) {
            if (!edit.value) {
                out.push_back({it->span, ""});
            } else if (*edit.value != doc.value(*it)) {
                out.push_back({it->value_span, escaped(*edit.value, it->quote)});
            }
        } else if (edit.value) {
            added += " " + names.name(edit.ns, edit.local, true) + "=\"" + escaped(*edit.value, '"') + "\"";
        }
    }
    // New declarations and attributes go out as one insertion. Both strings stay empty when the
    // edits touch only existing attributes, and then the start tag is not extended.
    auto text = names.declarations + added;
    if (!text.empty()) {
        auto at = attribute_insert_point(e);
        out.push_back({Span{at, at}, std::move(text)});
    }
    return {};
}

// Names are resolved in the scope of the parent, so the markup is only valid when placed inside
// that element. No text gives a self-closing element, while an empty string gives a start and an
// end tag.
std::expected<std::string, PropertyError> new_element(const SourceDocument& doc, std::size_t parent,
                                                      std::string_view ns, std::string_view local,
                                                      const std::vector<AttributeEdit>& attributes,
                                                      const std::optional<std::string>& text, const Prefixes& reserved,
                                                      bool docx_date) {
    auto bindings = doc.namespace_bindings(parent);
    if (!bindings) return fail(MISSING_SCOPE);
    Names names(std::move(*bindings), reserved);
    auto name = names.name(ns, local, false);
    std::string attrs;
    for (const auto& a : attributes) {
        if (!a.value) continue;
        attrs += " " + names.name(a.ns, a.local, true) + "=\"" + escaped(*a.value, '"') + "\"";
    }
    // The type value is itself a qualified name, so it needs a bound prefix just as the attribute
    // name does. Both are requested before the markup is put together, or their declarations would
    // be missing from it.
    if (docx_date) {
        auto dcterms = names.prefix(DCTERMS_NAMESPACE);
        auto xsi = names.prefix(XSI_NAMESPACE);
        attrs += " " + xsi + ":type=\"" + dcterms + ":W3CDTF\"";
    }
    auto markup = "<" + name + names.declarations + attrs;
    if (text) {
        markup += ">" + escaped(*text) + "</" + name + ">";
    } else {
        markup += "/>";
    }
    return markup;
}

// Adds markup after the existing content. A self-closing element is opened up first, using its
// stored name so that both tags match.
void append(const SourceDocument& doc, std::size_t element, std::string_view markup, Replacements& out) {
    if (markup.empty()) return;
    const auto& e = doc.elements[element];
    if (e.end_tag) {
        out.push_back({Span{e.content.end, e.content.end}, std::string(markup)});
    } else {
        out.push_back({Span{e.start_tag.end - 2, e.start_tag.end}, ">" + std::string(markup) + "</" + e.name + ">"});
    }
}

// Offsets stay relative to the full document text, and the result covers the element from its
// start tag to its end.
std::expected<std::string, PropertyError> fragment(const SourceDocument& doc, std::size_t element,
                                                   const Replacements& replacements) {
    const auto& outer = doc.elements[element].span;
    auto sorted = replacements;
    // Ordering by start and then end puts an insertion before a replacement that begins at the
    // same place. For "<p/>" a new attribute at 2..2 thus lands ahead of the text patch over 2..4.
    // Edits with equal spans keep the order in which they were pushed.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Replacement& a, const Replacement& b) {
        return std::pair(a.span.start, a.span.end) < std::pair(b.span.start, b.span.end);
    });
    std::string out;
    std::size_t at = outer.start;
    for (const auto& r : sorted) {
        // As the position starts at the element's own start, the first test catches both overlaps
        // and edits before the element. After a span 10..20, one starting at 15 fails, while one
        // starting at 20 is accepted.
        if (r.span.start < at || r.span.end > outer.end || r.span.start > r.span.end) {
            return fail(OVERLAPPING_REPLACEMENTS);
        }
        out.append(doc.text, at, r.span.start - at);
        out += r.text;
        at = r.span.end;
    }
    out.append(doc.text, at, outer.end - at);
    return out;
}

// Ensures that a date element carries the W3CDTF type. An existing type is checked and left as
// written; a different one is an error and is not overwritten.
std::expected<void, PropertyError> date_type(const SourceDocument& doc, std::size_t element, const Prefixes& reserved,
                                             Replacements& out) {
    const auto& e = doc.elements[element];
    auto type_name = expanded_name(XSI_NAMESPACE, "type");
    auto it =
        std::find_if(e.attributes.begin(), e.attributes.end(), [&](const auto& a) { return a.expanded == type_name; });
    if (it != e.attributes.end()) {
        auto bindings = doc.namespace_bindings(element);
        if (!bindings) return fail(MISSING_DATE_SCOPE);
        std::string decoded = doc.value(*it);
        std::string_view value = decoded;
        auto is_blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
        while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
        // The prefix is resolved through the bindings in scope, so any prefix bound to the right
        // namespace is accepted. A value without a colon is looked up under the empty prefix,
        // which is the default namespace.
        auto colon = value.find(':');
        auto prefix = colon == std::string_view::npos ? std::string_view{} : value.substr(0, colon);
        auto local = colon == std::string_view::npos ? value : value.substr(colon + 1);
        auto bound = bindings->find(std::string(prefix));
        if (local == "W3CDTF" && bound != bindings->end() && bound->second == DCTERMS_NAMESPACE) return {};
        return fail(UNSUPPORTED_DATE_TYPE);
    }
    auto bindings = doc.namespace_bindings(element);
    if (!bindings) return fail(MISSING_SCOPE);
    // With no type attribute present, one is inserted together with the declarations that its name
    // and its value may need.
    Names names(std::move(*bindings), reserved);
    auto dcterms = names.prefix(DCTERMS_NAMESPACE);
    auto xsi = names.prefix(XSI_NAMESPACE);
    auto at = attribute_insert_point(e);
    out.push_back({Span{at, at}, names.declarations + " " + xsi + ":type=\"" + dcterms + ":W3CDTF\""});
    return {};
}

}  // namespace tavrinel_text_model::properties::edit
