/*
 * Applies property updates to a stored envelope and builds new DocumentProperties, replacing only
 * the stretches of XML that change. apply decodes the envelope into a working copy and runs the
 * core, keywords, template, duration and custom edits in that order, each on the result of the one
 * before. The edits reach their part through on_part and update_part, which create it when the
 * role has none. At the end the values are read again from the working parts and patch_envelope
 * carries the changed bodies into the stored text. The input is never written to, so a failed edit
 * leaves it as it was.
 */
#include "tavrinel-text-model/properties/docx_update.h"

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-cipher/encodings/base64.h"
#include "tavrinel-text-model/properties/docx_values.h"
#include "tavrinel-text-model/properties/docx_variants.h"
#include "tavrinel-text-model/properties/property_patch.h"

#include <algorithm>
#include <array>

namespace tavrinel_text_model::properties::docx_parts {

namespace {

using tavrinel_xml::source::SourceDocument;

std::expected<SourceDocument, PropertyError> indexed(std::string_view text) {
    auto doc = SourceDocument::parse(text);
    if (!doc) return fail(PropertyError::Kind::Xml, doc.error().display());
    return std::move(*doc);
}

std::expected<Bytes, PropertyError> replaced(const SourceDocument& doc, const edit::Replacements& replacements) {
    auto out = doc.with_replacements(replacements);
    if (!out) return fail(PropertyError::Kind::Xml, out.error().display());
    return Bytes(out->begin(), out->end());
}

// The view points into the document's text, so it must not outlive the document; callers that keep
// it copy it into a string.
std::string_view spanned(const SourceDocument& doc, tavrinel_xml::source::Span span) {
    return std::string_view(doc.text).substr(span.start, span.end - span.start);
}

// One designator group of a duration: digits, then its letter.
bool component(std::string_view text, std::size_t& i, char designator, std::uint64_t& value) {
    std::size_t start = i;
    std::uint64_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // Tests before multiplying whether v * 10 + digit still fits. With v at
        // 1844674407370955161 a further 5 gives exactly UINT64_MAX and passes, while a 6 is
        // refused.
        if (v > (UINT64_MAX - digit) / 10) {
            i = start;
            return false;
        }
        v = v * 10 + digit;
        ++i;
    }
    // Every failure puts i back at the first digit, so the next designator can try the same
    // number. In "PT5M" the hour attempt reads 5, finds 'M' and steps back, and the minute attempt
    // then reads 5 again.
    if (i == start || i >= text.size() || text[i] != designator) {
        i = start;
        return false;
    }
    ++i;
    value = v;
    return true;
}

// Accepts days, hours, minutes and whole seconds, in that order. "PT1H30M" gives 3600 + 1800 =
// 5400. Years, months, weeks, signs and fractions give nullopt, as does a total beyond 64 bits.
std::optional<std::uint64_t> duration_seconds(std::string_view text) {
    if (!text.starts_with('P')) return std::nullopt;
    std::size_t i = 1;
    std::uint64_t days = 0, hours = 0, mins = 0, secs = 0;
    bool any = component(text, i, 'D', days);
    if (i < text.size() && text[i] == 'T') {
        ++i;
        bool timed = component(text, i, 'H', hours);
        // component stands on the left of || because it must run even when hours were found; the
        // other way round, short-circuiting would leave the minutes unread.
        timed = component(text, i, 'M', mins) || timed;
        timed = component(text, i, 'S', secs) || timed;
        // A 'T' needs at least one time group after it, so "P1DT" is refused.
        if (!timed) return std::nullopt;
        any = true;
    }
    // Text left over means an unknown or misplaced group, such as minutes before hours; a bare "P"
    // fails because no group was read.
    if (!any || i != text.size()) return std::nullopt;
    std::uint64_t total = 0, part = 0;
    for (auto [count, unit] : std::array<std::pair<std::uint64_t, std::uint64_t>, 4>{
             {{days, 86'400}, {hours, 3'600}, {mins, 60}, {secs, 1}}}) {
        if (__builtin_mul_overflow(count, unit, &part) || __builtin_add_overflow(total, part, &total))
            return std::nullopt;
    }
    return total;
}

// The markup declares both of its namespaces itself, so it can be inserted whatever prefixes the
// part uses. variant goes in unescaped as an element name and must therefore come from the variant
// lookup, not from the property's text.
std::string new_property(std::uint32_t pid, const CustomProperty& property, std::string_view variant) {
    std::string out = "<property xmlns='";
    out += CUSTOM_NAMESPACE;
    out += "' fmtid='";
    out += CUSTOM_FMTID;
    out += "' pid='" + std::to_string(pid) + "' name='" + edit::escaped(property.name, '\'') + "'><v:";
    out += variant;
    out += " xmlns:v='";
    out += VARIANT_NAMESPACE;
    out += "'>" + edit::escaped(property.value) + "</v:";
    out += variant;
    out += "></property>";
    return out;
}

bool declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

// The variant element may be rebuilt only when nothing in it but its value
// would be lost.
bool plain_variant(const SourceDocument& doc, std::size_t element) {
    const auto& e = doc.elements[element];
    if (!std::ranges::all_of(e.attributes, [](const auto& a) { return declaration(a.name); })) return false;
    auto source = spanned(doc, e.span);
    // Searches the raw source, so a comment opener inside a CDATA section also counts. That errs
    // towards refusing a rebuild.
    return source.find("<!--") == std::string_view::npos && source.find("<?") == std::string_view::npos;
}

// Collects the changes to one stored row and returns only that row's new text; the document itself
// stays unchanged. A row that keeps its type keeps its variant element, and only a change of type
// replaces that element.
std::expected<std::string, PropertyError> replaced_row(const SourceDocument& doc, const CustomRow& row,
                                                       const CustomProperty& property, const edit::Prefixes& reserved) {
    edit::Replacements r;
    TAVRINEL_TRY(edit::attrs_patch(doc, row.element, {{"", "name", property.name}}, reserved, r));
    if (property.value_type == row.value_type) {
        if (property.value != row.value) {
            // Checks against the variant name already in the row, not the one a new property of
            // this type would get, because the existing element stays in place.
            TAVRINEL_TRY(validate_variant(row.variant, property.value));
            if (auto text = edit::text_patch(doc, row.variant_element, property.value, r); !text)
                return std::unexpected(text.error());
        }
    } else {
        // A rebuild would drop foreign attributes, comments and processing instructions inside the
        // variant, so the change of type is refused when it has them.
        if (!plain_variant(doc, row.variant_element)) return fail(OPAQUE_VARIANT);
        TAVRINEL_LET(chosen, variant(property.value_type));
        TAVRINEL_TRY(validate_variant(chosen, property.value));
        TAVRINEL_LET(markup, edit::new_element(doc, row.element, VARIANT_NAMESPACE, chosen, {}, property.value,
                                               reserved, false));
        r.push_back({doc.elements[row.variant_element].span, std::move(markup)});
    }
    return edit::fragment(doc, row.element, r);
}

// Takes the lowest free pid from 2 upwards and records it, so several inserts in one edit get
// different numbers. With 2, 3 and 5 in use the first insert gets 4 and the next one 6.
std::expected<std::string, PropertyError> inserted_row(const CustomProperty& property, std::set<std::uint32_t>& used) {
    std::uint32_t pid = 2;
    while (used.contains(pid)) {
        // Checked before the increment, which would otherwise wrap to 0 and search on below the
        // starting value.
        if (pid == UINT32_MAX) return fail(NO_FREE_PID);
        ++pid;
    }
    used.insert(pid);
    TAVRINEL_LET(chosen, variant(property.value_type));
    TAVRINEL_TRY(validate_variant(chosen, property.value));
    return new_property(pid, property, chosen);
}

}  // namespace

