// The four context menus: their tables, the rows each place enables or
// relabels, opening one and choosing an item.
#include "tavrinel-vizaza/app/panels/context.h"

#include <algorithm>
#include <array>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

using namespace cmd;

const std::array<CtxRow, 19> CELLS_MENU = {{
    {"Вырезать", "Ctrl+X", Cut{}},
    {"Копировать", "Ctrl+C", Copy{}},
    {"Вставить", "Ctrl+V", Paste{}},
    {"Специальная вставка…", "Ctrl+Alt+V", PasteSpecial{}},
    {"", "", std::nullopt},
    {"Вставить…", "Ctrl++", CellsDialog{true}},
    {"Удалить…", "Ctrl+−", CellsDialog{false}},
    {"Очистить содержимое", "Delete", ClearContents{}},
    {"", "", std::nullopt},
    {"Сортировка по возрастанию", "", Sort{true}},
    {"Сортировка по убыванию", "", Sort{false}},
    {"Фильтр", "Ctrl+Shift+L", Filter{}},
    {"Фильтр по значению ячейки", "", FilterByCell{}},
    {"Объединить ячейки", "", MergeCenter{}},
    {"Формат ячеек…", "Ctrl+1", FormatCells{}},
    {"", "", std::nullopt},
    {"Вставить примечание", "Shift+F2", Note{}},
    {"Удалить примечание", "", DeleteNote{}},
    {"Ссылка…", "Ctrl+K", Link{}},
}};

constexpr std::array<CtxRow, 12> lines_menu(bool rows) {
    return {{
        {"Вырезать", "Ctrl+X", Cut{}},
        {"Копировать", "Ctrl+C", Copy{}},
        {"Вставить", "Ctrl+V", Paste{}},
        {"", "", std::nullopt},
        {rows ? "Вставить строки" : "Вставить столбцы", "", rows ? Cmd(InsertRows{}) : Cmd(InsertColumns{})},
        {rows ? "Удалить строки" : "Удалить столбцы", "", rows ? Cmd(DeleteRows{}) : Cmd(DeleteColumns{})},
        {"Очистить содержимое", "Delete", ClearContents{}},
        {"", "", std::nullopt},
        {rows ? "Высота строки…" : "Ширина столбца…", "", OpenSizeDialog{rows}},
        {rows ? "Автоподбор высоты строки" : "Автоподбор ширины столбца", "", AutoFit{rows}},
        {"Скрыть", "", Hide{rows}},
        {"Показать", "", Unhide{rows}},
    }};
}

const std::array<CtxRow, 12> ROWS_MENU = lines_menu(true);
const std::array<CtxRow, 12> COLUMNS_MENU = lines_menu(false);

const std::array<CtxRow, 11> TAB_MENU = {{
    {"Вставить лист", "", InsertSheet{}},
    {"Удалить", "", DeleteSheet{}},
    {"Переименовать", "", RenameSheet{}},
    {"Создать копию", "", CopySheet{}},
    {"Переместить влево", "", MoveSheet{0}},
    {"Переместить вправо", "", MoveSheet{1}},
    {"", "", std::nullopt},
    {"Скрыть", "", HideSheet{}},
    {"Показать скрытые листы", "", ShowVizaza{}},
    {"", "", std::nullopt},
    {"Выделить все ячейки", "Ctrl+A", std::nullopt},
}};

// The rows that the place relabels or enables, by their index in the table.
constexpr std::size_t MERGE_ROW = 13, FILTER_ROW = 11, NOTE_ROW = 16, DELETE_NOTE_ROW = 17;
constexpr std::size_t TAB_DELETE = 1, TAB_LEFT = 4, TAB_RIGHT = 5, TAB_HIDE = 7, TAB_SHOW = 8;
// The row without a command that selects the whole sheet, as Ctrl+A does.
constexpr std::size_t TAB_SELECT_ALL = 10;

}  // namespace

std::span<const CtxRow> ctx_table(std::uint8_t place) {
    switch (place) {
        case CTX_CELLS:
            return CELLS_MENU;
        case CTX_ROWS:
            return ROWS_MENU;
        case CTX_COLUMNS:
            return COLUMNS_MENU;
        default:
            return TAB_MENU;
    }
}

