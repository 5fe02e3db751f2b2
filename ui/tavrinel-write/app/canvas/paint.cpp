/*
 * Paints the active document each frame and takes the canvas's pointer input midway through.
 * App::canvas first settles the scroll offset, then takes one View that places the pages, marks,
 * selection, caret and ruler. The order of the steps sets both what lies on top and what data is
 * ready: the page loop records which revision each picture shows, squiggles draws from that and
 * fills spell_hits, and the pointer step follows. Document locks are held in short scopes that
 * copy out what is to be drawn. The functions in the canvas namespace are pure arithmetic.
 */
#include "tavrinel-write/app/canvas/paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "tavrinel-write/app/app.h"
#include "tavrinel-write/app/canvas/pointer.h"

namespace tavrinel_write::app::canvas {

Shadow shadow_for(bool light) {
    // The dark look's black shadows are four to five times as opaque as these.
    if (light) return {{0x10, 0x18, 0x28, 0x14}, {0x10, 0x18, 0x28, 0x1F}};
    return {{0, 0, 0, 0x66}, {0, 0, 0, 0x80}};
}

Indicators indicators(const View& v) {
    Indicators out;
    const float cw = v.canvas.w, ch = v.canvas.h;
    const Extent c = content(v);
    if (c.h > ch) {
        // The length shows the visible share and the offset spreads over the rest of the track.
        // With 800 of 3200 pixels visible the bar is 200 long, and a scroll of 1200 out of 2400
        // puts it 300 down. The lower bound of 24 keeps it visible in long documents, and since
        // the travel uses len, it still ends at the bottom.
        const float len = std::max(ch / c.h * ch, 24.0f);
        out.vertical = Rect{v.canvas.x + cw - 7, v.canvas.y + (ch - len) * v.scroll_y / (c.h - ch), 4, len};
    }
    const float wide = std::max(c.w, cw);
    // An overflow of half a pixel or less shows no bar, and the division below never meets a zero.
    if (wide > cw + 0.5f) {
        const float len = std::max(cw / wide * cw, 24.0f);
        out.horizontal = Rect{v.canvas.x + (cw - len) * v.scroll_x / (wide - cw), v.canvas.y + ch - 7, len, 4};
    }
    return out;
}

std::vector<RulerMark> ruler_marks(float page_w_pt, float s, float x0) {
    std::vector<RulerMark> out;
    // Counts the half centimetres that fit across the page: 612 points are 8.5 inches or 21.59 cm,
    // which gives 43. The value is brought into range before the cast, and one that is not a
    // number gives 0.
    const double halves = std::floor(static_cast<double>(page_w_pt) / 72 * 2.54 * 2);
    const std::int32_t n = !(halves > 0) ? 0
                           : halves >= std::numeric_limits<std::int32_t>::max()
                               ? std::numeric_limits<std::int32_t>::max()
                               : static_cast<std::int32_t>(halves);
    if (n < 2) return out;
    // A centimetre in pixels, from 72 / 2.54 points; at zoom 1 it is about 37.8.
    const float c = s * 28.346457f;
    // Starts at 1 and stops before n, so nothing is marked at the page's left edge or at the last
    // half centimetre. With 43 halves the numbers run from 1 to 21.
    for (std::int32_t k = 1; k < n; ++k) {
        RulerMark m;
        m.x = x0 + static_cast<float>(k) * c / 2;
        if (k % 2 == 0) {
            // Numbers need more than 22 pixels per centimetre, a zoom above about 0.58;
            // App::canvas sets them in boxes 20 wide, so neighbours stay apart. Below that a long
            // tick stands in.
            if (c > 22)
                m.number = k / 2;
            else
                m.long_tick = true;
        }
        out.push_back(m);
    }
    return out;
}

Blink blink(std::uint64_t now, std::uint64_t last_edit, bool reduced_motion) {
    // An edit time later than now counts as no time passed; the unsigned subtraction would
    // otherwise wrap.
    const std::uint64_t t = now > last_edit ? now - last_edit : 0;
    if (reduced_motion) return {true, std::nullopt};
    // The caret shows in even periods, and the second value is the time to the next change. With a
    // period of 500, t = 1200 falls in period 2: shown, with a wake in 300. Reduced motion,
    // handled above, keeps the caret steady and asks for no wake.
    return {(t / BLINK_MS) % 2 == 0, BLINK_MS - t % BLINK_MS};
}

}  // namespace tavrinel_write::app::canvas