// The role's enum value is the index, so the rows must stay in the order Core, App, Custom. The
// table is static, so the returned reference stays valid after the call.
const RoleDefaults& defaults(DocxPropertyRole role) {
    static const std::array<RoleDefaults, 3> table = {{
        {"docProps/core.xml", "<c:coreProperties xmlns:c='" + std::string(CORE_NAMESPACE) + "'/>"},
        {"docProps/app.xml", "<Properties xmlns='" + std::string(APP_NAMESPACE) + "'/>"},
        {"docProps/custom.xml", "<Properties xmlns='" + std::string(CUSTOM_NAMESPACE) + "'/>"},
    }};
    return table[static_cast<std::size_t>(DocxPropertyRole::Value(role))];
}

// Edits the first part with this role, or creates one from initial at default_path. The step works
// on its own result and the list is touched only after it succeeds, so a failing step leaves parts
// unchanged.
std::expected<void, PropertyError> update_part(std::vector<DocxPropertyPart>& parts, DocxPropertyRole role,
                                               std::string_view default_path, std::string_view initial,
                                               const EditStep& step) {
    auto existing = std::ranges::find_if(parts, [&](const DocxPropertyPart& p) { return p.role == role; });
    if (existing != parts.end()) {
        TAVRINEL_LET(edited, step(existing->bytes));
        existing->bytes = std::move(edited);
        return {};
    }
    // No part has this role at this point, so a match means a part of another role already
    // occupies the default name. Case is ignored, as in distinct_valid_paths.
    auto lower = tavrinel_base::ascii::to_lower(default_path);
    if (std::ranges::any_of(parts,
                            [&](const DocxPropertyPart& p) { return tavrinel_base::ascii::to_lower(p.path) == lower; }))
        return fail(PATH_COLLIDES);
    TAVRINEL_LET(created, step(Bytes(initial.begin(), initial.end())));
    parts.push_back({role, std::string(default_path), std::move(created)});
    return {};
}

