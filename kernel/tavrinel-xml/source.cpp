/*
 * Turns a checked XML text into tables of byte positions, then uses them to read values and splice
 * in replacements. SourceDocument::parse runs the complete check, decodes the bytes and has an
 * Indexer scan the text, tracking the open elements and the prefixes they bind. The scan leaves
 * child counts and a flat list of text spans; group() sorts these into one run per element, and
 * attach_runs() comes last, once the arrays have stopped growing. Values are decoded from the text
 * on demand, so the text must not change while the index is in use. with_replacements leaves the
 * document as it is and returns new bytes.
 */
#include "tavrinel-xml/source.h"

#include "tavrinel-base/try.h"
#include "tavrinel-xml/detail/scan.h"
#include "tavrinel-xml/name_table.h"
#include "tavrinel-xml/parser.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace tavrinel_xml::source {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool is_declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

// A CR LF pair and a lone CR each become one LF, so "a\r\nb\rc" gives "a\nb\nc".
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

// A run without a carriage return, as nearly all are, is read in place.
std::string_view line_ends_normalised(std::string_view raw, std::string& storage) {
    if (raw.find('\r') == npos) return raw;
    // The returned view now points into `storage`, so it holds only until the next call that is
    // given the same string.
    storage = normalised(raw);
    return storage;
}

// Line ends are normalised before references are decoded, so a carriage return written as a
// character reference is not mistaken for a stored line end.
std::string attribute_value(std::string_view raw) {
    std::string out, storage;
    unescape(line_ends_normalised(raw, storage), UnescapeMode::Attribute, out);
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
    // The default namespace does not apply to attributes: "id" stays "id" even where xmlns="urn:u"
    // is in scope, while an element "p" there becomes "{urn:u}p".
    if (attribute && colon == npos) return std::string(qname);
    auto clark = [&](std::string_view uri) { return "{" + std::string(uri) + "}" + std::string(local); };
    // Answered before the lookup, so "xml:space" expands even though no declaration for "xml" was
    // ever pushed.
    if (colon != npos && prefix == "xml") return clark(XML_NAMESPACE);
    const std::string* uri = lookup(prefix);
    // An unbound prefix and an empty URI both give the bare local name. The empty URI is how
    // xmlns="" switches an outer default namespace off for the elements inside it.
    if (uri == nullptr || uri->empty()) return std::string(local);
    return clark(*uri);
}

}  // namespace

// The scan of a text the complete parser has already accepted.
class Indexer {
  public:
    explicit Indexer(SourceDocument& doc) : doc_(doc), text_(doc.text) {}

    std::expected<void, XmlError> run();
    // The children and text spans into their arrays, grouped by element.
    void group();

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
    const Name& written(std::string_view qname);
    const Name& resolve(std::string_view qname, bool attribute);
    void add_text(std::size_t start, std::size_t end);

    // In-scope bindings by prefix (innermost last), so that a document with
    // many declarations cannot make every name lookup slow.
    std::unordered_map<std::string, std::vector<std::string>> scope_;
    std::vector<std::string> pushed_;  // prefixes in declaration order

    // Each distinct written and expanded name is built once and shared.
    NameTable written_, expanded_;
    std::string scratch_;
    // Text spans in document order with the element they belong to, until
    // they are grouped.
    std::vector<std::pair<std::uint32_t, SourceSpan>> texts_;
};

// Undoes the latest `count` declarations, newest first. With p bound to "1" outside and "2"
// inside, scope_["p"] is {"1", "2"} until the inner element ends, and then {"1"} again. An emptied
// vector stays in the map, which is why resolve() also tests for empty.
void Indexer::pop_bindings(std::size_t count) {
    for (; count > 0; --count) {
        scope_[pushed_.back()].pop_back();
        pushed_.pop_back();
    }
}

const Name& Indexer::written(std::string_view qname) {
    if (const Name* n = written_.find(qname)) return *n;
    return written_.insert(qname, Name(qname));  // the key lives in the text
}

