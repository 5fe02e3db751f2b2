// The document's queries: each asks the kernel and copies the answer out
// field by field; a failed call gives the empty answer, never an error.
#include "tavrinel-write/bridge/queries.h"

#include <algorithm>
#include <cstring>

#include "tavrinel-ffi/tavrinel.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-write/bridge/doc.h"

namespace tavrinel_write::kernel {

namespace {

namespace utf = tavrinel_unicode::utf;

constexpr double EMU_PER_POINT = 12700;
constexpr std::int32_t MAX_OUTLINE_LEVEL = 9;

// Divides as double before narrowing to float, since a float holds only about seven digits and a
// large EMU count would be rounded before the division. 914400 EMU gives 72 points.
float points(std::int64_t emu) {
    return static_cast<float>(static_cast<double>(emu) / EMU_PER_POINT);
}

// Taking the array by reference lets the compiler deduce N, so the bound handed to fixed_field is
// always the record field's declared size.
template <std::size_t N>
std::string field(const char (&bytes)[N]) {
    return fixed_field(std::span<const char>(bytes, N));
}

// The kernel's line kinds count the body as 1 and keep 0 for no such line.
Story story_of(std::uint8_t kind) {
    // Catches 0 as well as 1. Without it, 0 - 1 would wrap to 255 in eight bits, be capped to 4
    // and come out as Endnote.
    if (kind <= 1) return Story::Body;
    // Shifts the kernel's numbering down by one: 2 becomes Header, 5 becomes Endnote. The cap
    // keeps the cast inside the enum, so an unknown kind such as 9 also reads as Endnote.
    return static_cast<Story>(std::min<std::uint8_t>(kind - 1, 4));
}
// Compared with the kernel's raw kind, so page_lines skips a line of kind 0, while story_of would
// call it Body.
constexpr std::uint8_t BODY_LINE = 1;

// Ends of a line that already part it from the next: space, no-break space,
// hyphen-minus, soft hyphen.
bool ends_parted(std::string_view text) {
    if (text.ends_with(' ') || text.ends_with('-')) return true;
    // These are the two-byte UTF-8 forms of the no-break space and the soft hyphen, so they must
    // be matched as whole pairs, not as single chars.
    return text.ends_with("\xC2\xA0") || text.ends_with("\xC2\xAD");
}

}  // namespace

bool blank(std::string_view text) {
    // The header has no step because next_utf8 advances `pos` past the character it reads. Empty
    // text never enters the loop and counts as blank.
    for (std::size_t pos = 0; pos < text.size();)
        if (!tavrinel_unicode::props::is_white_space(utf::next_utf8(text, pos))) return false;
    return true;
}

std::uint32_t outline_level(std::int32_t level) {
    // Out-of-range levels move to the nearest end instead of being dropped: 0 or -3 becomes 1, and
    // 12 becomes 9. Clamping while still signed keeps a negative level from turning into a huge
    // unsigned one.
    return static_cast<std::uint32_t>(std::clamp<std::int32_t>(level, 1, MAX_OUTLINE_LEVEL));
}

std::vector<std::string> split_names(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        // On the last line `end` is npos, and substr(0, npos) takes all that remains, so a list
        // without a closing line feed still yields its last name.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Lines written through text-mode layers may end in more than one CR.
        while (line.ends_with('\r')) line.remove_suffix(1);
        // With the CRs already gone, a line of nothing but CRs is dropped too: "a\r\n\r\nb" gives
        // "a" and "b".
        if (!line.empty()) names.emplace_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return names;
}

std::vector<PageParagraph> join_lines(const std::vector<LaidLine>& lines) {
    // A paragraph still being gathered. Its box is kept as edges in EMU, so adding a line is a
    // plain min or max and the conversion to points happens just once, at the end.
    struct Open {
        PageParagraph para;
        std::int64_t left, top, right, bottom;
    };
    std::vector<Open> open;
    for (const LaidLine& line : lines) {
        // Only the last open paragraph is compared, so order matters: lines of paragraphs 5, 5, 6,
        // 5 give three entries, not two. The story is compared as well, so equal ordinals in the
        // body and in a footnote stay apart.
        if (!open.empty() && open.back().para.paragraph == line.paragraph && open.back().para.story == line.story) {
            Open& last = open.back();
            // No space is added while the gathered text is empty, so a paragraph never starts with
            // a joining space. "foo" and "bar" become "foo bar", while "well-" and "known" become
            // "well-known".
            if (!last.para.text.empty() && !ends_parted(last.para.text) &&
                (line.text.empty() || line.text.front() != ' '))
                last.para.text += ' ';
            last.para.text += line.text;
            last.left = std::min(last.left, line.x);
            last.top = std::min(last.top, line.y);
            // Compares right edges, not widths, because lines may start at different x. A line at
            // 12700 of width 25400 and one at 0 of width 12700 span 0 to 38100, which is 3 points.
            last.right = std::max(last.right, line.x + line.width);
            last.bottom = std::max(last.bottom, line.y + line.height);
            // One repeated line is enough to mark the whole paragraph as repeated.
            last.para.repeated = last.para.repeated || line.repeated;
            continue;
        }
        // The four zeros hold the place of the box in points, filled in below. The label length
        // comes from the first line only and stays valid because later lines are appended after
        // it.
        Open next{PageParagraph{line.text, line.paragraph, line.story, 0, 0, 0, 0, line.repeated, line.label}, line.x,
                  line.y, line.x + line.width, line.y + line.height};
        open.push_back(std::move(next));
    }
    std::vector<PageParagraph> out;
    for (Open& o : open) {
        // Blankness is judged on the joined text, so an empty line inside a paragraph still widens
        // its box, and only a paragraph with no visible text at all disappears.
        if (blank(o.para.text)) continue;
        o.para.x = points(o.left);
        o.para.y = points(o.top);
        o.para.width = points(o.right - o.left);
        o.para.height = points(o.bottom - o.top);
        out.push_back(std::move(o.para));
    }
    return out;
}

// Walks the text once, copying each run of characters that are not white space and putting one
// space between runs, so tabs, line breaks and doubled spaces all shrink to one: "  a \t b" gives
// "a b".
std::string PageParagraph::spoken() const {
    std::string words;
    std::string_view rest = text;
    std::size_t pos = 0, start = 0;
    bool in_word = false;
    // Appends the word [start, end) to `words`; the separator goes in front of each word but the
    // first, so none is left trailing.
    auto flush = [&](std::size_t end) {
        if (!words.empty()) words += ' ';
        words.append(rest.substr(start, end - start));
    };
    while (pos < rest.size()) {
        // Remembers where the character begins, because next_utf8 moves `pos` beyond it. A word
        // must end before the space, and that space may be several bytes long.
        const std::size_t at = pos;
        const bool space = tavrinel_unicode::props::is_white_space(utf::next_utf8(rest, pos));
        if (space && in_word) flush(at), in_word = false;
        if (!space && !in_word) start = at, in_word = true;
    }
    // Text that ends inside a word has no space after it to trigger the flush.
    if (in_word) flush(rest.size());
    switch (story) {
        case Story::Body:
            return words;
        case Story::Header:
            return "Верхний колонтитул: " + words;
        case Story::Footer:
            return "Нижний колонтитул: " + words;
        case Story::Footnote:
            return "Сноска: " + words;
        case Story::Endnote:
            return "Концевая сноска: " + words;
    }
    // Reached only by a value outside the enumerators, which story_of never produces.
    return words;
}

std::optional<CaretState> KernelDoc::caret_state() const {
    TavrinelCaretState record{};
    if (call(tavrinel_doc_caret_state, handle_, &record) != 0) return std::nullopt;
    CaretState state;
    state.typeface = field(record.font);
    state.style = field(record.style);
    // The flag is kept beside the number because 0 is also black: a caret with an explicit black
    // colour differs from one with no colour only here.
    state.has_color = record.has_color != 0;
    state.color = static_cast<std::uint32_t>(record.color);
    state.half_points = record.size_half_points;
    state.alignment = static_cast<std::uint32_t>(record.alignment);
    state.bold = record.bold != 0;
    state.italic = record.italic != 0;
    state.underline = record.underline != 0;
    state.strike = record.strike != 0;
    return state;
}

// Lengths are passed on in the kernel's own units, without the conversion to points that the line
// queries make; the kernel's flag numbers become bools by a test against zero.
std::optional<SectionSetup> KernelDoc::section_props() const {
    TavrinelSectionProps record{};
    if (call(tavrinel_doc_section_props, handle_, &record) != 0) return std::nullopt;
    SectionSetup setup;
    setup.page_width = record.page_width;
    setup.page_height = record.page_height;
    setup.margin_top = record.margin_top;
    setup.margin_right = record.margin_right;
    setup.margin_bottom = record.margin_bottom;
    setup.margin_left = record.margin_left;
    setup.header_distance = record.header_distance;
    setup.footer_distance = record.footer_distance;
    setup.landscape = record.landscape != 0;
    setup.columns = record.columns;
    setup.column_spacing = record.column_spacing;
    setup.different_first_page = record.title_page != 0;
    setup.different_odd_even = record.even_odd != 0;
    return setup;
}

std::vector<TabInfo> KernelDoc::tabs() const {
    std::vector<TabInfo> out;
    const std::uint32_t count = call(tavrinel_doc_tab_count, handle_);
    for (std::uint32_t i = 0; i < count; ++i) {
        TavrinelTabStop stop{};
        // A stop that can't be read is left out and the rest still come, so a position in the
        // result need not equal the kernel's index. styles() and outline() skip in the same way.
        if (call(tavrinel_doc_tab_at, handle_, i, &stop) != 0) continue;
        out.push_back(TabInfo{stop.position, stop.kind, stop.leader});
    }
    return out;
}

std::vector<StyleInfo> KernelDoc::styles() const {
    std::vector<StyleInfo> out;
    const std::uint32_t count = call(tavrinel_doc_style_count, handle_);
    for (std::uint32_t i = 0; i < count; ++i) {
        TavrinelStyleInfo record{};
        if (call(tavrinel_doc_style_info, handle_, i, &record) != 0) continue;
        out.push_back(StyleInfo{field(record.id), field(record.name), record.kind, record.is_default != 0});
    }
    return out;
}

std::vector<OutlineItem> KernelDoc::outline() const {
    std::vector<OutlineItem> out;
    const std::uint32_t count = call(tavrinel_doc_outline_count, handle_);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t level = 0, page = 0;
        // The text is fetched in two steps: a call with no buffer to learn its length, then one
        // that fills a buffer of that size. The first status is ignored; the second decides
        // whether the item is kept.
        std::size_t length = 0;
        (void)call(tavrinel_doc_outline_item, handle_, i, &level, &page, nullptr, 0, &length);
        std::vector<char> buffer(length, '\0');
        std::size_t again = 0;
        if (call(tavrinel_doc_outline_item, handle_, i, &level, &page, buffer.data(), buffer.size(), &again) != 0)
            continue;
        OutlineItem item;
        // The length may differ between the two calls, so the smaller one is used. With a buffer
        // of 10, a second answer of 6 drops the unused tail, and one of 14 can't read past the
        // end.
        item.text = lossy(std::span<const char>(buffer.data(), std::min(buffer.size(), again)));
        // A negative page would become a huge number in the cast, so it is raised to 0 first.
        item.page = static_cast<std::uint32_t>(std::max(page, 0));
        item.level = outline_level(level);
        out.push_back(std::move(item));
    }
    return out;
}

