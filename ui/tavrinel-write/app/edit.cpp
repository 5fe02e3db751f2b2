/*
 * Turns user actions into kernel edits and then brings the window's cached copy of the document up
 * to date. act handles an action or hands it on, edit_act covers the clipboard, table and
 * selection ones, and both send document changes through apply or transaction. after_edit compares
 * the kernel's revision with the cached one, refreshes page text, comments and outline, and
 * scrolls the caret into view. refresh_pages reads as few pages as it can, starting from a page
 * span measured before the edit. The page texts and their prints are parallel lists, one entry per
 * page, and must change together.
 */
#include "tavrinel-write/app/edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tavrinel-ui/paint/draw_list.h"
#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/canvas/geometry.h"

namespace tavrinel_write::app {

namespace {

// Logical pixels per point at zoom 1.
constexpr float PX_PER_PT = 96.0f / 72.0f;
// The canvas's margin above the first page and the gap between pages.
constexpr float PAGE_TOP = 24, PAGE_GAP = 16;
// The caret is kept this far inside the canvas's top and bottom.
constexpr float CARET_MARGIN = 8;

}  // namespace

namespace edit {

// The suggested name is copied, so the caller's buffer may go away once this returns. The title
// and letter are views of string literals, which live as long as the program.
SaveOptions save_options(std::string_view suggested_name) {
    return {"Сохранить документ как",
            "W",
            std::string(suggested_name),
            {{"Quobrix (.kzx)", "kzx"}, {"Word (.docx)", "docx"}}};
}

// An empty entry draws a line. The first seven entries are fixed and the later ones shift: the
// first table command is at index 8 outside a list and at index 9 inside one.
std::vector<MenuEntry> doc_menu_items(bool in_list, bool in_table) {
    std::vector<MenuEntry> items{
        {"Вырезать", "Ctrl+X"}, {"Копировать", "Ctrl+C"}, {"Вставить", "Ctrl+V"}, {}, {SELECT_ALL, "Ctrl+A"}, {},
        {PARAGRAPH, ""}};
    if (in_list) items.push_back({RESTART, ""});
    if (in_table) {
        items.push_back({});
        // Inserting, deleting, then merging, each group after a line.
        for (std::size_t i = 0; i < TABLE_COMMANDS.size(); ++i) {
            // These are positions in TABLE_COMMANDS: 4 is the first deleting command and 7 is the
            // merge. Reordering that array means changing them here.
            if (i == 4 || i == 7) items.push_back({});
            items.push_back({TABLE_COMMANDS[i], ""});
        }
    }
    return items;
}

}  // namespace edit

namespace {

using Page = std::vector<kernel::PageParagraph>;

// Where a page's text begins: the first body paragraph's piece on it.
const kernel::PageParagraph* first_body(const Page& page) {
    // Pieces of other stories, such as footnotes, are passed over. A page without body text gives
    // null, which same_start takes as a value to compare.
    for (const auto& p : page)
        if (p.story == kernel::Story::Body) return &p;
    return nullptr;
}

// Two pages without body text count as starting alike, because both pointers are null. If just one
// has body text, the pointers differ and so do the starts.
bool same_start(const Page& fresh, const Page& old) {
    const auto* a = first_body(fresh);
    const auto* b = first_body(old);
    return a && b ? *a == *b : a == b;
}

// Whether the last body paragraph on `before` goes on at the top of `after`.
bool continues(const Page& before, const Page& after) {
    // A repeated piece does not count: it shows on a further page without its paragraph running on
    // there, and would join pages that share nothing else.
    const auto body = [](const kernel::PageParagraph& p) { return p.story == kernel::Story::Body && !p.repeated; };
    const auto last = std::find_if(before.rbegin(), before.rend(), body);
    const auto first = std::find_if(after.begin(), after.end(), body);
    // Numbers identify a paragraph only within one reading of the document, so both pages must
    // come from the same one. refresh_pages passes two cached pages.
    return last != before.rend() && first != after.end() && last->paragraph == first->paragraph;
}

// The kernel numbers paragraphs in the order they first appear, so an edit
// that adds or removes paragraphs moves every later number by one amount.
// A page laid out as before up to that move ends the change: the pages after
// it are the old ones renumbered. The move and the first number it applies
// to, when `fresh` is such a page.
struct Renumber {
    // New number minus old, so negative when paragraphs were removed. It stays 0 when no number on
    // the page changed.
    std::int64_t by = 0;
    // The smallest old number that moved. Old numbers below it keep their value.
    std::uint32_t from = 0;
};
// Compares piece by piece and gathers the one shift that explains the differing numbers. With old
// numbers 0, 12, 13 and fresh ones 0, 13, 14 the result is by 1 from 12, and paragraph 0 is kept.
// Any other difference gives nullopt, and the caller goes on reading.
std::optional<Renumber> same_but_numbers(const Page& fresh, const Page& old) {
    // Two empty pages would match trivially and prove nothing about the pages after them, so they
    // do not settle the change.
    if (fresh.size() != old.size() || fresh.empty()) return std::nullopt;
    Renumber r;
    bool moved = false;
    // Highest number that did not move. It starts at 0, so it means something only once any_kept
    // is set.
    std::uint32_t kept_max = 0;
    bool any_kept = false;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        kernel::PageParagraph a = fresh[i];
        const kernel::PageParagraph& b = old[i];
        const std::int64_t by = static_cast<std::int64_t>(a.paragraph) - static_cast<std::int64_t>(b.paragraph);
        // The number is overwritten in a copy, so the comparison below covers everything except
        // the number and the fresh page stays as read.
        a.paragraph = b.paragraph;
        if (!(a == b)) return std::nullopt;
        if (by == 0) {
            kept_max = any_kept ? std::max(kept_max, b.paragraph) : b.paragraph;
            any_kept = true;
            continue;
        }
        // Every moved paragraph must move by the same amount, or one shift could not be applied to
        // the pages that follow.
        if (moved && by != r.by) return std::nullopt;
        r.from = moved ? std::min(r.from, b.paragraph) : b.paragraph;
        r.by = by;
        moved = true;
    }
    // A kept number above a moved one is no single move.
    if (moved && any_kept && kept_max >= r.from) return std::nullopt;
    return r;
}

}  // namespace

