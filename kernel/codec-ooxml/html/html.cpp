/*
 * Turns the bytes of an HTML or MHT part into the text model's paragraphs and tables in one
 * forward pass, without building a tree. chunk_blocks decides which format it has, mht_html pulls
 * the HTML out of an archive and undoes its transfer encoding, and html_blocks runs a new Walk
 * over the markup. The tokens loop cuts the markup into text, start tags and end tags and calls
 * back into the Walk. The Walk's state sits mostly in a Builder: the open paragraph, formatting
 * counters, list levels, open tables and a stack of block lists, the document's at the bottom and
 * one more per open cell. Input that does not parse is kept as text or dropped, with no error
 * reported.
 */
#include "codec-ooxml/html/html.h"

#include "codec-ooxml/html/builder.h"
#include "codec-ooxml/xml/numbers.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-unicode/utf.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <variant>

namespace codec_ooxml::html {

using namespace tavrinel_text_model;
using tavrinel_base::ascii::is_alnum;
using tavrinel_base::ascii::is_alpha;
using tavrinel_base::ascii::is_digit;
using tavrinel_base::ascii::to_lower;

namespace {

// The name is stored without "&" and ";", and its case counts: "Agrave" and "agrave" are two
// entries.
struct Entity {
    std::string_view name;
    char32_t code;
};
constexpr Entity ENTITIES[] = {
    {"nbsp", 0xA0},    {"amp", 0x26},     {"lt", 0x3C},      {"gt", 0x3E},       {"quot", 0x22},    {"apos", 0x27},
    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
    {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"laquo", 0xAB},   {"raquo", 0xBB},
    {"bull", 0x2022},  {"middot", 0xB7},  {"euro", 0x20AC},  {"pound", 0xA3},    {"yen", 0xA5},     {"cent", 0xA2},
    {"sect", 0xA7},    {"para", 0xB6},    {"deg", 0xB0},     {"plusmn", 0xB1},   {"times", 0xD7},   {"divide", 0xF7},
    {"micro", 0xB5},   {"frac12", 0xBD},  {"frac14", 0xBC},  {"frac34", 0xBE},   {"sup2", 0xB2},    {"sup3", 0xB3},
    {"iexcl", 0xA1},   {"iquest", 0xBF},  {"shy", 0xAD},     {"ordf", 0xAA},     {"ordm", 0xBA},    {"not", 0xAC},
    {"Agrave", 0xC0},  {"Aacute", 0xC1},  {"Acirc", 0xC2},   {"Atilde", 0xC3},   {"Auml", 0xC4},    {"Aring", 0xC5},
    {"AElig", 0xC6},   {"Ccedil", 0xC7},  {"Egrave", 0xC8},  {"Eacute", 0xC9},   {"Ecirc", 0xCA},   {"Euml", 0xCB},
    {"Igrave", 0xCC},  {"Iacute", 0xCD},  {"Icirc", 0xCE},   {"Iuml", 0xCF},     {"ETH", 0xD0},     {"Ntilde", 0xD1},
    {"Ograve", 0xD2},  {"Oacute", 0xD3},  {"Ocirc", 0xD4},   {"Otilde", 0xD5},   {"Ouml", 0xD6},    {"Oslash", 0xD8},
    {"Ugrave", 0xD9},  {"Uacute", 0xDA},  {"Ucirc", 0xDB},   {"Uuml", 0xDC},     {"Yacute", 0xDD},  {"THORN", 0xDE},
    {"szlig", 0xDF},   {"agrave", 0xE0},  {"aacute", 0xE1},  {"acirc", 0xE2},    {"atilde", 0xE3},  {"auml", 0xE4},
    {"aring", 0xE5},   {"aelig", 0xE6},   {"ccedil", 0xE7},  {"egrave", 0xE8},   {"eacute", 0xE9},  {"ecirc", 0xEA},
    {"euml", 0xEB},    {"igrave", 0xEC},  {"iacute", 0xED},  {"icirc", 0xEE},    {"iuml", 0xEF},    {"eth", 0xF0},
    {"ntilde", 0xF1},  {"ograve", 0xF2},  {"oacute", 0xF3},  {"ocirc", 0xF4},    {"otilde", 0xF5},  {"ouml", 0xF6},
    {"oslash", 0xF8},  {"ugrave", 0xF9},  {"uacute", 0xFA},  {"ucirc", 0xFB},    {"uuml", 0xFC},    {"yacute", 0xFD},
    {"thorn", 0xFE},   {"yuml", 0xFF}};

// A name of up to eight letters as one number, so the lookup compares
// numbers; no entity name is longer.
constexpr size_t LONGEST_ENTITY = 8;
// The first byte lands in the lowest bits: "lt" is 0x6C and 0x74, so it packs to 0x746C. The name
// must have at most eight bytes, since a shift by 64 or more is undefined.
constexpr uint64_t packed(std::string_view name) {
    uint64_t v = 0;
    for (size_t k = 0; k < name.size(); ++k) v |= static_cast<uint64_t>(static_cast<unsigned char>(name[k])) << (8 * k);
    return v;
}

struct PackedEntity {
    uint64_t name;  // 0 for a free slot
    char32_t code;
};
// The table by packed name, open-addressed: a name goes in the slot a
// multiply of its packed form picks, or the next free one after it.
constexpr size_t ENTITY_SLOTS = 256;
// The shift keeps the top eight bits of the product, a number from 0 to 255. It is tied to
// ENTITY_SLOTS: another table size needs another shift.
constexpr size_t slot_of(uint64_t key) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 56);
}
// Filled at compile time, so a lookup needs no set-up at run time. Names whose slots collide sit
// in consecutive slots, wrapping from 255 to 0, and named_entity must probe in the same order.
constexpr auto ENTITY_TABLE = [] {
    std::array<PackedEntity, ENTITY_SLOTS> table{};
    for (const Entity& e : ENTITIES) {
        size_t s = slot_of(packed(e.name));
        while (table[s].name != 0) s = (s + 1) % ENTITY_SLOTS;
        table[s] = {packed(e.name), e.code};
    }
    return table;
}();
// A longer name would make packed shift past 64 bits, and named_entity would turn it away by its
// length in any case.
static_assert(std::ranges::all_of(ENTITIES, [](const Entity& e) { return e.name.size() <= LONGEST_ENTITY; }));
// At least one slot has to stay free: it is what ends the probe in named_entity for a name that is
// not in the table.
static_assert(std::size(ENTITIES) < ENTITY_SLOTS);

