/*
 * Answers lookups in the loaded style registry: which style a name means for a given part, what it
 * inherits, and which data styles a field format needs. Inheritance rests on `lineage`, which
 * resolves the parents once; `chain` copies its result and `props` folds it into a single element.
 * Field formats take a separate depth-first walk over conditional references, whose state lives in
 * a `Walk` made for each request. Both routes limit their length and turn a cycle into an error,
 * so a malformed document cannot make them run forever. `MissingParents` is a resumable scan that
 * `finish_styles` uses to report and detach parents that do not exist.
 */
#include "codec-odf/read/styles.h"

#include <algorithm>

#include "tavrinel-base/try.h"

namespace codec_odf::read::styles {

using tavrinel_xml::Element;

namespace {

const Element* find_style(const std::map<StyleKey, Element, std::less<>>& styles, std::string_view family,
                          std::string_view name) {
    auto found = styles.find(std::pair(std::string(family), std::string(name)));
    return found == styles.end() ? nullptr : &found->second;
}

}  // namespace

// The origin digit goes in only when that part really has the automatic style. Any other name
// gives the same text that `finish_styles` builds for common styles, so it can match an entry of
// the sheet.
std::string Styles::id(Origin origin, std::string_view family, std::string_view name) const {
    std::string out = "odt:";
    if (origin < 2 && find_style(automatic[origin], family, name)) {
        out += static_cast<char>('0' + origin);
        out += ':';
    }
    out += family;
    out += ':';
    out += name;
    return out;
}

const Element* Styles::find(Origin origin, std::string_view family, std::string_view name) const {
    // The test keeps the index inside the array of two; any larger origin sees the common styles
    // only.
    const Element* style = origin < 2 ? find_style(automatic[origin], family, name) : nullptr;
    return style ? style : find_style(common, family, name);
}

std::expected<std::vector<const Element*>, OdtError> Styles::lineage(Origin origin, std::string_view family,
                                                                     std::string_view name) const {
    const Element* style = find(origin, family, name);
    if (!style) {
        return std::unexpected(OdtError::structure("не найден стиль " + std::string(family) + "/" + std::string(name)));
    }
    std::vector<const Element*> out = {style};
    // Holds parent names, not the starting style's own. An automatic style may thus have a common
    // parent of the same name without being taken for a cycle.
    std::set<std::string_view> visited;
    for (const Element* at = style;;) {
        auto parent = at->attr("style:parent-style-name");
        if (!parent) break;
        // With A under B and B under A, starting at A records B, then A, and fails on the second
        // B. The size test fails on the 32nd distinct parent, so a style can have at most 31
        // ancestors. The views stay valid because they point into registry elements, which do not
        // change here.
        if (!visited.emplace(*parent).second || visited.size() >= MAX_PARENT_CHAIN) {
            return std::unexpected(OdtError::structure("цикл или слишком длинная цепочка стилей"));
        }
        at = find_style(common, family, *parent);
        if (!at) break;
        out.push_back(at);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::expected<std::vector<Element>, OdtError> Styles::chain(Origin origin, std::string_view family,
                                                            std::string_view name) const {
    TAVRINEL_LET(styles, lineage(origin, family, name));
    // The copies are independent of the registry, unlike the pointers `lineage` gives.
    std::vector<Element> out;
    out.reserve(styles.size());
    for (const Element* style : styles) out.push_back(*style);
    return out;
}

std::expected<Element, OdtError> Styles::props(Origin origin, std::string_view family,
                                               std::optional<std::string_view> name, std::string_view property) const {
    Element result{tavrinel_xml::Name(property)};
    if (!name) return result;
    TAVRINEL_LET(styles, lineage(origin, family, *name));
    // Runs from the most distant ancestor to the style itself, so later values replace earlier
    // ones. A parent with a=1, b=2 and a child with a=3 give b=2, a=3. `Reader::table_cell`
    // depends on this order, since it applies the attributes one after another.
    for (const Element* style : styles) {
        const Element* element = nullptr;
        for (const Element& child : style->elements()) {
            if (child.name == property) {
                element = &child;
                break;
            }
        }
        if (!element) continue;
        for (const Element::Attribute& a : element->attrs) {
            std::erase_if(result.attrs, [&](const Element::Attribute& r) { return r.first == a.first; });
            result.attrs.push_back(a);
        }
        if (!element->children.empty()) result.children = element->children;
    }
    return result;
}

std::expected<std::vector<Element>, OdtError> Styles::field_formats(Scope scope, std::string_view name,
                                                                    std::optional<std::string_view> filter) const {
    Walk walk;
    TAVRINEL_TRY(visit(scope, name, filter, walk));
    // The move is needed because a member of a local is not moved implicitly; without it the whole
    // list would be copied.
    return std::move(walk.out);
}

std::expected<void, OdtError> Styles::visit(Scope scope, std::string_view name, std::optional<std::string_view> filter,
                                            Walk& walk) const {
    // Comes before the cycle test, so a style reached by two branches is simply skipped the second
    // time. Only a name still in progress, meaning one that leads back to itself, counts as a
    // cycle.
    if (walk.done.contains(name)) return {};
    auto too_many = [] { return std::unexpected(OdtError::structure("цикл или слишком много форматов поля")); };
    if (walk.in_progress.size() >= MAX_DATA_STYLE_CHAIN) return too_many();
    if (!walk.in_progress.emplace(name).second) return too_many();
    if (walk.done.size() >= MAX_DATA_STYLES) return too_many();

    auto found = data_styles.find(std::pair(scope, std::string(name)));
    if (found == data_styles.end()) found = data_styles.find(std::pair(COMMON, std::string(name)));
    if (found == data_styles.end())
        return std::unexpected(OdtError::structure("не найден формат поля " + std::string(name)));
    const std::vector<Element>& candidates = found->second;

    auto ambiguous = [&] {
        return std::unexpected(OdtError::structure("неоднозначный формат поля " + std::string(name)));
    };
    const Element* chosen = nullptr;
    if (filter) {
        if (candidates.empty()) return ambiguous();
        for (const Element& c : candidates) {
            if (c.name == *filter) {
                chosen = &c;
                break;
            }
        }
    }
    // Without a candidate of the wanted kind, a lone candidate is used even though its kind
    // differs; several are an error.
    if (!chosen) {
        if (candidates.size() != 1) return ambiguous();
        chosen = &candidates.front();
    }

    for (const Element& map : chosen->children_named("style:map")) {
        auto target = map.attr("style:apply-style-name");
        if (!target) return std::unexpected(OdtError::structure("условный формат поля без целевого стиля"));
        // The chosen kind becomes the filter, so a date style's conditions prefer date styles
        // where a name has several kinds.
        TAVRINEL_TRY(visit(scope, *target, std::string_view(chosen->name), walk));
    }

    walk.in_progress.erase(walk.in_progress.find(name));
    walk.done.emplace(name);
    // Added after its targets. If A refers to B and C, and B refers to C, the result is C, B, A.
    walk.out.push_back(*chosen);
    return {};
}

std::optional<StyleKey> MissingParents::next() {
    for (; at_ != styles_.end(); ++at_) {
        auto parent = at_->second.attr("style:parent-style-name");
        if (!parent) continue;
        StyleKey key{at_->first.first, std::string(*parent)};
        if (known_(key)) continue;
        // Steps past the entry before returning, so the next call resumes behind it. Several
        // children of one missing parent yield the same key again; the caller's set removes the
        // repeats.
        ++at_;
        return key;
    }
    return std::nullopt;
}

}  // namespace codec_odf::read::styles
