#include "tavrinel-xml/parser.h"

#include "tavrinel-xml/detail/scan.h"
#include "tavrinel-xml/head.h"
#include "tavrinel-xml/name_table.h"

#include <array>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrinel_xml {

namespace {

namespace msg = messages;

constexpr std::size_t npos = std::string_view::npos;

bool is_declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

struct QName {
    std::string_view prefix;  // empty when the name has no ":"
    std::string_view local;
    bool has_colon;
};

QName split(std::string_view name) {
    // Names are a few bytes long: a plain loop beats a library search.
    for (std::size_t colon = 0; colon < name.size(); ++colon)
        if (name[colon] == ':')
            return {std::string_view(name.data(), colon),
                    std::string_view(name.data() + colon + 1, name.size() - colon - 1), true};
    return {{}, name, false};
}

bool same_local(std::string_view a, std::string_view b) {
    return a.size() == b.size() && NameTable::same_bytes(a.data(), b.data(), a.size());
}

using chars::skip_space;
using chars::skip_space_back;

// What an attribute value holds besides plain characters, found in the one
// pass that looks for its closing quote.
enum : std::uint8_t { LESS_THAN = 1, AMPERSAND = 2, TAB_OR_LF = 4, CARRIAGE_RETURN = 8, QUOTE = 16, APOSTROPHE = 32 };

constexpr std::array<std::uint8_t, 256> VALUE_BYTES = [] {
    std::array<std::uint8_t, 256> t{};
    t['<'] = LESS_THAN;
    t['&'] = AMPERSAND;
    t['\t'] = t['\n'] = TAB_OR_LF;
    t['\r'] = CARRIAGE_RETURN;
    t['"'] = QUOTE;
    t['\''] = APOSTROPHE;
    return t;
}();

struct ValueScan {
    std::size_t close;  // the closing quote, or npos
    std::uint8_t found;
};

ValueScan scan_value(std::string_view text, std::size_t pos, char quote) {
    const std::uint8_t closing = quote == '"' ? QUOTE : APOSTROPHE;
    std::uint8_t found = 0;
    for (; pos < text.size(); ++pos) {
        std::uint8_t k = VALUE_BYTES[static_cast<unsigned char>(text[pos])];
        if (k == 0) continue;
        if (k == closing) return {pos, found};
        found |= k;
    }
    return {npos, found};
}

// Strings of the tree get exactly the room they need: growing or reserving
// on a short string rounds up to twice its inline room, and every such byte
// is memory the tree keeps. Constructing with a length does not round.
std::string with_room(std::size_t n) {
    std::string s(n, '\0');
    s.clear();
    return s;
}

void assign_exact(std::string& out, std::string_view value) {
    out = std::string(value);
}

struct Binding {
    std::string_view prefix;  // into the text; empty for the default namespace
    std::string uri;
    std::int32_t shadowed;  // previous binding of the same prefix, or -1
    // What the naming rule puts before the local part: "", "p:" or "{uri}";
    // worked out on first use so the mapper runs once per declaration.
    std::optional<std::string> lead;
    // Names formed with this binding, by local part (into the text).
    NameTable names;
    // The last element's local part under this binding and its name in
    // `names`, which stays put until the next insertion there.
    std::string_view last_local;
    const Name* last_name = nullptr;
};

// A binding's remembered name points into its own table, which must go with
// it when the bindings' vector grows.
static_assert(std::is_nothrow_move_constructible_v<Binding>);

struct RawAttribute {
    std::string_view name;  // as written
    QName q;                // the name split at its first colon
    bool declaration;       // "xmlns" or "xmlns:p"
    std::string_view raw;   // the value as written
    bool as_written;        // no reference or line end: the value is `raw`
    std::string value;      // unescaped, unless `as_written`