// Finds an entity by its exact name. The probe stops at a match or at the first free slot, as the
// build would have put the name there at the latest.
std::optional<char32_t> named_entity(std::string_view name) {
    // An empty name would pack to a free slot's 0.
    if (name.empty() || name.size() > LONGEST_ENTITY) return std::nullopt;
    const uint64_t key = packed(name);
    for (size_t s = slot_of(key);; s = (s + 1) % ENTITY_SLOTS) {
        if (ENTITY_TABLE[s].name == key) return ENTITY_TABLE[s].code;
        if (ENTITY_TABLE[s].name == 0) return std::nullopt;
    }
}

// The bytes a reference's name or number runs over.
constexpr auto REFERENCE_BYTES = [] {
    std::array<bool, 256> in{};
    // "#" is accepted anywhere in the run, not just in front; a run such as "a#b" is then looked
    // up whole and matches no name.
    for (int c = 0; c < 256; ++c) in[c] = c == '#' || is_alnum(static_cast<char>(c));
    return in;
}();

// The character reference at `amp` (an "&"): its code point and where it
// ends, past an optional ";".
struct Reference {
    char32_t code;
    size_t end;
};
// Takes the longest run of reference bytes and looks it up as a whole, with no try at a shorter
// prefix: "&amp x" gives "&", while "&ampx" is no reference and stays text.
std::optional<Reference> reference_at(std::string_view text, size_t amp) {
    size_t end = amp + 1;
    while (end < text.size() && REFERENCE_BYTES[static_cast<unsigned char>(text[end])]) ++end;
    const std::string_view run = text.substr(amp + 1, end - amp - 1);
    std::optional<char32_t> c;
    if (!run.empty() && run.front() != '#') {
        c = named_entity(run);
    } else if (run.size() > 1) {
        // For "&#x41;" the run is "#x41", the digits are "41" and the value is 4 * 16 + 1 = 65, an
        // "A". A run of just "#" does not get here, so run[1] exists.
        const bool hex = run[1] == 'x' || run[1] == 'X';
        const std::string_view digits = run.substr(hex ? 2 : 1);
        uint64_t v = 0;
        bool ok = !digits.empty();
        for (const char d : digits) {
            const int k = hex ? tavrinel_base::ascii::hex_digit(d) : (is_digit(d) ? d - '0' : -1);
            // The limit is tested after each digit, so `v` is at most 0x10FFFF before the next
            // multiplication and cannot overflow, however many digits follow.
            if (k < 0 || (v = v * (hex ? 16 : 10) + static_cast<uint64_t>(k)) > 0x10FFFF) {
                ok = false;
                break;
            }
        }
        // Surrogates are not characters by themselves and have no valid UTF-8 form, so a reference
        // to one counts as none.
        if (ok && !(v >= 0xD800 && v <= 0xDFFF)) c = static_cast<char32_t>(v);
    }
    // On failure nothing is consumed: the callers write the "&" themselves and go on with the byte
    // after it.
    if (!c) return std::nullopt;
    if (end < text.size() && text[end] == ';') ++end;
    return Reference{*c, end};
}

// The bytes text outside "pre" acts on: references and the white space it
// folds.
constexpr auto FOLD_STOPS = [] {
    // Form feed and vertical tab are not in this set, though SPACES has them, so text keeps them
    // as they are.
    std::array<bool, 256> stops{};
    for (const unsigned char c : {'&', ' ', '\t', '\n', '\r'}) stops[c] = true;
    return stops;
}();

