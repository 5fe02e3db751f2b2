/*
 * Runs the command palette: gathers commands, functions and visible sheets as entries, ranks them
 * against a typed query, and draws and runs the choice. The command and function lists and their
 * lower-cased keys are built once and kept, while sheets are gathered afresh for each search. On
 * each frame the typed text, the clipboard and the keys change the query first, then results
 * ranks, and then the rows are drawn. The palette is open exactly while app.command_search holds a
 * value, which toggle sets and frame takes out and puts back.
 */
#include "tavrinel-vizaza/app/ribbon/palette.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/ribbon/menu_rows.h"
#include "tavrinel-vizaza/app/ribbon/table.h"
#include "tavrinel-vizaza/bridge/functions.h"

namespace tavrinel_vizaza::app::cmd_palette {

namespace {

namespace key = tavrinel_platform::key;
namespace utf = tavrinel_unicode::utf;
using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::ui::Id;

// Works on whole code points, so that score_key can step by character. One character may lower to
// several, so positions in the result need not match the source.
std::u32string lowered(std::string_view text) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < text.size()) tavrinel_unicode::casing::append_lower(out, utf::next_utf8(text, pos));
    return out;
}

// Counts the no-break space too, which often arrives with pasted text.
bool is_space(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0xA0;
}

bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Commands the ribbon shows only as fixed controls or in the File view.
struct Further {
    std::string_view label, hint, icon;
    Cmd command;
};
const std::vector<Further>& further() {
    static const std::vector<Further> list = {
        {"Полужирный", "Главная › Шрифт", "bold", cmd::Bold{}},
        {"Курсив", "Главная › Шрифт", "italic", cmd::Italic{}},
        {"Подчёркнутый", "Главная › Шрифт", "underline", cmd::Underline{}},
        {"Зачёркнутый", "Главная › Шрифт", {}, cmd::Strikethrough{}},
        {"Увеличить размер шрифта", "Главная › Шрифт", {}, cmd::FontSizeStep{true}},
        {"Уменьшить размер шрифта", "Главная › Шрифт", {}, cmd::FontSizeStep{false}},
        {"Перенести текст", "Главная › Выравнивание", {}, cmd::WrapText{}},
        {"Увеличить отступ", "Главная › Выравнивание", "indent", cmd::Indent{true}},
        {"Уменьшить отступ", "Главная › Выравнивание", "outdent", cmd::Indent{false}},
        {"Формат ячеек…", "Главная › Ячейки", {}, cmd::FormatCells{}},
        {"Создать книгу", "Файл", "new", cmd::NewBook{}},
        {"Открыть…", "Файл", "open", cmd::Open{}},
        {"Сохранить", "Файл", "save", cmd::Save{}},
        {"История версий", "Файл", "history", cmd::VersionHistory{}},
        {"Сохранить как…", "Файл", "save", cmd::SaveAs{}},
        {"Сохранить как CSV", "Файл", "download", cmd::SaveCsv{}},
        {"Печать", "Файл", "print", cmd::Print{}},
        {"Экспорт в PDF…", "Файл", "download", cmd::ExportPdf{}},
        {"Сведения о книге", "Файл", {}, cmd::FileInfo{}},
        {"Параметры", "Файл", "settings", cmd::OpenOptions{}},
    };
    return list;
}

// A ribbon label loses its drop-down mark; an ellipsis stays, as the menus
// show it.
std::string without_arrow(std::string_view label) {
    // The mark includes the space before it, so "Вставить ▾" becomes "Вставить" with no trailing
    // blank.
    constexpr std::string_view ARROW = " ▾";
    while (label.ends_with(ARROW)) label.remove_suffix(ARROW.size());
    return std::string(label);
}

