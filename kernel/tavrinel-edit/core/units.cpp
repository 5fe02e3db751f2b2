/*
 * Walks a paragraph's inline list from the front, adding up unit counts, to turn unit offsets into
 * list indexes and byte offsets and back. Edits rest on split_at, which makes an offset fall
 * between two items; take and insert then move whole items at that index. Neither joins the runs
 * it leaves side by side; normalize does that when called. Nothing is cached, so each lookup costs
 * a walk, and an index or byte offset holds only until the list changes.
 */
#include "tavrinel-edit/core/units.h"

#include "tavrinel-base/try.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_edit::units {

namespace {

namespace utf = tavrinel_unicode::utf;

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character. "é" is C3
// A9, so only C3 counts and the text is one unit long.
bool is_lead(char b) {
    return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
}

std::uint64_t count_chars(std::string_view s) {
    std::uint64_t n = 0;
    for (char b : s) n += is_lead(b);
    return n;
}

// Byte offset of the k-th character; the text's size when k is the count.
std::size_t byte_of_char(std::string_view s, std::uint64_t k) {
    // With "aéb" and k = 2, the lead bytes at 0 and 1 bring k to 0, the continuation byte at 2 is
    // passed over, and 3 is returned.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (is_lead(s[i])) {
            if (k == 0) return i;
            --k;
        }
    }
    return s.size();
}

// The pointer leads into the item, or into the shape or foreign object it holds, so it must not
// outlive them. Null means the item has no properties to lend to typed text.
const tm::CharProps* carried_props(const tm::Inline& item) {
    using I = tm::Inline;
    if (auto* x = item.as<I::Text>()) return &x->props;
    if (auto* x = item.as<I::Tab>()) return &x->props;
    if (auto* x = item.as<I::Break>()) return &x->props;
    if (auto* x = item.as<I::Picture>()) return &x->props;
    if (auto* x = item.as<I::Field>()) return &x->props;
    if (auto* x = item.as<I::Shape>()) return &x->shape->props;
    if (auto* x = item.as<I::NoteRef>()) return &x->props;
    if (auto* x = item.as<I::FieldStart>()) return &x->props;
    if (auto* x = item.as<I::CommentRef>()) return &x->props;
    if (auto* x = item.as<I::Foreign>()) return &x->foreign->props;
    return nullptr;
}

}  // namespace

bool is_marker(const tm::Inline& item) {
    auto t = item.tag();
    // Relies on the order of the Inline alternatives, as does the tag test in text_of; reordering
    // them means changing both.
    return t >= 7 && t <= 17;  // FieldStart .. RevisionEnd
}

std::uint64_t inline_units(const tm::Inline& item) {
    if (auto* t = item.as<tm::Inline::Text>()) return count_chars(t->text);
    return 1;
}

std::uint64_t inlines_len(const Inlines& list) {
    std::uint64_t n = 0;
    for (const auto& item : list) n += inline_units(item);
    return n;
}

std::uint64_t para_len(const tm::Paragraph& para) {
    return inlines_len(para.inlines);
}

// For well-formed UTF-8 the result has one entry per unit, so an index into it is also a unit
// offset in the paragraph.
std::vector<char32_t> unit_chars(const tm::Paragraph& para) {
    std::vector<char32_t> out;
    for (const auto& item : para.inlines) {
        if (auto* t = item.as<tm::Inline::Text>()) {
            for (std::size_t pos = 0; pos < t->text.size();) out.push_back(utf::next_utf8(t->text, pos));
        } else if (item.as<tm::Inline::Tab>()) {
            out.push_back(U'\t');
        } else if (auto* b = item.as<tm::Inline::Break>()) {
            out.push_back(b->kind == tm::BreakType::Line ? U'\u2028' : U'\f');
        } else {
            out.push_back(is_marker(item) ? MARKER_CHAR : OBJECT_CHAR);
        }
    }
    return out;
}

std::string text_of(const Inlines& list, std::uint64_t start, std::uint64_t end) {
    std::string out;
    std::uint64_t n = 0;
    for (const auto& item : list) {
        if (n >= end) break;
        auto k = inline_units(item);
        // Only items overlapping the range get here. For "abc", a tab and "de" with range 1 to 5,
        // the first run gives "bc", the tab follows, and the last run is cut to "d".
        if (n + k > start) {
            if (auto* t = item.as<tm::Inline::Text>()) {
                auto from = byte_of_char(t->text, start > n ? start - n : 0);
                auto to = byte_of_char(t->text, std::min(k, end - n));
                out.append(t->text, from, to - from);
            } else if (item.as<tm::Inline::Tab>()) {
                out += '\t';
            } else if (auto* b = item.as<tm::Inline::Break>()) {
                utf::append_utf8(out, b->kind == tm::BreakType::Line ? U'\u2028' : U'\f');
            } else if (item.tag() < 7 || item.tag() > 18) {  // markers and comment references add nothing
                utf::append_utf8(out, OBJECT_CHAR);
            }
        }
        n += k;
    }
    return out;
}

// An offset on a boundary belongs to the item that starts there: after "ab", unit 2 is byte 0 of
// the next item. The end of the list gives its size as index, and anything beyond gives nothing.
std::optional<std::pair<std::size_t, std::size_t>> locate(const Inlines& list, std::uint64_t unit) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        if (auto* t = item.as<tm::Inline::Text>()) {
            auto k = count_chars(t->text);
            if (unit < n + k) return std::pair{i, byte_of_char(t->text, unit - n)};
            n += k;
        } else {
            if (unit == n) return std::pair{i, std::size_t{0}};
            n += 1;
        }
    }
    if (unit == n) return std::pair{list.size(), std::size_t{0}};
    return std::nullopt;
}