    // Built once, where it is kept.
    std::string take_value() { return as_written ? std::string(raw) : std::move(value); }
};

// An open element stays where it will be a child: in the pending list, just
// before its own children, so it is built in place and never moved between
// stacks.
struct Open {
    std::string_view written;  // the start tag's name, for the end tag
    std::uint32_t bindings;    // pushed by its start tag
    std::size_t at;            // its node in the pending list
};

class Engine {
  public:
    Engine(std::string_view text, const LineEnds& ends, const PrefixMapper& mapper, bool complete,
           std::size_t max_value, bool texts = true)
        : text_(text), ends_(ends), mapper_(mapper), complete_(complete), texts_(texts), max_value_(max_value) {
        open_.reserve(MAX_OPEN_ELEMENTS + 1);
    }

    ParseResult run();
    // The parse ends, as if the text did, at the start tag of the root's
    // child after the first `n`.
    void stop_after_root_children(std::size_t n) { max_root_children_ = n; }
    bool stopped() const { return stopped_; }

  private:
    bool fail(std::string_view message, std::size_t at) {
        error_ = XmlError{message, ends_.normalised_offset(at)};
        return false;
    }

    bool character_data(std::size_t begin, std::size_t end);
    bool markup(std::size_t lt, std::size_t& next);
    bool instruction(std::size_t lt, std::size_t& next);
    bool comment(std::size_t lt, std::size_t& next);
    bool cdata(std::size_t lt, std::size_t& next);
    bool declaration(std::size_t lt, std::size_t& next);
    bool end_tag(std::size_t lt, std::size_t& next);
    bool start_tag(std::size_t lt, std::size_t& next);
    bool attribute(std::size_t lt, std::size_t& pos);
    bool unescape_capped(std::string_view raw, std::size_t cap, std::string& out) const;
    bool finish_start_tag(std::size_t tag_end, std::string_view written, bool empty);
    bool duplicate_written(std::string_view name);
    bool duplicate_formed(const std::vector<Element::Attribute>& attrs);

    void push_binding(std::string_view prefix, std::string uri);
    void pop_bindings(std::uint32_t count);
    Binding* lookup(std::string_view prefix) {
        std::uint64_t word = prefix.size() <= 8 ? NameTable::pack(prefix.data(), prefix.size()) : 0;
        for (std::size_t i = 0; i < cached_count_; ++i) {
            const CachedPrefix& c = cached_[i];
            if (c.word == word && c.prefix.size() == prefix.size() && (prefix.size() <= 8 || c.prefix == prefix))
                return c.binding;
        }
        return lookup_missed(prefix, word);
    }
    Binding* lookup_missed(std::string_view prefix, std::uint64_t word);
    Binding* find_binding(std::string_view prefix);
    bool valid_qname(const QName& q);
    void formed(Binding& b, std::string_view local, std::string& out);
    const Name& qualified(Binding& b, std::string_view local);
    const Name& element_name(Binding& b, std::string_view local);
    const Name& intern(std::string_view name);
    void settle_root(std::size_t at);
    void close_top();
    std::size_t trailing_text() const;
    bool add_text(std::string_view text, std::size_t at);
    bool add_text(std::string&& text, std::size_t at);

    std::string_view text_;
    const LineEnds& ends_;  // of text_, which may still hold carriage returns
    const PrefixMapper& mapper_;
    bool complete_;
    // Whether character data is kept; a check drops it, which changes no
    // outcome when the whole text is within the value cap.
    bool texts_;
    std::size_t max_value_;
    std::optional<XmlError> error_;
    std::size_t max_root_children_ = SIZE_MAX;
    std::size_t root_children_ = 0;
    bool stopped_ = false;

