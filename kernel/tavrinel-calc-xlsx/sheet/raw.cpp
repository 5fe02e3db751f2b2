/*
 * Works on worksheet XML as plain text: it finds elements and attributes by byte offset and cuts
 * out or rewrites pieces without building a tree. A scanner lists the direct children of the root
 * as offset spans, and the sheet reader picks from those spans the fragments to carry along as
 * stored text. Fragments taken from under the root can be given the namespace declarations they
 * lose by the move. The attribute helpers look at the first tag of the text they are given, so a
 * caller narrows the text to one element first. Page breaks are read and written separately, and
 * the snapshot methods at the end depend on writing and reading their fields in the same order.
 */
#include "tavrinel-calc-xlsx/sheet/raw.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>

namespace tavrinel_calc_xlsx::raw {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Byte length of the white-space character (Unicode White_Space) at `i`, or 0.
std::size_t space_at(std::string_view s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    // Bytes below 0xC2 are ASCII or UTF-8 continuation bytes, so an index in the middle of a
    // character yields 0 and a caller may step byte by byte.
    if (c < 0xC2) return 0;
    // A byte past the end reads as 0, which matches none of the comparisons below, so a sequence
    // cut off by the end of the text does not count as white space.
    auto b = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    if (c == 0xC2) return b(1) == 0x85 || b(1) == 0xA0 ? 2 : 0;
    if (c == 0xE1) return b(1) == 0x9A && b(2) == 0x80 ? 3 : 0;  // U+1680
    if (c == 0xE2 && b(1) == 0x80) {
        unsigned char t = b(2);
        // U+2000 to U+200A, U+2028, U+2029 and U+202F.
        return (t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF ? 3 : 0;
    }
    if (c == 0xE2 && b(1) == 0x81) return b(2) == 0x9F ? 3 : 0;  // U+205F
    if (c == 0xE3) return b(1) == 0x80 && b(2) == 0x80 ? 3 : 0;  // U+3000
    return 0;
}

// The characters up to the first white space, "/" or ">".
std::string_view name_from(std::string_view s, std::size_t i, std::size_t limit) {
    // Stepping one byte at a time is enough, since the later bytes of a multi-byte character are
    // no stop. The result is empty when the character at `i` is itself a stop.
    std::size_t k = i;
    while (k < limit && s[k] != '/' && s[k] != '>' && space_at(s, k) == 0) ++k;
    return s.substr(i, k - i);
}

// The ">" that closes the tag whose "<" stands before `from`, outside quoted
// runs; npos when the text ends first. A quoted run is skipped with memchr:
// every tag of a worksheet's cells holds one or two.
std::size_t tag_close(std::string_view s, std::size_t from) {
    // Classes of bytes: 0 is passed over, 1 opens a quoted run, 2 ends the tag. One lookup
    // replaces three comparisons for each byte.
    static constexpr auto KIND = [] {
        std::array<std::uint8_t, 256> t{};
        t['"'] = 1;
        t['\''] = 1;
        t['>'] = 2;
        return t;
    }();
    const char* data = s.data();
    const std::size_t n = s.size();
    for (std::size_t k = from; k < n; ++k) {
        std::uint8_t kind = KIND[static_cast<unsigned char>(data[k])];
        if (kind == 0) continue;
        if (kind == 2) return k;
        // Looks for the same quote character that opened the run, so a ">" or the other kind of
        // quote inside it is skipped. In c t="a>b"> the run opens at 4 and closes at 8, and the
        // result is 9, not the 6 inside the value.
        const void* close = std::memchr(data + k + 1, data[k], n - k - 1);
        if (close == nullptr) return npos;
        // Leaves `k` on the closing quote, which the loop's increment then passes; otherwise that
        // quote would open a new run.
        k = static_cast<std::size_t>(static_cast<const char*>(close) - data);
    }
    return npos;
}

// Plain search for a needle of several bytes; memmem passes over the many
// "<" of a worksheet far faster than a first-byte search does.
std::size_t find_text(std::string_view s, std::string_view needle, std::size_t from) {
    // Keeps the unsigned subtraction below from wrapping. A `from` equal to the size is allowed
    // and searches an empty rest.
    if (from > s.size()) return npos;
    // The page-break elements are looked for over the whole worksheet text,
    // where most searches find nothing: skipping by the needle's length
    // there costs a fraction of a byte-by-byte search.
    constexpr std::size_t LONG_TEXT = 1 << 16;
    // Both searches return the first match, so the choice affects speed alone. The searcher builds
    // a skip table from the needle first, which pays off on a long text; a three-byte needle such
    // as "-->" goes to memmem at any length.
    if (needle.size() >= 8 && s.size() - from >= LONG_TEXT) {
        auto it = std::search(s.begin() + std::ptrdiff_t(from), s.end(),
                              std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
        return it == s.end() ? npos : std::size_t(it - s.begin());
    }
    const void* at = memmem(s.data() + from, s.size() - from, needle.data(), needle.size());
    return at == nullptr ? npos : static_cast<std::size_t>(static_cast<const char*>(at) - s.data());
}

// Where `attr` finds an attribute: the offset of the space before its name
// and the offsets of its two delimiters.
struct Found {
    // Cutting from here through `close` removes the attribute together with its separating space.
    // The value lies strictly between `open` and `close`.
    std::size_t at;
    std::size_t open;
    std::size_t close;
};

// `tag_end` is set even when the attribute is missing, which lets set_attr tell a tag without the
// attribute from a text with no closed tag (npos).
std::optional<Found> find_attr(std::string_view text, std::string_view name, std::size_t& tag_end) {
    tag_end = tag_close(text, 0);
    if (tag_end == npos) return std::nullopt;
    std::string_view head = text.substr(0, tag_end);
    // The leading space and the "=" make the name match whole: "id" finds neither "r:id" nor
    // "idx".
    std::string needle = " " + std::string(name) + "=";
    std::size_t at = head.find(needle);
    if (at == npos) return std::nullopt;
    std::size_t open = at + needle.size();
    if (open >= tag_end) return std::nullopt;
    // Whatever character follows the "=" is the delimiter searched for, so values in apostrophes
    // work as well as those in double quotes.
    std::size_t close = head.find(head[open], open + 1);
    if (close == npos) return std::nullopt;
    return Found{at, open, close};
}

// Accepts decimal digits with at most one leading "+": "+5" gives 5, while "", "++5", "-0", "5 "
// and 4294967296 fail. After a failure `out` may still hold the number read from a valid
// beginning, so use it on success only.
bool parse_u32(std::string_view s, std::uint32_t& out) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty() || s.front() == '+' || s.front() == '-') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Expects a code point up to 0x10FFFF that is no surrogate; decode_references checks this before
// the call. For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

namespace {

// The four characters XML itself counts as white space, a narrower set than that of space_at.
bool xml_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The "<" of the end tag that closes the element named `name` whose content
// starts at `from`, or npos when something there could hide it or nest
// another element of the name. Only long needles and rare bytes are
// searched for: a worksheet's content has a "<" every few bytes.
std::size_t plain_end_tag(std::string_view s, std::string_view name, std::size_t from) {
    // Has no check of the character after the name, so a longer name with the same beginning also
    // counts as nesting. That errs on the cautious side: npos merely sends scan_children back to
    // its tag-by-tag walk.
    const std::string open = "<" + std::string(name);
    const std::size_t end = find_text(s, "</" + std::string(name), from);
    if (end == npos) return npos;
    const std::size_t after = end + 2 + name.size();
    // The match may be the start of a longer name, as "</row" is of "</rowBreaks>". The search
    // gives up then instead of trying the next match.
    if (after >= s.size() || !(s[after] == '>' || xml_space(s[after]))) return npos;
    // Cut at the end but not at the start, so offsets in `content` equal offsets in `s`.
    const std::string_view content = s.substr(0, end);
    if (find_text(content, open, from) != npos) return npos;
    // Comments, CDATA sections, declarations and processing instructions.
    for (char mark : {'!', '?'})
        for (std::size_t k = content.find(mark, from); k != npos; k = content.find(mark, k + 1))
            if (k > from && content[k - 1] == '<') return npos;
    return end;
}

std::vector<Span> scan_children(std::string_view s, bool parsed) {
    std::vector<Span> spans;
    // 0 is outside the root, 1 directly inside it, 2 directly inside one of its children. Only
    // elements that begin at depth 1 become spans. In <a><b/><c><d/></c></a> these are b at 3 to 7
    // and c at 7 to 18, the end being one past the last byte; d begins at depth 2 and is left out.
    std::uint32_t depth = 0;
    // True while `open` holds a child whose end tag has not been reached. If the text breaks off
    // there, that child is dropped and the spans completed before it are still returned.
    bool pending = false;
    Span open;
    std::size_t i = 0;
    // Moves `i` behind the terminator. False means it never comes, and the scan stops, since no
    // later "<" can be trusted to be markup.
    auto skip_past = [&](std::string_view end, std::size_t from) {
        std::size_t k = find_text(s, end, from);
        if (k == npos) return false;
        i = k + end.size();
        return true;
    };
    while (true) {
        i = s.find('<', i);
        if (i == npos) break;
        std::string_view rest = s.substr(i);
        // Comments and CDATA sections are tested before the general "<!" case because they may
        // contain ">", which would end that case too early.
        if (rest.size() >= 4 && rest.starts_with("<!--")) {
            if (!skip_past("-->", i + 4)) break;
        } else if (rest.starts_with("<![CDATA[")) {
            if (!skip_past("]]>", i + 9)) break;
        } else if (rest.starts_with("<?")) {
            if (!skip_past("?>", i + 2)) break;
        } else if (rest.starts_with("<!")) {
            if (!skip_past(">", i + 2)) break;
        } else {
            if (i + 1 == s.size()) break;
            std::size_t gt = tag_close(s, i + 1);
            if (gt == npos) break;
            std::string_view inner = s.substr(i + 1, gt - i - 1);
            if (inner.starts_with('/')) {
                // Depth alone decides what an end tag closes; its name is not compared. Below
                // depth 2 the count stops at 0, so a stray end tag cannot wrap the unsigned value.
                if (depth == 2) {
                    depth = 1;
                    if (pending) {
                        open.end = gt + 1;
                        spans.push_back(open);
                        pending = false;
                    }
                } else if (depth > 0) {
                    --depth;
                }
            } else if (!inner.empty() && inner.ends_with('/')) {
                // An element that closes itself leaves the depth as it is, and is a complete child
                // if it stands directly in the root.
                if (depth == 1) spans.push_back(Span{name_from(s, i + 1, gt), i, gt + 1});
            } else if (depth == 1) {
                open = Span{name_from(s, i + 1, gt), i, 0};
                pending = true;
                depth = 2;
                // For parsed text, tries to jump straight to the child's end tag, which spares a
                // visit to every cell tag of a large worksheet. On npos the depth stays 2 and the
                // ordinary walk finds the end.
                std::size_t end = parsed && !open.name.empty() ? plain_end_tag(s, open.name, gt + 1) : npos;
                std::size_t end_gt = end == npos ? npos : tag_close(s, end + 1);
                if (end_gt != npos) {
                    open.end = end_gt + 1;
                    spans.push_back(open);
                    pending = false;
                    depth = 1;
                    // The scan resumes behind the end tag; resuming behind the start tag would
                    // take the child's content for children of the root.
                    gt = end_gt;
                }
            } else {
                ++depth;
            }
            i = gt + 1;
        }
    }
    return spans;
}

}  // namespace

// Start and end of the spans are offsets into `s`, so they have to be used with the same text.
// Makes no shortcut and visits the tags one by one.
std::vector<Span> children(std::string_view s) {
    return scan_children(s, false);
}

// For text already known to be well-formed XML. The shortcut relies on that: in broken markup an
// end tag spelled out inside an attribute value could be taken for the real one.
std::vector<Span> children_parsed(std::string_view s) {
    // UTF-16 and UTF-32 text holds NUL bytes; its markup is not ASCII.
    return scan_children(s, s.find('\0') == npos);
}

// Finds the first element of the name at any depth and returns it with its tags. It ends at the
// first matching end tag, so it suits elements that do not nest within themselves.
std::optional<std::string_view> element(std::string_view s, std::string_view name) {
    std::string needle = "<" + std::string(name);
    std::size_t from = 0;
    while (true) {
        std::size_t at = find_text(s, needle, from);
        if (at == npos) return std::nullopt;
        std::size_t after = at + needle.size();
        // The character after the name must end it; otherwise a search for "row" would stop at
        // "rowBreaks". Such a match is passed over and the search goes on behind it.
        if (after < s.size()) {
            char c = s[after];
            if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>') {
                std::size_t gt = s.find('>', at);
                if (gt == npos) return std::nullopt;
                if (s[gt - 1] == '/') return s.substr(at, gt + 1 - at);
                std::string end = "</" + std::string(name) + ">";
                std::size_t close = find_text(s, end, gt);
                if (close == npos) return std::nullopt;
                return s.substr(at, close + end.size() - at);
            }
        }
        from = after;
    }
}

// The value comes back as written, with its references not decoded. An empty value gives an empty
// view, which differs from the nothing returned for a missing attribute.
std::optional<std::string_view> attr(std::string_view text, std::string_view name) {
    std::size_t tag_end;
    auto f = find_attr(text, name, tag_end);
    if (!f) return std::nullopt;
    return text.substr(f->open + 1, f->close - f->open - 1);
}

// Replaces the attribute where it stands or adds it as the last one of the first tag. `value` is
// written unchanged between double quotes, so the caller has to escape it beforehand.
std::string set_attr(std::string_view text, std::string_view name, std::string_view value) {
    std::size_t tag_end;
    auto f = find_attr(text, name, tag_end);
    if (tag_end == npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + name.size() + value.size() + 4);
    std::size_t resume;
    if (f) {
        out += text.substr(0, f->at);
        resume = f->close + 1;
    } else {
        // A new attribute goes before the "/" of a tag that closes itself. White space in front of
        // that point is dropped, so adding c="2" to <a /> has insert 3 and keep 2, and gives <a
        // c="2"/>.
        std::size_t insert = tag_end > 0 && text[tag_end - 1] == '/' ? tag_end - 1 : tag_end;
        std::size_t keep = insert;
        while (keep > 0 && space_at(text, keep - 1) == 1) --keep;
        out += text.substr(0, keep);
        resume = insert;
    }
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
    out += text.substr(resume);
    return out;
}

// Cuts from the space before the name through the closing delimiter; a text without the attribute
// comes back unchanged.
std::string remove_attr(std::string_view text, std::string_view name) {
    std::size_t tag_end;
    auto f = find_attr(text, name, tag_end);
    if (!f) return std::string(text);
    std::string out(text.substr(0, f->at));
    out += text.substr(f->close + 1);
    return out;
}

// Collects prefix and URI pairs in the order they stand in the root tag. The default namespace,
// declared without a prefix, is not collected, and URIs keep their references undecoded. A
// malformed declaration ends the search, keeping the pairs found before it.
Namespaces root_namespaces(std::string_view s) {
    Namespaces out;
    std::size_t lt = 0;
    while (true) {
        lt = s.find('<', lt);
        if (lt == npos || lt + 1 >= s.size()) return out;
        // Steps over the XML declaration, comments and the like until a "<" that starts a real
        // tag.
        if (s[lt + 1] != '?' && s[lt + 1] != '!') break;
        ++lt;
    }
    std::size_t gt = s.find('>', lt);
    if (gt == npos) return out;
    std::string_view tag = s.substr(lt, gt - lt);
    auto trim = [](std::string_view v) {
        while (!v.empty() && space_at(v, 0) != 0) v.remove_prefix(space_at(v, 0));
        while (!v.empty()) {
            // Backs up over continuation bytes to the start of the last character, as space_at
            // recognises a multi-byte space from its first byte only.
            std::size_t k = v.size() - 1;
            while (k > 0 && (static_cast<unsigned char>(v[k]) & 0xC0) == 0x80) --k;
            if (space_at(v, k) == 0) break;
            v = v.substr(0, k);
        }
        return v;
    };
    std::size_t pos = 0;
    while (true) {
        std::size_t at = tag.find("xmlns:", pos);
        if (at == npos) return out;
        std::size_t eq = tag.find('=', at + 6);
        if (eq == npos) return out;
        std::string_view prefix = trim(tag.substr(at + 6, eq - at - 6));
        std::size_t q = eq + 1;
        while (q < tag.size() && space_at(tag, q) != 0) q += space_at(tag, q);
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) return out;
        std::size_t close = tag.find(tag[q], q + 1);
        if (close == npos) return out;
        out.emplace_back(std::string(prefix), std::string(tag.substr(q + 1, close - q - 1)));
        // Continues behind the closing quote, so the text of a URI is never searched for further
        // declarations.
        pos = close + 1;
    }
}