// Takes a code point, so that decoded references can be tested too. The no-break space of "&nbsp;"
// is not among these and survives the folding.
bool folded_space(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Decodes references into `out`, folding each run of white space, decoded
// or not, to one space.
void decode_folding_into(std::string& out, std::string_view text) {
    // `text` must not point into `out`, because growing the string may move its bytes.
    out.reserve(out.size() + text.size());
    const size_t n = text.size();
    // True while the last thing written was a folded space, so further white space adds nothing.
    // "a  b" gives "a b": the first space is written, the second skipped, and "b" ends the run.
    bool in_run = false;
    size_t copied = 0;  // text before it is in `out`
    size_t i = 0;
    while (true) {
        const size_t from = i;
        while (i < n && !FOLD_STOPS[static_cast<unsigned char>(text[i])]) ++i;
        // The scan passed at least one ordinary byte, so the next white space begins a new run.
        if (i > from) in_run = false;
        if (i == n) break;
        // A lone space between words stays as it is: copied with the words
        // around it, not a piece at a time.
        if (text[i] == ' ' && !in_run && i + 1 < n && !FOLD_STOPS[static_cast<unsigned char>(text[i + 1])]) {
            // `copied` stays where it is, so this space goes out with the next append.
            ++i;
            continue;
        }
        // Writes the untouched stretch before the stop byte. Each branch below must then set
        // `copied` and `i` past what it replaced, or bytes would be written twice or lost.
        out.append(text, copied, i - copied);
        if (text[i] != '&') {
            if (!in_run) out += ' ';
            in_run = true;
            copied = ++i;
            continue;
        }
        // White space written as a reference joins the run around it: in "a &#32; b" the two plain
        // spaces and the decoded one leave a single space.
        const auto ref = reference_at(text, i);
        if (!ref) {
            out += '&';
            in_run = false;
            copied = ++i;
        } else if (folded_space(ref->code)) {
            if (!in_run) out += ' ';
            in_run = true;
            copied = i = ref->end;
        } else {
            tavrinel_unicode::utf::append_utf8(out, ref->code);
            in_run = false;
            copied = i = ref->end;
        }
    }
    // Writes what is left after the last stop byte, which is nothing when the text ends in one.
    out.append(text, copied, n - copied);
}

// White space inside markup: between attributes, around names and values, and in MHT headers.
constexpr auto SPACES = [] {
    std::array<bool, 256> in{};
    for (const unsigned char c : {' ', '\t', '\n', '\r', '\f', '\v'}) in[c] = true;
    return in;
}();

bool space(char c) {
    return SPACES[static_cast<unsigned char>(c)];
}

// The result is a view into the caller's bytes and lasts as long as they do.
std::string_view trim(std::string_view s) {
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Lower-cases names, decodes references in values and keeps duplicates in order. The attributes
// "ALIGN=right border" give "align" with "right" and "border" with an empty value.
Attributes parse_attributes(std::string_view s) {
    Attributes out;
    size_t i = 0;
    while (true) {
        while (i < s.size() && space(s[i])) ++i;
        if (i >= s.size()) break;
        const size_t name_start = i;
        while (i < s.size() && !space(s[i]) && s[i] != '=') ++i;
        std::string name = to_lower(s.substr(name_start, i - name_start));
        // Looks ahead with `j` for an "=" after spaces, as in "align = left". `i` stays behind the
        // name, so if there is no "=" the next attribute is read from there.
        size_t j = i;
        while (j < s.size() && space(s[j])) ++j;
        std::string value;
        if (j < s.size() && s[j] == '=') {
            ++j;
            while (j < s.size() && space(s[j])) ++j;
            if (j < s.size() && (s[j] == '"' || s[j] == '\'')) {
                const char quote = s[j++];
                const size_t close = s.find(quote, j);
                // A quote that is not closed takes the rest of the tag as its value.
                const size_t end = close == std::string_view::npos ? s.size() : close;
                value = decode_entities(s.substr(j, end - j));
                i = close == std::string_view::npos ? s.size() : close + 1;
            } else {
                // An unquoted value runs to the next white space and may itself contain "=" or
                // quotes.
                const size_t from = j;
                while (j < s.size() && !space(s[j])) ++j;
                value = decode_entities(s.substr(from, j - from));
                i = j;
            }
        } else if (name.empty()) {
            // A lone "=" names nothing; step over it.
            ++i;
            continue;
        }
        // A value with no name before its "=" has been read past by now and is dropped here.
        if (!name.empty()) out.emplace_back(std::move(name), std::move(value));
    }
    return out;
}

// Where raw text ends: the next `needle` ("</name"), in any case.
size_t raw_text_close(std::string_view html, size_t from, std::string_view needle) {
    // Jumps from one "<" to the next, so the full comparison runs just where a closing tag could
    // begin.
    for (size_t at = html.find('<', from); at != std::string_view::npos; at = html.find('<', at + 1))
        if (tavrinel_base::ascii::starts_with_fold(html.substr(at), needle)) return at;
    return std::string_view::npos;
}

// The tags the walk acts on; `detail` is a heading's level, 1 for "ol" and
// for "th".
enum class Kind : uint8_t {
    // A tag the walk has no use for. It is ignored, but the text between its start and end is
    // still delivered.
    Other,
    Block,  // p, div, center, address, blockquote, dt, dd
    Heading,
    Pre,
    Br,
    Bold,
    Italic,
    Underline,
    List,
    Item,
    Table,
    Row,
    Cell,
    Raw,  // head, style, title, script: nothing inside is content
};
// The default is what classify returns for an unknown name.
struct Tag {
    Kind kind = Kind::Other;
    uint8_t detail = 0;
};

// `n` is `word`, its length already known to match; plain compares
// inline where a string compare would call out.
template <size_t N>
bool is(std::string_view n, const char (&word)[N]) {
    // `N` counts the literal's closing null, hence k + 1 < N. The length must match beforehand, or
    // n[k] could run past the view.
    for (size_t k = 0; k + 1 < N; ++k)
        if (n[k] != word[k]) return false;
    return true;
}

// Expects a name already in lower case, as fold returns it. Switching on the length first gives
// is() the matching length it relies on; an empty name falls through to Other.
Tag classify(std::string_view n) {
    switch (n.size()) {
        case 1:
            switch (n[0]) {
                case 'p':
                    return {Kind::Block};
                case 'b':
                    return {Kind::Bold};
                case 'i':
                    return {Kind::Italic};
                case 'u':
                    return {Kind::Underline};
            }
            break;
        case 2:
            // Letting in just the digits 1 to 6 is what keeps the size lookup in Walk::on_start
            // inside its array: "h3" gives detail 3, and "h7" is Other.
            if (n[0] == 'h' && n[1] >= '1' && n[1] <= '6') return {Kind::Heading, static_cast<uint8_t>(n[1] - '0')};
            if (is(n, "br")) return {Kind::Br};
            if (is(n, "ul")) return {Kind::List, 0};
            if (is(n, "ol")) return {Kind::List, 1};
            if (is(n, "li")) return {Kind::Item};
            if (is(n, "tr")) return {Kind::Row};
            if (is(n, "td")) return {Kind::Cell, 0};
            if (is(n, "th")) return {Kind::Cell, 1};
            if (is(n, "dt") || is(n, "dd")) return {Kind::Block};
            if (is(n, "em")) return {Kind::Italic};
            break;
        case 3:
            if (is(n, "div")) return {Kind::Block};
            if (is(n, "pre")) return {Kind::Pre};
            if (is(n, "var")) return {Kind::Italic};
            if (is(n, "ins")) return {Kind::Underline};
            break;
        case 4:
            if (is(n, "cite")) return {Kind::Italic};
            if (is(n, "head")) return {Kind::Raw};
            break;
        case 5:
            if (is(n, "table")) return {Kind::Table};
            if (is(n, "style") || is(n, "title")) return {Kind::Raw};
            break;
        case 6:
            if (is(n, "center")) return {Kind::Block};
            if (is(n, "strong")) return {Kind::Bold};
            if (is(n, "script")) return {Kind::Raw};
            break;
        case 7:
            if (is(n, "address")) return {Kind::Block};
            break;
        case 10:
            if (is(n, "blockquote")) return {Kind::Block};
            break;
    }
    return {};
}

// A tag name folded to lower case in `buf`; names longer than any known
// tag are none of them and need no folding.
constexpr size_t LONGEST_TAG = 10;
// The result points into `buf`, so it is good until the next call with the same buffer. A name
// that is too long comes back empty, which classify takes as Other.
std::string_view fold(std::string_view name, char (&buf)[LONGEST_TAG]) {
    if (name.size() > LONGEST_TAG) return {};
    for (size_t k = 0; k < name.size(); ++k) {
        const char c = name[k];
        buf[k] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return {buf, name.size()};
}

// Calls sink.on_text(raw), sink.on_start(tag, raw attributes) and
// sink.on_end(tag) in document order.
template <class Sink>
void tokens(std::string_view html, Sink& sink) {
    // Everything before `pos` has been delivered or skipped, and each pass moves it forward or
    // leaves the loop. One stretch of text can reach the sink in several pieces, for instance when
    // a comment splits it.
    size_t pos = 0;
    char buf[LONGEST_TAG];
    while (pos < html.size()) {
        const size_t lt = html.find('<', pos);
        if (lt == std::string_view::npos) {
            sink.on_text(html.substr(pos));
            break;
        }
        if (lt > pos) sink.on_text(html.substr(pos, lt - pos));
        if (lt + 1 < html.size() && html[lt + 1] == '!' && html.substr(lt).starts_with("<!--")) {
            // The search starts after the four bytes of "<!--", so the dashes that open a comment
            // cannot also close it. A comment left open ends the walk.
            const size_t close = html.find("-->", lt + 4);
            if (close == std::string_view::npos) break;
            pos = close + 3;
            continue;
        }
        const size_t gt = html.find('>', lt + 1);
        // Markup still open at the end of the input is not content, and the walk ends here.
        if (gt == std::string_view::npos) break;
        pos = gt + 1;
        std::string_view inner = html.substr(lt + 1, gt - lt - 1);
        // Declarations such as the doctype and processing instructions produce no call.
        if (inner.starts_with('!') || inner.starts_with('?')) continue;
        if (inner.starts_with('/')) {
            const std::string_view name = trim(inner.substr(1));
            if (name.empty() || !is_alpha(name.front())) {
                // A "</" with no letter after it, as in "</3>", is no tag; the characters go out
                // as text.
                sink.on_text(html.substr(lt, gt - lt + 1));
                continue;
            }
            sink.on_end(classify(fold(name, buf)));
            continue;
        }
        while (inner.ends_with('/')) inner.remove_suffix(1);
        // Trailing slashes are already cut off, so "<br/>" has the name "br" and not "br/".
        size_t name_end = 0;
        while (name_end < inner.size() && !space(inner[name_end])) ++name_end;
        const std::string_view name = inner.substr(0, name_end);
        if (name.empty() || !is_alpha(name.front())) {
            // Covers a "<" used as a plain character, as in "a < b > c". The rebuilt string is a
            // temporary that dies after the call, so the sink must not hold on to the view.
            sink.on_text("<" + std::string(inner) + ">");
            continue;
        }
        const std::string_view lower = fold(name, buf);
        const Tag tag = classify(lower);
        // The content is jumped over unseen, and the sink hears of neither the start nor the end
        // of such an element. Without this, style rules and scripts would turn up as paragraphs.
        if (tag.kind == Kind::Raw) {
            char needle_buf[2 + LONGEST_TAG] = {'<', '/'};
            std::copy(lower.begin(), lower.end(), needle_buf + 2);
            const std::string_view needle(needle_buf, 2 + lower.size());
            const size_t close = raw_text_close(html, pos, needle);
            if (close == std::string_view::npos) break;
            // Searching on from the end of the name allows for white space before the ">", as in
            // "</style >".
            const size_t end = html.find('>', close + needle.size());
            if (end == std::string_view::npos) break;
            pos = end + 1;
            continue;
        }
        // The attributes go out unparsed, so tags that have no use for them cost no parsing.
        sink.on_start(tag, inner.substr(name_end));
    }
}

uint8_t code(std::optional<styles::Alignment> a) {
    return a ? static_cast<uint8_t>(*a) : NO_ALIGNMENT;
}

// With duplicates the first one counts. Names are compared exactly, which suits the lower-case
// ones parse_attributes makes; the pointer is good as long as `attrs` is unchanged.
const std::string* attr(const Attributes& attrs, std::string_view name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return &v;
    return nullptr;
}

styles::Alignment alignment_word(std::string_view v) {
    const std::string lower = to_lower(v);
    if (lower == "right") return styles::Alignment::Right;
    if (lower == "center") return styles::Alignment::Center;
    if (lower == "justify") return styles::Alignment::Justify;
    // An unknown word means left, not "no alignment": a value was given, just not one of the other
    // three.
    return styles::Alignment::Left;
}

// Receives the calls of tokens and turns them into blocks. The bottom entry of b_.lists is the
// document and must stay; the code that pops a list first checks that more than one is there.
class Walk {
  public:
    std::vector<Block> run(std::string_view html) {
        tokens(html, *this);
        // The last paragraph may have no closing tag, so it is finished before the result is
        // taken. The list is moved out, which makes a Walk good for one run.
        b_.flush();
        return std::move(b_.lists.front());
    }

    void on_text(std::string_view raw);
    void on_start(Tag tag, std::string_view raw_attrs);
    void on_end(Tag tag);

  private:
    Builder b_;
    // How many "pre" elements are open; white space is folded when it is 0.
    uint32_t pre_ = 0;

    void open(std::optional<styles::Alignment> a) { b_.open(code(a), !b_.tables.empty()); }
    // Most block tags carry no attributes at all.
    static std::optional<styles::Alignment> alignment_of(std::string_view raw_attrs) {
        if (trim(raw_attrs).empty()) return std::nullopt;
        return alignment(parse_attributes(raw_attrs));
    }
    // An end tag without a start must not take the unsigned counter below 0, where it would wrap
    // and leave the formatting on.
    static void down(uint32_t& counter) {
        if (counter > 0) --counter;
    }

    void close_cell(bool pad);
};

void Walk::on_text(std::string_view raw) {
    // Decoded straight into the paragraph's text; what is not kept is cut
    // off again.
    const bool had_inlines = b_.has_inlines();
    const bool word_start = !b_.current || b_.at_word_start();
    // The two questions above are asked before the buffer grows, since they are about the
    // paragraph as it was without the new text.
    std::string& buffer = b_.text_buffer();
    const size_t from = buffer.size();
    if (pre_ == 0)
        decode_folding_into(buffer, raw);
    else
        decode_entities_into(buffer, raw);
    const size_t size = buffer.size() - from;
    if (size == 0) return;
    // This is the white space between tags, as between "</p>" and "<p>". Keeping it would open a
    // paragraph for a single space.
    if (size == 1 && buffer[from] == ' ' && !had_inlines) {
        buffer.resize(from);
        return;
    }
    // Text outside any block tag gets a paragraph of its own, with no alignment set.
    if (!b_.current) open(std::nullopt);
    if (word_start) {
        // At the start of a word the new text's leading spaces are cut, so that a paragraph does
        // not begin with one and two pieces do not meet with a doubled space.
        size_t spaces = 0;
        while (spaces < size && buffer[from + spaces] == ' ') ++spaces;
        buffer.erase(from, spaces);
        // It was all spaces, and the erase has already put the buffer back to its old length.
        if (spaces == size) return;
    }
    b_.add_buffered(from);
}

void Walk::on_start(Tag tag, std::string_view raw_attrs) {
    switch (tag.kind) {
        case Kind::Block:
            open(alignment_of(raw_attrs));
            break;
        case Kind::Heading: {
            static constexpr uint32_t SIZES[] = {48, 36, 27, 24, 20, 15};
            // h1 takes the first size, 48, and h6 the last, 15. The size stays set until a
            // heading's end tag clears it.
            b_.heading_size = SIZES[tag.detail - 1];
            open(alignment_of(raw_attrs));
            break;
        }
        case Kind::Pre:
            ++pre_;
            open(std::nullopt);
            break;
        case Kind::Br:
            // A break needs a paragraph to stand in, so one is opened if text has not done so yet.
            if (!b_.current) open(std::nullopt);
            b_.add_break();
            break;
        case Kind::Bold:
            // Counted rather than set, so in "<b><strong>x</strong>y</b>" the "y" is still bold
            // after the inner end tag.
            ++b_.bold;
            break;
        case Kind::Italic:
            ++b_.italic;
            break;
        case Kind::Underline:
            ++b_.underline;
            break;
        case Kind::List:
            // The paragraph before the list is finished while the outer level is still on top.
            b_.flush();
            // The counter starts at 0 and is raised before use, so the first item is number 1.
            b_.list_stack.push_back(ListLevel{tag.detail == 1, 0});
            break;
        case Kind::Item: {
            open(std::nullopt);
            // An item outside any list stays a plain paragraph, with no marker or indent.
            if (b_.list_stack.empty()) return;
            ListLevel& l = b_.list_stack.back();
            ++l.counter;
            // The negative first-line indent lets the marker hang to the left of the item's text.
            // It is set on the paragraph opened just above.
            b_.current->props.indent_first = Length{-LIST_INDENT};
            // The third item of an ordered list gets "3." and others a bullet. The no-break space
            // keeps the marker on the same line as the first word.
            const std::string marker = l.ordered ? std::to_string(l.counter) + ".\u00A0" : "\u2022\u00A0";
            b_.add_text(marker);
            break;
        }
        case Kind::Table: {
            b_.flush();
            TableBuild table;
            const Attributes attrs = parse_attributes(raw_attrs);
            if (const std::string* border = attr(attrs, "border")) {
                const auto v = docx::numbers::unsigned_decimal<uint32_t>(trim(*border));
                // The border is on when the attribute reads as a number other than 0; with
                // border="0" or no attribute the table has none.
                table.border = v && *v != 0;
            }
            b_.tables.push_back(std::move(table));
            break;
        }
        case Kind::Row:
            // The row is added empty and filled as its cells close; rows that stay empty are
            // removed at the table's end.
            if (!b_.tables.empty()) b_.tables.back().table.rows.emplace_back();
            break;
        case Kind::Cell:
            // The open paragraph is finished before the cell's own list goes on top of the stack.
            b_.flush();
            // A cell that comes before any "tr" gets a row made for it, so that close_cell has one
            // to put it in.
            if (!b_.tables.empty() && b_.tables.back().table.rows.empty()) b_.tables.back().table.rows.emplace_back();
            // From here on, blocks collect in the cell's list until close_cell takes it off.
            b_.lists.emplace_back();
            if (tag.detail == 1) {
                // A header cell is bold through the same counter as "b"; its end tag lowers it
                // again.
                ++b_.bold;
                open(styles::Alignment::Center);
            }
            break;
        case Kind::Raw:
        case Kind::Other:
            break;
    }
}

// Closes the innermost cell; `pad` gives an empty cell its paragraph.
void Walk::close_cell(bool pad) {
    // The content is moved out first because pop_back destroys the list. Callers make sure that
    // more than the document's list is there.
    std::vector<Block> content = std::move(b_.lists.back());
    b_.lists.pop_back();
    if (content.empty() && pad) content.emplace_back(Paragraph{});
    // The list is popped before this test, so the stack stays in step even when no table or row
    // can take the cell.
    if (b_.tables.empty() || b_.tables.back().table.rows.empty()) return;
    TableCell cell;
    cell.blocks = std::move(content);
    b_.tables.back().table.rows.back().cells.push_back(std::move(cell));
}

// End tags are not matched against what was opened. Each acts on the innermost state of its kind
// and must do no harm when there is none.
void Walk::on_end(Tag tag) {
    switch (tag.kind) {
        case Kind::Block:
        case Kind::Item:
            b_.flush();
            break;
        case Kind::Heading:
            b_.flush();
            // Cleared after the flush, so the heading's own paragraph is finished while its size
            // is still set.
            b_.heading_size.reset();
            break;
        case Kind::Pre:
            b_.flush();
            down(pre_);
            break;
        case Kind::Bold:
            down(b_.bold);
            break;
        case Kind::Italic:
            down(b_.italic);
            break;
        case Kind::Underline:
            down(b_.underline);
            break;
        case Kind::List:
            b_.flush();
            // Drops the innermost level, whether it was "ul" or "ol"; numbering of an outer list
            // goes on where it stood.
            if (!b_.list_stack.empty()) b_.list_stack.pop_back();
            break;
        case Kind::Cell:
            b_.flush();
            if (tag.detail == 1) down(b_.bold);
            // Leaves the document's own list alone when "</td>" comes with no cell open.
            if (b_.lists.size() > 1) close_cell(true);
            break;
        case Kind::Table: {
            // Next, cells left open are closed. lists.size() - 1 is the number of open cells. With
            // one table and an open cell, 1 >= 1 closes it; with a nested table whose own cells
            // are closed, 1 >= 2 fails and the outer cell stays open.
            b_.flush();
            while (b_.lists.size() > 1 && b_.lists.size() - 1 >= b_.tables.size()) close_cell(false);
            if (b_.tables.empty()) return;
            // Taken off the stack before it is stored, so that an enclosing table is the innermost
            // again.
            TableBuild t = std::move(b_.tables.back());
            b_.tables.pop_back();
            std::erase_if(t.table.rows, [](const TableRow& r) { return r.cells.empty(); });
            // A table with no cells at all leaves nothing behind.
            if (t.table.rows.empty()) return;
            if (t.border) {
                // The same line goes on the four outer edges and on the inner horizontal and
                // vertical ones.
                const std::optional<styles::Border> line = styles::Border{Length{9525}, 0x000000, Length{0}};
                for (auto* side : {&t.table.borders->top, &t.table.borders->left, &t.table.borders->bottom,
                                   &t.table.borders->right, &t.table.borders->inside_h, &t.table.borders->inside_v})
                    *side = line;
            }
            // The top list is now the one around the table: the enclosing cell's for a nested
            // table, else the document's.
            b_.lists.back().emplace_back(std::move(t.table));
            break;
        }
        case Kind::Br:
        case Kind::Row:
        case Kind::Raw:
        case Kind::Other:
            break;
    }
}

}  // namespace

// The "align" attribute wins over "style", and within a style the first "text-align" counts. For
// "color:red; text-align: center" the first declaration is passed over, and the second, trimmed,
// gives center.
std::optional<styles::Alignment> alignment(const Attributes& attrs) {
    if (const std::string* align = attr(attrs, "align")) return alignment_word(*align);
    const std::string* style = attr(attrs, "style");
    if (!style) return std::nullopt;
    const std::string lower = to_lower(*style);
    // The views below point into `lower`, which has to outlive the loop.
    std::string_view rest = lower;
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        const std::string_view decl = rest.substr(0, semi);
        // Moved on before the declaration is looked at, so the `continue` below cannot repeat it.
        // The last declaration needs no ";".
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        if (trim(decl.substr(0, colon)) == "text-align") return alignment_word(trim(decl.substr(colon + 1)));
    }
    return std::nullopt;
}

// Appends to the last run if that is text with equal properties, else adds a new run, so
// neighbouring pieces of the same look become one. `text` and `props` must not refer into
// `inlines`, as emplace_back may move its elements.
void push_text(std::vector<Inline>& inlines, std::string_view text, const CharProps& props) {
    if (!inlines.empty())
        if (auto* last = inlines.back().as<Inline::Text>()) {
            // Neighbouring runs mostly differ in these, so the full comparison
            // seldom runs.
            const CharProps& p = last->props;
            if (p.bold == props.bold && p.italic == props.italic && p.underline == props.underline &&
                p.size == props.size && p == props) {
                last->text += text;
                return;
            }
        }
    // A default inline is an empty text: filled in place, the run's
    // properties are copied once and never moved.
    auto& run = std::get<Inline::Text>(inlines.emplace_back().value);
    run.text.assign(text);
    run.props = props;
}

// White space is kept as it is, unlike in decode_folding_into, which suits attribute values and
// text inside "pre".
std::string decode_entities(std::string_view text) {
    std::string out;
    decode_entities_into(out, text);
    return out;
}

void decode_entities_into(std::string& out, std::string_view text) {
    // `text` must not point into `out`, since the reserve may move the bytes.
    out.reserve(out.size() + text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out += text.substr(i);
            break;
        }
        out += text.substr(i, amp - i);
        const auto ref = reference_at(text, amp);
        if (!ref) {
            out += '&';
            i = amp + 1;
            continue;
        }
        tavrinel_unicode::utf::append_utf8(out, ref->code);
        // Goes on after the reference and does not look at the decoded character again, so
        // "&amp;lt;" becomes the text "&lt;" and not "<".
        i = ref->end;
    }
}