const Name& Indexer::resolve(std::string_view qname, bool attribute) {
    scratch_ = expand_with(qname, attribute, [&](std::string_view prefix) -> const std::string* {
        auto it = scope_.find(std::string(prefix));
        return it == scope_.end() || it->second.empty() ? nullptr : &it->second.back();
    });
    if (const Name* n = expanded_.find(scratch_)) return *n;
    // scratch_ is overwritten by the next call, so it can serve for the lookup but not as the
    // lasting key; the new name's own characters are used for that.
    Name name(scratch_);
    std::string_view key = name;  // the key lives in the name's own buffer
    return expanded_.insert(key, std::move(name));
}

// Needs an open element, since the innermost one becomes the owner; both callers check open_
// first.
void Indexer::add_text(std::size_t start, std::size_t end) {
    texts_.push_back({static_cast<std::uint32_t>(open_.back().element),
                      {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)}});
}

namespace {

// The bytes equal to `c`, eight at a time: the bounds below look at every
// byte of the text, which may be mostly long character data.
std::size_t count_byte(std::string_view text, char c) {
    constexpr std::uint64_t ONES = 0x0101010101010101ull, LOW7 = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t pattern = ONES * static_cast<unsigned char>(c);
    std::size_t count = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        // A byte equal to `c` becomes zero under the XOR, so counting matches becomes counting
        // zero bytes.
        const std::uint64_t x = word_at(text.data() + i) ^ pattern;
        // The high bit of exactly each zero byte of x, with no carry between
        // bytes; the multiply adds the eight flags up in the top byte.
        const std::uint64_t zero = ~(((x & LOW7) + LOW7) | x | LOW7);
        count += static_cast<std::size_t>(((zero >> 7) * ONES) >> 56);
    }
    // The last bytes, seven at most, do not fill a word and are compared one by one.
    for (; i < text.size(); ++i) count += text[i] == c;
    return count;
}

}  // namespace

std::expected<void, XmlError> Indexer::run() {
    // The arrays are sized once from counts that bound theirs (every start
    // tag and text run follows a '<', every attribute has an '=' and at least
    // five bytes), so growing them never holds two copies at once.
    std::size_t marks = 0, start_tags = 0;
    for (std::size_t at = text_.find('<'); at != npos; at = text_.find('<', at + 1)) {
        ++marks;
        // Anything but an end tag is counted, comments, CDATA sections and instructions too, so
        // the figure can exceed the number of elements but not fall short of it.
        start_tags += at + 1 < text_.size() && text_[at + 1] != '/';
    }
    const std::size_t equals = count_byte(text_, '=');
    doc_.elements.reserve(start_tags);
    doc_.attribute_array_.reserve(std::min(equals, text_.size() / 5));
    texts_.reserve(marks);
    std::size_t pos = 0;
    while (pos < text_.size()) {
        std::size_t lt = text_.find('<', pos);
        std::size_t run_end = lt == npos ? text_.size() : lt;
        // Character data outside the root, such as the line break after the XML declaration, has
        // no owner and is not recorded.
        if (run_end > pos && !open_.empty()) add_text(pos, run_end);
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
            // Whatever is left is taken for a start tag. A document type declaration does not get
            // this far, because the complete check has refused it before the scan begins.
            next = start_tag(lt);
        }
        if (!next) return std::unexpected(next.error());
        // Each handler returns the offset just past its own markup, so the scan moves forward on
        // every turn.
        pos = *next;
    }
    return {};
}

std::expected<std::size_t, XmlError> Indexer::instruction(std::size_t lt) {
    std::size_t end = text_.find("?>", lt + 1);
    if (end == npos) return index_error("source index: PI", lt);
    std::size_t target_end = lt + 2;
    while (target_end < end && chars::space_char(text_, target_end) == 0) ++target_end;
    // The whole target is compared, so "<?xml version=...?>" leaves the flag alone while
    // "<?xml-stylesheet ...?>" sets it.
    if (text_.substr(lt + 2, target_end - lt - 2) != "xml") doc_.other_markup = true;
    return end + 2;
}

