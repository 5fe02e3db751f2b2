// Choosing a function to insert: the wizard's search over the catalogue by
// name and description, its categories and frame, and the insertion of the
// chosen name, with the list of recently used functions.
#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;

constexpr std::size_t RECENT_FUNCTIONS = 10;
const Id WIZARD = Id::of("vizaza.fn-wizard");
// Twelve rows of 26 pixels make the 312 that caps the list's height below; change the two
// together.
constexpr std::size_t LIST_ROWS = 12;
constexpr float CATEGORY_WIDTH = 190;
// The search text keeps at most this many bytes: every frame lower-cases it
// and looks for it in each name and description of the catalogue.
constexpr std::size_t FN_QUERY_BYTES = 1024;

}  // namespace

// Built on the first call and kept for the program's life, so the pointers that wizard_matches()
// takes into it stay valid from frame to frame.
const std::vector<book::FunctionInfo>& wizard_catalog() {
    static const std::vector<book::FunctionInfo> shared = book::function_catalog("ru-RU");
    return shared;
}

std::vector<std::string> wizard_categories(const std::vector<book::FunctionInfo>& catalog) {
    std::vector<std::string> out;
    for (const auto& f : catalog) out.push_back(f.category);
    // std::unique drops only neighbouring duplicates, so the sort has to come first; it also fixes
    // the order of the category column.
    std::ranges::sort(out);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Answers pointers into `catalog`, which must outlive them. An absent category lets every function
// through, and a blank search keeps the whole category in catalogue order.
std::vector<const book::FunctionInfo*> wizard_matches(const std::vector<book::FunctionInfo>& catalog,
                                                      std::string_view search,
                                                      const std::optional<std::string>& category) {
    const std::string query =
        tavrinel_unicode::casing::to_lower_utf8(tavrinel_unicode::props::trim_white_space(search));
    std::vector<std::pair<int, const book::FunctionInfo*>> ranked;
    for (const auto& f : catalog) {
        if (category && f.category != *category) continue;
        if (query.empty()) {
            ranked.emplace_back(0, &f);
            continue;
        }
        // A query longer than the text cannot lie inside it.
        const std::string name = tavrinel_unicode::casing::to_lower_utf8(f.name);
        // The rank is the first test that holds: 0 for a name that starts with the query, 1 for a
        // name that contains it, 2 for a description that contains it. The length test on the
        // description allows twice its bytes because lower-casing can change the byte length; it
        // spares the costly lower-casing when the query could not fit.
        if (name.starts_with(query))
            ranked.emplace_back(0, &f);
        else if (name.find(query) != std::string::npos)
            ranked.emplace_back(1, &f);
        else if (query.size() <= f.description.size() * 2 &&
                 tavrinel_unicode::casing::to_lower_utf8(f.description).find(query) != std::string::npos)
            ranked.emplace_back(2, &f);
    }
    // The sort must be stable: functions of equal rank keep their catalogue order.
    std::ranges::stable_sort(ranked, {}, &std::pair<int, const book::FunctionInfo*>::first);
    std::vector<const book::FunctionInfo*> out;
    out.reserve(ranked.size());
    for (const auto& [rank, f] : ranked) out.push_back(f);
    return out;
}

void App::open_fn_wizard() {
    fn_wizard = FnWizard{};
}

void App::remember_function(std::string_view name) {
    // Removing the name before putting it in front keeps it in the list once, as its newest entry.
    // An eleventh distinct name pushes the oldest one out.
    std::erase(recent_functions, std::string(name));
    recent_functions.insert(recent_functions.begin(), std::string(name));
    if (recent_functions.size() > RECENT_FUNCTIONS) recent_functions.resize(RECENT_FUNCTIONS);
}

void App::insert_function(std::string_view name) {
    remember_function(name);
    const std::string call = std::string(name) + "(";
    // A formula being edited receives just the call, "СУММ(" for СУММ. Otherwise the open editor
    // is dropped and "=СУММ(" is typed into the cell as new content. The closing bracket is left
    // to be typed.
    if (cell_editor && cell_editor->text.starts_with('=')) {
        cell_editor->insert(call);
        return;
    }
    cell_editor.reset();
    type_into_cell("=" + call);
}

void fn_wizard_frame(App& app, Pass& pass) {
    if (!app.fn_wizard) return;
    // The state is moved out and the member cleared for the length of the frame. It is put back
    // only if the wizard stays open, so every other way out closes it without further code.
    App::FnWizard d = std::move(*app.fn_wizard);
    app.fn_wizard.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const auto& catalog = wizard_catalog();
    // The outer maximum keeps the size from going negative in a window under 32 pixels; a window
    // 600 wide gives 568, one 1000 wide gives 720.
    const float width = std::max(0.f, std::min(720.f, pass.window.w - 32));
    const float height = std::max(0.f, std::min(520.f, pass.window.h - 32));
    std::optional<std::string> chosen;
    bool insert_now = false;
    std::size_t focus = 0;
    std::size_t match_count = 0;
    const ModalLook look{.title = "Вставка функции", .width = width, .height = height};
    // The callback draws the body and leaves its results in `d`, `chosen` and `insert_now`, which
    // are read once modal_frame has returned.
    const ModalEnd end = modal_frame(
        app, pass, WIZARD, look, focus,
        [&](ModalKit& kit) {
            // The keys first: what they change is what this frame draws.
            const std::size_t was_selected = d.selected;
            if (auto typed = take_typed(pass)) {
                const std::size_t room =
                    d.search.text.size() < FN_QUERY_BYTES ? FN_QUERY_BYTES - d.search.text.size() : 0;
                std::string_view t = *typed;
                if (t.size() > room) {
                    // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no character is
                    // split. With room for 3 bytes, "да" (4 bytes) has a continuation byte at
                    // index 3, so the cut moves to 2 and "д" is kept.
                    std::size_t cut = room;
                    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
                    t = t.substr(0, cut);
                }
                d.search.insert(t);
                d.selected = d.first = 0;
            }
            // Searched after the typed text is in and before the keys are handled, because Down
            // needs the current number of matches.
            std::vector<const book::FunctionInfo*> found = wizard_matches(catalog, d.search.text, d.category);
            for (const KeyPress& k : take_keys(pass)) {
                if (k.key == key::Up) {
                    if (d.selected > 0) --d.selected;
                } else if (k.key == key::Down) {
                    // Adding to the left side avoids found.size() - 1, which would wrap round on
                    // an empty result.
                    if (d.selected + 1 < found.size()) ++d.selected;
                } else if (const std::string was = d.search.text; edit_key(pass, d.search, k, false)) {
                    // Left and Right are taken by the field too but leave its text alone, so they
                    // neither search again nor lose the selection.
                    if (d.search.text != was) {
                        d.selected = 0;
                        found = wizard_matches(catalog, d.search.text, d.category);
                    }
                }
            }
            const Rect p = kit.panel;
            const Rect search{p.x + 20, p.y + 46, p.w - 40, 32};
            dialog_field(pass, WIZARD.with("search"), search, "Поиск функции", d.search, true, 30);
            ui.painter.icon("search", search.x + 15, search.y + 16, 14, ui.color(colour::text_muted));
            if (d.search.text.empty())
                ui.painter.text(search.x + 30, search.y + 8, "Например: сумма, среднее, дата, ВПР", TextStyle{12},
                                ui.color(colour::text_muted));

            const float top = search.y + search.h + 12;
            const auto categories = wizard_categories(catalog);
            const float column_bottom = top + std::max(0.f, p.h - 230);
            // Row 0 is "Все", which stands for no category; row i shows categories[i - 1], hence
            // the inclusive bound.
            for (std::size_t i = 0; i <= categories.size(); ++i) {
                const Rect r{p.x + 20, top + 24.f * i, CATEGORY_WIDTH, 24};
                // Categories that do not fit are left out. A panel 520 high gives 290 pixels, room
                // for "Все" and eleven categories.
                if (r.y + r.h > column_bottom) break;
                const std::string label = i == 0 ? std::string("Все") : categories[i - 1];
                const bool current = i == 0 ? !d.category : d.category == categories[i - 1];
                const Id cid = WIZARD.with("category").with(i);
                const auto hit = ia.hit_focusable(cid, r, tavrinel_ui::ui::Cursor::Hand);
                ia.name(cid, "Категория: " + label);
                if (current || hit.hovered)
                    ui.painter.fill_rrect(r, 4, ui.color(current ? colour::accent_soft : colour::hover_soft));
                ui.push_clip(r);
                ui.painter.text(r.x + 8, r.y + 4, label, TextStyle{12}, ui.color(colour::text));
                ui.pop_clip();
                if (hit.clicked) {
                    d.category = i == 0 ? std::nullopt : std::optional<std::string>(categories[i - 1]);
                    d.selected = d.first = 0;
                    // Searched again at once, so the list drawn further down already follows the
                    // click in this frame.
                    found = wizard_matches(catalog, d.search.text, d.category);
                }
            }

            // A window too low for the whole list shows the rows that fit.
            const Rect list{p.x + 20 + CATEGORY_WIDTH + 12, top, std::max(0.f, p.w - 20 - CATEGORY_WIDTH - 12 - 20),
                            std::clamp(p.h - 208, 28.f, 312.f)};
            // Works out as the list's height divided by 26, at least one row and at most
            // LIST_ROWS: a height of 312 gives 12, the smallest height of 28 gives 1.
            const std::size_t rows_shown =
                std::min(LIST_ROWS, static_cast<std::size_t>(std::max(1.f, (list.h - 26) / 26 + 1)));
            // A new search or category may have shortened the result. The details below index
            // `found` with this value, so it must be in range before they are drawn.
            d.selected = found.empty() ? 0 : std::min(d.selected, found.size() - 1);
            const std::size_t last_first = found.size() > rows_shown ? found.size() - rows_shown : 0;
            // The finite test comes before the conversion to std::size_t below, which is undefined
            // for an infinity or a NaN.
            if (ia.pointer && list.contains(ia.pointer->x, ia.pointer->y) && std::isfinite(ia.wheel_dy) &&
                std::fabs(ia.wheel_dy) > 0.5f) {
                // Rounds up, so a small turn still moves one row and a delta of 30 moves two.
                const auto rows = static_cast<std::size_t>(std::ceil(std::fabs(ia.wheel_dy) / 20));
                if (ia.wheel_dy < 0)
                    d.first = d.first > rows ? d.first - rows : 0;
                else
                    d.first = std::min(d.first + rows, last_first);
                // The wheel is consumed here, leaving no movement for whatever reads it later in
                // the frame.
                ia.wheel_dx = ia.wheel_dy = 0;
            }
            // Only a moved selection pulls the list: the wheel scrolls away from it.
            const bool moved = d.selected != was_selected;
            if (moved && d.selected < d.first) d.first = d.selected;
            // Scrolls just far enough to make the selection the last visible row: with 12 rows
            // shown from 0, selecting row 12 sets `first` to 1.
            if (moved && d.selected >= d.first + rows_shown) d.first = d.selected - (rows_shown - 1);
            ui.painter.fill_rrect(list, 4, ui.color(colour::field));
            ui.painter.stroke_rrect(list, 4, 1, ui.color(colour::border));
            if (found.empty())
                ui.painter.text_center(list, "Ничего не найдено — попробуйте другое слово", TextStyle{12},
                                       ui.color(colour::text_muted));
            for (std::size_t k = 0; k < rows_shown && d.first + k < found.size(); ++k) {
                const std::size_t row = d.first + k;
                const auto* f = found[row];
                const Rect r{list.x + 2, list.y + 2 + 26.f * k, list.w - 4, 24};
                // The identity belongs to the place on screen, not to the function: after
                // scrolling, the same id names another function.
                const Id rid = WIZARD.with("row").with(k);
                const auto hit = ia.hit_focusable(rid, r, tavrinel_ui::ui::Cursor::Hand);
                ia.name(rid, f->name);
                if (row == d.selected || hit.hovered)
                    ui.painter.fill_rrect(r, 4, ui.color(row == d.selected ? colour::accent_soft : colour::hover_soft));
                ui.push_clip(r);
                ui.painter.text(r.x + 8, r.y + 4, f->name, TextStyle{12}, ui.color(colour::text));
                ui.painter.text_right({r.x, r.y, r.w - 8, r.h}, f->category, TextStyle{11},
                                      ui.color(colour::text_muted));
                ui.pop_clip();
                // Takes effect after this row's background is painted, so the details below change
                // in this frame and the row's highlight in the next.
                if (hit.clicked) d.selected = row;
                if (hit.double_clicked) {
                    d.selected = row;
                    insert_now = true;
                }
            }
            if (!found.empty()) {
                const auto* f = found[d.selected];
                const float y = list.y + list.h + 12;
                // The clip holds one 22-pixel syntax line and two description lines of 18. In a
                // low window it shrinks, down to nothing, to stay clear of the bottom 60 pixels.
                ui.push_clip({list.x, y, list.w, std::clamp(p.y + p.h - 60 - y, 0.f, 22.f + 36)});
                ui.painter.text(list.x, y + 3, f->syntax, TextStyle{12, Weight::SemiBold}, ui.color(colour::text));
                const auto lines = ui.painter.fonts.wrap(f->description, TextStyle{12}, list.w, 2);
                for (std::size_t i = 0; i < lines.size(); ++i)
                    ui.painter.text(list.x, y + 22 + 18.f * i, lines[i], TextStyle{12},
                                    ui.color(colour::text_secondary));
                ui.pop_clip();
                // Copied on each frame with a match, so accepting the dialog inserts the function
                // whose details are shown. With no match it stays empty.
                chosen = f->name;
            }
            match_count = found.size();
            ui.painter.text(p.x + 20, p.y + p.h - 46 + 5, "Найдено функций: " + std::to_string(match_count),
                            TextStyle{12}, ui.color(colour::text_secondary));
        },
        [&]() -> std::optional<std::string> { return std::nullopt; });
    if (end == ModalEnd::Cancelled) return;
    // A double click inserts even though the modal routine still reports the dialog as open.
    if (end == ModalEnd::Open && !insert_now) {
        app.fn_wizard = std::move(d);
        return;
    }
    // Accepting with nothing found closes the wizard and inserts nothing.
    if (chosen) app.insert_function(*chosen);
}

}  // namespace tavrinel_vizaza::app
