/*
 * Decides whether a preserved ODF field is well formed and small enough to keep. OdfField::valid
 * checks the field's attributes, collects its data styles by name, makes sure the style:map
 * references lead to styles that are present and form no cycle, and last walks the whole child
 * tree. One byte budget runs through the attribute and tree checks, so the size limit holds for
 * the field as a whole.
 */
#include "tavrinel-text-model/fields.h"
#include "tavrinel-base/ascii.h"

#include <algorithm>
#include <map>
#include <set>

namespace tavrinel_text_model::fields {

namespace {

// Bounds on what a preserved field may carry: its data styles are small
// fragments, so anything bigger is hostile input rather than a real document.
constexpr std::size_t MAX_BYTES = 1'048'576;
// MAX_ATTRS holds per attribute list, MAX_CHILDREN per field, and MAX_ELEMENTS for the trees of
// all children together.
constexpr std::size_t MAX_ATTRS = 256;
constexpr std::size_t MAX_CHILDREN = 256;
constexpr std::size_t MAX_ELEMENTS = 4096;
constexpr std::size_t MAX_DEPTH = 32;
constexpr std::size_t MAX_MAP_PATH = 32;

constexpr std::pair<std::string_view, OdfFieldKind> KINDS[] = {
    {"date", OdfFieldKind::Date},
    {"file-name", OdfFieldKind::FileName},
    {"chapter", OdfFieldKind::Chapter},
    {"title", OdfFieldKind::Title},
    {"subject", OdfFieldKind::Subject},
    {"initial-creator", OdfFieldKind::InitialCreator},
    {"sender-company", OdfFieldKind::SenderCompany},
    {"template-name", OdfFieldKind::TemplateName},
    {"text-input", OdfFieldKind::TextInput},
};

constexpr std::string_view PREFIXES[] = {"fo", "xml", "text", "style", "loext", "number", "office"};

constexpr std::string_view DATA_STYLES[] = {
    "number:date-style",    "number:time-style",     "number:text-style",       "number:number-style",
    "number:boolean-style", "number:currency-style", "number:percentage-style",
};

const tavrinel_xml::Element* as_element(const tavrinel_xml::Node& node) {
    return node.element();
}
const std::string* as_text(const tavrinel_xml::Node& node) {
    return node.text();
}

// Tab, LF, CR, U+0020..U+D7FF, U+E000..U+FFFD, U+10000 and above, in UTF-8.
// Text reaching here is valid UTF-8 (snapshots and the parser check it).
bool xml_chars(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D) return false;
            ++i;
            continue;
        }
        std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // Of the multi-byte sequences only those of three bytes can encode a forbidden character
        // in valid UTF-8. EF BF BE gives 0xF000 + 0xFC0 + 0x3E, which is 0xFFFE and is refused.
        if (len == 3 && i + 2 < s.size()) {
            auto b1 = static_cast<unsigned char>(s[i + 1]);
            auto b2 = static_cast<unsigned char>(s[i + 2]);
            char32_t cp = ((b & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
            if (cp >= 0xD800 && cp <= 0xDFFF) return false;
            if (cp == 0xFFFE || cp == 0xFFFF) return false;
        }
        i += len;
    }
    return true;
}

struct Budget {
    std::size_t bytes = 0;
    bool add(std::size_t n) {
        bytes += n;
        return bytes <= MAX_BYTES;
    }
};

// For a field's own attributes and for those of the tree (whose names are
// shared xml names).
template <class Attrs>
bool attrs_ok(const Attrs& attrs, Budget& budget) {
    if (attrs.size() > MAX_ATTRS) return false;
    std::set<std::string_view> seen;
    for (const auto& [name, value] : attrs) {
        if (!field_qname(name) || !xml_chars(value)) return false;
        // XML allows a name once per element. The views in seen point into attrs, which outlives
        // them.
        if (!seen.insert(name).second) return false;
        if (!budget.add(name.size() + value.size())) return false;
    }
    return true;
}

template <class Attrs>
std::optional<std::string_view> attr_of(const Attrs& attrs, std::string_view name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return std::string_view(v);
    return std::nullopt;
}

using References = std::map<std::string, std::vector<std::string>, std::less<>>;

// Depth-first search over the map references. proven remembers names whose references all resolve,
// so shared targets are followed once; path holds the names being followed, and meeting one again
// means a cycle. If a refers to b and b to a, a is found on the path and the result is false. path
// is not unwound on failure, so the caller has to drop it, as valid does by returning.
bool references_resolve(const References& refs, std::string_view name, std::set<std::string, std::less<>>& proven,
                        std::vector<std::string_view>& path) {
    if (proven.contains(name)) return true;
    auto it = refs.find(name);
    if (it == refs.end()) return false;
    if (std::find(path.begin(), path.end(), name) != path.end()) return false;
    // Bounds the recursion: a name that would be the 33rd on the path fails.
    if (path.size() >= MAX_MAP_PATH) return false;
    path.push_back(name);
    for (const std::string& target : it->second)
        if (!references_resolve(refs, target, proven, path)) return false;
    path.pop_back();
    proven.insert(std::string(name));
    return true;
}

// depth is 0 for a data style itself. A number: name may stand at any level, the two style: names
// only directly beneath a data style.
bool element_name_ok(std::string_view name, std::size_t depth) {
    if (name.starts_with("number:")) return field_qname(name);
    return depth == 1 && (name == "style:map" || name == "style:text-properties");
}

bool walk_elements(const std::vector<tavrinel_xml::Element>& roots, Budget& budget) {
    std::size_t visited = 0;
    std::vector<std::pair<const tavrinel_xml::Element*, std::size_t>> stack;
    // Pushed in reverse so that the stack hands them back in document order. The explicit stack
    // keeps nested input from deepening the call stack.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(&*it, 0);
    while (!stack.empty()) {
        auto [e, depth] = stack.back();
        stack.pop_back();
        if (++visited > MAX_ELEMENTS || depth > MAX_DEPTH) return false;
        if (!attrs_ok(e->attrs, budget) || !element_name_ok(e->name, depth)) return false;
        for (auto it = e->children.rbegin(); it != e->children.rend(); ++it) {
            if (const auto* child = as_element(*it)) {
                stack.emplace_back(child, depth + 1);
            } else if (const std::string* text = as_text(*it)) {
                if (!xml_chars(*text) || !budget.add(text->size())) return false;
            }
        }
    }
    return true;
}

}  // namespace