// Hashes the piece count, then each piece's label, text and whether it is body text that is not
// repeated. The paragraph number is not part of it, which is why refresh_pages can renumber a page
// and keep its print. Adding the number here would make those prints stale.
std::uint64_t page_print(const Page& page) {
    using tavrinel_ui::paint::mix;
    std::uint64_t h = mix(0, page.size());
    for (const kernel::PageParagraph& p : page) {
        const bool counted = p.story == kernel::Story::Body && !p.repeated;
        // The flag sits in bit 32, above a 32-bit label, so the two share one word without
        // overlapping.
        h = mix(h, (std::uint64_t{counted} << 32) | p.label);
        // Mixing in the length keeps a text apart from the same text with zero bytes at its end,
        // which would otherwise fill the same padded tail.
        h = mix(h, p.text.size());
        const char* bytes = p.text.data();
        std::size_t i = 0;
        for (; i + 8 <= p.text.size(); i += 8) {
            std::uint64_t word = 0;
            // Copying the bytes avoids reading a word from an address that may not be aligned for
            // it. The value depends on the machine's byte order, so prints compare only between
            // machines that share it.
            std::memcpy(&word, bytes + i, 8);
            h = mix(h, word);
        }
        std::uint64_t tail = 0;
        // Takes the 0 to 7 bytes left over. A 19-byte text gives two whole words and a tail of 3
        // bytes; a 16-byte one leaves the tail at 0, which is still mixed in.
        std::memcpy(&tail, bytes + i, p.text.size() - i);
        h = mix(h, tail);
    }
    return h;
}