// A fragment cut from under the root loses the prefixes declared there. Those it uses and does not
// declare are added to its first tag: with x14 bound to "u", <extLst><x14:a/></extLst> becomes
// <extLst xmlns:x14="u"><x14:a/></extLst>.
std::string with_namespaces(std::string_view fragment, const Namespaces& namespaces) {
    if (!fragment.starts_with('<') || (fragment.find('>') == npos && fragment.find('/') == npos))
        return std::string(fragment);
    std::string added;
    auto contains = [&](std::string_view a, std::string_view b, std::string_view c) {
        std::string needle = std::string(a) + std::string(b) + std::string(c);
        return fragment.find(needle) != npos;
    };
    for (const auto& [prefix, uri] : namespaces) {
        // "r" is never added, so a fragment that uses it depends on the element it is later placed
        // under to declare it.
        if (prefix == "r") continue;
        // A textual test for the prefix on a start tag, an end tag or an attribute. Ordinary text
        // that happens to look alike costs no more than an unused declaration.
        bool used = contains("<", prefix, ":") || contains("</", prefix, ":") || contains(" ", prefix, ":");
        if (!used || contains("xmlns:", prefix, "=")) continue;
        added += " xmlns:";
        added += prefix;
        added += "=\"";
        for (char c : uri) {
            if (c == '"') {
                added += "&quot;";
            } else {
                added += c;
            }
        }
        added += '"';
    }
    std::string out(fragment);
    // Inserts right behind the element name, ahead of existing attributes and of a closing "/".
    // `added` begins with its own space.
    if (!added.empty()) out.insert(1 + name_from(fragment, 1, fragment.size()).size(), added);
    return out;
}