std::optional<std::uint64_t> unit_of(const Inlines& list, std::size_t index, std::size_t byte) {
    if (index > list.size()) return std::nullopt;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < index; ++i) n += inline_units(list[i]);
    if (index == list.size()) return byte == 0 ? std::optional(n) : std::nullopt;
    auto* t = list[index].as<tm::Inline::Text>();
    // A non-text item has no inside, so any nonzero byte means the position just after it.
    if (!t) return byte == 0 ? n : n + 1;
    if (byte > t->text.size()) return std::nullopt;
    // A byte in the middle of a character is refused, since no unit offset matches it.
    if (byte < t->text.size() && !is_lead(t->text[byte])) return std::nullopt;
    return n + count_chars(std::string_view(t->text).substr(0, byte));
}

tm::CharProps props_at(const tm::Paragraph& para, std::uint64_t unit) {
    const tm::CharProps* before = nullptr;
    const tm::CharProps* after = nullptr;
    std::uint64_t n = 0;
    for (const auto& item : para.inlines) {
        // A note's reference mark is raised by its own style; the text typed
        // after it is the text's, not a second reference.
        const auto* p = item.as<tm::Inline::NoteRef>() ? nullptr : carried_props(item);
        if (p) {
            // The last item starting before the offset wins, so typing inside a run, or right at
            // its end, continues that run. At offset 0 there is none, and the first item with
            // properties serves instead.
            if (n < unit) {
                before = p;
            } else if (!after) {
                after = p;
                break;  // nothing later can start below the offset
            }
        }
        // Items passed over for their properties still take up units, so they must be counted.
        n += inline_units(item);
    }
    if (before) return *before;
    if (after) return *after;
    return para.mark;
}

// Returns the index at which an item inserted would start at `unit`, cutting a run in two if
// needed. An offset past the end is an error and leaves the list as it was.
path::Result<std::size_t> split_at(Inlines& list, std::uint64_t unit) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (unit == n) return i;
        auto k = inline_units(list[i]);
        if (unit < n + k) {
            // Boundaries have returned already, so `unit` is above n here; a one-unit item can't
            // satisfy unit < n + 1.
            auto& t = *list[i].as<tm::Inline::Text>();  // only text spans more than one unit
            auto cut = byte_of_char(t.text, unit - n);
            // The tail is copied before the run is shortened, and both come before the insert,
            // which may move the items and leave `t` dangling.
            tm::Inline::Text rest{t.text.substr(cut), t.props};
            t.text.resize(cut);
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1, tm::Inline(std::move(rest)));
            return i + 1;
        }
        n += k;
    }
    if (unit == n) return list.size();
    return std::unexpected(path::PathError{path::PathError::Kind::Offset});
}

path::Result<Inlines> take(Inlines& list, std::uint64_t start, std::uint64_t count) {
    TAVRINEL_LET(i, split_at(list, start));
    // Keeps start + count from wrapping round to a small offset that would pass as valid.
    if (count > UINT64_MAX - start) return std::unexpected(path::PathError{path::PathError::Kind::Offset});
    // The second cut is never before the first, so it can't shift i. Iterators are made only after
    // both cuts, as either may reallocate the list.
    TAVRINEL_LET(j, split_at(list, start + count));
    auto first = list.begin() + static_cast<std::ptrdiff_t>(i);
    auto last = list.begin() + static_cast<std::ptrdiff_t>(j);
    Inlines out(std::make_move_iterator(first), std::make_move_iterator(last));
    list.erase(first, last);
    return out;
}

path::Result<void> insert(Inlines& list, std::uint64_t unit, Inlines items) {
    TAVRINEL_LET(i, split_at(list, unit));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(items.begin()),
                std::make_move_iterator(items.end()));
    return {};
}

void normalize(Inlines& list) {
    Inlines out;
    out.reserve(list.size());
    for (auto& item : list) {
        if (auto* t = item.as<tm::Inline::Text>()) {
            // Dropping empty runs first lets the runs on either side of one meet and merge.
            // Characters and their order stay, so unit offsets hold, but list indexes may not.
            if (t->text.empty()) continue;
            if (!out.empty()) {
                if (auto* prev = out.back().as<tm::Inline::Text>(); prev && prev->props == t->props) {
                    prev->text += t->text;
                    continue;
                }
            }
        }
        out.push_back(std::move(item));
    }
    list = std::move(out);
}

// Makes the inlines for plain text: "a", a tab and "b" give three items, empty text gives none. A
// newline has no case of its own and stays in the run.
Inlines inlines_from_text(std::string_view text, const tm::CharProps& props) {
    Inlines out;
    std::string pending;
    auto flush = [&] {
        if (!pending.empty()) out.push_back(tm::Inline::Text{std::move(pending), props});
        // A moved-from string has no specified content, so it is cleared before being filled
        // again.
        pending.clear();
    };
    for (std::size_t pos = 0; pos < text.size();) {
        auto start = pos;
        char32_t c = utf::next_utf8(text, pos);
        if (c == U'\t') {
            // The text gathered so far must go out first, or it would land after the tab; the
            // breaks below need the same.
            flush();
            out.push_back(tm::Inline::Tab{props});
        } else if (c == U'\v' || c == U'\u2028') {
            flush();
            out.push_back(tm::Inline::Break{tm::BreakType::Line, props});
        } else if (c == U'\f') {
            flush();
            out.push_back(tm::Inline::Break{tm::BreakType::Page, props});
        } else {
            pending.append(text.substr(start, pos - start));
        }
    }
    flush();
    return out;
}

}  // namespace tavrinel_edit::units
