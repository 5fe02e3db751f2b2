// The alignment intent our own DOCX writer stores beside the standard markup:
// two custom properties (a marker and a catalogue of rows), an empty bookmark
// token at each paragraph whose alignment it records, and a "zq:alignment"
// element beside the "w:jc" it qualifies. Reading restores the intent only
// where the file still shows exactly what was written; anything else leaves
// the plain reading.
#pragma once

#include "codec-ooxml/package/opc.h"
#include "tavrinel-text-model/document.h"
#include "tavrinel-xml/element.h"
#include "tavrinel-xml/source.h"

#include <bit>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace codec_ooxml::alignment_intent {

using tavrinel_text_model::styles::Alignment;

inline constexpr std::string_view NAMESPACE = "urn:tavrineloffice:word:alignment:v1";
inline constexpr std::string_view MARKER_PROPERTY = "QuobrixAlignmentIntentV1";
inline constexpr std::string_view CATALOGUE_PROPERTY = "QuobrixAlignmentCatalogV1";
inline constexpr std::string_view PROPERTY_FMTID = "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";
// The custom-properties part the writer creates when the document had none.
inline constexpr std::string_view NEW_PROPERTIES_PART = "docProps/custom.xml";
// A custom-properties part larger than this is not a carrier: the writer
// keeps the finished part within it, so anything bigger was made elsewhere.
inline constexpr std::size_t MAX_PROPERTIES_BYTES = 2'097'152;
inline constexpr std::string_view SPLICE_FAILED = "checked lexical ranges and valid XML transport splice";

// The one-letter code of a "w:jc" word: S for left and start, E for right
// and end, C, B (both) and D (distribute).
std::optional<char> carrier_token(std::optional<std::string_view> jc);

// (kind, code) of a carrier token "_zqalign1_" K C "_" and 24 hex digits.
std::optional<std::pair<char, char>> carrier(std::string_view name);

// "&", "<", ">" and the double quote as entities; nothing else.
std::string esc(std::string_view text);

// The custom-properties part opened for editing that keeps every byte it
// does not change, in the part's own transport encoding.
struct Properties {
    // An element child of the root, read from the index: the part is parsed
    // once, and only the values asked for are decoded.
    struct Child {
        std::size_t element = 0;  // in `source.elements`
        bool property = false;    // a custom-properties "property" element
        std::optional<std::string> name, pid;
    };

    tavrinel_xml::source::SourceDocument source;
    std::string text;  // working text: the decoded text, with a self-closing root expanded
    std::vector<Child> children;
    std::vector<tavrinel_xml::source::Span> child_ranges;  // per element child of the root, in `text`
    std::size_t insertion = 0;                             // the start of the root's end tag in `text`
    bool expanded = false;

    // `index`, when given, is the index of these very bytes; `spare`, when
    // given, is the same index, moved from instead of copied.
    static std::optional<Properties> parse(std::span<const uint8_t> bytes,
                                           const tavrinel_xml::source::SourceDocument* index = nullptr,
                                           tavrinel_xml::source::SourceDocument* spare = nullptr);
    // The text of the single property of that name held as one "vt:lpwstr".
    std::optional<std::string> value(std::string_view name) const;
    // That "vt:lpwstr" element, in `source.elements`.
    std::optional<std::size_t> value_element(std::string_view name) const;
    // Its character data as written, references undecoded, when it is one
    // run (a CDATA section counts as one, delimiters included).
    std::optional<std::string_view> written_value(std::size_t element) const;
    // `working` in the stored transport encoding.
    std::expected<std::vector<uint8_t>, std::string> encoded(std::string_view working) const;
    // The part without the two carrier properties; `collapse` gives a root
    // left empty back its self-closing form.
    std::expected<std::vector<uint8_t>, std::string> stripped(bool collapse) const;
};

namespace inheritance {
struct Catalog;
}

// Tokens share their first thirteen bytes and differ in the hex digits at
// the end: those are hashed, a few loads instead of a pass over the name.
struct TokenHash {
    std::size_t operator()(std::string_view name) const noexcept;
};