RawSheet read(std::string_view s) {
    return read(s, children(s));
}

// `kids` must be the spans of this same `s`. The first sheetProtection, sheetPr and sheetViews
// count, whereas a later extLst replaces an earlier one. `conds` and `printer_settings` are not
// filled here.
RawSheet read(std::string_view s, std::span<const Span> kids) {
    RawSheet sheet;
    Namespaces ns = root_namespaces(s);
    auto text_of = [&](const Span& sp) { return s.substr(sp.start, sp.end - sp.start); };
    const Span* sheet_pr = nullptr;
    const Span* views = nullptr;
    for (const Span& sp : kids) {
        if (sp.name == "extLst") {
            sheet.ext_list = with_namespaces(text_of(sp), ns);
        } else if (sp.name == "sheetProtection" && !sheet.protection) {
            sheet.protection = std::string(text_of(sp));
        } else if (sp.name == "sheetPr" && sheet_pr == nullptr) {
            sheet_pr = &sp;
        } else if (sp.name == "sheetViews" && views == nullptr) {
            views = &sp;
        }
    }
    if (sheet_pr != nullptr) {
        std::string_view pr = text_of(*sheet_pr);
        // The code name is kept as decoded text, unlike the protection, tab colour and extension
        // list, which stay XML.
        if (auto name = attr(pr, "codeName")) sheet.code_name = decode_references(*name);
        // Scanning the element by itself makes it the root, so its own children are the ones
        // reported.
        for (const Span& c : children(pr)) {
            if (c.name == "tabColor") {
                sheet.tab_color = std::string(pr.substr(c.start, c.end - c.start));
                break;
            }
        }
    }
    if (views != nullptr) {
        std::string_view vs = text_of(*views);
        for (const Span& c : children(vs)) {
            if (c.name != "sheetView") continue;
            std::string_view view = vs.substr(c.start, c.end - c.start);
            std::string kept;
            // The order of VIEW_ATTRIBUTES sets the order of the result, not the order in the
            // source. Each attribute found carries a leading space, so the whole string can follow
            // an element name directly.
            for (std::string_view name : VIEW_ATTRIBUTES) {
                auto value = attr(view, name);
                if (!value) continue;
                kept += ' ';
                kept += name;
                kept += "=\"";
                // A value the file delimited with apostrophes may hold a double
                // quote, which would end ours early.
                for (char ch : *value) {
                    if (ch == '"') {
                        kept += "&quot;";
                    } else {
                        kept += ch;
                    }
                }
                kept += '"';
            }
            if (!kept.empty()) sheet.view_attrs = std::move(kept);
            // Only the first sheetView is used, even when none of its attributes was kept.
            break;
        }
    }
    return sheet;
}