std::vector<CommentInfo> KernelDoc::comments() const {
    std::vector<CommentInfo> out;
    const std::uint32_t count = call(tavrinel_doc_comment_count, handle_);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Starting at -1 means that if the state call fails and writes nothing, the comment is
        // still listed with its text, but without an anchor or a parent.
        std::int32_t parent = -1, page = -1;
        std::uint8_t done = 0;
        std::int64_t x = 0, y = 0;
        (void)call(tavrinel_doc_comment_state, handle_, i, &parent, &done, &page, &x, &y);
        // Reads one of the comment's four texts, chosen by number: 0 body, 1 author, 2 initials, 3
        // date.
        auto text = [&](std::int32_t which) {
            return read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
                return tavrinel_doc_comment_text(handle_, i, which, dst, capacity, length);
            });
        };
        CommentInfo info;
        if (page != -1) info.anchor = CommentAnchor{static_cast<std::uint32_t>(page), x, y};
        info.body = text(0);
        info.author = text(1);
        info.initials = text(2);
        info.date = text(3);
        // Index 0 is a real parent, so the test is for not negative. Nothing in this loop skips an
        // entry, so position i in the result is always the kernel's comment i.
        if (parent >= 0) info.parent = static_cast<std::uint32_t>(parent);
        info.done = done != 0;
        out.push_back(std::move(info));
    }
    return out;
}