// Looks at the cached pages and takes no lock, so the answer is as recent as the last
// refresh_pages.
bool App::has_notes(const Doc& d) const {
    return std::any_of(d.page_paragraphs.begin(), d.page_paragraphs.end(), [](const Page& page) {
        return std::any_of(page.begin(), page.end(), [](const kernel::PageParagraph& p) {
            return p.story == kernel::Story::Footnote || p.story == kernel::Story::Endnote;
        });
    });
}

// Finds the pages a format change can touch, and must be asked before the change is made. A
// nullopt means the reach is not known to be local; passed on to after_edit, it makes
// refresh_pages read every page. The true in the result marks a format change, so that whole
// paragraphs are followed across pages.
std::optional<App::LocalEdit> App::format_span(kernel::KernelDoc& k) const {
    if (k.story() != 0 || k.list_kind() != 0) return std::nullopt;
    // A header row shows on every page its table reaches.
    if (const auto row = k.row_pagination(); !row || (*row & 2) != 0) return std::nullopt;
    // Two paragraphs or more: the selection's far end may be pages away.
    if (k.selected_text().find('\n') != std::string::npos) return std::nullopt;
    const auto caret = k.caret_rect();
    // A negative page must be refused before the cast below, which would turn it into a huge page
    // number.
    if (!caret || caret->page < 0) return std::nullopt;
    // The span grows while the neighbouring page has selection rectangles. With the caret on page
    // 4 and the selection also on page 3, it ends as 3 to 4; with no selection it stays at the
    // caret's page.
    auto first = static_cast<std::uint32_t>(caret->page);
    auto last = first;
    // One paragraph's selection lies on the caret's page and its neighbours.
    const std::uint32_t n = k.page_count();
    while (first > 0 && !k.selection(first - 1).empty()) --first;
    while (last + 1 < n && !k.selection(last + 1).empty()) ++last;
    return LocalEdit{first, last, true};
}

// Replaces the cached pages an edit changed and reuses the rest. Say there are 10 pages and the
// span is 4 to 4: if page 4 starts as before, page 5 differs and page 6 matches apart from its
// numbers, then pages 4 to 6 are read, 0 to 3 are kept and 7 to 9 are only renumbered. The caller
// must hold the document's lock, since k is read throughout.
void App::refresh_pages(Doc& d, kernel::KernelDoc& k, std::uint32_t count,
                        std::optional<std::pair<std::uint32_t, std::uint32_t>> span, bool whole_paragraphs) {
    std::vector<Page>& old = d.page_paragraphs;
    std::vector<std::uint64_t>& prints = d.page_prints;
    const auto n = static_cast<std::size_t>(count);
    // With a new page count every page is read: a page-count field may show it.
    if (!span || old.empty() || old.size() != n || prints.size() != old.size()) {
        // This path also serves a missing span, an empty cache, and prints that do not match the
        // pages in number: in those cases there is nothing reliable to compare with.
        std::vector<Page> pages;
        pages.reserve(n);
        prints.clear();
        for (std::uint32_t p = 0; p < count; ++p) {
            pages.push_back(k.page_paragraphs(p));
            prints.push_back(page_print(pages.back()));
        }
        old = std::move(pages);
        return;
    }
    const std::size_t m = old.size();
    // Subtracting 1 cannot wrap, because an empty cache took the path above. The span may come
    // from the layout before the edit, so its first page is held within the list.
    std::size_t start = std::min<std::size_t>({span->first, m - 1, n - 1});
    std::size_t edited = std::max<std::size_t>(start, span->second);
    // A paragraph's format reaches every page the paragraph is on.
    if (whole_paragraphs) {
        while (start > 0 && continues(old[start - 1], old[start])) --start;
        while (edited + 1 < m && continues(old[edited], old[edited + 1])) ++edited;
    }
    // An entry is filled only for a page read from the kernel, and those always form one unbroken
    // run from first to last.
    std::vector<std::optional<Page>> fresh(n);
    // Backwards while a page's start moved: the page before it ends elsewhere.
    std::size_t first = start;
    fresh[first] = k.page_paragraphs(static_cast<std::uint32_t>(first));
    // Page 0 ends the walk, as there is no page before it to be affected.
    while (first > 0 && !same_start(*fresh[first], old[first])) {
        --first;
        fresh[first] = k.page_paragraphs(static_cast<std::uint32_t>(first));
    }
    // Forwards until a page after the edit is the old one renumbered.
    std::optional<Renumber> settled;
    // Follows the last page read. If no page settles the change it ends at n - 1, and everything
    // from the start page on has been read.
    std::size_t last = start;
    for (std::size_t p = start + 1; p < n; ++p) {
        fresh[p] = k.page_paragraphs(static_cast<std::uint32_t>(p));
        last = p;
        // Pages up to edited never settle the change, even when they look the same, because the
        // edit may still have altered a later page of its span.
        if (n == m && p > edited && (settled = same_but_numbers(*fresh[p], old[p]))) break;
    }
    std::vector<Page> pages(n);
    for (std::size_t p = 0; p < n; ++p) {
        if (p >= first && p <= last) {
            pages[p] = std::move(*fresh[p]);
            // The print is taken again together with the text, which keeps the two lists in step.
            prints[p] = page_print(pages[p]);
        } else if (p < first) {
            pages[p] = std::move(old[p]);
        } else {
            // These pages keep their text and prints; only the numbers shift. With by 1 and from
            // 12, paragraph 12 becomes 13 while paragraph 0 on the same page stays 0. The sum is
            // signed because the shift may be negative.
            pages[p] = std::move(old[p]);
            if (settled && settled->by != 0)
                for (auto& para : pages[p])
                    if (para.paragraph >= settled->from)
                        para.paragraph =
                            static_cast<std::uint32_t>(static_cast<std::int64_t>(para.paragraph) + settled->by);
        }
    }
    old = std::move(pages);
}

