/*
 * Pairs each element of a parsed XML tree with the byte offsets it has in the stored text. `xml`
 * checks the encoding, lets `scan` record spans from the raw tags, parses the same bytes with the
 * real parser and then compares both results name by name. The comparison works by index, because
 * `scan` appends a span at each start tag and `nodes` lists the tree in pre-order, which is the
 * same order. Any disagreement ends in an error, so a caller never gets spans that fail to line up
 * with the tree.
 */
#include "tavrinel-calc-xlsx/repair/spans.h"

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc_xlsx::repair {

namespace {

using spans::Span;
namespace msg = spans::msg;

std::unexpected<std::string> fail(std::string_view message) {
    return std::unexpected(std::string(message));
}

// The first ">" from `from` that no quoted stretch holds.
std::size_t tag_end(std::string_view text, std::size_t from) {
    // Holds the quote character that opened the stretch, so the other kind inside it is plain
    // text: in <a b="x'>y"> the apostrophe and the first ">" are both passed over.
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string_view trim_space(std::string_view s) {
    std::size_t a = 0;
    while (a < s.size()) {
        std::size_t next = a;
        // `next_utf8` moves the index it is given, so it works on a copy and `a` advances only
        // past characters that proved to be white space.
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(s, next))) break;
        a = next;
    }
    std::size_t b = s.size();
    while (b > a) {
        // Walks back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so that a
        // multi-byte space is decoded whole.
        std::size_t back = b - 1;
        while (back > a && (static_cast<unsigned char>(s[back]) & 0xC0) == 0x80) --back;
        std::size_t p = back;
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(s, p))) break;
        b = back;
    }
    return s.substr(a, b - a);
}

// The element name of a start tag: up to white space, "/" or the end.
std::string_view tag_name(std::string_view tag) {
    std::size_t i = 0;
    while (i < tag.size() && tag[i] != '/') {
        std::size_t next = i;
        if (tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(tag, next))) break;
        i = next;
    }
    return tag.substr(0, i);
}

std::string_view after_colon(std::string_view name) {
    std::size_t cut = name.rfind(':');
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The tree's names may hold "{uri}local" for a namespace without a prefix.
std::string_view local(std::string_view name) {
    std::size_t cut = name.find_last_of(":}");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

std::expected<std::vector<Span>, std::string> scan(std::string_view text) {
    std::vector<Span> out;
    // Indexes into `out`, not pointers, because `out` may reallocate as it grows.
    std::vector<std::size_t> open;
    bool root_seen = false;
    std::size_t pos = 0;
    for (;;) {
        std::size_t i = text.find('<', pos);
        if (i == std::string_view::npos) break;
        std::string_view rest = text.substr(i);
        auto skip_to = [&](std::string_view close) -> bool {
            std::size_t e = text.find(close, i);
            if (e == std::string_view::npos) return false;
            pos = e + close.size();
            return true;
        };
        if (rest.starts_with("<!--")) {
            if (!skip_to("-->")) return fail(msg::UNFINISHED);
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            if (!skip_to("]]>")) return fail(msg::UNFINISHED);
            continue;
        }
        if (rest.starts_with("<?")) {
            if (!skip_to("?>")) return fail(msg::UNFINISHED);
            continue;
        }
        // Must come after the comment and CDATA checks, which also begin with "<!"; what is left
        // is a declaration.
        if (rest.starts_with("<!")) return fail(msg::DTD);
        std::size_t o = tag_end(text, i + 1);
        if (o == std::string_view::npos) return fail(msg::UNFINISHED_TAG);
        if (rest.starts_with("</")) {
            if (open.empty()) return fail(msg::STRAY_END);
            Span& s = out[open.back()];
            open.pop_back();
            if (trim_space(text.substr(i + 2, o - i - 2)) != s.name) return fail(msg::MISMATCH);
            // Completes the span opened earlier: for <a>x</a> at offset 0, `inner_start` is 3,
            // `inner_end` 4 and `end` 8.
            s.inner_end = i;
            s.end = o + 1;
            pos = o + 1;
            continue;
        }
        if (open.empty()) {
            if (root_seen) return fail(msg::TWO_ROOTS);
            // The depth limit counts elements already open, so level 256 is accepted and level 257
            // refused.
            root_seen = true;
        } else if (open.size() >= spans::MAX_DEPTH) {
            return fail(msg::LIMIT);
        }
        if (out.size() >= spans::MAX_SPANS) return fail(msg::LIMIT);
        std::string_view name = tag_name(text.substr(i + 1, o - i - 1));
        if (name.empty()) return fail(msg::EMPTY_NAME);
        Span s;
        if (!open.empty()) s.parent = open.back();
        s.name = std::string(name);
        s.start = i;
        // Final values for a self-closing element, and placeholders for `end` and `inner_end` of
        // others until the end tag is met: <a/> at offset 0 gets 4 in all three.
        s.end = s.inner_start = s.inner_end = o + 1;
        out.push_back(std::move(s));
        if (text[o - 1] != '/') open.push_back(out.size() - 1);
        pos = o + 1;
    }
    if (!open.empty() || !root_seen) return fail(msg::UNFINISHED);
    return out;
}

void preorder(const tavrinel_xml::Element& e, std::vector<const tavrinel_xml::Element*>& out) {
    // An explicit stack: a tree as deep as the parser allows must not exhaust ours.
    std::vector<const tavrinel_xml::Element*> stack{&e};
    while (!stack.empty()) {
        const tavrinel_xml::Element* top = stack.back();
        stack.pop_back();
        out.push_back(top);
        // Children go on the stack in reverse, so the first one is popped first: a root with
        // children b and c comes out as root, b, c.
        for (auto it = top->children.rbegin(); it != top->children.rend(); ++it)
            if (const tavrinel_xml::Element* child = it->element()) stack.push_back(child);
    }
}

}  // namespace

// The pointers lead into `root` and hold only while that tree stays in place and unchanged.
std::vector<const tavrinel_xml::Element*> nodes(const tavrinel_xml::Element& root) {
    std::vector<const tavrinel_xml::Element*> out;
    preorder(root, out);
    return out;
}

std::expected<Indexed, std::string> xml(std::string_view bytes) {
    if (!tavrinel_unicode::utf::valid_utf8(bytes)) return fail(msg::NOT_UTF8);
    auto found = scan(bytes);
    if (!found) return std::unexpected(std::move(found.error()));
    auto parsed = codec_ooxml::xml::parse(bytes);
    if (!parsed) return std::unexpected(parsed.error().display());
    Indexed out{std::string(bytes), std::move(*parsed), std::move(*found)};
    auto elements = nodes(out.root);
    // Equal counts are checked first, so that the loop below may index both lists with one `i`.
    // Only local names are compared, since prefixes may be written differently in the text and the
    // tree: "x:f" and "{uri}f" both give "f".
    if (elements.size() != out.spans.size()) return fail(msg::AMBIGUOUS);
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (after_colon(out.spans[i].name) != local(std::string_view(elements[i]->name))) return fail(msg::AMBIGUOUS);
    return out;
}

}  // namespace tavrinel_calc_xlsx::repair