std::vector<std::string> KernelDoc::bookmarks() const {
    return split_names(read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_bookmarks(handle_, dst, capacity, length);
    }));
}

std::string KernelDoc::undo_label() const {
    return read_utf8_retry([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_undo_label(handle_, dst, capacity, length);
    });
}

std::string KernelDoc::redo_label() const {
    return read_utf8_retry([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_redo_label(handle_, dst, capacity, length);
    });
}

std::string KernelDoc::selected_text() const {
    return read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_selected_text(handle_, dst, capacity, length);
    });
}

std::string KernelDoc::para_text(std::uint32_t index) const {
    return read_utf8_retry([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_para_text(handle_, index, dst, capacity, length);
    });
}

std::string KernelDoc::para_lang(std::uint32_t index) const {
    return read_utf8_retry([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_para_lang(handle_, index, dst, capacity, length);
    });
}

std::optional<std::string> KernelDoc::link_at(std::uint32_t page, std::int64_t x, std::int64_t y) const {
    std::string target = read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_link_at(handle_, page, x, y, dst, capacity, length);
    });
    // A failed read also arrives as an empty string, so a failure and a spot without a link look
    // the same to the caller.
    if (target.empty()) return std::nullopt;
    return target;
}

// Unlike link_at, this hands back the empty string as it is, so callers test for emptiness, not
// for a missing value.
std::string KernelDoc::link_at_caret(std::uint32_t which) const {
    return read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_link_at_caret(handle_, which, dst, capacity, length);
    });
}