// Call this after the kernel has taken an edit. local holds the pages touched before it, or
// nothing when they are unknown. A document that is not the active one has its caches refreshed
// but is not scrolled.
void App::after_edit(std::size_t index, std::uint64_t at, std::optional<LocalEdit> local) {
    if (index >= docs.size()) return;
    Doc& d = docs[index];
    std::uint64_t r = 0;
    std::uint32_t n = 1;
    std::optional<std::pair<std::int64_t, std::int64_t>> size;
    std::optional<kernel::CaretRect> caret;
    {
        // This guard ends with the block because the refresh below locks the document again.
        // Holding it longer would mean locking twice from one call.
        auto guard = d.document->lock();
        if (!guard) return;
        r = (*guard)->revision();
        // A count of 0 is taken as one page, so the page arithmetic below has at least one page to
        // work with.
        n = std::max<std::uint32_t>((*guard)->page_count(), 1);
        size = (*guard)->page_size(0);
        caret = (*guard)->caret_rect();
    }
    edit.last_edit_time = at;
    // An equal revision means the content did not change, so the document is not marked modified
    // and its caches stay. The scrolling below still runs, since the caret may have moved.
    if (r != d.revision) {
        d.revision = r;
        d.modified = true;
        d.page_count = n;
        if (size) {
            // The kernel's sizes are in EMU, 12700 to a point: a page 7772400 wide becomes 612
            // points.
            d.page_w = static_cast<float>(static_cast<double>(size->first) / EMU_PER_POINT);
            d.page_h = static_cast<float>(static_cast<double>(size->second) / EMU_PER_POINT);
        }
        auto guard = d.document->lock();
        if (guard) {
            // The change spans the pages the caret was on before and after it.
            std::optional<std::pair<std::uint32_t, std::uint32_t>> span;
            // With pages 3 to 4 before the edit and the caret on page 5 after it, the span is 3 to
            // 5. Without local or a caret page it stays empty and all pages are read.
            if (local && caret && caret->page >= 0) {
                const auto after = static_cast<std::uint32_t>(caret->page);
                span = std::pair{std::min(local->first, after), std::max(local->last, after)};
            }
            refresh_pages(d, **guard, n, span, local && local->format);
            d.comments = (*guard)->comments();
            // The navigation pane lists the headings the edit made or undid.
            d.outline = (*guard)->outline();
        }
    }
    if (!caret || !active || *active != index) return;
    // Before the first frame lays the canvas out there is no view to keep
    // the caret in: scrolling against an empty one would hide the text.
    if (canvas_rect.w <= 0 || canvas_rect.h <= 0) return;
    const float s = zoom * PX_PER_PT;
    const float ph = d.page_h * s;
    const Rect c = canvas_rect;
    // The caret's top in window pixels. At zoom 1 a 792-point page is 1056 pixels high, so page 2
    // begins 24 + 2 × 1072 = 2168 pixels below the canvas's top, before scrolling is taken off.
    const float top = c.y + PAGE_TOP + static_cast<float>(caret->page) * (ph + PAGE_GAP) - d.scroll_y +
                      static_cast<float>(static_cast<double>(caret->y) / EMU_PER_POINT) * s;
    float moved = 0;
    if (top < c.y + CARET_MARGIN) {
        // Negative, so the view goes up. A caret 3 pixels below the canvas's top gives 3 - 8 = -5
        // and ends exactly 8 pixels inside.
        moved = top - c.y - CARET_MARGIN;
    } else {
        const float bottom = top + static_cast<float>(static_cast<double>(caret->height) / EMU_PER_POINT) * s;
        // Positive, so the view goes down. In a canvas 600 high, a caret ending at 610 gives 18
        // and lands at 592.
        if (bottom > c.y + c.h - CARET_MARGIN) moved = bottom - (c.y + c.h) + CARET_MARGIN;
    }
    // A page wider than the canvas beside the panes: the caret's side of it
    // comes into view, so the right margin is reached by typing up to it.
    const float page_left = canvas::page_left(c.x, c.w, d.page_w * s, d.scroll_x);
    const float x = page_left + static_cast<float>(static_cast<double>(caret->x) / EMU_PER_POINT) * s;
    float sideways = 0;
    if (x > c.x + c.w - CARET_MARGIN) {
        sideways = x - (c.x + c.w) + CARET_MARGIN;
    } else if (x < c.x + CARET_MARGIN && d.scroll_x > 0) {
        // Moves left by no more than is scrolled already, so a page that starts at the canvas's
        // edge stays put.
        sideways = std::max(x - c.x - CARET_MARGIN, -d.scroll_x);
    }
    // A caret already in view leaves the scroll position untouched, and the clamps below are
    // skipped too.
    if (moved == 0 && sideways == 0) return;
    d.scroll_y += moved;
    d.scroll_x += sideways;
    const float pages = static_cast<float>(d.page_count);
    const float max_x = std::max(canvas::content_width(c.w, d.page_w * s) - c.w, 0.0f);
    // The full height of pages, gaps and both margins, less what the canvas shows. Three pages of
    // 1056 pixels in a canvas 600 high give 3168 + 32 + 48 - 600 = 2648. A document shorter than
    // the canvas gives 0.
    const float max_y = std::max(pages * ph + std::max(pages - 1, 0.0f) * PAGE_GAP + 2 * PAGE_TOP - c.h, 0.0f);
    d.scroll_x = std::clamp(d.scroll_x, 0.0f, max_x);
    d.scroll_y = std::clamp(d.scroll_y, 0.0f, max_y);
}

