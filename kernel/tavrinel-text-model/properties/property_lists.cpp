/*
 * Turns a new keyword or custom-property list into text edits against the stored XML. The entries
 * say which stored item to keep, replace or add; item_texts renders each one through Entry, and
 * list then lays the rendered texts over the spans of the stored items. Nothing here changes the
 * document: edits collect in the replacements and in new_markup, which the caller has to apply.
 * Rendering comes before the first edit is recorded, so a failing entry leaves both outputs as
 * they were.
 */
#include "tavrinel-text-model/properties/property_lists.h"

#include "tavrinel-base/try.h"
#include "tavrinel-text-model/properties/property_namespaces.h"

#include <algorithm>

namespace tavrinel_text_model::properties::edit {

namespace {

// Type words each format can store; anything else would be written into a
// file its readers do not understand.
constexpr std::string_view NATIVE_TYPES[] = {"int", "uri", "bool", "uuid", "date", "float", "string", "datetime"};
constexpr std::string_view ODF_TYPES[] = {"date", "time", "float", "string", "boolean"};

// The two formats differ in their words as well as in number: "bool" is accepted for native
// sources only, "boolean" and "time" for ODF only.
bool accepted_type(std::string_view word, bool native) {
    auto accepts = [word](const auto& words) { return std::ranges::find(words, word) != std::end(words); };
    return native ? accepts(NATIVE_TYPES) : accepts(ODF_TYPES);
}

std::string_view item_namespace(bool native) {
    return native ? NATIVE_META_NAMESPACE : META_NAMESPACE;
}

// There is no general definition, so a list of another item type needs its own specialisation here
// as well as an Entry.
template <typename T>
std::string_view item_local(bool native);
template <>
std::string_view item_local<std::string>(bool) {
    return "keyword";
}
template <>
std::string_view item_local<CustomProperty>(bool native) {
    return native ? "property" : "user-defined";
}

// Copies the element's stored characters, tags included, so a kept item retains its own prefixes,
// quotes and entity spellings.
std::string outer_text(const SourceDocument& doc, std::size_t element) {
    const auto& span = doc.elements[element].span;
    return doc.text.substr(span.start, span.end - span.start);
}

// Native attributes are in no namespace and ODF ones are in the meta namespace. A property without
// a type still yields its edit, with no value, which makes attrs_patch remove a stored type
// attribute and new_element write none.
std::vector<AttributeEdit> custom_attributes(const CustomProperty& p, bool native) {
    std::string attr_ns = native ? "" : std::string(META_NAMESPACE);
    return {
        {attr_ns, "name", p.name},
        {attr_ns, native ? "type" : "value-type", p.value_type},
    };
}

std::vector<std::size_t> items_of(const SourceDocument& doc, std::size_t container, std::string_view expanded) {
    std::vector<std::size_t> items;
    for (auto child : doc.elements[container].children)
        if (doc.elements[child].expanded == expanded) items.push_back(child);
    return items;
}

// Gives one markup string per entry, in the order of the new list. Indexes refer to the stored
// list, not to positions in the new one. Repeated indexes are turned down by list_changed, not
// here.
template <typename T>
std::expected<std::vector<std::string>, PropertyError> item_texts(const SourceDocument& doc, std::size_t scope,
                                                                  const std::vector<std::size_t>& items, bool native,
                                                                  const std::vector<PropertyEntryUpdate<T>>& updates,
                                                                  const std::vector<T>& current,
                                                                  const Prefixes& reserved) {
    using Update = PropertyEntryUpdate<T>;
    std::vector<std::string> texts;
    texts.reserve(updates.size());
    for (const auto& update : updates) {
        std::expected<std::string, PropertyError> text;
        if (const auto* keep = std::get_if<typename Update::Keep>(&update.entry)) {
            if (keep->index >= items.size()) return fail(PROJECTION_MISMATCH);
            text = outer_text(doc, items[keep->index]);
        } else if (const auto* replace = std::get_if<typename Update::Replace>(&update.entry)) {
            if (replace->index >= items.size()) return fail(PROJECTION_MISMATCH);
            // The same index is good for both sequences because list has already checked that
            // items and current are equally long.
            ExistingItem<T> existing{items[replace->index], &current[replace->index]};
            text = Entry<T>::xml(replace->value, doc, scope, existing, native, reserved);
        } else {
            text = Entry<T>::xml(std::get<typename Update::Insert>(update.entry).value, doc, scope, std::nullopt,
                                 native, reserved);
        }
        if (!text) return std::unexpected(std::move(text.error()));
        texts.push_back(std::move(*text));
    }
    return texts;
}

std::string joined(const std::vector<std::string>& texts, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < texts.size(); ++i) out += texts[i];
    return out;
}

}  // namespace

