// The caret and the selection: where the caret is drawn, clicks, moves by
// characters, words, lines and paragraphs, the selection's rectangles and
// what the caret stands on.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tavrinel-edit/core/units.h"
#include "tavrinel-ffi/doc/caret.h"
#include "tavrinel-ffi/doc/frame.h"

namespace {

namespace doc = tavrinel_ffi::doc;
namespace edit = tavrinel_ffi::edit;
namespace render = tavrinel_ffi::render;
namespace path = tavrinel_edit::path;
namespace tm = tavrinel_text_model;
using edit::Line;
using tavrinel_edit::editor::Editor;

int no_page(std::uint32_t page) {
    render::fail("нет страницы " + std::to_string(page) + " / no page " + std::to_string(page));
    return render::OUT_OF_RANGE;
}

int move_focus(TavrinelDoc& d, const std::optional<path::Pos>& to, bool extend) {
    // No target is a success without a move, as when the caret goes up from the first line of the
    // first page.
    if (!to) return render::OK;
    if (auto moved = d.editor.move_to(*to, extend); !moved) return doc::editor_failure(moved.error(), true);
    return render::OK;
}

// The line the caret is drawn on: at its y, spanning its x, holding it.
const Line* caret_line(const TavrinelDoc& d, const edit::CaretBox& box) {
    // The y must match exactly, while both ends of the x span count, so a caret after the last
    // character is still found. Lines side by side can share a y and touch at an edge; the last
    // test picks the one that holds the focus.
    return edit::find_line(d, box.page, [&](const Line& line, const path::ParaPath& key) {
        if (line.y.emu != box.y || box.x < line.x.emu || box.x > line.x.emu + line.width.emu) return false;
        return edit::pos_to_byte(d, line, key, d.editor.selection.focus).has_value();
    });
}

// The nearest line of positive height above (or below) `from` that overlaps it across.
const Line* line_beside(const TavrinelDoc& d, std::size_t page, const Line& from, bool up) {
    const Line* best = nullptr;
    const std::int64_t top = from.y.emu, bottom = from.y.emu + from.hit_height.emu;
    edit::for_each_line(d, page, [&](const Line& line, const path::ParaPath&) {
        if (line.hit_height.emu <= 0) return;
        // Strict on both sides, so lines that only touch do not overlap: beside a line at x 0 and
        // 500 wide, one starting at 500 is passed over. This keeps a vertical move within its
        // table column.
        const bool across = line.x.emu < from.x.emu + from.width.emu && from.x.emu < line.x.emu + line.width.emu;
        // The whole line must lie beyond `from`: for one at y 1000 and 200 high, going up takes
        // lines that end by 1000, going down those that start at 1200 or later.
        const bool beside = up ? line.y.emu + line.hit_height.emu <= top : line.y.emu >= bottom;
        if (!across || !beside) return;
        // On equal y the line met first stays.
        const bool nearer = !best || (up ? line.y.emu > best->y.emu : line.y.emu < best->y.emu);
        if (nearer) best = &line;
    });
    return best;
}

// Codes 5 and 6 go a line up and down, 7 and 8 to the line's start and end. All are answered from
// the current layout, and nullopt means the caret stays where it is.
std::optional<path::Pos> line_target(const TavrinelDoc& d, std::uint32_t code) {
    const auto box = edit::caret_box(d, d.editor.selection.focus);
    if (!box) return std::nullopt;
    const Line* line = caret_line(d, *box);
    if (!line) return std::nullopt;
    if (code == 7 || code == 8) {
        // Without this test an empty list would have its end iterator dereferenced below.
        if (!line->stops || line->stops->empty()) return std::nullopt;
        // The ends are chosen by byte offset, not by place in the list: with stops at offsets 4, 0
        // and 9, code 7 goes to 0 and code 8 to 9.
        const auto [lo, hi] = std::minmax_element(line->stops->begin(), line->stops->end(),
                                                  [](const auto& a, const auto& b) { return a.offset < b.offset; });
        return edit::byte_to_pos(d, *line, code == 7 ? lo->offset : hi->offset);
    }
    const bool up = code == 5;
    // Aims at the middle of the next line, rounded up: y 1000 and height 201 give 1101. The x is
    // that of the caret as drawn now; no column is remembered from earlier moves, so passing
    // through a short line can change it.
    if (const Line* next = line_beside(d, box->page, *line, up))
        return edit::hit(d, box->page, box->x, next->y.emu + (next->hit_height.emu + 1) / 2);
    const std::size_t pages = d.pages().size();
    // With no line left on this page, the move goes on at the same x from the bottom edge of the
    // page before, or from the top of the page after. At either end of the document there is no
    // target.
    if (up && box->page > 0) return edit::hit(d, box->page - 1, box->x, d.pages()[box->page - 1].height.emu);
    if (!up && box->page + 1 < pages) return edit::hit(d, box->page + 1, box->x, 0);
    return std::nullopt;
}

// The editor's own moves by code; codes 5 to 8 go by the layout instead.
void editor_move(Editor& ed, std::uint32_t code, bool extend) {
    using Move = void (*)(Editor&, bool);
    // Indexed by code - 1, so the empty places must stay for the later codes to match: code 9 is
    // index 8, move_para_up.
    static constexpr Move MOVES[] = {
        [](Editor& e, bool x) { e.move_left(x); },
        [](Editor& e, bool x) { e.move_right(x); },
        [](Editor& e, bool x) { e.move_word_left(x); },
        [](Editor& e, bool x) { e.move_word_right(x); },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        [](Editor& e, bool x) { e.move_para_up(x); },
        [](Editor& e, bool x) { e.move_para_down(x); },
        [](Editor& e, bool x) { e.move_doc_start(x); },
        [](Editor& e, bool x) { e.move_doc_end(x); },
    };
    if (code >= 1 && code <= std::size(MOVES) && MOVES[code - 1]) MOVES[code - 1](ed, extend);
}

// 0 start, 1 centred, 2 end, 3 justified, by the model's alignments in their order:
// left, centre, right, justify, distribute, start, end.
std::int32_t alignment_code(tm::styles::Alignment a) {
    static constexpr std::int32_t CODES[] = {0, 1, 2, 3, 3, 0, 2};
    const auto i = static_cast<std::size_t>(a);
    // A value past the table reads as 0, start.
    return i < std::size(CODES) ? CODES[i] : 0;
}

std::uint32_t half_points(std::int64_t emu) {
    // Also keeps a negative size from wrapping to a huge unsigned one.
    if (emu <= 0) return 0;
    // A point is 12700 EMU, so half a point is 6350: 12 pt is 152400 EMU and gives 24.
    return static_cast<std::uint32_t>(std::llround(static_cast<double>(emu) / 6350.0));
}

void fill_state(const TavrinelDoc& d, TavrinelCaretState& out) {
    const tm::Document& document = d.editor.doc;
    const auto para = path::paragraph(document, d.editor.selection.focus.para);
    tm::styles::StyleId style;
    std::string style_name;
    if (para && (*para)->style) style_name = *(*para)->style, style = style_name;
    // Resolved from the typing properties over the paragraph's style, so the state tells how text
    // typed now would look.
    const tm::styles::ResolvedChar ch = document.styles.resolve_char(style, d.editor.typing_props());
    // Has to come before the first field is written; what is not set below, such as the alignment
    // when the paragraph cannot be resolved, then reads as 0.
    std::memset(&out, 0, sizeof out);
    doc::fixed_text(out.font, sizeof out.font, ch.font);
    out.size_half_points = half_points(ch.size.emu);
    out.bold = ch.bold, out.italic = ch.italic, out.underline = ch.underline, out.strike = ch.strike;
    // No colour and black both give 0 in `color`; only this flag tells them apart.
    out.has_color = ch.color.has_value();
    out.color = static_cast<std::int32_t>(ch.color.value_or(0) & 0xFFFFFF);
    if (para) out.alignment = alignment_code(document.styles.resolve_para(style, (*para)->props).align);
    doc::fixed_text(out.style, sizeof out.style, style_name);
}

}  // namespace