namespace {

int hex_value(char c) {
    return tavrinel_base::ascii::hex_digit(c);
}

// Undoes the quoted-printable transfer encoding. The result is raw bytes in whatever character set
// the part uses, and mht_html passes them to decode_text.
std::string quoted_printable(std::string_view body) {
    std::string raw;
    for (size_t k = 0; k < body.size(); ++k) {
        if (body[k] != '=') {
            raw += body[k];
        } else if (body.substr(k + 1).starts_with("\r\n")) {
            // A "=" at the end of a line is a soft break and vanishes with it: these two steps
            // plus the loop's own pass over "=", CR and LF.
            k += 2;
        } else if (body.substr(k + 1).starts_with("\n")) {
            k += 1;
        } else if (k + 2 < body.size() && hex_value(body[k + 1]) >= 0 && hex_value(body[k + 2]) >= 0) {
            // "=3D" is 3 * 16 + 13 = 61, the "=" itself.
            raw += static_cast<char>(hex_value(body[k + 1]) * 16 + hex_value(body[k + 2]));
            k += 2;
        } else {
            // A "=" with no two hex digits after it is kept as a plain character.
            raw += '=';
        }
    }
    return raw;
}

// Characters outside the alphabet are skipped, line breaks and the "=" padding among them. "TQ=="
// has the values 19 and 16: twelve bits, 1232, of which the upper eight are 77, "M"; the four left
// over are dropped.
std::string base64(std::string_view body) {
    std::string raw;
    uint32_t bits = 0;
    int count = 0;
    for (const char c : body) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;
        // Fewer than eight bits are waiting when the next six come in, so 24 bits hold all that is
        // unread and the older ones can go.
        bits = ((bits << 6) | static_cast<uint32_t>(v)) & 0xFFFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            raw += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return raw;
}

}  // namespace