std::expected<std::size_t, XmlError> Indexer::cdata(std::size_t lt) {
    // The opening delimiter is nine bytes long, so in an empty section the closing one is found
    // right at lt + 9.
    std::size_t end = text_.find("]]>", lt + 9);
    if (end == npos) return index_error("source index: CDATA", lt);
    if (open_.empty()) return index_error("source index: CDATA parent", lt);
    // The delimiters stay in the span because text_value() tells a CDATA section from ordinary
    // character data by them.
    add_text(lt, end + 3);
    doc_.other_markup = true;
    return end + 3;
}

// Closes the innermost open element without comparing names, relying on the complete check for the
// match. For "<a>hi</a>" the tag is found at 5 and ends at 9, so content becomes {3, 5}, end_tag
// {5, 9} and span {0, 9}.
std::expected<std::size_t, XmlError> Indexer::end_tag(std::size_t lt) {
    std::size_t gt = text_.find('>', lt + 2);
    if (gt == npos) return index_error("source index: end tag", lt);
    if (open_.empty()) return index_error("source index: end parent", lt);
    SourceElement& e = doc_.elements[open_.back().element];
    e.end_tag = SourceSpan{static_cast<std::uint32_t>(lt), static_cast<std::uint32_t>(gt + 1)};
    e.content.end = static_cast<std::uint32_t>(lt);
    e.span.end = static_cast<std::uint32_t>(gt + 1);
    pop_bindings(open_.back().bindings);
    open_.pop_back();
    return gt + 1;
}

// On success `pos` moves past the closing quote; on failure it is left alone. For a="x" starting
// at offset 3, span is {3, 8} and value_span {6, 7}. The expanded name is left for start_tag() to
// fill in, since a declaration later in the same tag may bind the prefix.
std::expected<SourceAttribute, XmlError> Indexer::attribute(std::size_t& pos) {
    SourceAttribute a;
    std::size_t name_end = chars::name_end(text_, pos);
    a.name = written(text_.substr(pos, name_end - pos));
    a.span.start = static_cast<std::uint32_t>(pos);
    std::size_t p = chars::skip_space(text_, name_end);
    if (p >= text_.size() || text_[p] != '=') return index_error("source index: attribute '='", p);
    p = chars::skip_space(text_, p + 1);
    if (p >= text_.size() || (text_[p] != '"' && text_[p] != '\''))
        return index_error("source index: attribute quote", p);
    a.quote = text_[p];
    // Only the quote character that opened the value closes it, so the other kind may appear
    // inside.
    std::size_t close = text_.find(a.quote, p + 1);
    if (close == npos) return index_error("source index: attribute end", p);
    a.value_span = {static_cast<std::uint32_t>(p + 1), static_cast<std::uint32_t>(close)};
    a.span.end = static_cast<std::uint32_t>(close + 1);
    pos = close + 1;
    return a;
}