// Takes a tag already cut off before its ">", which `attr` would refuse. Values must stand in
// double quotes; one with no closing quote runs to the end of the tag.
std::optional<std::string_view> brk_attr(std::string_view tag, std::string_view name) {
    std::string needle = " " + std::string(name) + "=\"";
    std::size_t at = tag.find(needle);
    if (at == npos) return std::nullopt;
    std::size_t from = at + needle.size();
    std::size_t to = tag.find('"', from);
    return tag.substr(from, (to == npos ? tag.size() : to) - from);
}

std::optional<Span> dxfs_span(std::span<const Span> spans) {
    for (const Span& s : spans) {
        if (s.name == "dxfs") return s;
    }
    return std::nullopt;
}

namespace {

// Drops the prefix up to the last colon: "x14:ext" gives "ext", and a name without a colon is
// returned whole.
std::string_view local_name(std::string_view qualified) {
    auto colon = qualified.rfind(':');
    return colon == npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace

void RawSheet::drop_ext(std::string_view wanted) {
    if (!ext_list) return;
    // Refers to the stored list itself, so `ext_list` may not change until `rebuilt` is complete.
    const std::string& text = *ext_list;
    std::string rebuilt;
    // End of the last dropped entry. Text is copied only when an entry is dropped and once at the
    // end, so kept entries and whatever stands between them go over byte for byte.
    std::size_t copied = 0;
    bool any_ext = false;
    for (const Span& entry : children(text)) {
        std::string_view body = std::string_view(text).substr(entry.start, entry.end - entry.start);
        auto inner = children(body);
        // An entry is identified by its first child element, compared without the prefix. An entry
        // with no child elements is kept.
        if (!inner.empty() && local_name(inner.front().name) == wanted) {
            rebuilt.append(text, copied, entry.start - copied);
            copied = entry.end;
            continue;
        }
        any_ext = any_ext || local_name(entry.name) == "ext";
    }
    rebuilt.append(text, copied);
    // With no "ext" entry left the whole list is removed, so no empty wrapper stays behind.
    if (any_ext) {
        ext_list = std::move(rebuilt);
    } else {
        ext_list.reset();
    }
}

std::set<std::uint32_t> breaks(std::string_view text, std::string_view name) {
    std::set<std::uint32_t> out;
    auto el = element(text, name);
    if (!el) return out;
    std::string_view rest = *el;
    std::size_t at = rest.find("<brk");
    while (at != npos) {
        std::size_t next = rest.find("<brk", at + 4);
        // One break's text, from behind its name up to the next break. It still starts with the
        // space that brk_attr needs in front of the first attribute name.
        std::string_view piece = rest.substr(at + 4, (next == npos ? rest.size() : next) - at - 4);
        std::size_t gt = piece.find('>');
        if (gt != npos) {
            std::string_view tag = piece.substr(0, gt);
            auto man = brk_attr(tag, "man");
            auto id = brk_attr(tag, "id");
            std::uint32_t n = 0;
            // Keeps manual breaks with a readable id other than 0; automatic ones are left out,
            // and repeated ids merge in the set. A tag with id="5" and man="1" adds 5.
            if (man && (*man == "1" || *man == "true") && id && parse_u32(*id, n) && n != 0) out.insert(n);
        }
        at = next;
    }
    return out;
}

// The two counts are equal because every break written is manual, which is also what `breaks`
// looks for when reading. Ids come out ascending from the set, and an empty set writes no element.
std::string breaks_xml(const std::set<std::uint32_t>& rows, const std::set<std::uint32_t>& cols) {
    std::string out;
    auto one = [&](const std::set<std::uint32_t>& set, std::string_view name, std::string_view max) {
        if (set.empty()) return;
        std::string count = std::to_string(set.size());
        out += "<";
        out += name;
        out += " count=\"" + count + "\" manualBreakCount=\"" + count + "\">";
        for (std::uint32_t id : set) {
            out += "<brk id=\"" + std::to_string(id) + "\" max=\"";
            out += max;
            out += "\" man=\"1\"/>";
        }
        out += "</";
        out += name;
        out += ">";
    };
    // A row break extends across columns and a column break down rows, so the limits are the last
    // column and the last row counted from zero. Row breaks go first, the order the worksheet
    // schema requires.
    one(rows, "rowBreaks", "16383");
    one(cols, "colBreaks", "1048575");
    return out;
}

// Decodes in one pass, so text produced by a reference is not decoded again: "&amp;lt;" gives
// "&lt;", not "<". A reference that cannot be decoded stays as it was written.
std::string decode_references(std::string_view v) {
    if (v.find('&') == npos) return std::string(v);
    static constexpr std::pair<std::string_view, char> NAMED[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    std::string out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] != '&') {
            out += v[i];
            continue;
        }
        std::string_view rest = v.substr(i + 1);
        bool done = false;
        for (const auto& [entity, ch] : NAMED) {
            if (rest.starts_with(entity)) {
                out += ch;
                // Ends on the ";", which the loop's increment then passes.
                i += entity.size();
                done = true;
                break;
            }
        }
        if (!done && rest.starts_with('#')) {
            std::size_t semi = rest.find(';');
            // The digits start behind "#" or "#x". For "&#x41;" they are "41" read in base 16,
            // which gives "A".
            bool hex = rest.size() > 1 && rest[1] == 'x';
            std::string_view digits =
                semi == npos ? std::string_view() : rest.substr(hex ? 2 : 1, semi - (hex ? 2 : 1));
            std::uint32_t cp = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // The digits must be read to the end, so "&#12a;" is left alone. Zero, surrogates and
            // values above 0x10FFFF are refused because they are no characters XML text can hold.
            if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && cp != 0 &&
                cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                append_utf8(out, cp);
                i += semi + 1;
                done = true;
            }
        }
        if (!done) out += '&';
    }
    return out;
}