// Makes one element directly under the root match the wanted value: it is removed, given new text,
// or appended when missing. With neither an element nor a value the part comes back byte for byte.
std::expected<Bytes, PropertyError> set_scalar(const Bytes& part, std::string_view ns, std::string_view local,
                                               const std::optional<std::string>& value) {
    TAVRINEL_LET(doc, indexed(as_text(part)));
    TAVRINEL_LET(found, edit::unique(doc, 0, ns, local));
    edit::Replacements r;
    if (found && !value) {
        // Replacing the whole span with nothing removes the tags along with the text, so no empty
        // element is left behind.
        r.push_back({doc.elements[*found].span, ""});
    } else if (found) {
        if (auto text = edit::text_patch(doc, *found, *value, r); !text) return std::unexpected(text.error());
    } else if (value) {
        TAVRINEL_LET(markup, edit::new_element(doc, 0, ns, local, {}, value, edit::opaque_prefixes(doc), false));
        edit::append(doc, 0, markup, r);
    } else {
        return part;
    }
    return replaced(doc, r);
}

// "PT1H30M" is 5400 seconds and gives "90"; "PT90S" leaves a remainder of 30 and is refused. Text
// that cannot be read as a duration ends in the same error.
std::expected<std::string, PropertyError> minutes(std::string_view duration) {
    auto seconds = duration_seconds(duration);
    if (!seconds || *seconds % 60 != 0 || *seconds / 60 > MAX_MINUTES) return fail(WHOLE_MINUTES);
    return std::to_string(*seconds / 60);
}

// Collects the pids of all direct children of the root that carry a readable one, so that inserted
// rows avoid them. An unreadable pid reserves nothing.
std::set<std::uint32_t> custom_edit(const SourceDocument& part) {
    std::set<std::uint32_t> used;
    for (auto child : part.elements[0].children)
        for (const auto& a : part.elements[child].attributes)
            if (a.expanded == "pid")
                if (auto pid = pid_value(part.value(a))) used.insert(*pid);
    return used;
}

// updates is the complete wanted list in its final order, not a list of differences: a stored row
// that no entry keeps or replaces disappears.
std::expected<Bytes, PropertyError> edit_custom_part(const Bytes& part,
                                                     const std::vector<PropertyEntryUpdate<CustomProperty>>& updates) {
    TAVRINEL_LET(doc, indexed(as_text(part)));
    TAVRINEL_LET(rows, custom_rows(doc));
    // Taken from the part as stored, so the pid of a row that this edit removes is not given to a
    // new row in the same edit.
    auto used = custom_edit(doc);
    auto reserved = edit::opaque_prefixes(doc);

    std::vector<std::string> fragments;
    for (const auto& update : updates) {
        using Entry = PropertyEntryUpdate<CustomProperty>;
        std::expected<std::string, PropertyError> fragment;
        // A kept row is copied as its original source text, with its comments, prefixes and
        // spacing. The index refers to the stored order and must be below rows.size().
        if (const auto* keep = std::get_if<Entry::Keep>(&update.entry))
            fragment = std::string(spanned(doc, doc.elements[(rows)[keep->index].element].span));
        else if (const auto* replace = std::get_if<Entry::Replace>(&update.entry))
            fragment = replaced_row(doc, (rows)[replace->index], replace->value, reserved);
        else
            fragment = inserted_row(std::get<Entry::Insert>(update.entry).value, used);
        if (!fragment) return std::unexpected(fragment.error());
        fragments.push_back(std::move(*fragment));
    }

    edit::Replacements r;
    // Fragment i goes where stored row i stood, so whatever lies between the rows stays in place.
    // With three stored rows and the updates keep row 2, insert: the first place gets row 2's
    // text, the second the new row, and the third becomes empty. Fragments beyond the stored rows
    // are appended below.
    for (std::size_t i = 0; i < rows.size(); ++i)
        r.push_back({doc.elements[(rows)[i].element].span, i < fragments.size() ? fragments[i] : std::string()});
    std::string appended;
    for (std::size_t i = rows.size(); i < fragments.size(); ++i) appended += fragments[i];
    edit::append(doc, 0, appended, r);
    return replaced(doc, r);
}