// The command entries do not change while the program runs.
const std::vector<Entry>& command_entries() {
    static const std::vector<Entry> list = [] {
        std::vector<Entry> out;
        // Label and command together decide a duplicate; hint and icon do not. The first one added
        // stays, so the order of the calls below decides which hint is shown.
        const auto add = [&](std::string label, std::string hint, std::string_view icon, const Cmd& command) {
            for (const Entry& e : out)
                if (e.label == label && Cmd::eq(std::get<Cmd>(e.action), command)) return;
            out.push_back({std::move(label), std::move(hint), command, icon});
        };
        const auto& tabs = ribbon::tabs();
        for (const ribbon::Place& p : ribbon::places()) {
            // The fixed groups come below, with the further commands.
            const auto& item = tabs[p.tab].groups[p.group].items[p.item];
            if (item.kind != ribbon::Kind::Large && item.kind != ribbon::Kind::Column &&
                item.kind != ribbon::Kind::Split && item.kind != ribbon::Kind::Menu)
                continue;
            const std::string hint =
                std::string(tabs[p.tab].name) + " › " + std::string(tabs[p.tab].groups[p.group].label);
            // A pop-up joins with the rows of its menu; the others add nothing.
            if (const auto* opens = std::get_if<cmd::RibbonMenu>(&p.command)) {
                // On the arrow half of a control the item's own label names the button; otherwise
                // the label of the place does. The button's name then ends the hint of each row in
                // its menu.
                const std::string button = without_arrow(p.arrow ? item.label : p.label);
                for (const MenuRow& row : menu_rows(opens->menu.kind))
                    add(std::string(row.label), hint + " › " + button, row.icon, row.command);
                continue;
            }
            if (p.arrow) continue;
            add(without_arrow(p.label), hint, p.icon, p.command);
        }
        // These come last, so a command that the ribbon already gave under the same label keeps
        // its ribbon hint.
        for (const Further& f : further()) add(std::string(f.label), std::string(f.hint), f.icon, f.command);
        return out;
    }();
    return list;
}

}  // namespace

namespace {

// The query lower-cased, without the spaces around it.
std::u32string query_key(std::string_view query) {
    // Only the outer spaces go. A space inside the query stays and must be found in the text like
    // any other character. A query of blanks alone ends up empty, which callers treat as matching
    // everything.
    std::u32string q = lowered(query);
    while (!q.empty() && is_space(q.back())) q.pop_back();
    std::size_t start = 0;
    while (start < q.size() && is_space(q[start])) ++start;
    return q.substr(start);
}

// A lower-cased text against a non-empty query key.
std::uint32_t score_key(std::u32string_view t, std::u32string_view q) {
    // Finds the query's characters in order, gaps allowed, each time at the earliest place after
    // the last one. A word start earns 3, a character right after the previous match 2, any other
    // 1. In "формат ячеек", "фя" scores 3 + 3 = 6, "фо" 3 + 2 = 5 and "фр" 3 + 1 = 4. As each
    // match earns at least 1, a total of 0 means no match, which is why an empty query must not
    // come here.
    std::uint32_t total = 0;
    std::size_t p = 0;
    std::optional<std::size_t> previous;
    for (const char32_t c : q) {
        const std::size_t g = t.find(c, p);
        if (g == std::u32string::npos) return 0;
        const char32_t before = g > 0 ? t[g - 1] : U' ';
        if (g == 0 || before == U' ' || before == U'(' || before == U'«' || before == U'›')
            total += 3;
        else
            total += previous && g == *previous + 1 ? 2 : 1;
        previous = g;
        p = g + 1;
    }
    return total;
}

// An entry's label and its hint with the label, lower-cased once.
struct Keys {
    std::u32string label, full;
};
Keys keys_of(const Entry& e) {
    return {lowered(e.label), lowered(e.hint + " " + e.label)};
}

std::uint32_t rank(const Keys& k, std::u32string_view q) {
    if (q.empty()) return 1;
    const std::uint32_t s1 = score_key(k.label, q), s2 = score_key(k.full, q);
    // A match that needs the hint loses a point, so an equal match in the label alone wins. For
    // "Печать" under "Файл", "пе" scores 5 by label and 4 with the hint, so 5 counts. A lone
    // letter from the middle of a hint word falls from 1 to 0 and is not listed. The test for 0
    // keeps the unsigned value from wrapping.
    return std::max(s1, s2 > 0 ? s2 - 1 : 0);
}

}  // namespace