std::string KernelDoc::import_warnings() const {
    return read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_import_warnings(handle_, dst, capacity, length);
    });
}

std::string KernelDoc::undrawn_pictures() const {
    return read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_undrawn_pictures(handle_, dst, capacity, length);
    });
}

std::string KernelDoc::odt_warnings() const {
    return read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_odt_warnings(handle_, dst, capacity, length);
    });
}

std::string KernelDoc::docx_warnings() const {
    return read_utf8([&](char* dst, std::size_t capacity, std::size_t* length) {
        return tavrinel_doc_docx_warnings(handle_, dst, capacity, length);
    });
}

std::vector<FormatMark> KernelDoc::format_marks(std::uint32_t page) const {
    std::size_t count = 0;
    // Here the sizing call must succeed, while selection() ignores its status and goes by the
    // count alone.
    if (call(tavrinel_doc_format_marks, handle_, page, nullptr, 0, &count) != 0) return {};
    std::vector<TavrinelFormatMark> records(count, TavrinelFormatMark{});
    // The status of the second call is not looked at; since this starts at 0, a call that leaves
    // it untouched yields no marks instead of zeroed ones.
    std::size_t again = 0;
    (void)call(tavrinel_doc_format_marks, handle_, page, records.data(), records.size(), &again);
    std::vector<FormatMark> out;
    for (std::size_t i = 0; i < std::min(records.size(), again); ++i) {
        const TavrinelFormatMark& r = records[i];
        out.push_back(FormatMark{r.kind, r.x, r.y, r.width, r.height});
    }
    return out;
}

std::vector<SelectionRect> KernelDoc::selection(std::uint32_t page) const {
    std::size_t count = 0;
    (void)call(tavrinel_doc_selection_rects, handle_, page, nullptr, 0, &count);
    // Also covers a sizing call that failed and left the count at 0.
    if (count == 0) return {};
    std::vector<TavrinelRect> records(count, TavrinelRect{});
    std::size_t again = 0;
    if (call(tavrinel_doc_selection_rects, handle_, page, records.data(), records.size(), &again) != 0) return {};
    std::vector<SelectionRect> out;
    for (std::size_t i = 0; i < std::min(records.size(), again); ++i) {
        const TavrinelRect& r = records[i];
        out.push_back(SelectionRect{r.x, r.y, r.width, r.height});
    }
    return out;
}