// Rewrites only the Base64 bodies whose bytes changed and appends elements for new roles, leaving
// the rest of the envelope text alone. working must still hold every decoded part, since one
// missing from it would simply stay in the envelope.
std::expected<std::string, PropertyError> patch_envelope(std::string_view envelope,
                                                         const std::vector<DocxPropertyPart>& decoded,
                                                         const std::vector<DocxPropertyPart>& working) {
    TAVRINEL_LET(doc, indexed(envelope));
    auto reserved = edit::opaque_prefixes(doc);
    edit::Replacements r;
    std::string appended;
    for (const auto& part : working) {
        // Matched by role alone. update_part never changes the path of an existing part, so only
        // the bytes need comparing.
        auto before = std::ranges::find_if(decoded, [&](const DocxPropertyPart& p) { return p.role == part.role; });
        if (before != decoded.end() && before->bytes == part.bytes) continue;
        auto base64 = tavrinel_cipher::base64::encode(part.bytes);
        if (before == decoded.end()) {
            TAVRINEL_LET(markup, edit::new_element(doc, 0, ENVELOPE_NAMESPACE, "part",
                                                   {{"", "role", std::string(part.role.word())},
                                                    {"", "path", part.path},
                                                    {"", "encoding", "base64"}},
                                                   base64, reserved, false));
            appended += markup;
            continue;
        }
        // decode keeps the parts in child order, so the first child with this role is the element
        // that the first decoded part of the role came from.
        auto element = std::ranges::find_if(doc.elements[0].children, [&](std::size_t child) {
            const auto& attributes = doc.elements[child].attributes;
            auto role = std::ranges::find(attributes, "role", &tavrinel_xml::source::SourceAttribute::expanded);
            return role != attributes.end() && doc.value(*role) == part.role.word();
        });
        if (element == doc.elements[0].children.end()) return fail(ROLE_DISAPPEARED);
        if (auto text = edit::text_patch(doc, *element, base64, r); !text) return std::unexpected(text.error());
    }
    edit::append(doc, 0, appended, r);
    auto out = doc.with_replacements(r);
    if (!out) return fail(PropertyError::Kind::Xml, out.error().display());
    return std::move(*out);
}

}  // namespace tavrinel_text_model::properties::docx_parts