std::expected<std::size_t, XmlError> Indexer::start_tag(std::size_t lt) {
    SourceElement e;
    std::size_t pos = chars::name_end(text_, lt + 1);
    e.name = written(text_.substr(lt + 1, pos - lt - 1));
    std::vector<SourceAttribute>& attributes = doc_.attribute_array_;
    const std::size_t first = attributes.size();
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
        attributes.push_back(std::move(a));
    }
    // Only the position and length are stored here. The arrays may still reallocate, so data_ is
    // set by attach_runs().
    e.attributes.first_ = static_cast<std::uint32_t>(first);
    e.attributes.size_ = static_cast<std::uint32_t>(attributes.size() - first);
    e.namespaces.first_ = static_cast<std::uint32_t>(doc_.namespace_array_.size());

    std::size_t pushed = 0;
    // All declarations of the tag are bound before any of its names is resolved: in <a:x
    // xmlns:a="urn:u"/> the element name uses a prefix that is declared after it.
    for (std::size_t i = first; i < attributes.size(); ++i) {
        const SourceAttribute& a = attributes[i];
        if (!is_declaration(a.name)) continue;
        // "xmlns:" is six characters long, so "xmlns:a" gives the prefix "a" and plain "xmlns"
        // gives the empty prefix of the default namespace.
        std::string prefix = a.name.size() > 6 ? a.name.substr(6) : std::string();
        std::string uri = attribute_value(text_.substr(a.value_span.start, a.value_span.end - a.value_span.start));
        doc_.namespace_array_.emplace_back(prefix, uri);
        scope_[prefix].push_back(std::move(uri));
        pushed_.push_back(std::move(prefix));
        ++pushed;
    }
    e.namespaces.size_ = static_cast<std::uint32_t>(pushed);
    e.expanded = resolve(e.name, false);
    for (std::size_t i = first; i < attributes.size(); ++i) {
        SourceAttribute& a = attributes[i];
        // A declaration keeps its written name, so it can still be told apart from ordinary
        // attributes by `expanded`.
        a.expanded = is_declaration(a.name) ? a.name : resolve(a.name, true);
    }

    std::size_t index = doc_.elements.size();
    if (!open_.empty()) {
        e.parent = static_cast<std::uint32_t>(open_.back().element);
        // Only the number of children is kept during the scan; group() needs it to lay out the
        // child array.
        ++doc_.elements[*e.parent].children.size_;
    }
    const auto at = static_cast<std::uint32_t>(lt), end = static_cast<std::uint32_t>(pos);
    e.span = {at, end};
    e.start_tag = {at, end};
    // Content starts out empty at the end of the start tag. An end tag moves its end later; an
    // empty-element tag keeps it so, with end_tag unset.
    e.content = {end, end};
    doc_.elements.push_back(std::move(e));
    // An empty element is never opened, so its bindings must go at once or they would leak to its
    // following siblings.
    if (empty)
        pop_bindings(pushed);
    else
        open_.push_back({index, pushed});
    return pos;
}

void Indexer::group() {
    std::vector<SourceElement>& elements = doc_.elements;
    // Children: counted while scanning; each element's first slot follows
    // the slots of the elements before it.
    std::uint32_t next = 0;
    for (SourceElement& e : elements) {
        e.children.first_ = next;
        next += e.children.size_;
        // The size is reset to serve as the write cursor below, and is back at the full count when
        // filling is done.
        e.children.size_ = 0;
    }
    doc_.child_array_.resize(next);
    // For <r><a><b/></a><c/></r> the elements are r=0, a=1, b=2, c=3. Their first slots are 0, 2,
    // 3, 3 and the array becomes {1, 3, 2}. Going through the indices in rising order keeps
    // siblings in document order.
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].parent) {
            Run<std::size_t>& c = elements[*elements[i].parent].children;
            doc_.child_array_[c.first_ + c.size_++] = i;
        }
    for (const auto& [owner, span] : texts_) ++elements[owner].text_spans.size_;
    next = 0;
    for (SourceElement& e : elements) {
        e.text_spans.first_ = next;
        next += e.text_spans.size_;
        e.text_spans.size_ = 0;
    }
    doc_.text_span_array_.resize(next);
    for (const auto& [owner, span] : texts_) {
        Run<SourceSpan>& t = elements[owner].text_spans;
        doc_.text_span_array_[t.first_ + t.size_++] = span;
    }
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<std::pair<std::uint32_t, SourceSpan>>().swap(texts_);
}

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9) offset 1 is therefore refused,
// while offsets 0 and 2 are accepted.
bool on_boundary(std::string_view text, std::size_t offset) {
    return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// The flag has two meanings: for UTF-8 it says whether to write a mark, for UTF-16 which byte
// order to use, the mark being written either way. "A" comes out as 41 00 in little-endian and 00
// 41 in big-endian.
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
        // Searched from the back, so the innermost of several bindings of one prefix wins.
        for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
            if (it->first == prefix) return &it->second;
        return nullptr;
    });
}