// Names (viewed, not owned) to records in one array, probed in turn: a
// catalogue fills it once with thousands of tokens and the read then only
// looks names up, so a node and an allocation per name bought nothing.
// Records move when it grows.
template <class V>
class TokenTable {
  public:
    void reserve(std::size_t n) {
        std::size_t want = 16;
        while (want < 2 * n) want *= 2;
        if (want > slots_.size()) grow(want);
    }
    // False, and the table unchanged, when the name is in it already.
    bool insert(std::string_view name, V value) {
        if (2 * (used_ + 1) > slots_.size()) grow(slots_.empty() ? 16 : 2 * slots_.size());
        Slot& s = probe(name);
        if (s.state == LIVE) return false;
        if (s.state == FREE) ++used_;
        s = Slot{name, LIVE, std::move(value)};
        ++live_;
        return true;
    }
    V* find(std::string_view name) {
        if (live_ == 0) return nullptr;
        Slot& s = probe(name);
        return s.state == LIVE ? &s.value : nullptr;
    }
    const V* find(std::string_view name) const { return const_cast<TokenTable*>(this)->find(name); }
    void erase(std::string_view name) {
        if (live_ == 0) return;
        Slot& s = probe(name);
        if (s.state != LIVE) return;
        s.state = GONE;  // kept, so that names probed past it are still found
        s.value = V{};
        --live_;
    }
    std::size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

  private:
    enum : uint8_t { FREE, LIVE, GONE };
    struct Slot {
        std::string_view name;
        uint8_t state = FREE;
        V value{};
    };
    // The slot holding the name, or the free one where it would go.
    Slot& probe(std::string_view name) {
        const std::size_t mask = slots_.size() - 1;
        // The top bits of a product depend on every bit of the hash; its low
        // ones, which a mask would take, hardly vary between tokens.
        const uint64_t spread = uint64_t{TokenHash()(name)} * 0x9E3779B97F4A7C15ull;
        for (std::size_t i = static_cast<std::size_t>(spread >> shift_);; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.state == FREE || s.name == name) return s;
        }
    }
    void grow(std::size_t capacity) {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
        shift_ = 64 - std::countr_zero(capacity);
        used_ = live_;
        for (Slot& s : old)
            if (s.state == LIVE) probe(s.name) = std::move(s);
    }

    std::vector<Slot> slots_;  // a power of two of them
    int shift_ = 64;
    std::size_t used_ = 0;  // slots not free, gone ones included
    std::size_t live_ = 0;
};

// A custom-properties part an earlier step of the read has indexed.
struct KnownPart {
    std::string_view path;
    std::span<const uint8_t> bytes;
    const tavrinel_xml::source::SourceDocument* index = nullptr;
    // The same index when the caller has no further use for it: taken over
    // rather than copied.
    tavrinel_xml::source::SourceDocument* spare = nullptr;
};

// What a package carries for the restore, absent when it carries no intent.
struct Import {
    std::string part;
    Properties properties;
    // Shared, so that the index below, which points into it, holds in every
    // copy.
    std::shared_ptr<const tavrinel_xml::Element> catalogue;
    // Whether the catalogue's inheritance rows read, worked out once: three
    // steps of a read gate on it.
    bool catalog_reads = false;
    std::shared_ptr<const inheritance::Catalog> catalog;  // their index when they read
    // The catalogue's element children but its bookmark rows, in order, set
    // by `read`: the physical rows are looked for once per style and level,
    // and the bookmark rows, one per token, would be passed over each time.
    std::vector<const tavrinel_xml::Element*> rows = {};

    // The catalogue says "graph" "2": the inheritance rows and the token
    // codes B, C and D are honoured.
    bool graph() const;
    // It says so but its rows do not read: nothing is restored from it.
    bool unreadable_graph() const { return graph() && !catalog_reads; }

    // A `known` part at the relationship's target is used as it stands.
    static std::optional<Import> read(const opc::Package& package, std::optional<KnownPart> known = std::nullopt);
    static void styles(const std::optional<Import>& import, const tavrinel_xml::Element& styles_root,
                       tavrinel_text_model::styles::StyleSheet& sheet);
    // One item's physical row: may set `alignment` to left or right.
    static void restore(const std::optional<Import>& import, std::string_view kind, std::string_view id,
                        std::string_view level, const tavrinel_xml::Element* ppr, std::optional<Alignment>& alignment);
    static void strip_parts(const std::optional<Import>& import, tavrinel_text_model::Document& document);
};