std::vector<CtxItem> App::ctx_items(std::uint8_t place) const {
    const std::span<const CtxRow> table = ctx_table(place);
    std::vector<CtxItem> out;
    out.reserve(table.size());
    for (const CtxRow& row : table) {
        if (row.label.empty())
            out.push_back({true, false, {}, {}});
        else
            out.push_back({false, row.command.has_value(), std::string(row.label), std::string(row.shortcut)});
    }
    if (place == CTX_TAB) {
        const std::vector<std::uint32_t> visible = visible_vizaza();
        const auto at = std::find(visible.begin(), visible.end(), active_sheet);
        const bool listed = at != visible.end();
        out[TAB_DELETE].enabled = out[TAB_HIDE].enabled = visible.size() >= 2;
        out[TAB_LEFT].enabled = listed && at != visible.begin();
        out[TAB_RIGHT].enabled = listed && at + 1 != visible.end();
        out[TAB_SHOW].enabled = visible.size() < book.sheet_count();
        for (std::size_t i = 0; i < table.size(); ++i)
            if (!table[i].command && !out[i].separator) out[i].enabled = i == TAB_SELECT_ALL;
        return out;
    }
    const grid::Range area = selection();
    if (place == CTX_CELLS) {
        if (merge_at(area.first_row, area.first_col)) {
            out[MERGE_ROW].label = "Отменить объединение";
            out[MERGE_ROW].enabled = true;
        } else {
            out[MERGE_ROW].enabled = area.first_row != area.last_row || area.first_col != area.last_col;
        }
        if (active_sheet < filters.size() && filters[active_sheet]) out[FILTER_ROW].label = "Снять фильтр";
        const Cell active = active_cell();
        const bool note = book.comment(active_sheet, active.row, active.col).has_value();
        if (note) out[NOTE_ROW].label = "Изменить примечание";
        out[DELETE_NOTE_ROW].enabled = note;
    }
    return out;
}

void App::open_ctx(std::uint8_t place, std::uint32_t value, std::optional<std::pair<float, float>> at, float fallback_x,
                   float fallback_y) {
    CtxMenu menu{.place = place, .value = value};
    menu.items = ctx_items(place);
    const auto [x, y] = at.value_or(std::pair{fallback_x, fallback_y});
    menu.x = x;
    menu.y = y;
    if (!at) {
        for (std::size_t i = 0; i < menu.items.size(); ++i)
            if (!menu.items[i].separator && menu.items[i].enabled) {
                menu.focused = true;
                menu.focus = i;
                break;
            }
    }
    ctx_menu = std::move(menu);
}

void App::choose_ctx(std::size_t index, Requests& requests) {
    if (!ctx_menu) return;
    const CtxMenu menu = std::move(*ctx_menu);
    ctx_menu.reset();
    const std::span<const CtxRow> table = ctx_table(menu.place);
    if (index >= table.size() || index >= menu.items.size() || !menu.items[index].enabled) return;
    if (table[index].command)
        run(*table[index].command, requests);
    else if (menu.place == CTX_TAB)
        select_whole_sheet();
    requests.repaint = true;
}

void App::select_whole_sheet() {
    extra_areas.clear();
    walk.reset();
    anchor = {0, 0};
    cursor = {LAST_ROW, LAST_COL};
}

namespace {

const tavrinel_ui::ui::Id CTX_MENU = tavrinel_ui::ui::Id::of("vizaza.context-menu");

void menu_frame(App& app, Pass& pass) {
    CtxMenu& open = *app.ctx_menu;
    std::vector<tavrinel_ui::menu::MenuItem> items;
    items.reserve(open.items.size());
    for (const CtxItem& i : open.items)
        items.push_back(i.separator ? tavrinel_ui::menu::MenuItem::line()
                                    : tavrinel_ui::menu::MenuItem{i.label, i.shortcut, i.enabled, false});
    tavrinel_ui::menu::MenuState state;
    state.x = open.x;
    state.y = open.y;
    if (open.focused) state.highlight = open.focus;
    const auto outcome = pass.ui.menu(CTX_MENU.with(open.place), state, items);
    open.focused = state.highlight.has_value();
    open.focus = state.highlight.value_or(0);
    using Kind = tavrinel_ui::menu::MenuOutcome::Kind;
    if (outcome.kind == Kind::Dismissed) {
        app.ctx_menu.reset();
        pass.requests.repaint = true;
    } else if (outcome.kind == Kind::Chosen) {
        app.choose_ctx(outcome.index, pass.requests);
        pass.requests.repaint = true;
    }
}

}  // namespace

void context_layer(App& app, Pass& pass) {
    auto& ia = pass.ui.interaction;
    if (ia.context_menu_at && ia.context_menu_at->keyboard && !ia.focused_id() && !app.cell_editor &&
        !app.modal_open()) {
        const Cell at = app.active_cell();
        const auto box = app.cell_rect(at.row, at.col);
        const float x = box ? box->x : 200, y = box ? box->y + box->height : 200;
        app.open_ctx(CTX_CELLS, 0, std::nullopt, x, y);
        ia.context_menu_at.reset();
    }
    if (app.ctx_menu) menu_frame(app, pass);
}

}  // namespace tavrinel_vizaza::app