namespace tavrinel_write::app {

namespace {

namespace slot = tavrinel_ui::widgets::slot;
using tavrinel_platform::Cursor;
using tavrinel_ui::widgets::TextStyle;
using Color = tavrinel_ui::color::Color;

constexpr Color BLACK{0, 0, 0, 255};
constexpr Color WHITE{255, 255, 255, 255};
constexpr Color MARK_BLUE{0x2F, 0x54, 0xEB, 0xBF};

// Rectangles that merely touch along an edge do not meet.
bool meets(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

Rect from_emu_rect(const Rect& page, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, float s) {
    return {page.x + canvas::from_emu(x, s), page.y + canvas::from_emu(y, s), canvas::from_emu(w, s),
            canvas::from_emu(h, s)};
}

void dashes(Ui& ui, float x0, float x1, float y, float dash, float every, Color color) {
    // The last dash is cut at x1. With 4 drawn in every 7 pixels the gaps are 3 wide.
    for (float x = x0; x < x1; x += every) ui.painter.fill_rect({x, y, std::min(dash, x1 - x), 1}, color);
}

}  // namespace

void App::canvas(Ui& ui, kernel::Renderer& renderer, const Rect& given, Requests& out) {
    ui::Interaction& ia = ui.interaction;
    // 1. Background.
    ui.painter.fill_rect(given, ui.color(3));
    ia.passive(ui::Id::of("canvas"), given, ui::Role::Text, "Документ");
    // view_of reads canvas_rect, so it must be set before a view is taken. It is the given area
    // less the ruler band, when there is one.
    canvas_rect = canvas::canvas_area(given, view_mode, ruler_shown);
    // 2. No document.
    if (!active) {
        const float cx = given.x + given.w / 2, cy = given.y + given.h / 2;
        ui.painter.icon("new", cx, cy - 16, 24, ui.color(9));
        const TextStyle style{15};
        const float lh = ui.painter.fonts.line_height(style);
        ui.painter.text_center({given.x, cy + 12 - lh / 2, given.w, lh}, canvas::NO_DOCUMENTS, style, ui.color(8));
        return;
    }
    // 3. The canvas region and the wheel.
    ia.hit(ui::Id::of("canvas").with("-area"), given, Cursor::Arrow);
    pointer_wheel(ia);
    // The wheel has been handled by now, and the page count or the canvas size may have changed
    // too, so the offset is limited again before the view is taken. A view taken earlier would
    // place the pages by a stale offset.
    Doc& doc = docs[*active];
    std::tie(doc.scroll_x, doc.scroll_y) = canvas::clamped(view_of(*active), doc.scroll_x, doc.scroll_y);

    // 4. Pages.
    const canvas::View v = view_of(*active);
    const float s = canvas::scale(zoom);
    const float d = ui.painter.scale;
    // Pictures are requested in device pixels, while the drawing below stays in logical ones.
    const auto [dev_w, dev_h] = canvas::device_size(v, d);
    const auto shadow = canvas::shadow_for(ui.look == tavrinel_ui::widgets::Look::Light);
    const Rect c = canvas_rect;
    ui.push_clip(c);
    const auto [first, end] = canvas::visible_pages(v);
    // The revision of each page's picture: its spelling marks are that revision's.
    std::vector<std::optional<std::uint64_t>> shown(end > first ? end - first : 0);
    for (std::uint32_t i = first; i < end; ++i) {
        const Rect r = canvas::page_rect(v, i);
        ia.hit(ui::Id::of("page").with(i), r, Cursor::Text);
        // Each visible page is a node of its own, for readers and for the tests' dumps.
        ia.passive(ui::Id::of("page").with(i), r, ui::Role::Text, "Страница " + std::to_string(i + 1));
        // The side strips start 1 pixel below the page's top and end level with the 3-pixel strip
        // under it. They all lie outside the page, so the white fill does not cover them.
        ui.painter.fill_rect({r.x - 1, r.y + 1, 1, r.h + 2}, shadow.edge);
        ui.painter.fill_rect({r.x + r.w, r.y + 1, 1, r.h + 2}, shadow.edge);
        ui.painter.fill_rect({r.x, r.y + r.h, r.w, 3}, shadow.edge.over(shadow.drop));
        // White goes down first, so a page without a picture yet shows as a blank sheet.
        ui.painter.fill_rect(r, WHITE);
        // A page the frame's edit reached is drawn anew here while it costs a few bands.
        auto picture = renderer.page(doc.serial, doc.document, i, dev_w, dev_h, d * s, doc.revision, true);
        // Falls back on another picture of the same page, drawn into the same rectangle. It may
        // show an older revision, which is why the revision is recorded below.
        if (!picture) picture = renderer.any_width(doc.serial, i);
        if (picture && *picture) {
            draw_picture(ui, **picture, r);
            shown[i - first] = (*picture)->revision;
        }
        // The paragraph lists may cover fewer pages than the view does. Their positions are in
        // points, so they are scaled by s without going through EMU.
        if (i < doc.page_paragraphs.size()) {
            const auto& paras = doc.page_paragraphs[i];
            for (std::size_t j = 0; j < paras.size(); ++j) {
                const auto& p = paras[j];
                ia.passive(ui::Id::of("para").with(i).with(j),
                           {r.x + p.x * s, r.y + p.y * s, p.width * s, p.height * s}, ui::Role::Text, p.spoken());
            }
        }
    }
    ui.pop_clip();
    // The status bar takes its page number from this.
    current_page = canvas::current_page(v);

    // Misspelling marks, before the pointer reads where they are.
    squiggles(ui, first, shown);

    // 5. Pointer input.
    pointer(ui);

    // 7. Formatting marks.
    if (marks_shown) {
        const auto section = section_now();
        ui.push_clip(c);
        for (std::uint32_t i = first; i < end; ++i) {
            const Rect r = canvas::page_rect(v, i);
            if (!meets(r, c)) continue;
            std::vector<kernel::FormatMark> marks;
            {
                // The marks are copied out under the lock and drawn after it is released. A page
                // whose lock fails goes without marks for this frame.
                auto guard = doc.document->lock();
                if (!guard) continue;
                marks = (*guard)->format_marks(i);
            }
            // Without a section the margin is 0, and a break line runs to the page's right edge.
            const float right_margin = section ? canvas::from_emu(section->margin_right, s) : 0;
            for (const auto& m : marks) {
                const Rect b = from_emu_rect(r, m.x, m.y, m.width, m.height, s);
                // The signs follow the height of their box within limits: a box 20 high gives
                // 12.4, and one 50 high is held at 22.
                const TextStyle style{std::clamp(b.h * 0.62f, 8.0f, 22.0f)};
                const float lh = ui.painter.fonts.line_height(style);
                switch (m.kind) {
                    case 0:
                        ui.painter.fill_circle(b.x + b.w * 0.5f, b.y + b.h * 0.55f, 1.2f, MARK_BLUE);
                        break;
                    case 1:
                        ui.painter.text_center({b.x, b.y + (b.h - lh) / 2, std::max(b.w, style.size), lh}, "→", style,
                                               MARK_BLUE);
                        break;
                    case 2:
                        ui.painter.text(b.x + 1, b.y + (b.h - lh) / 2, "¶", style, MARK_BLUE);
                        break;
                    case 3:
                        ui.painter.text(b.x + 1, b.y + (b.h - lh) / 2, "↵", style, MARK_BLUE);
                        break;
                    // Any other kind is drawn as a page break: a dashed line from the mark to the
                    // right margin with a label in its middle.
                    default: {
                        const float y = b.y + b.h * 0.5f;
                        const float x1 = r.x + r.w - right_margin;
                        dashes(ui, b.x + 4, x1, y, 4, 7, MARK_BLUE);
                        const TextStyle small{11};
                        const float box_w = ui.text_width(canvas::PAGE_BREAK_TEXT, small) + 10;
                        // Centred on the dashed line, but on a short line it never starts before
                        // the dashes do.
                        const float box_x = std::max((b.x + 4 + x1) / 2 - box_w / 2, b.x + 4);
                        const Rect box{box_x, y - 8, box_w, 16};
                        // The white box hides the dashes behind the label.
                        ui.painter.fill_rect(box, WHITE);
                        ui.painter.text_center(box, canvas::PAGE_BREAK_TEXT, small, MARK_BLUE);
                    }
                }
            }
        }
        ui.pop_clip();
    }

    // 9. The selected picture's frame and handles.
    const auto picture = picture_now();
    if (const auto f = picture_frame()) {
        ui.push_clip(c);
        const Color line = ui.color(slot::strong_accent);
        ui.painter.stroke_rrect(*f, 0, 1, line);
        // Eight points clockwise from the top left corner, corners and edge middles in turn. The
        // two arrays are read in parallel, so they must keep the same order.
        const float xs[] = {f->x, f->x + f->w / 2, f->x + f->w, f->x + f->w, f->x + f->w, f->x + f->w / 2, f->x, f->x};
        const float ys[] = {f->y, f->y, f->y, f->y + f->h / 2, f->y + f->h, f->y + f->h, f->y + f->h, f->y + f->h / 2};
        for (std::size_t k = 0; k < 8; ++k) {
            const Rect handle{xs[k] - 4, ys[k] - 4, 8, 8};
            ui.painter.fill_rect(handle, WHITE);
            ui.painter.stroke_rrect(handle, 0, 1, line);
        }
        picture_drag_pass(ui);
        ui.pop_clip();
    } else {
        // The drag step runs without a frame as well; with one, it runs inside the canvas clip.
        picture_drag_pass(ui);
    }

    // 10. Selection and caret.
    std::vector<Rect> selected;
    std::optional<kernel::CaretRect> caret;
    {
        // Selection and caret are read under one lock, so both describe the same state of the
        // document.
        auto guard = doc.document->lock();
        if (guard) {
            for (std::uint32_t i = first; i < end; ++i) {
                const Rect r = canvas::page_rect(v, i);
                if (!meets(r, c)) continue;
                for (const auto& sr : (*guard)->selection(i))
                    selected.push_back(from_emu_rect(r, sr.x, sr.y, sr.width, sr.height, s));
            }
            caret = (*guard)->caret_rect();
        }
    }
    ui.push_clip(c);
    // Painted over the page pictures, so it is kept translucent to let the text show through.
    for (const Rect& sr : selected) ui.painter.fill_rect(sr, ui.color(slot::selected).alpha(0.55f));
    ui.pop_clip();
    // Cleared first, so a frame without a caret leaves no old area behind.
    ime_area.reset();
    // The caret's page can be negative, so it is tested before the cast to an unsigned index.
    if (caret && caret->page >= 0 && !picture && edit.doc_focus) {
        const Rect page = canvas::page_rect(v, static_cast<std::uint32_t>(caret->page));
        float x = page.x + canvas::from_emu(caret->x, s);
        const float y = page.y + canvas::from_emu(caret->y, s);
        const float height = std::max(canvas::from_emu(caret->height, s), 8.0f);
        // Text still being composed is drawn at the caret but is not part of the document. The
        // caret and the input area then move to its end.
        if (!ia.preedit.empty()) {
            const TextStyle style{std::clamp(height * 0.72f, 8.0f, 72.0f)};
            const float lh = ui.painter.fonts.line_height(style);
            ui.push_clip(c);
            const float w = ui.text_width(ia.preedit, style);
            ui.painter.text(x, y + (height - lh) / 2, ia.preedit, style, BLACK);
            ui.painter.fill_rect({x, y + height - 2, w, 1}, ui.color(slot::accent));
            ui.pop_clip();
            x += w;
        }
        // Set whether or not the blink shows the caret, so the area does not come and go with it.
        ime_area = Rect{x, y, 2, height};
        const auto b = canvas::blink(now, edit.last_edit_time, ia.reduced_motion);
        if (b.shown) {
            ui.push_clip(c);
            ui.painter.fill_rect({std::round(x), y, 1.5f, height}, BLACK);
            ui.pop_clip();
        }
        // Keeps the earlier of two wake times: if 200 is already asked for and the blink wants
        // 300, 200 stays.
        if (b.wake) out.wake_after = std::min(out.wake_after.value_or(*b.wake), *b.wake);
    }

    // 12. Scroll indicators.
    const auto bars = canvas::indicators(v);
    const Color bar = ui.color(9).alpha(0.6f);
    if (bars.vertical) ui.painter.fill_rrect(*bars.vertical, 2, bar);
    if (bars.horizontal) ui.painter.fill_rrect(*bars.horizontal, 2, bar);

    // 13. Ruler.
    if (view_mode == 1 && ruler_shown) {
        // The band that canvas_area took off lies directly above the canvas, under the same
        // condition as here.
        const float y0 = c.y - canvas::RULER_BAND;
        const Rect band{c.x, y0, c.w, canvas::RULER_BAND};
        ui.painter.fill_rect(band, ui.color(1));
        ui.painter.fill_rect({c.x, y0 + 19, c.w, 1}, ui.color(5));
        ui.push_clip(band);
        // Page 0 serves for whichever page is in view, since the pages share one width and left
        // edge.
        const Rect page = canvas::page_rect(v, 0);
        ui.painter.fill_rrect({page.x + 72 * s, y0 + 5, page.w - 144 * s, 10}, 2, ui.color(0));
        const TextStyle digits{9};
        for (const auto& m : canvas::ruler_marks(doc.page_w, s, page.x)) {
            if (m.number)
                ui.painter.text_center({m.x - 10, y0 + 4, 20, 12}, std::to_string(*m.number), digits, ui.color(9));
            else if (m.long_tick)
                ui.painter.fill_rect({m.x, y0 + 6, 1, 8}, ui.color(6));
            else
                ui.painter.fill_rect({m.x, y0 + 9, 1, 3}, ui.color(6));
        }
        ui.pop_clip();
    }

    // The find card floats above the pages.
    find_card_pass(ui, canvas_rect);
}

void App::squiggles(Ui& ui, std::uint32_t first, const std::vector<std::optional<std::uint64_t>>& shown) {
    // Emptied before the early return, so the pointer finds no old hits once spelling is off or no
    // document is open.
    spell_hits.clear();
    if (!active || !speller.live || !speller.has_dictionaries()) return;
    // Drops the marks of documents that are no longer open; the first half of the key is the
    // document's serial.
    std::erase_if(squiggle_cache, [&](const auto& entry) {
        return std::none_of(docs.begin(), docs.end(), [&](const Doc& d) { return d.serial == entry.first.first; });
    });
    Doc& doc = docs[*active];
    const canvas::View v = view_of(*active);
    const float s = canvas::scale(zoom);
    const Rect c = canvas_rect;
    const Color colour = Color::from_word(spell::SQUIGGLE_COLOUR);
    std::vector<std::array<float, 4>> zigzag;
    ui.push_clip(c);
    for (std::uint32_t k = 0; k < shown.size(); ++k) {
        const std::uint32_t i = first + k;
        const Rect r = canvas::page_rect(v, i);
        if (!meets(r, c)) continue;
        const std::pair key{doc.serial, i};
        auto& kept = squiggle_cache[key];
        // The marks of the text now, whatever picture the page shows.
        if (kept.empty() || kept.back().revision != doc.revision || kept.back().generation != speller.generation) {
            std::vector<spell::Squiggle> now;
            {
                // On a failed lock the page is skipped and nothing is stored, so the next frame
                // tries again.
                auto guard = doc.document->lock();
                if (!guard) continue;
                now = spell::page_squiggles(speller, **guard, i, &line_misses);
            }
            // A new dictionary generation replaces the entry of the same revision. Entries of
            // older revisions stay, because a page's picture may lag behind the text. New entries
            // go to the back, which is why the test above looks there and the oldest leaves from
            // the front.
            std::erase_if(kept, [&](const SquiggleEntry& e) { return e.revision == doc.revision; });
            kept.push_back(SquiggleEntry{doc.revision, speller.generation, std::move(now)});
            if (kept.size() > SQUIGGLE_REVISIONS) kept.pop_front();
        }
        // Drawn over the picture: the marks of the revision it shows, or none.
        if (!shown[k]) continue;
        // With the text at revision 8 and the picture still at 7, entry 8 has just been stored but
        // entry 7 is drawn, so the marks fit the words on screen.
        const auto own =
            std::find_if(kept.rbegin(), kept.rend(), [&](const SquiggleEntry& e) { return e.revision == *shown[k]; });
        if (own == kept.rend()) continue;
        // A copy, because the loop below moves the items into spell_hits and the cache must keep
        // its own.
        std::vector<spell::Squiggle> list = own->list;
        for (auto& sq : list) {
            const float x0 = r.x + sq.x * s, x1 = x0 + sq.width * s;
            const float bottom = r.y + sq.bottom * s;
            const float height = sq.height * s;
            // A zigzag of 2-pixel steps, rising first, from one pixel above the line's bottom.
            const float base = bottom - 1;
            zigzag.clear();
            float x = x0;
            bool up = true;
            while (x < x1) {
                // The last step is cut at x1 and its slope kept. From 10 to 15 the steps are 2, 2
                // and 1 wide, and the last has t = 0.5 and rises 0.75 instead of 1.5.
                const float next = std::min(x + 2, x1);
                const float t = (next - x) / 2;
                const float y0 = up ? base : base - 1.5f;
                const float y1 = up ? base - 1.5f * t : base - 1.5f + 1.5f * t;
                zigzag.push_back({x, y0, next, y1});
                x = next;
                up = !up;
            }
            ui.painter.lines(zigzag, 1, colour);
            // The hit area covers the full height of the line, not just the zigzag, so pointing at
            // the word itself counts. The item is moved away here and must not be used afterwards.
            spell_hits.emplace_back(Rect{x0, bottom - height, x1 - x0, height}, std::move(sq));
        }
    }
    ui.pop_clip();
}

void App::comment_markers(Ui& ui) {
    if (!active || !comments_pane_shown) return;
    const Doc& doc = docs[*active];
    const canvas::View v = view_of(*active);
    const float s = canvas::scale(zoom);
    const Rect c = canvas_rect;
    ui.push_clip(c);
    std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>> seen;
    for (const auto& info : doc.comments) {
        if (!info.anchor) continue;
        const auto& a = *info.anchor;
        const auto key = std::make_tuple(a.page, a.x, a.y);
        // Comments anchored at the same point sit side by side: the first has dup 0, the next 1,
        // and each step of 16 is the marker's 14 plus a gap of 2.
        const auto dup = static_cast<float>(std::count(seen.begin(), seen.end(), key));
        seen.push_back(key);
        const Rect page = canvas::page_rect(v, a.page);
        const float ax = page.x + canvas::from_emu(a.x, s), ay = page.y + canvas::from_emu(a.y, s);
        // An anchor outside the canvas gets no marker; one near the edge may have its marker cut
        // by the clip.
        if (!(ax >= c.x && ax < c.x + c.w && ay >= c.y && ay < c.y + c.h)) continue;
        const Rect marker{ax + 2 + 16 * dup, ay + 1, 14, 12};
        ui.painter.fill_rrect(marker, 3, ui.color(info.done ? 9 : slot::accent));
        ui.painter.icon("comment", marker.x + 7, marker.y + 6, 9, WHITE);
    }
    ui.pop_clip();
    // The hand over a link while Ctrl is held.
    if (edit.hovered_link && ui.interaction.mods.ctrl) {
        const auto& l = *edit.hovered_link;
        ui.interaction.hit(canvas::LINK_HAND_ID, {l.x - 12, l.y - 12, 24, 24}, Cursor::Hand);
    }
}

}  // namespace tavrinel_write::app