// A code recorded per paragraph: the letter of its "w:jc", this for an
// ambiguous or unknown declaration, or NO_ALIGNMENT.
inline constexpr int32_t AMBIGUOUS = '?';
inline constexpr int32_t NO_ALIGNMENT = -1;

class Observations {
  public:
    static Observations make(const std::optional<Import>& import);

    // Counts a bookmark start of an expected token.
    void start(const tavrinel_xml::Element& marker);
    // Records the paragraph's alignment code under each expected token whose
    // bookmark starts directly in it.
    void record_paragraph(const tavrinel_xml::Element& paragraph);
    // Restores paragraph alignment from the tokens (after the inheritance
    // repair) and removes the tokens that pass the checks.
    static void restore(Observations& observations, const std::optional<Import>& import,
                        tavrinel_text_model::Document& document);

    // What the stories showed of one expected token.
    struct Seen {
        uint32_t starts = 0;         // bookmark starts met
        std::vector<int32_t> codes;  // one per paragraph it starts directly in
    };
    // An expected token's record; none for any other name.
    const Seen* seen(std::string_view token) const;
    bool empty() const { return tokens_.empty(); }

    // The single observed code of a token seen once, with one start.
    std::optional<int32_t> single_code(std::string_view token) const;

  private:
    Seen* find(std::string_view name);
    // Tokens are 37 characters that differ only at the end: hashed, a look-up
    // compares one name instead of a dozen long equal prefixes. The names are
    // the catalogue's own, which the record keeps alive.
    std::shared_ptr<const tavrinel_xml::Element> catalogue_;
    TokenTable<Seen> tokens_;
};

// What the token restore of each paragraph works from.
struct RestoreContext {
    bool graph = false;
    const Observations* observations = nullptr;
    const std::set<std::string, std::less<>>* accepted = nullptr;
};

// A carrier token's empty bookmark at inlines i and i + 1 that passes the
// checks common to every restore: an expected token whose start the stories
// met once, seen in one paragraph, and whose id only its two markers carry.
struct TokenPair {
    std::string_view name;
    char kind = 0;
    char code = 0;
    int32_t observed = NO_ALIGNMENT;
};
std::optional<TokenPair> token_pair(const tavrinel_text_model::Paragraph& paragraph, std::size_t i,
                                    const Observations& observations);

using ParagraphVisitor = std::function<void(const tavrinel_text_model::Paragraph&)>;

// Every paragraph of the document in story order: each section's body, its
// headers (default, first, even) and footers; the footnotes and endnotes by
// id; the footnote separator; the comments by id. Shape text follows its
// paragraph; tables go row by row, cell by cell.
void visit(const tavrinel_text_model::Document& document, const ParagraphVisitor& visitor);
void blocks(const std::vector<tavrinel_text_model::Block>& list, const ParagraphVisitor& visitor);

// A paragraph holding token pairs, each at the index of its start, and the
// style of the table it stands in.
struct TokenParagraph {
    tavrinel_text_model::Paragraph* paragraph = nullptr;
    tavrinel_text_model::styles::StyleId table;
    std::vector<std::pair<std::size_t, TokenPair>> pairs;
};
// Those paragraphs in story order (the order of `visit`): no other paragraph
// has anything to restore, so the repair and the restore look at these alone.
std::vector<TokenParagraph> token_paragraphs(tavrinel_text_model::Document& document, const Observations& observations);
// The token restore of one of them, from its pairs.
void restore_paragraph(const TokenParagraph& paragraph, const RestoreContext& context);

// The bookmark ids and names a document already uses, so the writer's new
// tokens and ids avoid them.
struct BookmarkCensus {
    std::set<uint32_t> ids;
    std::set<std::string, std::less<>> names;
    void operator()(const tavrinel_text_model::Paragraph& paragraph);
};

// Appends the physical row of an item whose own alignment is left or right
// ("zq:" kind, id, level, value L or R, token S or E); nothing for any other
// alignment.
void physical_row(std::string& out, std::string_view kind, std::string_view id, std::string_view level,
                  std::optional<Alignment> alignment);

}  // namespace codec_ooxml::alignment_intent