std::expected<SourceDocument, XmlError> SourceDocument::parse(std::string_view bytes) {
    TAVRINEL_TRY(check_complete(bytes));
    SourceDocument doc;
    // The marks are read from the raw bytes because decoding drops them, and with_replacements
    // needs them to encode its result the same way.
    doc.utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    doc.bom_flag = doc.utf16 ? bytes.starts_with("\xFF\xFE") : bytes.starts_with("\xEF\xBB\xBF");
    doc.text = decode_characters(bytes);
    // Must come before indexing, which narrows offsets to 32 bits without checking them.
    if (doc.text.size() >= std::numeric_limits<std::uint32_t>::max()) return index_error(INDEX_TOO_LARGE, 0);
    {
        // The indexer keeps views into doc.text, so its block ends before the document is moved
        // out to the caller.
        Indexer indexer(doc);
        TAVRINEL_TRY(indexer.run());
        indexer.group();
    }
    doc.attach_runs();
    return doc;
}

SourceDocument::SourceDocument(const SourceDocument& other)
    : text(other.text),
      elements(other.elements),
      utf16(other.utf16),
      bom_flag(other.bom_flag),
      other_markup(other.other_markup),
      attribute_array_(other.attribute_array_),
      namespace_array_(other.namespace_array_),
      child_array_(other.child_array_),
      text_span_array_(other.text_span_array_) {
    // The copied runs still point into the other document's arrays until this call. A move needs
    // no such step, because the vectors hand over their buffers and the pointers stay good.
    attach_runs();
}

SourceDocument& SourceDocument::operator=(const SourceDocument& other) {
    if (this != &other) *this = SourceDocument(other);
    return *this;
}

void SourceDocument::attach_runs() {
    for (SourceElement& e : elements) {
        e.attributes.data_ = attribute_array_.data() + e.attributes.first_;
        e.namespaces.data_ = namespace_array_.data() + e.namespaces.first_;
        e.children.data_ = child_array_.data() + e.children.first_;
        e.text_spans.data_ = text_span_array_.data() + e.text_spans.first_;
    }
}

std::optional<std::string> SourceDocument::text_value(std::size_t element) const {
    if (element >= elements.size()) return std::nullopt;
    std::string out, storage;
    for (const SourceSpan& s : elements[element].text_spans) {
        std::string_view run = std::string_view(text).substr(s.start, s.end - s.start);
        if (run.starts_with("<![CDATA[") && run.ends_with("]]>")) {
            // 12 is the nine bytes of the opening delimiter plus the three of the closing one;
            // references inside CDATA stay undecoded. Ordinary runs stop before a '<', so they
            // cannot be mistaken for a section.
            out += line_ends_normalised(run.substr(9, run.size() - 12), storage);
        } else {
            unescape(line_ends_normalised(run, storage), UnescapeMode::Text, out);
        }
    }
    return out;
}

// The attribute must belong to this document or a copy of it, since its span is applied to this
// text.
std::string SourceDocument::value(const SourceAttribute& attribute) const {
    const SourceSpan& s = attribute.value_span;
    return attribute_value(std::string_view(text).substr(s.start, s.end - s.start));
}

std::optional<std::map<std::string, std::string>> SourceDocument::namespace_bindings(std::size_t element) const {
    if (element >= elements.size()) return std::nullopt;
    std::vector<std::size_t> chain;
    for (std::optional<std::size_t> e = element; e; e = elements[*e].parent) chain.push_back(*e);
    std::map<std::string, std::string> scope{{"xml", std::string(XML_NAMESPACE)}};
    // Walked from the root down to the element, so inner declarations overwrite outer ones. A
    // default namespace switched off by xmlns="" remains in the map with an empty URI.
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
        // An insertion at the start of a replaced span sorts first: {5, 5} goes before {5, 8},
        // while the other way round it would count as an overlap. Insertions at one offset keep
        // the caller's order, as the sort is stable.
        return x.start != y.start ? x.start < y.start : x.end < y.end;
    });
    std::string out;
    std::size_t previous_end = 0;
    for (std::size_t i : order) {
        const Span& s = replacements[i].span;
        // Spans may touch but not overlap, and neither end may split a UTF-8 character.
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
    // Parsed only for its verdict: a replacement that breaks the markup fails here, and the tree
    // is thrown away.
    TAVRINEL_TRY(parse_complete(bytes));
    return bytes;
}

}  // namespace tavrinel_xml::source