// No open document, no lock and an empty selection all give nullopt, so a caller that gets a
// string knows it has text in it.
std::optional<std::string> App::selected_text() {
    if (!active) return std::nullopt;
    auto guard = docs[*active].document->lock();
    if (!guard) return std::nullopt;
    std::string text = (*guard)->selected_text();
    if (text.empty()) return std::nullopt;
    return text;
}

// Tells whether a window point lies on selected text. The page under the point is found first, and
// only that page's rectangles are asked for.
bool App::selection_contains(std::size_t index, float x, float y) {
    const auto page = page_under(index, x, y);
    if (!page) return false;
    const Doc& d = docs[index];
    std::vector<kernel::SelectionRect> rects;
    {
        auto guard = d.document->lock();
        if (!guard) return false;
        // The rectangles are fetched under the lock and tested after it is released, as the rest
        // needs no kernel call.
        rects = (*guard)->selection(*page);
    }
    const float s = zoom * PX_PER_PT;
    // Pixels per EMU, which takes the kernel's rectangles straight to the screen.
    const float k = s / static_cast<float>(EMU_PER_POINT);
    const float ph = d.page_h * s;
    const Rect c = canvas_rect;
    const float left = canvas::page_left(c.x, c.w, d.page_w * s, d.scroll_x);
    // The same page layout as in after_edit. A change to the margins or gaps has to reach both, or
    // clicks would miss the text that is drawn.
    const float top = c.y + PAGE_TOP + static_cast<float>(*page) * (ph + PAGE_GAP) - d.scroll_y;
    return std::any_of(rects.begin(), rects.end(), [&](const kernel::SelectionRect& r) {
        const float rx = static_cast<float>(r.x), ry = static_cast<float>(r.y);
        const float rw = static_cast<float>(r.width), rh = static_cast<float>(r.height);
        // The left and top edges belong to a rectangle and the right and bottom ones do not, so a
        // point on a shared edge is in just one of two neighbours.
        return left + rx * k <= x && x < left + (rx + rw) * k && top + ry * k <= y && y < top + (ry + rh) * k;
    });
}