extern "C" int32_t tavrinel_doc_caret_kind(const TavrinelDoc* doc) noexcept {
    // The fallback 0 lies outside the story kinds, which run from 1 to 4.
    return doc::doc_value<std::int32_t>(
        doc, 0, [](TavrinelDoc& d) { return edit::story_kind(d.editor.selection.focus.para.container.root); });
}

extern "C" int tavrinel_doc_caret_rect(const TavrinelDoc* doc, int32_t* page, int64_t* x, int64_t* y,
                                       int64_t* height) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        // All four pointers are checked before anything is written, so a refused call leaves every
        // output as it was.
        if (!page || !x || !y || !height) {
            render::fail(doc::NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        const auto box = edit::caret_box(d, d.editor.selection.focus);
        if (!box) {
            render::fail(doc::NO_CARET_TEXT);
            return render::OUT_OF_RANGE;
        }
        *page = static_cast<std::int32_t>(std::min<std::size_t>(box->page, INT32_MAX));
        *x = box->x, *y = box->y, *height = box->height;
        return render::OK;
    });
}

extern "C" int tavrinel_doc_caret_state(const TavrinelDoc* doc, TavrinelCaretState* out) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (!out) {
            render::fail(doc::NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        fill_state(d, *out);
        return render::OK;
    });
}

extern "C" int tavrinel_doc_click(TavrinelDoc* doc, uint32_t page, int64_t x, int64_t y, uint32_t clicks,
                                  uint8_t extend) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (page >= d.pages().size()) return no_page(page);
        const auto pos = edit::hit(d, page, x, y);
        // A click that hits no position succeeds and leaves the selection alone.
        if (!pos) return render::OK;
        // Extending wins over the click count, so a double click with `extend` only moves the
        // focus. A count of 0 is taken as a single click; 3 and more select the paragraph.
        if (extend != 0 || clicks <= 1) return move_focus(d, pos, extend != 0);
        auto selected = clicks == 2 ? d.editor.select_word_at(*pos) : d.editor.select_paragraph_at(*pos);
        return selected ? render::OK : doc::editor_failure(selected.error(), true);
    });
}