std::vector<SpellLine> KernelDoc::page_lines(std::uint32_t page) const {
    std::vector<SpellLine> out;
    const std::uint32_t count = call(tavrinel_doc_line_count, handle_, page);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (call(tavrinel_doc_line_kind, handle_, page, i) != BODY_LINE) continue;
        // The kernel call needs a place for the paragraph ordinal, but SpellLine does not keep it.
        std::int32_t paragraph = 0;
        std::int64_t x = 0, y = 0, width = 0, height = 0;
        // Each call of the lambda fills the box along with the text, through the captured
        // variables, so the box may be read only after this statement.
        std::string text = read_utf8_retry([&](char* dst, std::size_t capacity, std::size_t* length) {
            return tavrinel_doc_line(handle_, page, i, &paragraph, &x, &y, &width, &height, dst, capacity, length);
        });
        if (blank(text)) continue;
        std::string lang = read_utf8_retry([&](char* dst, std::size_t capacity, std::size_t* length) {
            return tavrinel_doc_line_lang(handle_, page, i, dst, capacity, length);
        });
        out.push_back(
            SpellLine{std::move(text), std::move(lang), i, points(x), points(y), points(width), points(height)});
    }
    return out;
}

std::vector<PageParagraph> KernelDoc::page_paragraphs(std::uint32_t page) const {
    std::vector<LaidLine> lines;
    const std::uint32_t count = call(tavrinel_doc_line_count, handle_, page);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t paragraph = 0;
        LaidLine line;
        line.text = read_utf8_retry([&](char* dst, std::size_t capacity, std::size_t* length) {
            return tavrinel_doc_line(handle_, page, i, &paragraph, &line.x, &line.y, &line.width, &line.height, dst,
                                     capacity, length);
        });
        line.paragraph = static_cast<std::uint32_t>(paragraph);
        line.story = story_of(call(tavrinel_doc_line_kind, handle_, page, i));
        line.repeated = call(tavrinel_doc_line_repeated, handle_, page, i);
        // Keeps the label within the text actually read: a label of 4 on a text of 2 bytes becomes
        // 2, so cutting that many bytes off the front stays in range.
        line.label = std::min<std::uint32_t>(call(tavrinel_doc_line_label, handle_, page, i),
                                             static_cast<std::uint32_t>(line.text.size()));
        // Blank lines go in as well; join_lines needs the lines in the kernel's order and does the
        // dropping itself.
        lines.push_back(std::move(line));
    }
    return join_lines(lines);
}

// The renderer's band_at compares this number with the one head_of read, to notice that an edit
// came between two bands. Both read it inside doc->with, together with the work it vouches for.
std::uint64_t KernelDoc::revision() const {
    return call(tavrinel_doc_revision, handle_);
}

std::uint32_t KernelDoc::page_count() const {
    return call(tavrinel_doc_page_count, handle_);
}

std::optional<std::pair<std::int64_t, std::int64_t>> KernelDoc::page_size(std::uint32_t page) const {
    std::int64_t width = 0, height = 0;
    if (call(tavrinel_doc_page_size, handle_, page, &width, &height) != 0) return std::nullopt;
    return std::pair{width, height};
}

std::uint32_t KernelDoc::para_count() const {
    return call(tavrinel_doc_para_count, handle_);
}

bool KernelDoc::can_undo() const {
    return call(tavrinel_doc_can_undo, handle_);
}

bool KernelDoc::can_redo() const {
    return call(tavrinel_doc_can_redo, handle_);
}

bool KernelDoc::is_on(std::uint32_t code) const {
    return call(tavrinel_doc_is_on, handle_, code);
}

std::int32_t KernelDoc::caret_kind() const {
    return call(tavrinel_doc_caret_kind, handle_);
}

