#include "codec-ooxml/alignment_intent/alignment_intent.h"

#include "codec-ooxml/alignment_intent/inheritance.h"
#include "codec-ooxml/xml/forms.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-xml/name_table.h"
#include "tavrinel-xml/parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace codec_ooxml::alignment_intent {

using namespace tavrinel_text_model;
using tavrinel_xml::Element;
using tavrinel_xml::source::Replacement;
using tavrinel_xml::source::SourceDocument;
using tavrinel_xml::source::Span;

namespace {

std::string_view as_text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<uint8_t> as_bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Expanded names as the index gives them; "vt" has a transitional and a
// strict namespace.
constexpr std::string_view PROPERTIES_ROOT =
    "{http://schemas.openxmlformats.org/officeDocument/2006/custom-properties}Properties";
constexpr std::string_view PROPERTY =
    "{http://schemas.openxmlformats.org/officeDocument/2006/custom-properties}property";
constexpr std::string_view LPWSTR = "{http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes}lpwstr";
constexpr std::string_view STRICT_LPWSTR = "{http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes}lpwstr";

// Names compared at every paragraph child and catalogue row: as views, their
// lengths settle most compares.
constexpr std::string_view BOOKMARK_START = "w:bookmarkStart";
constexpr std::string_view PPR = "w:pPr";
constexpr std::string_view BOOKMARK_ROW = "zq:bookmark";

bool is_carrier_property(const Properties::Child& c) {
    return c.property && (c.name == MARKER_PROPERTY || c.name == CATALOGUE_PROPERTY);
}

// The catalogue exactly as the writer lays it out: "zq:" elements, one
// declaration of the namespace on the root, rows as leaves, one space before
// each attribute and printable ASCII values without references. Such a text
// is well-formed and gives the tree below, so it skips the general parser;
// anything else goes there. Its thousands of rows made that parse most of
// the carrier's cost. `escaped` reads the property's character data as it
// stands in the part, its "<", ">" and quotes as the writer's "&lt;", "&gt;"
// and "&quot;", which spares decoding it first.
template <bool escaped>
class WritersCatalogue {
  public:
    explicit WritersCatalogue(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    std::optional<Element> read() {
        constexpr std::string_view ROOT = "zq:alignmentCatalog";
        if (!mark<'<'>() || !take(ROOT)) return std::nullopt;
        Element root(name(ROOT));
        bool declared = false, empty = false;
        if (!attributes(root, &declared, empty) || !declared) return std::nullopt;
        if (empty) return p_ == end_ ? std::optional(std::move(root)) : std::nullopt;
        while (true) {
            if (!mark<'<'>()) return std::nullopt;
            if (take('/')) break;
            const char* start = p_;
            if (!take(PREFIX) || !local_name()) return std::nullopt;
            Element row(row_name({start, p_}));
            if (!attributes(row, nullptr, empty) || !empty) return std::nullopt;
            root.children.emplace_back(std::move(row));
        }
        if (!take(ROOT) || !mark<'>'>() || p_ != end_) return std::nullopt;
        return root;
    }

  private:
    static constexpr std::string_view PREFIX = "zq:";
    // Fewer than the parser's limit on open start tags by far, and small
    // enough that the pairwise check for a repeated name stays cheap.
    static constexpr std::size_t MAX_ATTRIBUTES = 16;

    enum : uint8_t { NAME_START = 1, NAME = 2, VALUE = 4 };
    static constexpr std::array<uint8_t, 256> BYTES = [] {
        std::array<uint8_t, 256> t{};
        for (int c = 0x20; c <= 0x7E; ++c) t[c] = VALUE;
        t['"'] = t['<'] = t['&'] = 0;
        for (int c = 'a'; c <= 'z'; ++c) t[c] |= NAME_START | NAME;
        for (int c = 'A'; c <= 'Z'; ++c) t[c] |= NAME_START | NAME;
        t['_'] |= NAME_START | NAME;
        for (int c = '0'; c <= '9'; ++c) t[c] |= NAME;
        t['-'] |= NAME;
        t['.'] |= NAME;
        return t;
    }();
    static uint8_t kind(char c) { return BYTES[static_cast<unsigned char>(c)]; }

    bool take(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool take(std::string_view s) {
        if (static_cast<std::size_t>(end_ - p_) < s.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (p_[i] != s[i]) return false;
        p_ += s.size();
        return true;
    }
    // A character of markup: itself, or its reference in escaped text, the
    // reference compared as one or two words.
    template <char c>
    [[gnu::always_inline]] bool mark() {
        if constexpr (!escaped) {
            return take(c);
        } else {
            constexpr std::string_view ref = c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&quot;";
            constexpr auto word = [](std::string_view w) {
                uint32_t v = 0;
                for (std::size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(w[i]);
                return v;
            };
            if (static_cast<std::size_t>(end_ - p_) < ref.size()) return false;
            const auto* u = reinterpret_cast<const uint8_t*>(p_);
            if (tavrinel_base::load_le32(u) != word(ref)) return false;
            if constexpr (ref.size() == 6)
                if (p_[4] != ref[4] || p_[5] != ref[5]) return false;
            p_ += ref.size();
            return true;
        }
    }

    // The first byte from `p` that cannot stand in a value, eight at a time:
    // each flag below is exact at its lowest set bit (a borrow or carry only
    // reaches the bytes above a byte that sets it), so the lowest of them all
    // is the first such byte.
    const char* value_end(const char* p) const {
        constexpr uint64_t ONES = 0x0101010101010101ull, HIGH = ONES * 0x80;
        const auto equal = [](uint64_t w, char c) {
            const uint64_t x = w ^ (ONES * static_cast<unsigned char>(c));
            return (x - ONES) & ~x & HIGH;
        };
        // Most values are empty or a word: those are over before a word
        // would have been loaded.
        for (const char* first = p + std::min<std::ptrdiff_t>(end_ - p, 8); p != first; ++p)
            if (!(kind(*p) & VALUE)) return p;
        for (; end_ - p >= 8; p += 8) {
            const uint64_t w = tavrinel_base::load_le64(reinterpret_cast<const uint8_t*>(p));
            const uint64_t below = (w - ONES * 0x20) & ~w & HIGH;
            const uint64_t above = (w + ONES) | w;  // 0x7F and up
            const uint64_t stop = (below | (above & HIGH) | equal(w, '"') | equal(w, '<') | equal(w, '&'));
            if (stop) return p + std::countr_zero(stop) / 8;
        }
        while (p != end_ && (kind(*p) & VALUE)) ++p;
        return p;
    }

    bool local_name() {
        const char* p = p_;
        if (p == end_ || !(kind(*p) & NAME_START)) return false;
        for (++p; p != end_ && (kind(*p) & NAME); ++p) {}
        p_ = p;
        return true;
    }

    // Attribute names are a few bytes long: compared as the name table
    // packs them, without a library call.
    [[gnu::always_inline]] static uint64_t packed(const char* p, std::size_t n) {
        const auto* u = reinterpret_cast<const uint8_t*>(p);
        if (n >= 4) return tavrinel_base::load_le32(u) | uint64_t{tavrinel_base::load_le32(u + n - 4)} << 32;
        if (n == 0) return 0;
        return uint64_t{u[0]} | uint64_t{u[n / 2]} << 8 | uint64_t{u[n - 1]} << 16;
    }
    [[gnu::always_inline]] static bool same(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        if (a.size() <= 8) return packed(a.data(), a.size()) == packed(b.data(), b.size());
        return std::memcmp(a.data(), b.data(), a.size()) == 0;
    }

    const tavrinel_xml::Name& name(std::string_view written) {
        if (const tavrinel_xml::Name* n = names_.find(written)) return *n;
        return names_.insert(written, tavrinel_xml::Name(written));
    }

    // Rows of a kind come in runs: most often a row is named as the last one.
    tavrinel_xml::Name row_name(std::string_view written) {
        if (!same(last_row_.written, written)) last_row_ = {written, name(written)};
        return last_row_.name;
    }

    // Rows of a kind repeat their attributes in one order: the name at a
    // position is most often the one the last row had there.
    tavrinel_xml::Name attribute_name(std::size_t i, std::string_view written) {
        Recent& r = recent_[i];
        if (!same(r.written, written)) {
            r.written = written;
            r.name = name(written);
        }
        return r.name;
    }

    // Where " name=" ends (at its "=") when the next attribute of a row has
    // the name the last row had at this position: that name passed the
    // checks below already, so the bytes alone decide. Null otherwise.
    const char* repeated_name(const bool* declared, bool repeat, std::size_t count) const {
        if (declared || !repeat || count >= recent_count_) return nullptr;
        const std::string_view name = recent_[count].written;
        if (static_cast<std::size_t>(end_ - p_) < name.size() + 2 || *p_ != ' ') return nullptr;
        if (!same({p_ + 1, name.size()}, name) || p_[1 + name.size()] != '=') return nullptr;
        return p_ + 1 + name.size();
    }

    // The attributes up to ">" or "/>" (`empty`); the root's declaration is
    // taken out as the parser takes it, and only the root may have one.
    bool attributes(Element& element, bool* declared, bool& empty) {
        // Left uninitialised: only the first `count` are read.
        struct Text {
            const char* begin;
            const char* end;
            std::string_view view() const { return {begin, end}; }
        };
        Text names[MAX_ATTRIBUTES];
        Text values[MAX_ATTRIBUTES];
        std::size_t count = 0;
        // While the names are the last element's, in its order, they differ
        // as its names did.
        bool repeat = true;
        std::size_t same_names = 0;  // the first ones, named as the last element's
        while (true) {
            if (mark<'>'>()) {
                empty = false;
                break;
            }
            if (take('/')) {
                if (!mark<'>'>()) return false;
                empty = true;
                break;
            }
            std::string_view written;
            bool declaration = false, matched = false;
            if (const char* after = repeated_name(declared, repeat, count)) {
                matched = true;
                // As below, with the name already known to be one and no
                // declaration.
                written = {p_ + 1, after};
                p_ = after + 1;
                if (!mark<'"'>()) return false;
            } else {
                if (!take(' ')) return false;
                const char* start = p_;
                if (!local_name()) return false;
                if (declared && *start == 'x' && same({start, p_}, "xmlns") && take(':')) {
                    if (!take("zq")) return false;
                    declaration = true;
                }
                written = {start, p_};
                if ((*start == 'x' && same(written, "xmlns")) || !take('=') || !mark<'"'>()) return false;
            }
            const char* value = p_;
            const char* p = value_end(p_);
            p_ = p;
            if (!mark<'"'>()) return false;
            const std::string_view raw(value, p);
            if (declaration) {
                if (*declared || raw != NAMESPACE) return false;
                *declared = true;
                continue;
            }
            if (count == MAX_ATTRIBUTES) return false;
            if (!matched && (!repeat || count >= recent_count_ || !same(recent_[count].written, written))) {
                repeat = false;
                for (std::size_t i = 0; i < count; ++i)
                    if (same(names[i].view(), written)) return false;
            }
            if (repeat) same_names = count + 1;
            names[count] = {written.data(), written.data() + written.size()};
            values[count] = {value, p};
            ++count;
        }
        element.attrs.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            element.attrs.emplace_back(i < same_names ? recent_[i].name : attribute_name(i, names[i].view()),
                                       std::string(values[i].view()));
        recent_count_ = count;
        return true;
    }

    const char* p_;
    const char* end_;
    // Keys view the text, which outlives the read.
    tavrinel_xml::NameTable names_;
    struct Recent {
        std::string_view written;
        tavrinel_xml::Name name;
    };
    std::array<Recent, MAX_ATTRIBUTES> recent_{};
    Recent last_row_{};             // the name of the last row read
    std::size_t recent_count_ = 0;  // the names of the last element read
};

}  // namespace

std::optional<char> carrier_token(std::optional<std::string_view> jc) {
    if (!jc) return std::nullopt;
    static constexpr std::pair<std::string_view, char> CODES[] = {
        {"left", 'S'},   {"start", 'S'}, {"right", 'E'},      {"end", 'E'},
        {"center", 'C'}, {"both", 'B'},  {"distribute", 'D'},
    };
    for (const auto& [word, code] : CODES)
        if (*jc == word) return code;
    return std::nullopt;
}

std::size_t TokenHash::operator()(std::string_view name) const noexcept {
    if (name.size() < 16) return std::hash<std::string_view>()(name);
    const auto* end = reinterpret_cast<const uint8_t*>(name.data() + name.size());
    const uint64_t h = (tavrinel_base::load_le64(end - 8) ^ std::rotl(tavrinel_base::load_le64(end - 16), 29) ^
                        std::rotl(tavrinel_base::load_le64(end - name.size()), 47)) *
                       0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

namespace {

// Every token is checked on reading, twice: its 24 digits eight at a time.
// With no byte past ASCII, adding 0x80 - lo to a byte sets its top bit
// exactly when it is at least lo, and no carry crosses into the next byte.
bool hex_digits(std::string_view digits) {
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGH = ONES * 0x80;
    const auto at_least = [](uint64_t w, uint64_t lo) { return w + ONES * (0x80 - lo); };
    const auto above = [](uint64_t w, uint64_t hi) { return w + ONES * (0x7F - hi); };
    std::size_t i = 0;
    for (; i + 8 <= digits.size(); i += 8) {
        const uint64_t w = tavrinel_base::load_le64(reinterpret_cast<const uint8_t*>(digits.data() + i));
        if (w & HIGH) return false;
        const uint64_t lower = w | ONES * 0x20;
        const uint64_t digit = at_least(w, '0') & ~above(w, '9');
        const uint64_t letter = at_least(lower, 'a') & ~above(lower, 'f');
        if (((digit | letter) & HIGH) != HIGH) return false;
    }
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::pair<char, char>> carrier(std::string_view name) {
    if (name.size() != 37 || !name.starts_with("_zqalign1_") || name[12] != '_') return std::nullopt;
    const char kind = name[10], code = name[11];
    if (kind != 'I' && kind != 'L' && kind != 'R') return std::nullopt;
    const bool side = code == 'E' || code == 'S';
    const bool inherited_only = code == 'B' || code == 'C' || code == 'D';
    if (!side && !(kind == 'I' && inherited_only)) return std::nullopt;
    if (!hex_digits(name.substr(13))) return std::nullopt;
    return std::pair{kind, code};
}

std::string esc(std::string_view text) {
    return tavrinel_xml::escape::escaped(text, xml::MARKUP_FORM);
}

// --- The custom-properties part ---------------------------------------------

std::optional<Properties> Properties::parse(std::span<const uint8_t> bytes, const SourceDocument* index,
                                            SourceDocument* spare) {
    if (bytes.size() > MAX_PROPERTIES_BYTES) return std::nullopt;
    using Read = std::expected<SourceDocument, tavrinel_xml::XmlError>;
    auto source = spare ? Read(std::move(*spare)) : index ? Read(*index) : SourceDocument::parse(as_text(bytes));
    if (!source || source->elements.empty() || source->elements[0].expanded.str() != PROPERTIES_ROOT)
        return std::nullopt;

    Properties p;
    p.text = source->text;
    const auto& top = source->elements[0];
    if (top.end_tag) {
        for (const std::size_t child : top.children) {
            const auto& e = source->elements[child];
            p.child_ranges.push_back(e.span);
            Child c{child, e.expanded.str() == PROPERTY, std::nullopt, std::nullopt};
            for (const auto& a : e.attributes) {
                if (a.expanded.str() == "name")
                    c.name = source->value(a);
                else if (a.expanded.str() == "pid")
                    c.pid = source->value(a);
            }
            p.children.push_back(std::move(c));
        }
        p.insertion = top.end_tag->start;
    } else {
        const std::size_t after = top.start_tag.end;
        if (after < 2 || p.text[after - 2] != '/') return std::nullopt;
        p.text.erase(after - 2, 1);
        p.text.insert(after - 1, "</" + top.name.str() + ">");
        p.insertion = after - 1;
        p.expanded = true;
    }
    p.source = std::move(*source);
    return p;
}

std::optional<std::string> Properties::value(std::string_view name) const {
    const auto at = value_element(name);
    if (!at) return std::nullopt;
    return source.text_value(*at);
}

std::optional<std::string_view> Properties::written_value(std::size_t element) const {
    const auto& spans = source.elements[element].text_spans;
    if (spans.size() != 1) return std::nullopt;
    return std::string_view(source.text).substr(spans[0].start, spans[0].end - spans[0].start);
}

std::optional<std::size_t> Properties::value_element(std::string_view name) const {
    const Child* found = nullptr;
    for (const auto& c : children) {
        if (!c.property || c.name != name) continue;
        // A duplicated property is never trusted.
        if (found) return std::nullopt;
        found = &c;
    }
    if (!found) return std::nullopt;
    const auto& inner = source.elements[found->element].children;
    if (inner.size() != 1) return std::nullopt;
    const std::size_t at = inner[0];
    const auto& only = source.elements[at].expanded.str();
    if (only != LPWSTR && only != STRICT_LPWSTR) return std::nullopt;
    return at;
}

std::expected<std::vector<uint8_t>, std::string> Properties::encoded(std::string_view working) const {
    const Replacement whole{Span{0, source.text.size()}, std::string(working)};
    auto bytes = source.with_replacements(std::span(&whole, 1));
    if (!bytes) return std::unexpected(std::string(SPLICE_FAILED));
    return as_bytes(*bytes);
}

std::expected<std::vector<uint8_t>, std::string> Properties::stripped(bool collapse) const {
    // What lies between the carrier properties, joined: the catalogue is
    // nearly all of the text, so copying the rest beats copying it all and
    // erasing. The ranges are the root's children, in order.
    std::string copy;
    std::size_t erased = 0, kept = 0;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (is_carrier_property(children[i])) {
            copy.append(text, kept, child_ranges[i].start - kept);
            kept = child_ranges[i].end;
            erased += child_ranges[i].end - child_ranges[i].start;
        }
    copy.append(text, kept);
    if (!expanded && !source.utf16 && !source.elements.empty() && source.elements[0].end_tag) {
        // Whole children of the root left out of a well-formed UTF-8 text
        // leave it well-formed: the bytes need neither encoding nor checking
        // again, and an emptied root is found from the positions already
        // known.
        const auto& top = source.elements[0];
        std::string bytes = source.bom_flag ? "\xEF\xBB\xBF" : "";
        if (collapse && erased == top.content.end - top.content.start) {
            bytes.append(copy, 0, top.start_tag.end - 1);
            bytes += "/>";
            bytes.append(copy, top.end_tag->end - erased);
        } else {
            bytes += copy;
        }
        return as_bytes(bytes);
    }
    auto bytes = encoded(copy);
    if (!bytes || !collapse) return bytes;

    auto again = SourceDocument::parse(as_text(*bytes));
    if (!again || again->elements.empty()) return bytes;
    const auto& top = again->elements[0];
    if (!top.end_tag || top.content.start != top.content.end) return bytes;
    const Replacement collapsed{Span{top.start_tag.end - 1, top.end_tag->end}, "/>"};
    auto folded = again->with_replacements(std::span(&collapsed, 1));
    if (!folded) return bytes;
    return as_bytes(*folded);
}

// --- Reading the carrier ------------------------------------------------------

bool Import::graph() const {
    return catalogue && catalogue->attr("graph") == "2";
}

std::optional<Import> Import::read(const opc::Package& package, std::optional<KnownPart> known) {
    const auto rels = package.rels("");
    if (!rels) return std::nullopt;
    const opc::Relationship* found = nullptr;
    for (const auto& r : *rels) {
        if (r.external || !r.type.ends_with("/custom-properties")) continue;
        if (found) return std::nullopt;
        found = &r;
    }
    if (!found) return std::nullopt;
    std::optional<Properties> properties;
    if (known && known->path == found->target) {
        properties = Properties::parse(known->bytes, known->index, known->spare);
    } else {
        const auto bytes = package.part(found->target);
        if (!bytes || !*bytes) return std::nullopt;
        properties = Properties::parse(**bytes);
    }
    if (!properties) return std::nullopt;
    if (properties->value(MARKER_PROPERTY) != NAMESPACE) return std::nullopt;

    Import import{found->target, std::move(*properties), nullptr};
    if (const auto at = import.properties.value_element(CATALOGUE_PROPERTY)) {
        // One run of character data with nothing but the writer's references
        // decodes to text of the writer's own layout: read where it stands.
        std::optional<Element> catalogue;
        if (const auto written = import.properties.written_value(*at))
            catalogue = WritersCatalogue<true>(*written).read();
        if (!catalogue) {
            const std::string text = *import.properties.source.text_value(*at);
            catalogue = WritersCatalogue<false>(text).read();
            if (!catalogue)
                if (auto parsed = tavrinel_xml::parse_complete(text, xml::canonical_mapper()))
                    catalogue = std::move(*parsed);
        }
        if (catalogue && catalogue->name == "zq:alignmentCatalog") {
            import.catalogue = std::make_shared<const Element>(std::move(*catalogue));
            for (const Element& e : import.catalogue->elements())
                if (e.name != BOOKMARK_ROW) import.rows.push_back(&e);
            if (auto catalog = inheritance::Catalog::read(*import.catalogue)) {
                import.catalog_reads = true;
                import.catalog = std::make_shared<const inheritance::Catalog>(std::move(*catalog));
            }
        }
    }
    return import;
}

void Import::restore(const std::optional<Import>& import, std::string_view kind, std::string_view id,
                     std::string_view level, const Element* ppr, std::optional<Alignment>& alignment) {
    if (!import || !import->catalogue) return;
    const Element* row = nullptr;
    for (const Element* e : import->rows) {
        if (e->name != kind) continue;
        if (e->attr("id").value_or("") != id || e->attr("level").value_or("") != level) continue;
        if (row) return;  // a key given twice is never trusted
        row = e;
    }
    if (!row || !ppr) return;
    const Element* jc = ppr->child("w:jc");
    const auto word = jc ? jc->attr("w:val") : std::nullopt;
    char side = 0;
    if (word == "left" || word == "start") side = 'S';
    if (word == "right" || word == "end") side = 'E';
    if (!side || row->attr("token") != std::string_view(&side, 1)) return;
    const auto value = row->attr("value");
    if (value == "L") alignment = Alignment::Left;
    if (value == "R") alignment = Alignment::Right;
}

void Import::styles(const std::optional<Import>& import, const Element& styles_root, styles::StyleSheet& sheet) {
    if (!import || !import->catalogue) return;
    if (import->unreadable_graph()) return;
    const Element* defaults = styles_root.child("w:docDefaults");
    const Element* ppr_default = defaults ? defaults->child("w:pPrDefault") : nullptr;
    const Element* ppr = ppr_default ? ppr_default->child("w:pPr") : nullptr;
    restore(import, "zq:defaults", "", "", ppr, sheet.para_defaults.align);
    for (const auto& style : styles_root.children_named("w:style")) {
        auto id = style.attr("w:styleId");
        if (!id)
            if (const Element* name = style.child("w:name")) id = name->attr("w:val");
        if (!id) continue;
        const auto found = sheet.styles.find(*id);
        if (found == sheet.styles.end()) continue;
        restore(import, "zq:style", *id, "", style.child("w:pPr"), found->second.para_props.align);
    }
}

void Import::strip_parts(const std::optional<Import>& import, Document& document) {
    if (!import || !import->catalogue) return;
    const bool collapse = import->catalogue->attr("self-closing") == "1";
    auto stripped = import->properties.stripped(collapse);
    if (!stripped) return;
    const bool carried = import->catalogue->attr("carried") == "1";
    const bool others = std::ranges::any_of(import->properties.children, [](const Properties::Child& c) {
        return c.name != MARKER_PROPERTY && c.name != CATALOGUE_PROPERTY;
    });
    const auto kept = document.raw_parts.find(import->part);
    if (carried || others) {
        if (kept != document.raw_parts.end()) kept->second.data = std::move(*stripped);
    } else if (kept != document.raw_parts.end()) {
        // A part that existed only to hold the carrier disappears again.
        document.raw_parts.erase(kept);
    }
}

// --- Observations -------------------------------------------------------------

Observations Observations::make(const std::optional<Import>& import) {
    Observations o;
    if (!import || !import->catalogue) return o;
    o.catalogue_ = import->catalogue;
    // A token listed twice is never trusted: its record is dropped again.
    std::vector<std::string_view> twice;
    o.tokens_.reserve(import->catalogue->children.size());
    for (const auto& node : import->catalogue->children) {
        const Element* row = node.element();
        if (!row || row->name != BOOKMARK_ROW) continue;
        const auto name = row->attr("name");
        if (name && carrier(*name) && !o.tokens_.insert(*name, {})) twice.push_back(*name);
    }
    for (const std::string_view name : twice) o.tokens_.erase(name);
    return o;
}

Observations::Seen* Observations::find(std::string_view name) {
    // Every expected name is a token, so no other length needs hashing.
    if (name.size() != 37) return nullptr;
    return tokens_.find(name);
}

const Observations::Seen* Observations::seen(std::string_view token) const {
    return const_cast<Observations*>(this)->find(token);
}

void Observations::start(const Element& marker) {
    if (marker.name != BOOKMARK_START) return;
    const auto name = marker.attr("w:name");
    if (!name) return;
    if (Seen* token = find(*name)) ++token->starts;
}

void Observations::record_paragraph(const Element& paragraph) {
    if (tokens_.empty()) return;
    // Most paragraphs carry no token: their alignment is not worked out. One
    // pass over the children finds the tokens and the paragraph properties.
    // A paragraph holds one token, rarely a few: no list is allocated for them.
    std::array<Seen*, 4> first{};
    std::size_t count = 0;
    std::vector<Seen*> more;
    const Element* ppr = nullptr;
    int pprs = 0;
    for (const auto& node : paragraph.children) {
        const Element* child = node.element();
        if (!child) continue;
        if (child->name == BOOKMARK_START) {
            const auto name = child->attr("w:name");
            if (Seen* token = name ? find(*name) : nullptr) {
                if (count < first.size())
                    first[count] = token;
                else
                    more.push_back(token);
                ++count;
            }
        } else if (child->name == PPR) {
            if (!ppr) ppr = child;
            ++pprs;
        }
    }
    if (count == 0) return;
    int32_t code = NO_ALIGNMENT;
    if (pprs >= 2) {
        code = AMBIGUOUS;
    } else if (ppr) {
        const Element* jc = nullptr;
        int jcs = 0;
        for (const auto& child : ppr->children_named("w:jc")) {
            if (!jc) jc = &child;
            ++jcs;
        }
        if (jcs >= 2)
            code = AMBIGUOUS;
        else if (jc) {
            const auto value = jc->attr("w:val");
            const auto letter = value ? carrier_token(*value) : std::nullopt;
            code = letter ? *letter : AMBIGUOUS;
        }
    }
    for (std::size_t i = 0; i < std::min(count, first.size()); ++i) first[i]->codes.push_back(code);
    for (Seen* token : more) token->codes.push_back(code);
}

std::optional<int32_t> Observations::single_code(std::string_view token) const {
    const Seen* found = seen(token);
    if (!found || found->starts != 1 || found->codes.size() != 1) return std::nullopt;
    return found->codes.front();
}

void Observations::restore(Observations& observations, const std::optional<Import>& import, Document& document) {
    if (observations.empty()) return;
    RestoreContext context{import && import->graph(), &observations, nullptr};
    // Found before anything changes: removing tokens moves a paragraph's
    // inlines, but shape text stays where its box keeps it.
    const std::vector<TokenParagraph> found = token_paragraphs(document, observations);
    inheritance::StyleIds accepted;
    if (import && import->catalog) accepted = inheritance::repair(observations, *import->catalog, document, found);
    context.accepted = &accepted;
    for (const TokenParagraph& p : found) restore_paragraph(p, context);
}

// --- The story walk -------------------------------------------------------------

namespace {

// Every paragraph of a block list (const or not) with the style of the table
// it stands in: shape text after its paragraph, tables row by row, cell by
// cell.
template <class Blocks, class F>
void each_paragraph(Blocks& list, styles::StyleId table, F& f) {
    for (auto& block : list) {
        if (auto* p = block.paragraph()) {
            f(*p, table);
            for (auto& in : p->inlines)
                if (auto* shape = in.template as<Inline::Shape>()) each_paragraph(shape->shape->blocks, table, f);
        } else if (auto* t = block.table()) {
            const styles::StyleId inner = t->style ? styles::StyleId(*t->style) : std::nullopt;
            for (auto& row : t->rows)
                for (auto& cell : row.cells) each_paragraph(cell.blocks, inner, f);
        }
    }
}

// The same over every story in the carrier's story order.
template <class D, class F>
void each_story_paragraph(D& document, F&& f) {
    for (auto& section : document.sections) {
        each_paragraph(section.blocks, std::nullopt, f);
        for (auto* set : {&section.headers, &section.footers})
            for (auto* list : {&set->default_page, &set->first_page, &set->even_page})
                if (*list) each_paragraph(**list, std::nullopt, f);
    }
    for (auto& [id, note] : document.footnotes) each_paragraph(note, std::nullopt, f);
    for (auto& [id, note] : document.endnotes) each_paragraph(note, std::nullopt, f);
    if (document.footnote_separator) each_paragraph(*document.footnote_separator, std::nullopt, f);
    for (auto& [id, comment] : document.comments) each_paragraph(comment.blocks, std::nullopt, f);
}

}  // namespace

void blocks(const std::vector<Block>& list, const ParagraphVisitor& visitor) {
    auto f = [&](const Paragraph& p, styles::StyleId) { visitor(p); };
    each_paragraph(list, std::nullopt, f);
}

void visit(const Document& document, const ParagraphVisitor& visitor) {
    each_story_paragraph(document, [&](const Paragraph& p, styles::StyleId) { visitor(p); });
}

std::optional<TokenPair> token_pair(const Paragraph& paragraph, std::size_t i, const Observations& o) {
    const auto& inlines = paragraph.inlines;
    if (i + 1 >= inlines.size()) return std::nullopt;
    const auto* start = inlines[i].as<Inline::BookmarkStart>();
    const auto* end = inlines[i + 1].as<Inline::BookmarkEnd>();
    if (!start || !end || start->id != end->id) return std::nullopt;
    const auto token = carrier(start->name);
    if (!token) return std::nullopt;
    // Only expected tokens have their starts counted, so a single code
    // already means the token is expected.
    const auto observed = o.single_code(start->name);
    if (!observed) return std::nullopt;
    const auto carrying = std::ranges::count_if(inlines, [id = start->id](const Inline& in) {
        const auto* s = in.as<Inline::BookmarkStart>();
        const auto* e = in.as<Inline::BookmarkEnd>();
        return (s && s->id == id) || (e && e->id == id);
    });
    if (carrying != 2) return std::nullopt;
    return TokenPair{start->name, token->first, token->second, *observed};
}

namespace {

std::vector<std::pair<std::size_t, TokenPair>> pairs_of(const Paragraph& paragraph, const Observations& o) {
    std::vector<std::pair<std::size_t, TokenPair>> out;
    for (std::size_t i = 0; i + 1 < paragraph.inlines.size(); ++i)
        if (paragraph.inlines[i].as<Inline::BookmarkStart>())
            if (const auto pair = token_pair(paragraph, i, o)) out.emplace_back(i, *pair);
    return out;
}

}  // namespace

void restore_paragraph(const TokenParagraph& token_paragraph, const RestoreContext& context) {
    Paragraph& paragraph = *token_paragraph.paragraph;
    auto& inlines = paragraph.inlines;
    const auto taken = [&](const TokenPair& pair) { return context.graph || pair.code == 'S' || pair.code == 'E'; };
    std::optional<std::optional<Alignment>> decision;
    std::size_t removed = 0;  // pairs taken out
    for (const auto& [i, pair] : token_paragraph.pairs) {
        if (!taken(pair)) continue;
        ++removed;
        const char kind = pair.kind;
        if (context.graph && kind == 'I' && !(context.accepted && context.accepted->contains(pair.name))) continue;
        const bool same_side = pair.observed != NO_ALIGNMENT && pair.observed == pair.code;
        const bool still_inherits = kind == 'I' && pair.observed == NO_ALIGNMENT && !paragraph.props.align;
        if (same_side || still_inherits)
            decision = kind == 'L'   ? std::optional(Alignment::Left)
                       : kind == 'R' ? std::optional(Alignment::Right)
                                     : std::nullopt;
    }
    if (removed == 1 && decision) paragraph.props.align = *decision;
    if (removed == 0) return;
    // The pairs are in inline order and never overlap: what lies between
    // them moves up.
    std::size_t kept = 0, i = 0;
    const auto keep_until = [&](std::size_t end) {
        for (; i < end; ++i, ++kept)
            if (kept != i) inlines[kept] = std::move(inlines[i]);
    };
    for (const auto& [at, pair] : token_paragraph.pairs) {
        if (!taken(pair)) continue;
        keep_until(at);
        i = at + 2;
    }
    keep_until(inlines.size());
    inlines.erase(inlines.begin() + static_cast<std::ptrdiff_t>(kept), inlines.end());
}

std::vector<TokenParagraph> token_paragraphs(Document& document, const Observations& o) {
    std::vector<TokenParagraph> out;
    each_story_paragraph(document, [&](Paragraph& p, styles::StyleId table) {
        if (auto pairs = pairs_of(p, o); !pairs.empty()) out.push_back({&p, table, std::move(pairs)});
    });
    return out;
}

// --- The writer's side ----------------------------------------------------------

void BookmarkCensus::operator()(const Paragraph& paragraph) {
    for (const Inline& in : paragraph.inlines) {
        if (const auto* start = in.as<Inline::BookmarkStart>()) {
            ids.insert(start->id);
            names.insert(start->name);
        } else if (const auto* end = in.as<Inline::BookmarkEnd>()) {
            ids.insert(end->id);
        }
    }
}

void physical_row(std::string& out, std::string_view kind, std::string_view id, std::string_view level,
                  std::optional<Alignment> alignment) {
    if (alignment != Alignment::Left && alignment != Alignment::Right) return;
    const bool left = alignment == Alignment::Left;
    out += "<zq:";
    out += kind;
    // Values as the parts themselves carry them, so that they read back equal.
    out += " id=\"" + tavrinel_xml::escape::escaped(id, xml::DOCX_FORM) + "\" level=\"" +
           tavrinel_xml::escape::escaped(level, xml::DOCX_FORM) + "\" value=\"";
    out += left ? "L\" token=\"S\"/>" : "R\" token=\"E\"/>";
}

}  // namespace codec_ooxml::alignment_intent