    std::vector<Open> open_;
    // The open elements and their children, in document order, until their
    // end tags: each element then gets a vector of exactly its own, so the
    // parse allocates no vector it later outgrows and frees.
    std::vector<Node> pending_;
    std::optional<Element> root_;
    std::uint64_t start_tags_ = 0;
    std::vector<Binding> bindings_;
    std::unordered_map<std::string_view, std::int32_t> innermost_;
    // The last few prefixes looked up and their bindings, until the bindings
    // change: a table's cells switch between three prefixes at every tag.
    struct CachedPrefix {
        std::uint64_t word;  // the prefix packed, when it is eight bytes or fewer
        std::string_view prefix;
        Binding* binding;
    };
    static constexpr std::size_t CACHED_PREFIXES = 4;
    std::array<CachedPrefix, CACHED_PREFIXES> cached_{};
    std::size_t cached_count_ = 0;
    std::size_t cached_next_ = 0;      // the entry a miss replaces once all are used
    std::vector<RawAttribute> attrs_;  // of the tag being read, reused
    std::unordered_set<std::string_view> seen_;
    std::string scratch_;
    // Every element and attribute name of the parse, built once: keys view
    // the names' own buffers.
    NameTable names_;
};

ParseResult Engine::run() {
    std::size_t pos = 0;
    std::size_t last_run = npos;  // start of the final character data, if the text ends with some
    while (pos < text_.size()) {
        // Tags mostly follow one another with nothing between.
        std::size_t lt = pos;
        if (text_[pos] != '<') {
            const void* hit = std::memchr(text_.data() + pos, '<', text_.size() - pos);
            lt = hit ? static_cast<const char*>(hit) - text_.data() : text_.size();
        }
        if (lt > pos) {
            if (!character_data(pos, lt)) return std::unexpected(*error_);
            if (lt == text_.size()) last_run = pos;
        }
        if (lt == text_.size()) break;
        if (!markup(lt, pos)) return std::unexpected(*error_);
    }
    if (complete_ && !open_.empty() && !stopped_)
        return std::unexpected(
            XmlError{msg::UNCLOSED_ELEMENT, ends_.normalised_offset(last_run != npos ? last_run : text_.size())});
    while (!open_.empty()) close_top();
    if (!root_) return std::unexpected(XmlError{msg::NO_ROOT, 0});
    return std::move(*root_);
}

bool Engine::character_data(std::size_t begin, std::size_t end) {
    std::string_view run = text_.substr(begin, end - begin);
    const void* amp = std::memchr(run.data(), '&', run.size());
    if (complete_ && amp && !valid_references(run.substr(static_cast<const char*>(amp) - run.data())))
        return fail(msg::INVALID_REFERENCE, begin);
    if (!open_.empty()) {
        if (!texts_) return true;
        bool carriage_returns = ends_.any_in(begin, end) && std::memchr(run.data(), '\r', run.size()) != nullptr;
        // Normalising and unescaping only shorten a run: one that is too long
        // as it stands and holds neither is refused before it is copied.
        if (amp == nullptr && !carriage_returns && run.size() > max_value_ - std::min(max_value_, trailing_text()))
            return fail(msg::VALUE_TOO_LARGE, begin);
        std::string normalised;
        if (carriage_returns) {
            ends_.append(run, normalised);
            run = normalised;
        }
        if (amp == nullptr) return add_text(run, begin);
        std::string out = with_room(run.size());  // references only shorten
        unescape(run, UnescapeMode::Text, out);
        return add_text(std::move(out), begin);
    }
    if (complete_ && !chars::all_space(run)) return fail(msg::TEXT_OUTSIDE_ROOT, begin);
    return true;
}

// Decided by the byte after "<": tags are most of the markup.
bool Engine::markup(std::size_t lt, std::size_t& next) {
    char second = lt + 1 < text_.size() ? text_[lt + 1] : '\0';
    if (second == '/') return end_tag(lt, next);
    if (second == '?') return instruction(lt, next);
    if (second != '!') return start_tag(lt, next);
    std::string_view rest = text_.substr(lt);
    if (rest.starts_with("<!--")) return comment(lt, next);
    if (rest.starts_with("<![CDATA[")) return cdata(lt, next);
    return declaration(lt, next);
}

bool Engine::instruction(std::size_t lt, std::size_t& next) {
    std::size_t end = text_.find("?>", lt + 1);  // "<?>" is a whole instruction
    if (end == npos) {
        if (complete_) return fail(msg::TRUNCATED_PI, lt);
        next = text_.size();
        return true;
    }
    next = end + 2;
    return true;
}

bool Engine::comment(std::size_t lt, std::size_t& next) {
    std::size_t end = text_.find("-->", lt + 2);  // "<!-->" is a whole comment
    if (end == npos) {
        if (complete_) return fail(msg::TRUNCATED_COMMENT, lt);
        next = text_.size();
        return true;
    }
    next = end + 3;
    return true;
}

bool Engine::cdata(std::size_t lt, std::size_t& next) {
    constexpr std::size_t OPENER = 9;  // "<![CDATA["
    std::size_t end = text_.find("]]>", lt + OPENER);
    if (complete_ && (end == npos || open_.empty())) return fail(msg::INVALID_CDATA, lt);
    std::size_t content_end = end == npos ? text_.size() : end;
    if (!open_.empty() && texts_) {
        std::string_view content = text_.substr(lt + OPENER, content_end - lt - OPENER);
        if (ends_.any_in(lt, content_end) && content.find('\r') != npos) {
            std::string normalised;
            ends_.append(content, normalised);
            if (!add_text(std::move(normalised), lt)) return false;
        } else if (!add_text(content, lt)) {
            return false;
        }
    }
    next = end == npos ? text_.size() : end + 3;
    return true;
}

bool Engine::declaration(std::size_t lt, std::size_t& next) {
    if (complete_) return fail(msg::DTD_NOT_SUPPORTED, lt);
    // Skip a document type declaration with its internal subset, whose
    // declarations may themselves contain ">".
    long depth = 0;
    for (std::size_t i = lt + 2; i < text_.size(); ++i) {
        char c = text_[i];
        if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if (c == '>' && depth <= 0) {
            next = i + 1;
            return true;
        }
    }
    next = text_.size();
    return true;
}

bool Engine::end_tag(std::size_t lt, std::size_t& next) {
    // Most end tags are the open element's name and ">", nothing else: a
    // name holds neither ">" nor space at its ends, so the search below
    // would find the same.
    if (!open_.empty()) {
        std::string_view open = open_.back().written;
        std::size_t gt = lt + 2 + open.size();
        if (gt < text_.size() && text_[gt] == '>' && text_.substr(lt + 2, open.size()) == open) {
            pop_bindings(open_.back().bindings);
            close_top();
            next = gt + 1;
            return true;
        }
    }
    std::size_t gt = text_.find('>', lt + 2);
    if (gt == npos) {
        if (complete_) return fail(msg::TRUNCATED_END_TAG, lt);
        gt = text_.size();
    }
    std::size_t begin = skip_space(text_.substr(0, gt), lt + 2);
    std::size_t end = skip_space_back(text_, gt, begin);
    std::string_view name = text_.substr(begin, end - begin);
    if (open_.empty()) return fail(msg::STRAY_END_TAG, lt);
    if (name != open_.back().written) return fail(msg::MISMATCHED_END_TAG, lt);
    pop_bindings(open_.back().bindings);
    close_top();
    next = gt == text_.size() ? gt : gt + 1;
    return true;
}

bool Engine::start_tag(std::size_t lt, std::size_t& next) {
    if (complete_ && open_.empty() && root_) return fail(msg::MULTIPLE_ROOTS, lt);
    if (open_.size() == 1 && root_children_++ == max_root_children_) {
        stopped_ = true;
        next = text_.size();
        return true;
    }
    std::size_t name_end = chars::name_end(text_, lt + 1);
    if (name_end == lt + 1) return fail(msg::INVALID_ELEMENT_NAME, lt);
    std::string_view written = text_.substr(lt + 1, name_end - lt - 1);
    attrs_.clear();
    seen_.clear();
    std::size_t pos = name_end;
    bool empty = false;
    while (true) {
        pos = skip_space(text_, pos);
        if (pos >= text_.size()) {
            if (complete_) return fail(msg::TRUNCATED_START_TAG, lt);
            break;  // plain mode: an ordinary start tag ending with the text
        }
        if (text_[pos] == '>') {
            ++pos;
            break;
        }
        if (text_[pos] == '/' && pos + 1 < text_.size() && text_[pos + 1] == '>') {
            pos += 2;
            empty = true;
            break;
        }
        if (!attribute(lt, pos)) return false;
    }
    next = pos;
    return finish_start_tag(pos, written, empty);
}

// One attribute at `pos`; moves `pos` past its closing quote.
bool Engine::attribute(std::size_t lt, std::size_t& pos) {
    std::size_t first = pos;
    std::size_t name_end = chars::name_end(text_, pos);
    if (name_end == pos) return fail(msg::INVALID_ATTRIBUTE, first);
    std::size_t p = skip_space(text_, name_end);
    if (p >= text_.size() || text_[p] != '=') return fail(msg::MISSING_EQUALS, first);
    p = skip_space(text_, p + 1);
    if (p >= text_.size() || (text_[p] != '"' && text_[p] != '\'')) return fail(msg::UNQUOTED_ATTRIBUTE, first);
    ValueScan scan = scan_value(text_, p + 1, text_[p]);
    if (scan.close == npos) return fail(msg::UNTERMINATED_ATTRIBUTE, first);
    std::size_t close = scan.close;
    std::string_view name = text_.substr(first, name_end - first);
    std::string_view raw = text_.substr(p + 1, close - p - 1);
    if (complete_) {
        if ((scan.found & LESS_THAN) || ((scan.found & AMPERSAND) && !valid_references(raw)))
            return fail(msg::INVALID_ATTRIBUTE_VALUE, lt);
        if (duplicate_written(name)) return fail(msg::DUPLICATE_ATTRIBUTE, lt);
    }
    RawAttribute& a = attrs_.emplace_back();
    a.name = name;
    a.q = split(name);
    a.declaration = is_declaration(name);
    a.raw = raw;
    a.as_written = false;
    // Only line-end normalisation and references shorten a value.
    bool shortens = (scan.found & AMPERSAND) || ((scan.found & CARRIAGE_RETURN) && ends_.any());
    const std::size_t cap = std::min(max_value_, MAX_ATTRIBUTE_BYTES);
    if (raw.size() > cap && !shortens) return fail(msg::VALUE_TOO_LARGE, first);
    if (raw.size() > cap) {
        if (!unescape_capped(raw, cap, a.value)) return fail(msg::VALUE_TOO_LARGE, first);
    } else if ((scan.found & CARRIAGE_RETURN) && ends_.any()) {
        std::string normalised;
        ends_.append(raw, normalised);
        a.value = with_room(normalised.size());
        unescape(normalised, UnescapeMode::Attribute, a.value);
    } else if (scan.found & (AMPERSAND | TAB_OR_LF | CARRIAGE_RETURN)) {
        a.value = with_room(raw.size());
        unescape(raw, UnescapeMode::Attribute, a.value);
    } else {
        a.as_written = true;
    }
    if (!a.as_written && a.value.size() > cap) return fail(msg::VALUE_TOO_LARGE, first);
    pos = close + 1;
    return true;
}

// A stored value longer than the cap, decoded a slice at a time so that one
// far over it costs a slice and the cap, never its own length; false once
// the decoded value passes the cap.
bool Engine::unescape_capped(std::string_view raw, std::size_t cap, std::string& out) const {
    // Large enough that the per-slice work vanishes, small beside the cap.
    constexpr std::size_t SLICE = std::size_t{64} << 10;
    std::string normalised;
    for (std::size_t at = 0; at < raw.size();) {
        std::size_t end = std::min(raw.size(), at + SLICE);
        // A slice never ends inside a reference or between CR and LF.
        if (end < raw.size()) {
            const std::size_t tail = MAX_REFERENCE_NAME + 2;
            const std::size_t amp = raw.substr(end - tail, tail).rfind('&');
            if (amp != npos) end -= tail - amp;
            if (raw[end - 1] == '\r') --end;
        }
        const std::string_view piece = raw.substr(at, end - at);
        if (ends_.any()) {
            normalised.clear();
            ends_.append(piece, normalised);
            unescape(normalised, UnescapeMode::Attribute, out);
        } else {
            unescape(piece, UnescapeMode::Attribute, out);
        }
        if (out.size() > cap) return false;
        at = end;
    }
    return true;
}

// Small tags compare pairwise; large ones switch to a set so that a forged
// tag with many attributes cannot make the check quadratic.
bool Engine::duplicate_written(std::string_view name) {
    constexpr std::size_t PAIRWISE = 16;
    if (attrs_.size() < PAIRWISE) {
        for (const RawAttribute& a : attrs_)
            if (a.name == name) return true;
        return false;
    }
    if (seen_.empty())
        for (const RawAttribute& a : attrs_) seen_.insert(a.name);
    return !seen_.insert(name).second;
}

// Two prefixes bound to one URI give two equal names: is the last one a repeat?
bool Engine::duplicate_formed(const std::vector<Element::Attribute>& attrs) {
    constexpr std::size_t PAIRWISE = 16;
    std::string_view last = attrs.back().first;
    if (attrs.size() <= PAIRWISE) {
        for (std::size_t i = 0; i + 1 < attrs.size(); ++i)
            if (attrs[i].first == last) return true;
        return false;
    }
    if (attrs.size() == PAIRWISE + 1) {
        seen_.clear();
        for (std::size_t i = 0; i + 1 < attrs.size(); ++i) seen_.insert(attrs[i].first);
    }
    return !seen_.insert(last).second;
}

bool Engine::finish_start_tag(std::size_t tag_end, std::string_view written, bool empty) {
    ++start_tags_;
    if (start_tags_ > MAX_START_TAGS || (!empty && open_.size() >= MAX_OPEN_ELEMENTS))
        return fail(msg::LIMITS_EXCEEDED, tag_end);

    // Declarations apply to the tag's own name and attributes wherever they
    // stand in it.
    std::uint32_t pushed = 0;
    std::size_t kept = 0;
    for (RawAttribute& a : attrs_) {
        if (complete_ && !valid_qname(a.q)) return fail(msg::INVALID_PREFIX, tag_end);
        if (!a.declaration) {
            ++kept;
            continue;
        }
        if (complete_ && a.name.size() > 5 && !chars::valid_prefix(a.name.substr(6)))
            return fail(msg::INVALID_PREFIX, tag_end);
        push_binding(a.name.size() > 6 ? a.name.substr(6) : std::string_view{}, a.take_value());
        ++pushed;
    }

    QName q = split(written);
    if (complete_ && !valid_qname(q)) return fail(msg::INVALID_PREFIX, tag_end);
    Binding* b = lookup(q.prefix);
    if (complete_ && !q.prefix.empty() && b == nullptr) return fail(msg::UNBOUND_PREFIX, tag_end);
    // A failure below leaves the node behind, but a failed parse returns no tree.
    std::size_t at = pending_.size();
    Element& element = *pending_.emplace_back(Element()).element();
    element.name = b ? element_name(*b, q.local) : intern(q.local);

    element.attrs.reserve(kept);
    for (RawAttribute& a : attrs_) {
        if (a.declaration) continue;
        const QName& aq = a.q;
        Binding* ab = !aq.has_colon || aq.prefix == "xml" ? nullptr : lookup(aq.prefix);
        if (complete_ && aq.has_colon && aq.prefix != "xml" && ab == nullptr)
            return fail(msg::UNBOUND_ATTRIBUTE_PREFIX, tag_end);
        element.attrs.emplace_back(ab ? qualified(*ab, aq.local) : intern(a.name), a.take_value());
        if (complete_ && duplicate_formed(element.attrs)) return fail(msg::DUPLICATE_ATTRIBUTE, tag_end);
    }

    if (empty) {
        pop_bindings(pushed);
        if (open_.empty()) settle_root(at);
    } else {
        open_.push_back(Open{written, pushed, at});
    }
    return true;
}

void Engine::push_binding(std::string_view prefix, std::string uri) {
    cached_count_ = 0;
    auto it = innermost_.find(prefix);
    std::int32_t shadowed = it == innermost_.end() ? -1 : it->second;
    bindings_.push_back(Binding{prefix, std::move(uri), shadowed, std::nullopt, {}, {}, nullptr});
    innermost_[prefix] = static_cast<std::int32_t>(bindings_.size() - 1);
}

void Engine::pop_bindings(std::uint32_t count) {
    if (count > 0) cached_count_ = 0;
    for (; count > 0; --count) {
        Binding& b = bindings_.back();
        if (b.shadowed < 0)
            innermost_.erase(b.prefix);
        else
            innermost_[b.prefix] = b.shadowed;
        bindings_.pop_back();
    }
}

// Out of line: the hits are the hot path.
[[gnu::noinline]] Binding* Engine::lookup_missed(std::string_view prefix, std::uint64_t word) {
    Binding* b = find_binding(prefix);
    if (cached_count_ < CACHED_PREFIXES) {
        cached_[cached_count_++] = {word, prefix, b};
    } else {
        cached_[cached_next_] = {word, prefix, b};
        cached_next_ = (cached_next_ + 1) % CACHED_PREFIXES;
    }
    return b;
}

Binding* Engine::find_binding(std::string_view prefix) {
    // A handful of bindings is the usual case: search them directly.
    constexpr std::size_t DIRECT = 8;
    if (bindings_.size() <= DIRECT) {
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->prefix == prefix) return &*it;
        return nullptr;
    }
    auto it = innermost_.find(prefix);
    return it == innermost_.end() ? nullptr : &bindings_[it->second];
}