// ---------------------------------------------------------------------------
// Snapshots.

void RawRule::put(tavrinel_wire::Bytes& out) const {
    // The field order is the stored layout: `take` reads the same fields in the same order, so a
    // change to one has to be made in the other. The same holds for RawCond and RawSheet.
    tavrinel_wire::put_all(out, xml, dxf, before);
}

tavrinel_wire::Result<RawRule> RawRule::take(tavrinel_wire::Reader& r) {
    RawRule v;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, v.xml, v.dxf, v.before));
    return v;
}

void RawCond::put(tavrinel_wire::Bytes& out) const {
    tavrinel_wire::put_all(out, sqref, rules);
}

tavrinel_wire::Result<RawCond> RawCond::take(tavrinel_wire::Reader& r) {
    RawCond v;
    TAVRINEL_TRY(tavrinel_wire::take_all(r, v.sqref, v.rules));
    return v;
}

bool operator==(const RawSheet& a, const RawSheet& b) {
    // Fields are compared by hand, so a new one has to be added here too. The printer settings go
    // through same_content instead of plain equality.
    return a.protection == b.protection && a.ext_list == b.ext_list && a.conds == b.conds &&
           a.code_name == b.code_name && a.tab_color == b.tab_color && a.view_attrs == b.view_attrs &&
           drawing::same_content(a.printer_settings, b.printer_settings);
}

void RawSheet::put(tavrinel_wire::Bytes& out) const {
    std::optional<drawing::SharedDrawing> printer;
    // Wrapped in an optional so that the snapshot records whether there are printer settings at
    // all; `take` leaves the member at its default when there were none.
    if (printer_settings) printer = printer_settings;
    tavrinel_wire::put_all(out, protection, ext_list, conds, code_name, tab_color, view_attrs, printer);
}

tavrinel_wire::Result<RawSheet> RawSheet::take(tavrinel_wire::Reader& r) {
    RawSheet v;
    std::optional<drawing::SharedDrawing> printer;
    TAVRINEL_TRY(
        tavrinel_wire::take_all(r, v.protection, v.ext_list, v.conds, v.code_name, v.tab_color, v.view_attrs, printer));
    if (printer) v.printer_settings = std::move(*printer);
    return v;
}

}  // namespace tavrinel_calc_xlsx::raw