std::optional<CaretRect> KernelDoc::caret_rect() const {
    // The kernel writes straight into the result's fields; on failure the whole record is
    // discarded, so a half-filled one never gets out.
    CaretRect rect;
    if (call(tavrinel_doc_caret_rect, handle_, &rect.page, &rect.x, &rect.y, &rect.height) != 0) return std::nullopt;
    return rect;
}

std::int32_t KernelDoc::kind_at(std::uint32_t page, std::int64_t x, std::int64_t y) const {
    return call(tavrinel_doc_kind_at, handle_, page, x, y);
}

std::optional<std::pair<std::int64_t, std::int64_t>> KernelDoc::line_span(std::uint32_t page, std::uint32_t line,
                                                                          std::uint32_t start,
                                                                          std::uint32_t end) const {
    std::int64_t x = 0, width = 0;
    if (call(tavrinel_doc_line_span, handle_, page, line, start, end, &x, &width) != 0) return std::nullopt;
    return std::pair{x, width};
}

std::optional<ParaProps> KernelDoc::para_props() const {
    TavrinelParaProps r{};
    if (call(tavrinel_doc_para_props, handle_, &r) != 0) return std::nullopt;
    // Filled by position, so the order here must follow the order of ParaProps' members. Swapping
    // two fields of the same type would still compile.
    return ParaProps{r.mask,         r.indent_left, r.indent_right, r.indent_first,
                     r.space_before, r.space_after, r.line_rule,    r.line_value};
}

std::uint32_t KernelDoc::list_kind() const {
    return call(tavrinel_doc_list_kind, handle_);
}

bool KernelDoc::hyphenation() const {
    return call(tavrinel_doc_hyphenation, handle_);
}

// Gives the kernel's raw number, not a Story; it does not pass through story_of.
std::uint8_t KernelDoc::story() const {
    return call(tavrinel_doc_story, handle_);
}

bool KernelDoc::tracking() const {
    return call(tavrinel_doc_tracking, handle_);
}

bool KernelDoc::saved_tracking() const {
    return call(tavrinel_doc_saved_tracking, handle_);
}

std::uint32_t KernelDoc::revision_count() const {
    return call(tavrinel_doc_revision_count, handle_);
}

std::optional<RevisionInfo> KernelDoc::revision_info(std::uint32_t index) const {
    RevisionInfo info;
    // The same two-step read as in outline(). Both calls write info.kind, but the record is
    // returned only if the second succeeds.
    std::size_t length = 0;
    (void)call(tavrinel_doc_revision_info, handle_, index, &info.kind, nullptr, 0, &length);
    std::vector<char> buffer(length, '\0');
    std::size_t again = 0;
    if (call(tavrinel_doc_revision_info, handle_, index, &info.kind, buffer.data(), buffer.size(), &again) != 0)
        return std::nullopt;
    info.text = lossy(std::span<const char>(buffer.data(), std::min(buffer.size(), again)));
    return info;
}

std::optional<std::uint32_t> KernelDoc::row_pagination() const {
    std::uint32_t bits = 0;
    if (call(tavrinel_doc_row_pagination, handle_, &bits) != 0) return std::nullopt;
    // A successful answer of 0, with no bit set, stays distinct from the missing value that a
    // failed call gives.
    return bits;
}

std::optional<Picture> KernelDoc::selected_picture() const {
    TavrinelPicture r{};
    if (call(tavrinel_doc_selected_picture, handle_, &r) != 0) return std::nullopt;
    // Assigned by name, so the order of the fields in the two records does not matter here, unlike
    // in para_props().
    Picture p;
    p.width = r.width;
    p.height = r.height;
    p.floating = r.floating != 0;
    p.wrap = r.wrap;
    p.behind = r.behind != 0;
    p.offset_x = r.offset_x;
    p.offset_y = r.offset_y;
    p.page = r.page;
    p.page_x = r.page_x;
    p.page_y = r.page_y;
    p.shown_width = r.shown_width;
    p.shown_height = r.shown_height;
    return p;
}

bool KernelDoc::is_text_template() const {
    return call(tavrinel_doc_is_text_template, handle_);
}

}  // namespace tavrinel_write::kernel