// Runs one editing action and then gives the document the keyboard focus. An action it does not
// know returns early and leaves the focus where it was.
void App::edit_act(Action action, std::uint64_t at) {
    switch (action.tag) {
        case Action::Cut:
            // The text is taken before the key call changes the document. With nothing selected no
            // key is sent, so an empty cut edits nothing.
            edit_clipboard_out = selected_text();
            if (edit_clipboard_out) apply([](kernel::KernelDoc& d) { return d.key(2, 0); }, at);
            break;
        case Action::Copy:
            edit_clipboard_out = selected_text();
            break;
        case Action::Paste:
            // Only raises a flag; no text is inserted at this point.
            paste_requested = true;
            break;
        case Action::InsertTable:
            open_table_picker();
            break;
        case Action::TableEdit:
            // With keep at 2 no command is sent, but the break still leads to the focus change at
            // the end.
            if (row_pagination.keep == 2) break;
            apply([&](kernel::KernelDoc& d) { return d.edit_table(action.byte); }, at);
            break;
        case Action::KeepRowTogether:
        case Action::RepeatHeaderRow: {
            if (row_pagination.keep == 2) break;
            const bool repeat = action.tag == Action::RepeatHeaderRow;
            // The new state is the opposite of this one. It is read once before the edit, so the
            // notice below speaks of the same switch that was sent.
            const bool was_on = repeat ? row_pagination.repeat != 0 : row_pagination.keep != 0;
            apply([&](kernel::KernelDoc& d) { return d.set_row_pagination(repeat ? 1 : 0, !was_on); }, at);
            if (repeat)
                notices.emplace_back(was_on ? "Повтор заголовка выключен" : "Повтор: от первой строки до текущей");
            break;
        }
        case Action::Select:
            apply([](kernel::KernelDoc& d) { return d.select_all(); }, at);
            break;
        case Action::Find:
            open_find(false);
            break;
        default:
            return;
    }
    edit.doc_focus = true;
}

// False also stands for no open document or no lock, not only for the setting being off.
bool App::hyphenation_on() const {
    if (!active) return false;
    auto guard = docs[*active].document->lock();
    return guard && (*guard)->hyphenation();
}

bool App::tracking_on() const {
    if (!active) return false;
    auto guard = docs[*active].document->lock();
    return guard && (*guard)->tracking();
}

std::optional<kernel::SectionSetup> App::section_now() const {
    if (!active) return std::nullopt;
    auto guard = docs[*active].document->lock();
    if (!guard) return std::nullopt;
    return (*guard)->section_props();
}

bool App::section_flag_on(bool first_page) const {
    const auto s = section_now();
    return s && (first_page ? s->different_first_page : s->different_odd_even);
}