// "local" or "prefix:local" with a valid prefix and one colon at most. A
// prefix with a binding was checked when it was declared; the empty one,
// whose binding is the default namespace's, is never valid.
bool Engine::valid_qname(const QName& q) {
    if (!q.has_colon) return true;
    if (q.local.empty() || q.local.find(':') != npos) return false;
    return lookup(q.prefix) != nullptr ? !q.prefix.empty() : chars::valid_prefix(q.prefix);
}

void Engine::formed(Binding& b, std::string_view local, std::string& out) {
    if (!b.lead) {
        if (b.uri.empty()) {
            b.lead.emplace();
        } else if (auto p = mapper_ ? mapper_(b.uri) : std::nullopt) {
            b.lead = std::string(*p) + ":";
        } else {
            b.lead = "{" + b.uri + "}";
        }
    }
    out = with_room(b.lead->size() + local.size());
    out.append(*b.lead).append(local);
}

// The references below last until the next name is added: callers copy.
const Name& Engine::intern(std::string_view name) {
    if (const Name* n = names_.find(name)) return *n;
    Name n{std::string(name)};
    std::string_view key = n;  // the buffer stays put while the name lives
    return names_.insert(key, std::move(n));
}

// Two lookups at most: by local part under the binding, which spares forming
// the whole name, then by the whole name, so that bindings of one namespace
// on many elements still share one copy. Element and attribute names formed
// with one binding and local part are the same string.
const Name& Engine::qualified(Binding& b, std::string_view local) {
    if (const Name* n = b.names.find(local)) return *n;
    formed(b, local, scratch_);
    const Name& n = b.names.insert(local, intern(scratch_));
    b.last_name = nullptr;  // the insertion may have moved it
    return n;
}