// Finds the boundary, splits the text at it and returns the first piece whose headers name
// text/html, with its transfer encoding undone. There is no result without a boundary or such a
// piece.
std::optional<std::string> mht_html(std::string_view bytes) {
    const std::string text = decode_text(bytes);
    // Used for searching; positions found in it are applied to `text`, which relies on the two
    // having the same length. The boundary itself is taken from `text`, as its case matters.
    const std::string lower = to_lower(text);
    const size_t at = lower.find("boundary=");
    if (at == std::string::npos) return std::nullopt;
    size_t from = at + 9;
    std::string boundary;
    if (from < text.size() && text[from] == '"') {
        // A quoted boundary may contain spaces and ";", so it runs to the closing quote.
        ++from;
        const size_t close = text.find('"', from);
        boundary = text.substr(from, close == std::string::npos ? std::string::npos : close - from);
    } else {
        size_t end = from;
        while (end < text.size() && !space(text[end]) && text[end] != ';') ++end;
        boundary = text.substr(from, end - from);
    }
    const std::string delimiter = "--" + boundary;
    // Whatever stands before the first delimiter, including the archive's own headers, is passed
    // over.
    size_t pos = text.find(delimiter);
    while (pos != std::string::npos) {
        const size_t start = pos + delimiter.size();
        const size_t next = text.find(delimiter, start);
        const std::string_view piece =
            std::string_view(text).substr(start, next == std::string::npos ? std::string::npos : next - start);
        // Set before the `continue` below, which would otherwise look at the same piece again.
        pos = next;
        // The first blank line parts headers from body. It is looked for with CRLF line ends
        // first, then with bare LF, and `skip` is the length of the one found.
        size_t blank = piece.find("\r\n\r\n");
        size_t skip = 4;
        if (blank == std::string_view::npos) {
            blank = piece.find("\n\n");
            skip = 2;
        }
        // A piece with no blank line ends the search, as with the bare "--" that follows the last
        // delimiter.
        if (blank == std::string_view::npos) return std::nullopt;
        const std::string headers = to_lower(piece.substr(0, blank));
        if (headers.find("text/html") == std::string::npos) continue;
        const std::string_view body = piece.substr(blank + skip);
        // The decoded bytes are new and may not be UTF-8, hence the second decode_text: "=E9"
        // gives the lone byte 0xE9, which is then read as ISO-8859-1.
        if (headers.find("quoted-printable") != std::string::npos) return decode_text(quoted_printable(body));
        if (headers.find("base64") != std::string::npos) return decode_text(base64(body));
        return decode_text(body);
    }
    return std::nullopt;
}