namespace tavrinel_text_model::properties::docx_parts {

namespace {

using Parts = std::vector<DocxPropertyPart>;

// The step owns value but holds ns and local as views, so both must refer to storage that outlives
// it; the callers pass constants and literals.
EditStep scalar_step(std::string_view ns, std::string_view local, std::optional<std::string> value) {
    return [ns, local, value = std::move(value)](const Bytes& part) { return set_scalar(part, ns, local, value); };
}

std::expected<void, PropertyError> on_part(Parts& parts, DocxPropertyRole role, const EditStep& step) {
    const auto& d = defaults(role);
    return update_part(parts, role, d.path, d.initial, step);
}

std::expected<void, PropertyError> apply_core(Parts& parts, const PropertyUpdates& u) {
    auto core = std::ranges::find_if(parts, [](const DocxPropertyPart& p) { return p.role == DocxPropertyRole::Core; });
    std::optional<std::string_view> stored;
    if (core != parts.end()) stored = as_text(core->bytes);
    TAVRINEL_LET(updated, edit::updated_docx_core(stored, u));
    // An empty result means that the update does not touch the core part, so none is created for
    // it.
    if (!updated) return {};
    Bytes bytes((updated)->begin(), (updated)->end());
    // The step ignores its argument because the new bytes were already computed from the stored
    // core part. update_part serves here only to store them in the existing part or in a new one
    // at the default path.
    return on_part(parts, DocxPropertyRole::Core,
                   [&](const Bytes&) -> std::expected<Bytes, PropertyError> { return bytes; });
}

// Needs u.keywords to be set, which apply makes sure of. One core element holds the keywords, so
// more than one entry is refused and an empty list removes the element. As this follows
// apply_core, it edits the core part as already updated.
std::expected<void, PropertyError> apply_keywords(Parts& parts, const PropertyUpdates& u,
                                                  const PropertyValues& current) {
    auto words = list_values(*u.keywords, current.keywords);
    if (words.size() > 1) return fail(ONE_KEYWORD);
    std::optional<std::string> word;
    if (!words.empty()) word = std::move(words.front());
    return on_part(parts, DocxPropertyRole::Core, scalar_step(CORE_NAMESPACE, "keywords", std::move(word)));
}

std::expected<void, PropertyError> apply_template(Parts& parts, const PropertyUpdates& u,
                                                  const PropertyValues& current) {
    const auto& wanted = *u.template_;
    if (!wanted) {
        // Without this return, clearing a template that is not there would still reach update_part
        // and could add an app part to the envelope.
        if (!current.template_) return {};
        return on_part(parts, DocxPropertyRole::App, scalar_step(APP_NAMESPACE, "Template", std::nullopt));
    }
    if (wanted->href) return fail(TEMPLATE_IS_NAME);
    if (!wanted->title) return fail(TEMPLATE_NEEDS_NAME);
    // Compared only after the checks above, so a template with a link is refused even when it
    // equals the current one.
    if (wanted == current.template_) return {};
    return on_part(parts, DocxPropertyRole::App, scalar_step(APP_NAMESPACE, "Template", wanted->title));
}

std::expected<void, PropertyError> apply_duration(Parts& parts, const PropertyUpdates& u,
                                                  const PropertyValues& current) {
    const auto& wanted = *u.editing_duration;
    if (!wanted) {
        if (!current.editing_duration) return {};
        return on_part(parts, DocxPropertyRole::App, scalar_step(APP_NAMESPACE, "TotalTime", std::nullopt));
    }
    TAVRINEL_LET(whole, minutes(*wanted));
    // Compares in whole minutes, the form built here: a request for "PT1H30M" against a current
    // "PT90M" changes nothing and keeps the part's bytes.
    if ("PT" + whole + "M" == current.editing_duration) return {};
    return on_part(parts, DocxPropertyRole::App, scalar_step(APP_NAMESPACE, "TotalTime", whole));
}

}  // namespace

std::expected<DocumentProperties, PropertyError> apply(const DocumentProperties& current, const PropertyUpdates& u) {
    if (u.editing_cycles) return fail(NOT_EDITING_CYCLES);
    const PropertyValues& values = *current.values;
    TAVRINEL_LET(keywords_changed, edit::list_changed(u.keywords, values.keywords));
    TAVRINEL_LET(custom_changed, edit::list_changed(u.custom, values.custom));
    auto stored = as_text(*current.source);
    TAVRINEL_LET(decoded, decode(stored));
    // A separate copy, because decoded.parts is needed unchanged below to tell whether anything
    // changed and which bodies to patch.
    Parts working = decoded.parts;

    TAVRINEL_TRY(apply_core(working, u));
    if (keywords_changed) TAVRINEL_TRY(apply_keywords(working, u, values));
    if (u.template_) TAVRINEL_TRY(apply_template(working, u, values));
    if (u.editing_duration) TAVRINEL_TRY(apply_duration(working, u, values));
    if (custom_changed) {
        auto step = [&](const Bytes& part) { return edit_custom_part(part, *u.custom); };
        if (auto done = on_part(working, DocxPropertyRole::Custom, step); !done) return std::unexpected(done.error());
    }
    // When no byte differs, the current properties are returned and the envelope text is not
    // rewritten.
    if (working == decoded.parts) return current;

    // The values are read from the edited parts, not assembled from the update, so they match what
    // the new source holds. An edit that leaves the parts unreadable fails here, before a result
    // is built.
    TAVRINEL_LET(read, docx_parts::values(working));
    TAVRINEL_LET(patched, patch_envelope(stored, decoded.parts, working));
    // The result must open again: the readers refuse a larger source.
    if (patched.size() > MAX_PART_BYTES) return fail(ENVELOPE_TOO_LARGE);
    DocumentProperties out;
    out.source_format = PropertySource::DocxParts;
    out.source = std::make_shared<const Bytes>(patched.begin(), patched.end());
    out.values = std::make_shared<const PropertyValues>(std::move(read));
    return out;
}

}  // namespace tavrinel_text_model::properties::docx_parts