// Element names repeat from tag to tag (attributes of one tag differ, so they
// skip this).
const Name& Engine::element_name(Binding& b, std::string_view local) {
    if (b.last_name && same_local(b.last_local, local)) return *b.last_name;
    const Name& n = qualified(b, local);
    b.last_local = local;
    b.last_name = &n;
    return n;
}

// A finished element with no open parent: the root, or a later root plain
// mode drops (it keeps the first).
void Engine::settle_root(std::size_t at) {
    if (!root_) root_ = std::move(*pending_[at].element());
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(at), pending_.end());
}

void Engine::close_top() {
    std::size_t at = open_.back().at;
    open_.pop_back();
    auto first = pending_.begin() + static_cast<std::ptrdiff_t>(at + 1);
    if (first != pending_.end()) {
        pending_[at].element()->children.assign(std::make_move_iterator(first),
                                                std::make_move_iterator(pending_.end()));
        pending_.erase(first, pending_.end());
    }
    if (open_.empty()) settle_root(at);
}

// The length of the innermost open element's trailing text child, which
// the next text joins.
std::size_t Engine::trailing_text() const {
    if (pending_.size() > open_.back().at + 1)
        if (const std::string* last = pending_.back().text()) return last->size();
    return 0;
}

// Joins text to a trailing text child of the innermost open element; fails
// when the joined text would pass the value cap.
bool Engine::add_text(std::string_view text, std::size_t at) {
    if (text.empty()) return true;
    if (text.size() > max_value_ - std::min(max_value_, trailing_text())) return fail(msg::VALUE_TOO_LARGE, at);
    if (pending_.size() > open_.back().at + 1)
        if (std::string* last = pending_.back().text()) {
            last->append(text);
            return true;
        }
    assign_exact(*pending_.emplace_back(std::string()).text(), text);
    return true;
}