extern "C" int tavrinel_doc_move(TavrinelDoc* doc, uint32_t code, uint8_t extend) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (code < 1 || code > 12) {
            render::fail("неизвестное движение / unknown move " + std::to_string(code));
            return render::BAD_ARGUMENT;
        }
        // Codes 5 to 8 need the laid-out lines; the others are moves within the document that the
        // editor makes by itself.
        if (code < 5 || code > 8) {
            editor_move(d.editor, code, extend != 0);
            return render::OK;
        }
        return move_focus(d, line_target(d, code), extend != 0);
    });
}

extern "C" int tavrinel_doc_select_all(TavrinelDoc* doc) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        d.editor.select_all();
        // Returns at once when the revision has not moved and pages exist; otherwise it is a whole
        // pass.
        return d.relayout() ? render::OK : render::IO_FAILED;
    });
}

extern "C" int tavrinel_doc_selected_text(const TavrinelDoc* doc, char* dst, size_t capacity, size_t* length) noexcept {
    return doc::doc_call(
        doc, [&](TavrinelDoc& d) { return doc::write_text(d.editor.selected_text(), dst, capacity, length); });
}

extern "C" int tavrinel_doc_selection_rects(const TavrinelDoc* doc, uint32_t page, TavrinelRect* rects, size_t capacity,
                                            size_t* count) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        // Null `rects` is allowed with capacity 0, which lets a caller ask for the count first.
        if (!count || (!rects && capacity > 0)) {
            render::fail(doc::NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        if (page >= d.pages().size()) return no_page(page);
        std::vector<TavrinelRect> found;
        if (!d.editor.selection.is_collapsed()) {
            const auto [start, end] = d.editor.selection.range();
            edit::for_each_line(d, page, [&](const Line& line, const path::ParaPath& key) {
                if (line.hit_height.emu <= 0) return;
                const auto first = edit::byte_to_pos(d, line, key, line.range.first);
                const auto last = edit::byte_to_pos(d, line, key, line.range.second);
                // Lines that only touch the selection pass this test. One that ends where it
                // starts can still show the break mark below; one that starts where it ends comes
                // out with no width and is dropped.
                if (!first || !last || *last < start || end < *first) return;
                // An empty value means the selection begins before this line, or ends after it,
                // and the line's own edge is used instead.
                const auto from = start < *first ? std::nullopt : edit::pos_to_byte(d, line, key, start);
                const auto to = *last < end ? std::nullopt : edit::pos_to_byte(d, line, key, end);
                const std::int64_t left = edit::x_of(line, from.value_or(line.range.first));
                std::int64_t right = edit::x_of(line, to.value_or(line.range.second));
                // A selection that runs on past the line is drawn a quarter of the caret height
                // wider, so an empty line shows too: a height of 240000 gives a rectangle 60000
                // wide.
                if (*last < end) right += line.caret_height.emu / 4;
                if (right > left) found.push_back({left, line.y.emu, right - left, line.caret_height.emu});
            });
        }
        *count = found.size();
        // `count` tells how many were found, not how many were copied; with 5 found and room for
        // 3, it is 5 and the first 3 are written.
        std::copy_n(found.begin(), std::min(found.size(), capacity), rects);
        return render::OK;
    });
}

extern "C" int tavrinel_doc_link_at_caret(const TavrinelDoc* doc, uint32_t which, char* dst, size_t capacity,
                                          size_t* length) noexcept {
    return doc::doc_call(doc, [&](TavrinelDoc& d) {
        if (which > 1) {
            render::fail("which 0–1");
            return render::BAD_ARGUMENT;
        }
        const auto link = d.editor.link_at_caret();
        std::string text;
        // An internal target gets a leading #, so "intro" becomes "#intro". Without a link at the
        // caret the text stays empty, which is not an error.
        if (link && which == 0) text = link->internal ? "#" + link->target : link->target;
        if (link && which == 1)
            if (auto para = path::paragraph(d.editor.doc, link->para))
                text = tavrinel_edit::units::text_of((*para)->inlines, link->start, link->end);
        return doc::write_text(text, dst, capacity, length);
    });
}

extern "C" bool tavrinel_doc_is_on(const TavrinelDoc* doc, uint32_t code) noexcept {
    // Checked before the subtraction below, where code 0 would wrap; 1 to 7 become toggles 0 to 6.
    if (code < 1 || code > 7) return false;
    return doc::doc_value(doc, false, [&](TavrinelDoc& d) {
        return d.editor.is_on(static_cast<tavrinel_edit::editor::Toggle>(code - 1));
    });
}
