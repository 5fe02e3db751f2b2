/*
 * Paints the status bar and handles its clicks, and supplies the figures it shows.
 * `status_bar::frame` lays out from the right: the zoom control's width fixes where the view
 * buttons start, and that edge bounds the mode and progress text on the left and the statistics
 * beside it. The selection's statistics come from a cache on the app, are filtered by the flag
 * bits in the settings and become clickable items. The menu comes last, and what it changes shows
 * on the next pass, which it requests.
 */
#include "tavrinel-vizaza/app/bars/status_bar.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

namespace {

const Id ZOOM = Id::of("vizaza.status.zoom");
const Id ZOOM_DIALOG = Id::of("vizaza.status.zoom-dialog");
const Id VIEW = Id::of("vizaza.status.view");
const Id BAR = Id::of("vizaza.status.bar");
const Id STAT = Id::of("vizaza.status.stat");
const Id STATS_TEXT = Id::of("vizaza.status.stats");
const Id MENU = Id::of("vizaza.status.menu");
const Id RECALC = Id::of("vizaza.status.recalc");

// The position here is also the bit in `status_items` and the row in the statistics menu, so a new
// order would change what stored flags mean.
constexpr std::array<std::string_view, 6> LABELS = {"Среднее", "Количество", "Количество чисел",
                                                    "Минимум", "Максимум",   "Сумма"};

TextStyle small() {
    TextStyle s;
    s.size = 11;
    return s;
}

}  // namespace