std::optional<OdfFieldKind> parse_kind(std::string_view name) {
    // Works with or without the prefix: text:date and date both give Date. A lone text: leaves an
    // empty name, which matches nothing.
    if (name.size() > 4 && name.starts_with("text:")) name.remove_prefix(5);
    for (const auto& [local, kind] : KINDS)
        if (name == local) return kind;
    return std::nullopt;
}

// A known prefix, a colon, then an ASCII name: fo:font-size passes, while fo:a:b fails because a
// second colon is not among the allowed characters.
bool field_qname(std::string_view name) {
    std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view prefix = name.substr(0, colon);
    std::string_view local = name.substr(colon + 1);
    if (std::find(std::begin(PREFIXES), std::end(PREFIXES), prefix) == std::end(PREFIXES)) return false;
    if (local.empty() || !(tavrinel_base::ascii::is_alpha(local[0]) || local[0] == '_')) return false;
    return std::all_of(local.begin(), local.end(), [](char c) {
        return tavrinel_base::ascii::is_alpha(c) || tavrinel_base::ascii::is_digit(c) || c == '-' || c == '.' ||
               c == '_';
    });
}

std::optional<std::string_view> OdfField::attr(std::string_view name) const {
    return attr_of(attrs, name);
}

bool OdfField::valid() const {
    Budget budget;
    if (!attrs_ok(attrs, budget)) return false;
    if (children.size() > MAX_CHILDREN) return false;

    References refs;
    for (const tavrinel_xml::Element& child : children) {
        if (std::find(std::begin(DATA_STYLES), std::end(DATA_STYLES), child.name) == std::end(DATA_STYLES))
            return false;
        auto name = attr_of(child.attrs, "style:name");
        if (!name || name->empty()) return false;
        auto [slot, fresh] = refs.try_emplace(std::string(*name));
        // Two data styles with one name would make a reference ambiguous.
        if (!fresh) return false;
        for (const tavrinel_xml::Node& node : child.children) {
            const auto* map = as_element(node);
            if (!map || map->name != "style:map") continue;
            auto target = attr_of(map->attrs, "style:apply-style-name");
            if (!target) return false;
            slot->second.emplace_back(*target);
        }
    }
    // Looked up only now that every child has been entered in refs. A field without this attribute
    // needs no data style.
    if (auto data_style = attr("style:data-style-name"))
        if (!refs.contains(*data_style)) return false;

    std::set<std::string, std::less<>> proven;
    for (const auto& [name, targets] : refs) {
        std::vector<std::string_view> path;
        if (!references_resolve(refs, name, proven, path)) return false;
    }
    // The names and targets read above came from attributes not yet checked; this walk applies the
    // limits and the duplicate rule to them.
    return walk_elements(children, budget);
}

}  // namespace tavrinel_text_model::fields