// Reads the whole section setup, flips one flag in the local copy and writes it all back, so the
// other settings return as they were read. flag refers into setup, which is why the lambda sends
// the changed value.
void App::section_flag(bool first_page) {
    auto setup = section_now();
    if (!setup) return;
    bool& flag = first_page ? setup->different_first_page : setup->different_odd_even;
    flag = !flag;
    apply([&](kernel::KernelDoc& d) { return d.set_section_props(*setup); }, now);
}

// Carries out one action from the interface. The switch has no default, so a tag without a case
// does nothing here, and compilers that check enum switches can point it out.
void App::act(Action a) {
    switch (a.tag) {
        case Action::None:
            break;
        case Action::SetTheme:
            run(Cmd::theme(a.byte));
            break;
        case Action::ZoomBy:
            run(Cmd::zoom_by(a.number));
            break;
        case Action::ZoomTo:
            run(Cmd::zoom_to(a.number));
            break;
        case Action::SetView:
            view_mode = a.byte;
            break;
        case Action::ToggleNavigation:
            nav_pane_shown = !nav_pane_shown;
            break;
        case Action::ToggleStylesPane:
            styles_pane_shown = !styles_pane_shown;
            break;
        case Action::ToggleComments:
            comments_pane_shown = !comments_pane_shown;
            break;
        case Action::LinkForm:
            open_link_form();
            break;
        case Action::BookmarkForm:
            open_bookmark_form();
            break;
        case Action::CommentForm:
            open_comment_form();
            break;
        case Action::Statistics:
            open_stats();
            break;
        case Action::PageBreak:
            transaction([](kernel::KernelDoc& d) { return d.key(3, 2); }, now, true);
            break;
        case Action::BlankPage:
            // Two breaks in one transaction; the second only after the first held.
            transaction(
                [](kernel::KernelDoc& d) -> kernel::Result<void> {
                    if (auto first = d.key(3, 2); !first) return first;
                    return d.key(3, 2);
                },
                now, true);
            break;
        case Action::SymbolPicker:
            show_symbols();
            break;
        case Action::ToggleRuler:
            ruler_shown = !ruler_shown;
            break;
        case Action::CommandPalette:
            run(Cmd::CommandPalette);
            break;
        case Action::NewDocument:
            new_doc();
            break;
        // This group must match the cases in edit_act, which ignores a tag it does not list.
        case Action::Cut:
        case Action::Copy:
        case Action::Paste:
        case Action::InsertTable:
        case Action::TableEdit:
        case Action::KeepRowTogether:
        case Action::RepeatHeaderRow:
        case Action::Select:
        case Action::Find:
            edit_act(a, now);
            break;
        case Action::Spelling:
            open_spelling();
            break;
        case Action::ToggleHyphenation:
            toggle_hyphenation();
            break;
        case Action::Menu:
            open_choice(a.byte);
            break;
        case Action::ToggleMarks:
            marks_shown = !marks_shown;
            break;
        case Action::Footnote:
            // Header and footer editing is left first, so that the note is inserted from the
            // document's text.
            if (hf_mode()) close_hf();
            if (active) apply([](kernel::KernelDoc& d) { return d.insert_footnote(); }, now);
            edit.doc_focus = true;
            break;
        case Action::ParagraphForm:
            open_para_form();
            break;
        case Action::DifferentFirstPage:
            section_flag(true);
            break;
        case Action::DifferentOddEven:
            section_flag(false);
            break;
        case Action::EditHeader:
            enter_hf(false);
            break;
        case Action::EditFooter:
            enter_hf(true);
            break;
        case Action::CloseHeaderFooter:
            close_hf();
            break;
        case Action::ToggleTracking:
            toggle_tracking();
            break;
        case Action::PreviousChange:
            goto_revision(false);
            break;
        case Action::NextChange:
            goto_revision(true);
            break;
        case Action::PictureForm:
            open_picture_form();
            break;
    }
}

}  // namespace tavrinel_write::app
