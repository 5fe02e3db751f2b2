#include "codec-ooxml/xml/xml.h"

#include "codec-ooxml/xml/forms.h"
#include "codec-ooxml/xml/ns.h"
#include "tavrinel-unicode/utf.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace codec_ooxml::xml {
namespace {

struct Declarations {
    std::map<std::string, std::string_view, std::less<>> table;  // prefix -> URI
    std::map<std::string, std::string, std::less<>> unknown;     // prefix -> private URI
    std::vector<std::string> generated_order;                    // URIs in the order met
    std::map<std::string, std::string, std::less<>> generated;   // URI -> prefix
};

// A name as the parser forms it: "{uri}local" for a namespace outside the
// table, else "prefix:local" or "local". A local name holds no "}", so the
// URI runs to the last one, whatever braces it holds itself.
struct Split {
    std::optional<std::string_view> uri;
    std::optional<std::string_view> prefix;
    std::string_view local;
};

Split split(std::string_view name) {
    if (name.starts_with('{'))
        if (const auto close = name.rfind('}'); close != std::string_view::npos)
            return {name.substr(1, close - 1), {}, name.substr(close + 1)};
    const auto colon = name.find(':');
    if (colon == std::string_view::npos) return {std::nullopt, std::nullopt, name};
    return {std::nullopt, name.substr(0, colon), name.substr(colon + 1)};
}

// Only what a parser reads back: a tree built or decoded elsewhere may hold
// an empty or broken name, which would make the whole part unreadable.
bool local_name(std::string_view local) {
    // Name characters without ":"; the leading letter only lifts the
    // first-character rule of prefixes, which local names do not have.
    return !local.empty() && tavrinel_xml::chars::valid_prefix("a" + std::string(local));
}

bool writable(const Split& s) {
    if (!local_name(s.local)) return false;
    if (s.uri)
        return !s.uri->empty() && tavrinel_unicode::utf::valid_utf8(*s.uri) && tavrinel_xml::valid_xml_chars(*s.uri);
    return !s.prefix || tavrinel_xml::chars::valid_prefix(*s.prefix);
}

bool note(std::string_view name, Declarations& d) {
    const Split s = split(name);
    if (!writable(s)) return false;
    if (s.uri) {
        std::string uri(*s.uri);
        if (!d.generated.contains(uri)) {
            d.generated.emplace(uri, std::string());
            d.generated_order.push_back(std::move(uri));
        }
        return true;
    }
    if (!s.prefix || *s.prefix == "xml" || *s.prefix == "xmlns") return true;
    const std::string_view prefix = *s.prefix;
    if (d.table.contains(prefix) || d.unknown.contains(prefix)) return true;
    if (auto uri = ns::uri_of(prefix))
        d.table.emplace(std::string(prefix), *uri);
    else
        d.unknown.emplace(std::string(prefix), std::string(UNDECLARED_PREFIX_URI) + std::string(prefix));
    return true;
}

std::optional<Declarations> collect(const tavrinel_xml::Element& root) {
    Declarations d;
    std::vector<const tavrinel_xml::Element*> stack{&root};
    while (!stack.empty()) {
        const tavrinel_xml::Element* e = stack.back();
        stack.pop_back();
        if (!note(e->name, d)) return std::nullopt;
        for (const auto& [name, value] : e->attrs)
            if (!note(name, d)) return std::nullopt;
        for (const tavrinel_xml::Node& child : e->children)
            if (const tavrinel_xml::Element* c = child.element()) stack.push_back(c);
    }
    // ns<k> numbers follow the order met; a number that a stray prefix of
    // the input already uses is passed over, so no two URIs share a prefix.
    std::size_t next = 0;
    for (const std::string& uri : d.generated_order) {
        std::string prefix;
        do prefix = "ns" + std::to_string(next++);
        while (d.unknown.contains(prefix));
        d.generated[uri] = std::move(prefix);
    }
    return d;
}

void escape(std::string_view s, bool attribute, std::string& out) {
    tavrinel_xml::escape::append(out, s, attribute ? CANONICAL_ATTRIBUTE : CANONICAL_TEXT);
}

void declare(std::string_view prefix, std::string_view uri, std::string& out) {
    out += " xmlns:";
    out += prefix;
    out += "=\"";
    escape(uri, true, out);
    out += '"';
}

void write_name(std::string_view name, const Declarations& d, std::string& out) {
    const Split s = split(name);
    if (s.uri) {
        out += d.generated.find(*s.uri)->second;
        out += ':';
        out += s.local;
        return;
    }
    out += name;
}

void write(const tavrinel_xml::Element& e, const Declarations& d, const std::string* declarations, std::string& out) {
    out += '<';
    write_name(e.name, d, out);
    if (declarations) out += *declarations;
    for (const auto& [name, value] : e.attrs) {
        out += ' ';
        write_name(name, d, out);
        out += "=\"";
        escape(value, true, out);
        out += '"';
    }
    if (e.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const tavrinel_xml::Node& child : e.children) {
        if (const tavrinel_xml::Element* c = child.element())
            write(*c, d, nullptr, out);
        else
            escape(*child.text(), false, out);
    }
    out += "</";
    write_name(e.name, d, out);
    out += '>';
}

}  // namespace

const tavrinel_xml::PrefixMapper& canonical_mapper() {
    static const tavrinel_xml::PrefixMapper mapper = [](std::string_view uri) { return ns::canonical_prefix(uri); };
    return mapper;
}

tavrinel_xml::ParseResult parse(std::string_view bytes) {
    return tavrinel_xml::parse(bytes, canonical_mapper());
}

tavrinel_xml::ParseResult parse(std::span<const uint8_t> bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::string> to_xml(const tavrinel_xml::Element& element) {
    const std::optional<Declarations> found = collect(element);
    if (!found) return std::nullopt;
    const Declarations& d = *found;
    std::string declarations;
    for (const auto& [prefix, uri] : d.table) declare(prefix, uri, declarations);
    for (const auto& [prefix, uri] : d.unknown) declare(prefix, uri, declarations);
    for (const auto& [uri, prefix] : d.generated) declare(prefix, uri, declarations);
    std::string out;
    write(element, d, &declarations, out);
    return out;
}

}  // namespace codec_ooxml::xml