std::expected<std::string, PropertyError> Entry<std::string>::xml(
    const std::string& value, const SourceDocument& doc, std::size_t parent,
    const std::optional<ExistingItem<std::string>>& existing, bool native, const Prefixes& reserved) {
    if (!existing) return new_element(doc, parent, item_namespace(native), "keyword", {}, value, reserved, false);
    // An equal keyword returns before text_patch, so its markup is kept even where text_patch
    // would refuse nested elements.
    if (existing->current && *existing->current == value) return outer_text(doc, existing->element);
    Replacements patch;
    TAVRINEL_TRY(text_patch(doc, existing->element, value, patch));
    return fragment(doc, existing->element, patch);
}

std::expected<std::string, PropertyError> Entry<CustomProperty>::xml(
    const CustomProperty& value, const SourceDocument& doc, std::size_t parent,
    const std::optional<ExistingItem<CustomProperty>>& existing, bool native, const Prefixes& reserved) {
    const CustomProperty* current = existing ? existing->current : nullptr;
    // The type is checked only when it is new or changed. A stored property with a type outside
    // the table can therefore still get a new value, as long as its type stays the same.
    bool type_changed = !existing || !current || !current->value_type || current->value_type != value.value_type;
    if (value.value_type && type_changed && !accepted_type(*value.value_type, native))
        return fail(UNSUPPORTED_CUSTOM_TYPE);
    auto attributes = custom_attributes(value, native);
    if (!existing) {
        return new_element(doc, parent, item_namespace(native), item_local<CustomProperty>(native), attributes,
                           value.value, reserved, false);
    }
    Replacements patch;
    TAVRINEL_TRY(attrs_patch(doc, existing->element, attributes, reserved, patch));
    // Unchanged text gets no patch, so renaming a property whose content holds nested markup does
    // not fail on that markup.
    if (!current || current->value != value.value) {
        if (auto r = text_patch(doc, existing->element, value.value, patch); !r)
            return std::unexpected(std::move(r.error()));
    }
    return fragment(doc, existing->element, patch);
}

template <typename T>
std::expected<void, PropertyError> list(const SourceDocument& doc, std::size_t container, bool native,
                                        std::string_view wrapper, const std::vector<PropertyEntryUpdate<T>>& updates,
                                        const std::vector<T>& current, const Prefixes& reserved, Replacements& out,
                                        std::string& new_markup) {
    // ODF items sit in the container itself. A native list has a wrapper that may be absent, which
    // leaves holder empty.
    std::optional<std::size_t> holder = container;
    if (native) {
        TAVRINEL_LET(found, unique(doc, container, NATIVE_META_NAMESPACE, wrapper));
        holder = found;
    }
    std::vector<std::size_t> items;
    if (holder) items = items_of(doc, *holder, expanded_name(item_namespace(native), item_local<T>(native)));
    // Without a wrapper there are no stored items, so current must be empty too. A mismatch means
    // the indexes in the updates cannot be trusted to name the right elements.
    if (items.size() != current.size()) return fail(PROJECTION_MISMATCH);

    TAVRINEL_LET(texts, item_texts(doc, holder.value_or(container), items, native, updates, current, reserved));

    // An empty new list does not create a wrapper. Otherwise the wrapper is named in the scope of
    // the container and carries the declarations its name needs.
    if (!holder) {
        if (texts.empty()) return {};
        auto bindings = doc.namespace_bindings(container);
        if (!bindings) return fail(MISSING_SCOPE);
        Names names(std::move(*bindings), reserved);
        auto name = names.name(NATIVE_META_NAMESPACE, wrapper, false);
        new_markup += "<" + name + names.declarations + ">" + joined(texts, 0) + "</" + name + ">";
        return {};
    }
    // With stored items A, B, C and the entries Keep 2, Keep 0, slot 0 takes the text of C, slot 1
    // takes A, and slot 2 is emptied. Whitespace and foreign elements between the slots stay where
    // they are.
    for (std::size_t j = 0; j < items.size(); ++j) {
        std::string text = j < texts.size() ? std::move((texts)[j]) : std::string();
        const auto& span = doc.elements[items[j]].span;
        if (std::string_view(doc.text).substr(span.start, span.end - span.start) != text)
            out.push_back({span, std::move(text)});
    }
    // The loop above moved texts only from positions below items.size(), so the rest are intact.
    // When the new list is no longer than the stored one, the tail is empty.
    auto tail = joined(texts, items.size());
    if (native) {
        append(doc, *holder, tail, out);
    } else {
        new_markup += tail;
    }
    return {};
}

// The template body is visible only here, so these instantiations are what callers in other
// translation units link to.
template std::expected<void, PropertyError> list<std::string>(const SourceDocument&, std::size_t, bool,
                                                              std::string_view,
                                                              const std::vector<PropertyEntryUpdate<std::string>>&,
                                                              const std::vector<std::string>&, const Prefixes&,
                                                              Replacements&, std::string&);
template std::expected<void, PropertyError> list<CustomProperty>(
    const SourceDocument&, std::size_t, bool, std::string_view, const std::vector<PropertyEntryUpdate<CustomProperty>>&,
    const std::vector<CustomProperty>&, const Prefixes&, Replacements&, std::string&);

}  // namespace tavrinel_text_model::properties::edit
