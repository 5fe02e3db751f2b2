#include "tavrinel-xml/source.h"

#include "tavrinel-base/try.h"
#include "tavrinel-xml/parser.h"
#include "tavrinel-xml/scan.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace tavrinel_xml::source {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

std::string normalised(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') {
            out.push_back(raw[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
    return out;
}

std::string attribute_value(std::string_view raw) {
    std::string out;
    unescape(normalised(raw), UnescapeMode::Attribute, out);
    return out;
}

std::unexpected<XmlError> index_error(std::string_view what, std::size_t at) {
    return std::unexpected(XmlError{what, at});
}

// The expanded-name rule over any way of finding the innermost URI bound to
// a prefix (nullptr when unbound).
template <class Lookup>
std::string expand_with(std::string_view qname, bool attribute, Lookup lookup) {
    std::size_t colon = qname.find(':');
    std::string_view prefix = colon == npos ? std::string_view{} : qname.substr(0, colon);
    std::string_view local = colon == npos ? qname : qname.substr(colon + 1);
    if (attribute && colon == npos) return std::string(qname);
    auto clark = [&](std::string_view uri) { return "{" + std::string(uri) + "}" + std::string(local); };
    if (colon != npos && prefix == "xml") return clark(XML_NAMESPACE);
    const std::string* uri = lookup(prefix);
    if (uri == nullptr || uri->empty()) return std::string(local);
    return clark(*uri);
}

// The scan of a text the complete parser has already accepted.
class Indexer {
  public:
    explicit Indexer(SourceDocument& doc) : doc_(doc), text_(doc.text) {}

    std::expected<void, XmlError> run();

  private:
    std::expected<std::size_t, XmlError> instruction(std::size_t lt);
    std::expected<std::size_t, XmlError> cdata(std::size_t lt);
    std::expected<std::size_t, XmlError> end_tag(std::size_t lt);
    std::expected<std::size_t, XmlError> start_tag(std::size_t lt);
    std::expected<SourceAttribute, XmlError> attribute(std::size_t& pos);

    struct Open {
        std::size_t element;
        std::size_t bindings;
    };

    SourceDocument& doc_;
    std::string_view text_;
    std::vector<Open> open_;
    void pop_bindings(std::size_t count);
    std::string resolve(std::string_view qname, bool attribute);

    // In-scope bindings by prefix (innermost last), so that a document with
    // many declarations cannot make every name lookup slow.
    std::unordered_map<std::string, std::vector<std::string>> scope_;
    std::vector<std::string> pushed_;  // prefixes in declaration order
};

void Indexer::pop_bindings(std::size_t count) {
    for (; count > 0; --count) {
        scope_[pushed_.back()].pop_back();
        pushed_.pop_back();
    }
}

std::string Indexer::resolve(std::string_view qname, bool attribute) {
    return expand_with(qname, attribute, [&](std::string_view prefix) -> const std::string* {
        auto it = scope_.find(std::string(prefix));
        return it == scope_.end() || it->second.empty() ? nullptr : &it->second.back();
    });
}

std::expected<void, XmlError> Indexer::run() {
    std::size_t pos = 0;
    while (pos < text_.size()) {
        std::size_t lt = text_.find('<', pos);
        std::size_t run_end = lt == npos ? text_.size() : lt;
        if (run_end > pos && !open_.empty()) doc_.elements[open_.back().element].text_spans.push_back({pos, run_end});
        if (lt == npos) break;
        std::string_view rest = text_.substr(lt);
        std::expected<std::size_t, XmlError> next;
        if (rest.starts_with("<!--")) {
            std::size_t end = text_.find("-->", lt + 2);
            if (end == npos) return index_error("source index: comment", lt);
            doc_.other_markup = true;
            next = end + 3;
        } else if (rest.starts_with("<?")) {
            next = instruction(lt);
        } else if (rest.starts_with("<![CDATA[")) {
            next = cdata(lt);
        } else if (rest.starts_with("</")) {
            next = end_tag(lt);
        } else {
            next = start_tag(lt);
        }
        if (!next) return std::unexpected(next.error());
        pos = *next;
    }
    return {};
}

std::expected<std::size_t, XmlError> Indexer::instruction(std::size_t lt) {
    std::size_t end = text_.find("?>", lt + 1);
    if (end == npos) return index_error("source index: PI", lt);
    std::size_t target_end = lt + 2;
    while (target_end < end && chars::space_char(text_, target_end) == 0) ++target_end;
    if (text_.substr(lt + 2, target_end - lt - 2) != "xml") doc_.other_markup = true;
    return end + 2;
}

std::expected<std::size_t, XmlError> Indexer::cdata(std::size_t lt) {
    std::size_t end = text_.find("]]>", lt + 9);
    if (end == npos) return index_error("source index: CDATA", lt);
    if (open_.empty()) return index_error("source index: CDATA parent", lt);
    doc_.elements[open_.back().element].text_spans.push_back({lt, end + 3});
    doc_.other_markup = true;
    return end + 3;
}

std::expected<std::size_t, XmlError> Indexer::end_tag(std::size_t lt) {
    std::size_t gt = text_.find('>', lt + 2);
    if (gt == npos) return index_error("source index: end tag", lt);
    if (open_.empty()) return index_error("source index: end parent", lt);
    SourceElement& e = doc_.elements[open_.back().element];
    e.end_tag = Span{lt, gt + 1};
    e.content.end = lt;
    e.span.end = gt + 1;
    pop_bindings(open_.back().bindings);
    open_.pop_back();
    return gt + 1;
}

std::expected<SourceAttribute, XmlError> Indexer::attribute(std::size_t& pos) {
    SourceAttribute a;
    std::size_t name_end = chars::name_end(text_, pos);
    a.name = text_.substr(pos, name_end - pos);
    a.span.start = pos;
    std::size_t p = chars::skip_space(text_, name_end);
    if (p >= text_.size() || text_[p] != '=') return index_error("source index: attribute '='", p);
    p = chars::skip_space(text_, p + 1);
    if (p >= text_.size() || (text_[p] != '"' && text_[p] != '\''))
        return index_error("source index: attribute quote", p);
    a.quote = text_[p];
    std::size_t close = text_.find(a.quote, p + 1);
    if (close == npos) return index_error("source index: attribute end", p);
    a.value_span = {p + 1, close};
    a.span.end = close + 1;
    pos = close + 1;
    return a;
}

std::expected<std::size_t, XmlError> Indexer::start_tag(std::size_t lt) {
    SourceElement e;
    std::size_t pos = chars::name_end(text_, lt + 1);
    e.name = text_.substr(lt + 1, pos - lt - 1);
    bool empty = false;
    while (true) {
        pos = chars::skip_space(text_, pos);
        if (pos >= text_.size()) break;  // not reached: the parser saw the whole tag
        if (text_[pos] == '>') {
            ++pos;
            break;
        }
        if (text_.substr(pos).starts_with("/>")) {
            pos += 2;
            empty = true;
            break;
        }
        TAVRINEL_LET(a, attribute(pos));
        e.attributes.push_back(std::move(a));
    }

    std::size_t pushed = 0;
    for (const SourceAttribute& a : e.attributes) {
        if (!is_declaration(a.name)) continue;
        std::string prefix = a.name.size() > 6 ? a.name.substr(6) : std::string();
        std::string uri = attribute_value(text_.substr(a.value_span.start, a.value_span.end - a.value_span.start));
        e.namespaces.emplace_back(prefix, uri);
        scope_[prefix].push_back(std::move(uri));
        pushed_.push_back(std::move(prefix));
        ++pushed;
    }
    e.expanded = resolve(e.name, false);
    for (SourceAttribute& a : e.attributes) a.expanded = is_declaration(a.name) ? a.name : resolve(a.name, true);

    std::size_t index = doc_.elements.size();
    if (!open_.empty()) {
        e.parent = open_.back().element;
        doc_.elements[*e.parent].children.push_back(index);
    }
    e.span = {lt, pos};
    e.start_tag = {lt, pos};
    e.content = {pos, pos};
    doc_.elements.push_back(std::move(e));
    if (empty)
        pop_bindings(pushed);
    else
        open_.push_back({index, pushed});
    return pos;
}

bool on_boundary(std::string_view text, std::size_t offset) {
    return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

std::string encode_like_source(std::string_view text, bool utf16, bool bom_flag) {
    if (!utf16) return (bom_flag ? std::string("\xEF\xBB\xBF") : std::string()).append(text);
    std::u16string units = tavrinel_unicode::utf::to_utf16(text);
    std::string out = bom_flag ? "\xFF\xFE" : "\xFE\xFF";
    out.reserve(2 + 2 * units.size());
    for (char16_t u : units) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        if (bom_flag)
            out.append({lo, hi});
        else
            out.append({hi, lo});
    }
    return out;
}

}  // namespace

std::string expanded(std::string_view qname, std::span<const NamespaceDeclaration> bindings, bool attribute) {
    return expand_with(qname, attribute, [&](std::string_view prefix) -> const std::string* {
        for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
            if (it->first == prefix) return &it->second;
        return nullptr;
    });
}

std::expected<SourceDocument, XmlError> SourceDocument::parse(std::string_view bytes) {
    TAVRINEL_TRY(parse_complete(bytes));
    SourceDocument doc;
    doc.utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    doc.bom_flag = doc.utf16 ? bytes.starts_with("\xFF\xFE") : bytes.starts_with("\xEF\xBB\xBF");
    doc.text = decode_characters(bytes);
    Indexer indexer(doc);
    TAVRINEL_TRY(indexer.run());
    return doc;
}

std::optional<std::string> SourceDocument::text_value(std::size_t element) const {
    if (element >= elements.size()) return std::nullopt;
    std::string out;
    for (const Span& s : elements[element].text_spans) {
        std::string_view run = std::string_view(text).substr(s.start, s.end - s.start);
        if (run.starts_with("<![CDATA[") && run.ends_with("]]>")) {
            out += normalised(run.substr(9, run.size() - 12));
        } else {
            unescape(normalised(run), UnescapeMode::Text, out);
        }
    }
    return out;
}

std::string SourceDocument::value(const SourceAttribute& attribute) const {
    const Span& s = attribute.value_span;
    return attribute_value(std::string_view(text).substr(s.start, s.end - s.start));
}

std::optional<std::map<std::string, std::string>> SourceDocument::namespace_bindings(std::size_t element) const {
    if (element >= elements.size()) return std::nullopt;
    std::vector<std::size_t> chain;
    for (std::optional<std::size_t> e = element; e; e = elements[*e].parent) chain.push_back(*e);
    std::map<std::string, std::string> scope{{"xml", std::string(XML_NAMESPACE)}};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& [prefix, uri] : elements[*it].namespaces) scope[prefix] = uri;
    return scope;
}

std::expected<std::string, XmlError> SourceDocument::with_replacements(
    std::span<const Replacement> replacements) const {
    std::vector<std::size_t> order(replacements.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Span& x = replacements[a].span;
        const Span& y = replacements[b].span;
        return x.start != y.start ? x.start < y.start : x.end < y.end;
    });
    std::string out;
    std::size_t previous_end = 0;
    for (std::size_t i : order) {
        const Span& s = replacements[i].span;
        if (s.start < previous_end || s.end < s.start || s.end > text.size() || !on_boundary(text, s.start) ||
            !on_boundary(text, s.end))
            return std::unexpected(XmlError{INVALID_REPLACEMENT, s.start});
        out.append(text, previous_end, s.start - previous_end);
        out += replacements[i].text;
        previous_end = s.end;
    }
    out.append(text, previous_end);
    // Replacement texts are UTF-8; anything else would be silently altered
    // when re-encoded to UTF-16.
    if (!tavrinel_unicode::utf::valid_utf8(out)) return std::unexpected(XmlError{messages::INVALID_ENCODING, 0});
    std::string bytes = encode_like_source(out, utf16, bom_flag);
    TAVRINEL_TRY(parse_complete(bytes));
    return bytes;
}

}  // namespace tavrinel_xml::source