// Scores one text by itself, without the hint; a blank query gives 1, the same as in rank.
std::uint32_t score(std::string_view text, std::string_view query) {
    const std::u32string q = query_key(query);
    return q.empty() ? 1 : score_key(lowered(text), q);
}

namespace {

// The catalogue does not change while the program runs either.
const std::vector<Entry>& function_entries() {
    static const std::vector<Entry> list = [] {
        std::vector<Entry> out;
        const auto catalog = book::function_catalog("ru-RU");
        // The command names a function by its place in the catalogue.
        const std::size_t n = std::min<std::size_t>(catalog.size(), UINT16_MAX + 1);
        for (std::size_t i = 0; i < n; ++i)
            out.push_back({catalog[i].name, "Функция · " + catalog[i].category,
                           Cmd{cmd::InsertFunctionAt{static_cast<std::uint16_t>(i)}}, "assist"});
        return out;
    }();
    return list;
}

}  // namespace

namespace {

// Built on each call, because names and visibility can change while the program runs. The entry
// holds the sheet's number, not its position in the list.
std::vector<Entry> sheet_entries(const App& app) {
    std::vector<Entry> out;
    for (const std::uint32_t sheet : app.visible_vizaza())
        out.push_back({"Лист «" + app.book.sheet_name(sheet) + "»", "Перейти к листу", GoToSheet{sheet}, "table"});
    return out;
}

// The commands' and functions' keys, lowered once for every keystroke after.
const std::vector<Keys>& fixed_keys() {
    // Commands first, then functions: results turns a position in this list back into an entry, so
    // the order must match there.
    static const std::vector<Keys> keys = [] {
        std::vector<Keys> out;
        for (const Entry& e : command_entries()) out.push_back(keys_of(e));
        for (const Entry& e : function_entries()) out.push_back(keys_of(e));
        return out;
    }();
    return keys;
}

}  // namespace

std::vector<Entry> entries(const App& app) {
    std::vector<Entry> out = command_entries();
    const auto& functions = function_entries();
    out.insert(out.end(), functions.begin(), functions.end());
    const auto sheets = sheet_entries(app);
    out.insert(out.end(), sheets.begin(), sheets.end());
    return out;
}

std::vector<Entry> results(const App& app, std::string_view query) {
    const auto& commands = command_entries();
    const auto& functions = function_entries();
    const auto& keys = fixed_keys();
    std::vector<Entry> sheets = sheet_entries(app);
    const std::u32string q = query_key(query);
    // One numbering covers all three lists. With 200 commands and 300 functions, 150 is a command,
    // 250 is function 50 and 503 is sheet 3.
    std::vector<std::pair<std::size_t, std::uint32_t>> ranked;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (const std::uint32_t s = rank(keys[i], q); s > 0) ranked.emplace_back(i, s);
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (const std::uint32_t s = rank(keys_of(sheets[i]), q); s > 0) ranked.emplace_back(keys.size() + i, s);
    // The sort must be stable: equal scores keep commands before functions before sheets. With a
    // blank query everything scores 1, so the list simply shows the first entries in that order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<Entry> out;
    for (std::size_t r = 0; r < ranked.size() && r < MAX_RESULTS; ++r) {
        // Each index appears once in ranked, so a sheet's entry can be moved out; commands and
        // functions are copied because their lists are kept.
        const std::size_t i = ranked[r].first;
        if (i < commands.size())
            out.push_back(commands[i]);
        else if (i < keys.size())
            out.push_back(functions[i - commands.size()]);
        else
            out.push_back(std::move(sheets[i - keys.size()]));
    }
    return out;
}

void run_entry(App& app, const Entry& entry, Requests& requests) {
    // Closes the palette before running, so that whatever the command does to command_search is
    // not wiped afterwards.
    app.command_search.reset();
    if (const auto* c = std::get_if<Cmd>(&entry.action))
        app.run(*c, requests);
    else
        app.switch_sheet(std::get<GoToSheet>(entry.action).sheet);
    requests.repaint = true;
}

void toggle(App& app) {
    // A cell edit in progress is committed first, whether the palette is about to open or close.
    app.commit_edit(0, 0);
    if (app.command_search)
        app.command_search.reset();
    else
        app.command_search = App::CommandSearch{};
}