const SelStats& App::cached_stats() {
    // The cache holds as long as the selected areas, the sheet, the edit revision and the book's
    // id and generation all match; a change in one of them reads the cells again. The returned
    // reference points into the cache, so it must not be used after `stats_cache` is reset or
    // refilled.
    const std::vector<grid::Range> areas = sel_areas();
    const std::pair state{book.id(), book.generation()};
    if (!stats_cache || stats_cache->areas != areas || stats_cache->sheet != active_sheet ||
        stats_cache->revision != edit_revision || stats_cache->book != state) {
        stats_cache = StatsCache{areas, active_sheet, edit_revision, state, selection_stats()};
        ++stats_read;
    }
    return stats_cache->stats;
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> App::filter_counts() const {
    // No result means there is nothing to report: the sheet has no filter, or its filter has no
    // condition in force.
    if (active_sheet >= filters.size() || !filters[active_sheet] || !filters[active_sheet]->any_filtered())
        return std::nullopt;
    const grid::Range& range = filters[active_sheet]->range;
    // A range of just the header row has no records. Returning here also keeps the unsigned
    // subtraction below from wrapping.
    if (range.last_row <= range.first_row) return std::pair<std::uint64_t, std::uint64_t>{0, 0};
    // The first row is the header and is not counted. For rows 0 to 10 the total is 10; with rows
    // 3, 4 and 12 hidden, two lie in the range and the result is 8 of 10.
    const std::uint64_t total = range.last_row - range.first_row;
    std::uint64_t hidden = 0;
    if (active_sheet < row_axes.size()) {
        const auto& set = row_axes[active_sheet].hidden;
        hidden = static_cast<std::uint64_t>(
            std::distance(set.lower_bound(range.first_row + 1), set.upper_bound(range.last_row)));
    }
    // Holding `hidden` to `total` keeps the unsigned difference from wrapping.
    return std::pair{total - std::min(hidden, total), total};
}

namespace status_bar {

std::string_view mode_text(const App& app) {
    // The first match wins, so the order is the priority: an open edit hides every other mode, and
    // the selection modes show when nothing above them applies. 255 in `border_draw_mode` stands
    // for no drawing.
    if (app.cell_editor) {
        if (app.cell_editor->wants_reference()) return "Укажите";
        return app.cell_editor->typing ? "Ввод" : "Правка";
    }
    if (app.name_box_editor) return "Адрес";
    if (app.find) return "Поиск";
    if (app.brush) return "Формат по образцу";
    if (app.border_draw_mode != 255) return "Рисование границ — протяните по ячейкам, Esc — выход";
    if (app.page_layout_view) return "Разметка страницы";
    if (app.page_break_preview) return "Страничный режим";
    if (app.end_mode) return "Режим End";
    if (app.selection_mode == 1) return "Расширить выделенный фрагмент";
    if (app.selection_mode == 2) return "Добавить к выделенному фрагменту";
    return READY_TEXT;
}

std::string_view shown_mode(const App& app) {
    const std::string_view mode = mode_text(app);
    // Nothing is ready while the recalculation's progress shows.
    const bool progress = (app.values_wait() || app.recalc_job) && !(app.recalc_stopped && !app.recalc_job);
    // An empty result tells `frame` to draw no mode at all. A mode other than ready still shows
    // beside the progress, and a stopped recalculation with no job running does not suppress the
    // ready text.
    return progress && mode == READY_TEXT ? std::string_view{} : mode;
}

std::string stat_number(double value) {
    // Infinity would stay infinite under division and run the loop below to its bound, so such
    // values go straight to the formatter.
    if (!std::isfinite(value)) return grid::format_ru_places(value, 10);
    int digits = 1;
    // Counts the digits before the decimal point, and the places get what is left of STAT_DIGITS.
    // 1234.5 has four, so it gets STAT_DIGITS - 4 places; 0.25 counts as one digit; a number with
    // more digits than the budget gets no places.
    for (double a = std::floor(std::fabs(value)); a >= 10 && digits < 400; a /= 10) ++digits;
    return grid::format_ru_places(value, static_cast<std::uint16_t>(std::max(STAT_DIGITS - digits, 0)));
}

std::vector<StatItem> stat_items(const SelStats& s, std::uint8_t flags, bool several) {
    std::vector<StatItem> out;
    // One cell alone gets no statistics, nor do empty cells or values still being calculated.
    if (s.count == 0 || s.waiting || !several) return out;
    const auto on = [&](int bit) { return ((flags >> bit) & 1) != 0; };
    const auto add = [&](int bit, std::string value) { out.push_back({std::string(LABELS[bit]), std::move(value)}); };
    // The test on `numbers` also guards the division. With flags 35 (bits 0, 1 and 5), four filled
    // cells and three numbers adding up to 6 give an average of 2, a count of 4 and a sum of 6;
    // with text alone, just the count remains.
    if (on(0) && s.numbers != 0) add(0, general_text(s.sum / static_cast<double>(s.numbers)));
    if (on(1)) add(1, std::to_string(s.count));
    if (on(2) && s.numbers != 0) add(2, std::to_string(s.numbers));
    if (on(3) && s.min) add(3, stat_number(*s.min));
    if (on(4) && s.max) add(4, stat_number(*s.max));
    if (on(5) && s.numbers != 0) add(5, stat_number(s.sum));
    return out;
}

void frame(App& app, Pass& pass) {
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect bar = pass.bands.status;
    if (bar.w <= 0 || bar.h <= 0) return;
    const TextStyle style = small();
    const float my = bar.y + bar.h / 2;
    ui.painter.fill_rect(bar, ui.color(colour::surface));
    ui.painter.fill_rect({bar.x, bar.y, bar.w, 1}, ui.color(colour::border));

    // 4. The zoom control first: the views and the menu's strip hang off it.
    const float right = bar.x + bar.w - 12;
    const auto zoom = ui.zoom_control(ZOOM, right, my, app.zoom);
    if (zoom.changed) app.zoom = std::clamp(zoom.zoom, MIN_ZOOM, MAX_ZOOM);
    const Rect pct{right - 38, my - 9, 38, 18};
    if (ia.hit_focusable(ZOOM_DIALOG, pct, Cursor::Hand).clicked) app.open_zoom_dialog();
    ia.name(ZOOM_DIALOG, "Масштаб…");
    const float zoom_left = right - zoom.width;
    // 78 px hold three view buttons at 26 px each, and 12 px separate them from the zoom control.
    // Everything to the left measures its room up to `x0`.
    const float x0 = zoom_left - 12 - 78;

    // 6. The strip left of the views opens the statistics menu.
    const Rect strip{bar.x, bar.y, std::max(0.f, x0 - bar.x), bar.h};
    const auto strip_hit = ia.hit_focusable(BAR, strip, Cursor::Arrow);
    ia.name(BAR, "Строка состояния");

    // 2, 3. The mode and the messages.
    float x = bar.x + 12;
    // Draws one message at the shared `x` and moves it on by the drawn width plus 16, so the
    // messages line up in call order and an absent one leaves no gap.
    const auto say = [&](std::string_view text, std::size_t ink, float max_width) {
        const std::string shown = ui.painter.fonts.elide(text, style, max_width, false);
        const float w = ui.text_width(shown, style);
        ui.painter.text_left({x, bar.y, w + 1, bar.h}, shown, style, ui.color(ink));
        x += w + 16;
    };
    const float wide = std::max(0.f, x0 - x);
    const bool recalculating = app.values_wait() || app.recalc_job;
    const bool stopped = app.recalc_stopped && !app.recalc_job;
    if (const std::string_view mode = shown_mode(app); !mode.empty()) say(mode, colour::text_secondary, wide);
    // The recalculation off the window thread: its progress and its stop,
    // or, stopped, the way to start it again.
    if (recalculating) {
        std::string line(RECALC_STOPPED_TEXT);
        if (!stopped) {
            // Values can be awaited before a job exists; the progress is then 0 of 0.
            const auto [done, total] =
                app.recalc_job ? app.recalc_job->progress() : std::pair<std::uint64_t, std::uint64_t>{};
            line = recalc_status(done, total);
        }
        // Named, so that what reads the window finds the progress.
        const float line_x = x;
        say(line, colour::text_secondary, std::max(0.f, x0 - x));
        // `say` has moved `x` past the text and its 16 px gap, so taking both off again gives the
        // width actually drawn.
        ia.label(RECALC.with("line"), {line_x, bar.y, std::max(0.f, x - line_x - 16), bar.h}, line);
        const std::string_view label = stopped ? RECALC_RESTART_BUTTON : RECALC_STOP_BUTTON;
        const float w = ui.text_width(label, style) + 16;
        // The button is left out, and cannot be clicked, when it would run into the views.
        if (x + w < x0) {
            const auto hit = ui.button(RECALC, {x, my - 10, w, 20}, label, {}, 11,
                                       tavrinel_ui::widgets::ButtonStyle::Outlined, false);
            ia.name(RECALC, label);
            if (hit.clicked) stopped ? app.restart_recalc() : app.stop_recalc();
            x += w + 16;
        }
    }
    if (auto text = app.circular_status()) say(*text, colour::danger, std::max(0.f, x0 - x));
    if (auto text = app.protection_status()) say(*text, colour::text_secondary, std::max(0.f, x0 - x));
    if (auto counts = app.filter_counts())
        say("Найдено записей: " + std::to_string(counts->first) + " из " + std::to_string(counts->second),
            colour::text_secondary, std::max(0.f, x0 - x));
    if (app.notice)
        say(app.notice->text, app.notice->error ? colour::danger : colour::text_secondary,
            std::max(0.45f * bar.w, 200.f));

    // 5. The views.
    struct View {
        const char* icon;
        const char* name;
        bool selected;
        bool layout;
        bool preview;
    };
    // If both flags are set, page layout wins, as it does in `mode_text`, so exactly one view is
    // marked as selected.
    const View views[] = {
        {"table", "Обычный режим", !app.page_layout_view && !app.page_break_preview, false, false},
        {"view-print", "Разметка страницы", app.page_layout_view, true, false},
        {"page-new", "Страничный режим", app.page_break_preview && !app.page_layout_view, false, true},
    };
    for (std::size_t i = 0; i < std::size(views); ++i) {
        const View& v = views[i];
        const float cx = x0 + 13 + 26 * static_cast<float>(i);
        const Id id = VIEW.with(i);
        const auto hit = ui.button(id, {cx - 11, my - 11, 22, 22}, {}, v.icon, 13,
                                   tavrinel_ui::widgets::ButtonStyle::Icon, v.selected);
        ia.name(id, v.name);
        if (hit.clicked && !v.selected) {
            // The open edit is stored before the view changes. Both flags are then written from
            // the chosen row, which clears the view left behind.
            app.commit_edit(0, 0);
            app.page_layout_view = v.layout;
            app.page_break_preview = v.preview;
            app.preview_page = 0;
        }
    }

    // 7. The statistics, right-aligned 24 px before the views.
    const SelStats& stats = app.cached_stats();
    const bool several = app.selection().first_row != app.selection().last_row ||
                         app.selection().first_col != app.selection().last_col || !app.extra_areas.empty();
    const std::vector<StatItem> items = stat_items(stats, app.settings.status_items, several);
    if (!items.empty()) {
        std::vector<std::string> texts;
        std::string joined;
        for (const StatItem& item : items) {
            texts.push_back(item.label + ": " + item.value);
            if (!joined.empty()) joined += "    ";
            joined += texts.back();
        }
        // Must equal the separator used in `joined`: the row's left edge comes from the width of
        // the joined text, while the items are drawn one by one with this step.
        const float gap = ui.text_width("    ", style);
        float sx = x0 - 24 - ui.text_width(joined, style);
        ia.label(STATS_TEXT, {sx, bar.y, x0 - 24 - sx, bar.h}, joined);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const float w = ui.text_width(texts[i], style);
            const Rect r{sx, bar.y, w, bar.h};
            const Id id = STAT.with(i);
            const auto hit = ia.hit_focusable(id, r, Cursor::Hand);
            ia.name(id, texts[i] + " — щелчок копирует");
            ui.painter.text_left(r, texts[i], style, ui.color(hit.hovered ? colour::text : colour::text_secondary));
            if (hit.clicked) {
                // The clipboard gets the bare value as formatted, without its label.
                pass.requests.clipboard = items[i].value;
                app.say(items[i].label + ": " + items[i].value + " — скопировано", false);
            }
            sx += w + gap;
        }
    }

    // 6, 8. The statistics menu.
    if (strip_hit.context_menu && ia.pointer) {
        const auto texts = status_menu_items(app.settings.status_items);
        std::vector<tavrinel_ui::menu::MenuItem> menu_items;
        for (const auto& t : texts) menu_items.push_back({t, {}, true, false});
        // Measured from the same items that are drawn below, so the menu's lower edge lands 2 px
        // above the bar.
        const float h = ui.menu_size(menu_items).h;
        tavrinel_ui::menu::MenuState state;
        state.x = ia.pointer->x;
        state.y = bar.y - h - 2;
        app.status_menu = state;
        // Marks the request as handled, so it does not open a menu a second time.
        ia.context_menu_at.reset();
    }
    if (app.status_menu) {
        const auto texts = status_menu_items(app.settings.status_items);
        std::vector<tavrinel_ui::menu::MenuItem> menu_items;
        for (const auto& t : texts) menu_items.push_back({t, {}, true, false});
        const auto outcome = ui.menu(MENU, *app.status_menu, menu_items);
        using Kind = tavrinel_ui::menu::MenuOutcome::Kind;
        if (outcome.kind == Kind::Chosen && outcome.index < 6) {
            // Flips the one bit: flags 35 with row 3 chosen become 43, which adds the minimum. The
            // menu stays open after a choice, so several can be changed in a row.
            app.settings.status_items = static_cast<std::uint8_t>(app.settings.status_items ^ (1u << outcome.index));
            // This ends the life of `stats` above, which nothing below reads.
            app.stats_cache.reset();
        } else if (outcome.kind == Kind::Dismissed) {
            app.status_menu.reset();
        }
        // The bar was drawn with the old flags before the menu ran, so another pass is needed to
        // show the new set.
        pass.requests.repaint = true;
    }
}

}  // namespace status_bar
}  // namespace tavrinel_vizaza::app