bool Engine::add_text(std::string&& text, std::size_t at) {
    if (text.empty()) return true;
    if (text.size() > max_value_ - std::min(max_value_, trailing_text())) return fail(msg::VALUE_TOO_LARGE, at);
    if (pending_.size() > open_.back().at + 1)
        if (std::string* last = pending_.back().text()) {
            last->append(text);
            return true;
        }
    pending_.emplace_back(std::move(text));
    return true;
}

}  // namespace

namespace {

// `texts` false drops character data once the whole text is known to be
// within the value cap, so that no kept value could have passed it.
ParseResult run_parse(std::string_view bytes, const PrefixMapper& mapper, bool complete, std::size_t max_value,
                      bool texts, std::size_t max_root_children = SIZE_MAX, bool* stopped = nullptr) {
    // An empty view may have no address (an empty vector's data()); the scans
    // below hand it to memchr, which must never see a null pointer.
    if (bytes.empty()) bytes = std::string_view("", 0);
    if (complete && !valid_encoding(bytes)) return std::unexpected(XmlError{messages::INVALID_ENCODING, 0});
    std::string storage;
    std::string_view text = decode_view(bytes, storage, false, complete);
    if (!valid_xml_chars(text)) {
        if (complete) return std::unexpected(XmlError{messages::INVALID_CHARACTER, 0});
        // Kept content is written back as read: a forbidden character in it
        // would make the written part unreadable.
        std::string replaced = replace_forbidden(text);
        storage = std::move(replaced);
        text = storage;
    }
    texts = texts || text.size() > max_value;
    // Text that is the input itself keeps its carriage returns and is
    // normalised piece by piece; a decoded copy is normalised at once.
    if (!storage.empty() && text.data() == storage.data()) {
        std::string normalised;
        LineEnds(storage).append(storage, normalised);
        storage = std::move(normalised);
        const LineEnds none;
        Engine engine(storage, none, mapper, complete, max_value, texts);
        engine.stop_after_root_children(max_root_children);
        auto out = engine.run();
        if (stopped) *stopped = engine.stopped();
        return out;
    }
    const LineEnds ends(text);
    Engine engine(text, ends, mapper, complete, max_value, texts);
    engine.stop_after_root_children(max_root_children);
    auto out = engine.run();
    if (stopped) *stopped = engine.stopped();
    return out;
}

}  // namespace

ParseResult parse_inner(std::string_view bytes, const PrefixMapper& mapper, bool complete, std::size_t max_value) {
    return run_parse(bytes, mapper, complete, max_value, true);
}

std::expected<void, XmlError> check_complete(std::string_view bytes, std::size_t max_value) {
    auto checked = run_parse(bytes, {}, true, max_value, false);
    if (!checked) return std::unexpected(checked.error());
    return {};
}

Head parse_head(std::string_view bytes, std::size_t max_root_children, const PrefixMapper& mapper) {
    Head head;
    head.tree = run_parse(bytes, mapper, false, MAX_VALUE_BYTES, true, max_root_children, &head.cut);
    return head;
}

ParseResult parse(std::string_view bytes, const PrefixMapper& mapper, std::size_t max_value) {
    return parse_inner(bytes, mapper, false, max_value);
}

ParseResult parse_complete(std::string_view bytes, const PrefixMapper& mapper, std::size_t max_value) {
    return parse_inner(bytes, mapper, true, max_value);
}

}  // namespace tavrinel_xml