float card_width(float window_width) {
    // Leaves 24 on either side of the centred card until it reaches 640: a window of 500 gives
    // 452, one of 1000 gives 640.
    return std::min(window_width - 48, 640.0f);
}

namespace {

void append_query(std::string& query, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t c = utf::next_utf8(text, pos);
        // A tab or an escape code typed with letters is no part of a query.
        if (is_control(c)) continue;
        // The limit is in bytes, and the character is measured before it is added, so none is cut
        // in half. The first one that does not fit ends the whole insertion.
        if (query.size() + (pos - at) > MAX_QUERY_BYTES) return;
        utf::append_utf8(query, c);
    }
}

// Pops continuation bytes until a lead byte or an ASCII byte has gone: for "й", stored as D0 B9,
// B9 goes and the loop goes on, then D0 ends it.
void drop_last(std::string& query) {
    while (!query.empty()) {
        const auto byte = static_cast<unsigned char>(query.back());
        query.pop_back();
        if ((byte & 0xC0) != 0x80) return;
    }
}

}  // namespace

void frame(App& app, Pass& pass) {
    if (!app.command_search) return;
    // The state leaves the app here and returns only on the last line, so each return in between
    // closes the palette and drops the query.
    App::CommandSearch state = std::move(*app.command_search);
    app.command_search.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    const Rect& window = pass.window;
    const Id palette_id = Id::of("vz-palette");
    const bool outside = ia.block(palette_id.with("outside"), window).clicked;
    if (outside) {
        pass.requests.repaint = true;
        return;
    }
    ui.painter.fill_rect(window, ui.color(colour::shadow));

    // Text made up of control codes alone leaves the selection where it is; real input sends it
    // back to the first row, since the results change.
    bool printable = false;
    for (std::size_t pos = 0; pos < ia.text.size() && !printable;)
        printable = !is_control(utf::next_utf8(ia.text, pos));
    if (printable) {
        append_query(state.query, ia.text);
        state.selected = 0;
    }
    ia.text.clear();
    if (ia.clipboard) {
        std::string_view pasted = *ia.clipboard;
        // Only the first line of a paste is used; without a line break, find gives npos and the
        // whole text is kept.
        pasted = pasted.substr(0, pasted.find('\n'));
        if (pasted.ends_with('\r')) pasted.remove_suffix(1);
        append_query(state.query, pasted);
        state.selected = 0;
        ia.clipboard.reset();
    }
    bool enter = false;
    // Takes all the keys out of the frame's input, so code that runs later in the frame does not
    // see them.
    for (const auto& k : std::exchange(ia.keys, {})) {
        // The letter й sits on the Q key of the Russian layout, so Alt+Q closes the palette in
        // both layouts.
        const bool alt_q = k.alt && !k.ctrl && (k.key == 'q' || k.key == 'Q' || k.key == U'й' || k.key == U'Й');
        if (alt_q || (k.key == key::Escape)) {
            pass.requests.repaint = true;
            return;
        }
        if (k.key == key::Enter) {
            // Enter is only noted, because the results for this frame's query do not exist yet.
            enter = true;
        } else if (k.key == key::Backspace) {
            drop_last(state.query);
            state.selected = 0;
        } else if (k.key == key::Up) {
            if (state.selected > 0) --state.selected;
        } else if (k.key == key::Down) {
            // May run past the end, as the number of results is still unknown; it is clamped once
            // they are found.
            ++state.selected;
        }
    }

    const auto found = results(app, state.query);
    // With 5 results a selection of 5 becomes 4. With none, the count is taken as 1, so the limit
    // is 0 and the subtraction cannot wrap.
    state.selected = std::min(state.selected, std::max<std::size_t>(found.size(), 1) - 1);
    const float width = card_width(window.w);
    // At least one row's height is kept for the message shown when nothing is found; 432 is twelve
    // rows of 36. Three results give 116, and a card 168 high.
    const float list = std::min(static_cast<float>(std::max<std::size_t>(found.size(), 1)) * 36, 432.0f) + 8;
    const Rect card{std::round((window.w - width) / 2), std::round(window.h / 7), width, 44 + list + 8};
    ia.hit(palette_id, card, Cursor::Arrow);
    ui.painter.shadow(card, 14, 10, 30, {16, 24, 40, 0x40});
    ui.painter.fill_rrect(card, 14, ui.color(colour::surface));
    ui.painter.stroke_rrect(card, 14, 1, ui.color(colour::border));

    const TextStyle field{15, Weight::Regular};
    ui.painter.icon("search", card.x + 23, card.y + 22, 18, ui.color(colour::text_muted));
    ia.text_field(palette_id.with("field"), {card.x, card.y, card.w, 44}, FIELD_NAME, state.query);
    const float line_h = ui.painter.fonts.line_height(field);
    const float ty = card.y + 22 - line_h / 2;
    float end = card.x + 40;
    if (state.query.empty()) {
        ui.painter.text(card.x + 40, ty, PLACEHOLDER, field, ui.color(colour::text_muted));
    } else {
        ui.painter.push_clip({card.x + 40, card.y, card.w - 52, 44});
        end = ui.painter.text(card.x + 40, ty, state.query, field, ui.color(colour::text));
        ui.painter.pop_clip();
    }
    // The caret follows the end of the drawn text but stops at the right edge of the clip above
    // when the query is longer than the field.
    ui.painter.fill_rect({std::min(end + 1, card.x + card.w - 12), card.y + 22 - 9, 1, 18}, ui.color(colour::text));
    ui.painter.fill_rect({card.x, card.y + 43, card.w, 1}, ui.color(colour::border));

    std::optional<std::size_t> chosen;
    const TextStyle label{13, Weight::Regular};
    const TextStyle hint{12, Weight::Regular};
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Rect row{card.x + 6, card.y + 48 + 36 * static_cast<float>(i), card.w - 12, 36};
        // The id comes from the row's position, so the same id stands for another entry once the
        // query changes.
        const Id id = palette_id.with(static_cast<long long>(i));
        const auto h = ia.hit_focusable(id, row, Cursor::Hand);
        ia.name(id, found[i].label);
        ia.set_role(id, tavrinel_ui::ui::Role::ListItem);
        const bool selected = i == state.selected;
        if (selected)
            ui.painter.fill_rrect(row, 6, ui.color(colour::brand_soft));
        else if (h.hovered)
            ui.painter.fill_rrect(row, 6, ui.color(colour::hover_soft));
        if (!found[i].icon.empty())
            ui.painter.icon(found[i].icon, row.x + 19, row.y + 18, 16,
                            ui.color(selected ? colour::brand : colour::text_secondary));
        // The label gets at most 55% of the row and the hint what the drawn label leaves. In a row
        // 628 wide, a label drawn 100 wide leaves 628 - 40 - 100 - 24 = 464; a negative rest
        // becomes 0.
        const float label_box = 0.55f * row.w;
        const std::string shown = ui.painter.fonts.elide(found[i].label, label, label_box, false);
        const float drawn = ui.text_width(shown, label);
        ui.painter.text_left({row.x + 40, row.y, label_box, 36}, shown, label, ui.color(colour::text));
        const float room = std::max(0.0f, row.w - 40 - drawn - 24);
        const std::string where = ui.painter.fonts.elide(found[i].hint, hint, room, false);
        ui.painter.text_right({row.x, row.y, row.w - 12, 36}, where, hint, ui.color(colour::text_secondary));
        if (h.clicked) chosen = i;
    }
    if (found.empty())
        ui.painter.text_left({card.x + 20, card.y + 48, card.w - 40, 36}, NOTHING_FOUND, hint,
                             ui.color(colour::text_muted));
    // Enter wins over a click in the same frame. The choice runs only after all the rows are
    // drawn, and the selection is a valid index because found is not empty.
    if (enter && !found.empty()) chosen = state.selected;
    if (chosen) {
        run_entry(app, found[*chosen], pass.requests);
        return;
    }
    app.command_search = std::move(state);
}

}  // namespace tavrinel_vizaza::app::cmd_palette