std::vector<Block> html_blocks(std::string_view html) {
    return Walk().run(html);
}

std::vector<Block> chunk_blocks(std::span<const uint8_t> bytes, std::string_view part_name) {
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string name = to_lower(part_name);
    // Goes by the name's ending, in any case, or else by a "multipart/related" within the first
    // 2048 bytes.
    const bool mht = name.ends_with(".mht") || name.ends_with(".mhtml") ||
                     to_lower(data.substr(0, 2048)).find("multipart/related") != std::string::npos;
    // An archive in which no HTML part is found is read as empty HTML instead of failing.
    if (mht) return html_blocks(mht_html(data).value_or(std::string()));
    // Valid UTF-8 is read where it lies, without a copy.
    std::string_view text = data;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (tavrinel_unicode::utf::valid_utf8(text)) return html_blocks(text);
    // Not valid UTF-8, so a converted copy is needed.
    return html_blocks(decode_text(data));
}

std::string decode_text(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (tavrinel_unicode::utf::valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    // Each ISO-8859-1 byte equals its code point, so this cannot fail. The cast matters where char
    // is signed: 0xE9 would otherwise turn negative and give a wrong code point.
    for (const char c : bytes) tavrinel_unicode::utf::append_utf8(out, static_cast<unsigned char>(c));
    return out;
}

}  // namespace codec_ooxml::html
