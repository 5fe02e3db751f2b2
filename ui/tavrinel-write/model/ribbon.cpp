/*
 * Fits the groups of a ribbon tab to the window width, and holds the constant tables of the ten
 * tabs with the rules that dim their buttons. The tables nest: a tab is a span of groups, a group
 * a span of items, a column a span of small buttons, and buttons pair an action with a check. A
 * group's priority feeds relayout, which keeps no state between calls. tab and tab_title share one
 * row lookup, so content and title agree for the same index.
 */
#include "tavrinel-write/model/ribbon.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tavrinel_write::ribbon {

// Starts with every group at full width, collapses groups until the sum fits, then hands out what
// is left. With A (full 100, collapsed 40, priority 3, growth 50) and B (100, 40, priority 5,
// growth 0) the total is 202: width 150 collapses A, giving 142, and the spare 8 goes to nobody;
// width 230 collapses nothing and A grows by 28.
std::vector<GroupFit> relayout(float width, std::span<const GroupSize> groups) {
    std::vector<GroupFit> fits(groups.size());
    float total = 0;
    for (const GroupSize& group : groups) total += group.full_width;
    total += 2;
    // Lowest priority first; of equal ones the rightmost, so a tab shrinks from its end.
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Comparing the indexes on a tie makes this a total order, so the result does not depend on
    // std::sort being unstable and stays the same from frame to frame.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (groups[a].priority != groups[b].priority) return groups[a].priority < groups[b].priority;
        return a > b;
    });
    // Stops at the first fit, so the groups of highest priority keep their full width longest. If
    // the sum is still too wide with everything collapsed, spare below is negative and nothing
    // grows. A NaN width never compares as fitting, so it collapses all groups.
    for (std::size_t i : order) {
        if (width >= total) break;
        fits[i].collapsed = true;
        total -= groups[i].full_width - groups[i].collapsed_width;
    }
    float spare = width - total;
    // Growth follows the same order as collapsing, so among open groups the one of lowest priority
    // takes its extra first, up to its limit, and later ones share the remainder.
    for (std::size_t i : order) {
        if (spare <= 0) break;
        if (fits[i].collapsed || groups[i].growth <= 0) continue;
        float growth = groups[i].growth;
        // A NaN growth passes the test above and takes all the spare that is left.
        float extra = std::isnan(spare) || std::isnan(growth) ? spare : std::min(spare, growth);
        fits[i].extra = extra;
        spare -= extra;
    }
    return fits;
}

}  // namespace tavrinel_write::ribbon

namespace tavrinel_write::ribbon {

namespace {

// The payload is stored as the std::uint8_t alternative, which on_table relies on when it reads a
// menu number.
constexpr RibbonAction run(std::uint8_t tag, std::uint8_t value = 0) {
    return {tag, value};
}
// Stores the float alternative, needed for tags 2 and 3. Writing run(3, 1) instead would leave a
// small integer in the payload, and a reader asking for a float would not find it.
constexpr RibbonAction zoom(std::uint8_t tag, float value) {
    return {tag, value};
}
// Tag 28 with a menu's number as payload; on_table singles out menu 14 among these.
constexpr RibbonAction choice(std::uint8_t menu) {
    return run(28, menu);
}
// Tag 0 makes both overloads of enabled return false. A large item has no such test here.
constexpr RibbonAction PLACEHOLDER = run(0);
constexpr RibbonCheck NEVER{};
// Check kinds and action tags are numbered separately: the ruler button runs tag 15 but is checked
// by kind 8.
constexpr RibbonCheck shows(std::uint8_t kind, std::uint8_t argument = 0) {
    return {kind, argument};
}

// HOME
constexpr SmallButton clipboard_column[] = {
    {run(18), "Вырезать", "cut", NEVER, false},
    {run(19), "Копировать", "copy", NEVER, false},
    {PLACEHOLDER, "Формат по образцу", "format-painter", NEVER, false},
};
// Column and RibbonGroup hold spans, not copies, so buttons and items must live in named arrays of
// static lifetime; a temporary list would leave the span dangling.
constexpr RibbonItem clipboard[] = {Large{"Вставить", "paste", false, NEVER, run(20)}, Column{clipboard_column}};
// Font{} carries no data, so this group has nothing to edit here except its label, icon and
// priority.
constexpr RibbonItem font[] = {Font{}};
constexpr RibbonItem paragraph[] = {Paragraph{}};
constexpr RibbonItem styles[] = {Styles{}};
constexpr SmallButton editing_column[] = {
    {run(25), "Найти", "search", NEVER, false},
    {run(25), "Заменить", "replace", NEVER, false},
    {run(24), "Выделить", "select", NEVER, false},
};
constexpr RibbonItem editing[] = {Column{editing_column}};
// By these priorities relayout collapses styles (3), editing (4) and paragraph (8) first. Font and
// clipboard tie at 9, and font goes before clipboard because it stands further right.
constexpr RibbonGroup home[] = {
    {"Буфер обмена", "paste", clipboard, 9},  {"Шрифт", "bold", font, 9},
    {"Абзац", "align-left", paragraph, 8},    {"Стили", "palette", styles, 3},
    {"Редактирование", "search", editing, 4},
};

// INSERT
constexpr SmallButton pages_column[] = {
    {run(13), "Пустая страница", "new", NEVER, false},
    {run(12), "Разрыв страницы", "view-print", NEVER, false},
};
constexpr RibbonItem pages[] = {Large{"Титульная страница", "page-new", true, NEVER, PLACEHOLDER},
                                Column{pages_column}};
// Tags 22 and 23 satisfy on_table, so both buttons are dim while the caret is outside a table.
constexpr SmallButton tables_column[] = {
    {run(22), "Не разрывать строку", "table", shows(0), false},
    {run(23), "Повторять заголовок", "table", shows(1), false},
};
// The caret's table: its rows and columns, merging, deleting it.
constexpr SmallButton table_edit_column[] = {
    {choice(14), "Строки и столбцы", "table", NEVER, true},
    {run(41, 7), "Объединить ячейки", "columns", NEVER, false},
    {run(41, 6), "Удалить таблицу", "trash", NEVER, false},
};
// The buttons of both columns need the caret in a table. The large one opens menu 13, which
// on_table does not match, so a table can be asked for from anywhere.
constexpr RibbonItem tables[] = {Large{"Таблица", "table", true, NEVER, choice(13)}, Column{tables_column},
                                 Column{table_edit_column}};
constexpr RibbonItem illustrations[] = {
    Large{"Рисунки", "image", true, NEVER, choice(8)},
    Large{"Фигуры", "shapes", true, NEVER, PLACEHOLDER},
    Large{"Диаграмма", "chart", false, NEVER, PLACEHOLDER},
};
constexpr SmallButton links_column[] = {
    {run(8), "Ссылка", "link", NEVER, false},
    {run(9), "Закладка", "footnote", NEVER, false},
    {PLACEHOLDER, "Перекрёстная ссылка", "replace", NEVER, false},
};
constexpr RibbonItem links[] = {Column{links_column}};
constexpr RibbonItem comment[] = {Large{"Примечание", "comment", false, NEVER, run(10)}};
constexpr SmallButton header_footer_column[] = {
    {choice(4), "Верхний", "header", NEVER, true},
    {choice(5), "Нижний", "header", NEVER, true},
    {choice(6), "Номер страницы", "list-numbers", NEVER, true},
};
// Shared by the insert and header_footer tabs, so a change here shows in both.
constexpr RibbonItem header_footer_items[] = {Column{header_footer_column}};
constexpr RibbonItem text_box[] = {Large{"Надпись", "text-box", true, NEVER, PLACEHOLDER}};
constexpr RibbonItem symbols[] = {
    Large{"Формула", "symbol", true, NEVER, PLACEHOLDER},
    Large{"Символ", "symbol", false, NEVER, run(14)},
};
// Two ties here: symbols collapse before the text box (both 3), and comments before links (both
// 6). Tables, at 8, stay open longest.
constexpr RibbonGroup insert[] = {
    {"Страницы", "page-new", pages, 5},         {"Таблицы", "table", tables, 8},
    {"Иллюстрации", "image", illustrations, 7}, {"Ссылки", "link", links, 6},
    {"Примечания", "comment", comment, 6},      {"Колонтитулы", "header", header_footer_items, 4},
    {"Текст", "text-box", text_box, 3},         {"Символы", "symbol", symbols, 3},
};

// DESIGN
constexpr RibbonItem themes[] = {Large{"Темы", "palette", true, NEVER, PLACEHOLDER}};
constexpr RibbonItem document_formats[] = {DocumentFormats{}};
constexpr RibbonItem page_background[] = {
    Large{"Цвет страницы", "palette", true, NEVER, PLACEHOLDER},
    Large{"Границы", "margins", false, NEVER, PLACEHOLDER},
};
constexpr RibbonGroup design[] = {
    {"Темы", "palette", themes, 6},
    {"Форматирование документа", "palette", document_formats, 4},
    {"Фон страницы", "view-print", page_background, 5},
};

// LAYOUT
constexpr RibbonItem page_setup[] = {
    Large{"Поля", "margins", true, NEVER, choice(0)},      Large{"Ориентация", "orientation", true, NEVER, choice(1)},
    Large{"Размер", "view-print", true, NEVER, choice(2)}, Large{"Колонки", "columns", true, NEVER, choice(3)},
    Large{"Разрывы", "page-new", true, NEVER, choice(12)},
};
// The hyphenation button, tag 27 with check kind 9, is repeated in proofing_column; keep the two
// in step so that both show the same state.
constexpr SmallButton layout_paragraph_column[] = {
    {run(31), "Отступы и интервалы…", "indent", NEVER, false},
    {run(27), "Расстановка переносов", "text-box", shows(9), false},
};
constexpr RibbonItem layout_paragraph[] = {Column{layout_paragraph_column}};
// Menu 9 and tag 40 also serve the picture tab, under the same wrapping label but another label
// for tag 40.
constexpr RibbonItem arrange[] = {
    Large{"Обтекание", "image", true, NEVER, choice(9)},
    Large{"Положение", "shapes", false, NEVER, run(40)},
};
constexpr RibbonGroup layout[] = {
    {"Параметры страницы", "margins", page_setup, 8},
    {"Абзац", "indent", layout_paragraph, 6},
    {"Упорядочить", "shapes", arrange, 4},
};

// REFERENCES
constexpr RibbonItem contents[] = {
    Large{"Оглавление", "toc", true, NEVER, PLACEHOLDER},
    Small{PLACEHOLDER, "Обновить таблицу", "redo", NEVER, false},
};
constexpr SmallButton footnotes_column[] = {
    {PLACEHOLDER, "Концевая сноска", "footnote", NEVER, false},
    {PLACEHOLDER, "Следующая сноска", "chevron-down", NEVER, true},
};
constexpr RibbonItem footnotes[] = {Large{"Вставить сноску", "footnote", false, NEVER, run(30)},
                                    Column{footnotes_column}};
constexpr RibbonItem captions[] = {Large{"Вставить название", "text-box", false, NEVER, PLACEHOLDER}};
constexpr RibbonGroup references[] = {
    {"Оглавление", "toc", contents, 7},
    {"Сноски", "footnote", footnotes, 6},
    {"Названия", "image", captions, 4},
};

// REVIEW
constexpr SmallButton proofing_column[] = {
    {run(27), "Расстановка переносов", "text-box", shows(9), false},
    {run(11), "Статистика", "list-numbers", NEVER, false},
};
constexpr RibbonItem proofing[] = {Large{"Орфография", "spell", false, NEVER, run(26)}, Column{proofing_column}};
// Small stands directly in the item list, unlike the SmallButton entries of a column, so the
// overload of enabled without a caret argument decides its state.
constexpr RibbonItem comments[] = {
    Large{"Создать примечание", "comment", false, NEVER, run(10)},
    Small{run(7), "Показать примечания", "panel-right", shows(7), false},
};
constexpr SmallButton resolve_column[] = {
    {choice(10), "Принять", "check", NEVER, true},
    {choice(11), "Отклонить", "close", NEVER, true},
};
constexpr SmallButton walk_column[] = {
    {run(38), "Назад", "chevron-up", NEVER, false},
    {run(39), "Далее", "chevron-down", NEVER, false},
};
// Tag 37 is paired with check kind 13, so the large button can show as selected; accepting and
// rejecting open menus 10 and 11, while the walk buttons run at once.
constexpr RibbonItem tracking[] = {
    Large{"Исправления", "track-changes", false, shows(13), run(37)},
    Column{resolve_column},
    Column{walk_column},
};
constexpr RibbonItem compare[] = {Large{"Сравнить", "columns", true, NEVER, PLACEHOLDER}};
constexpr RibbonItem protect[] = {Large{"Ограничить редактирование", "lock", false, NEVER, PLACEHOLDER}};
constexpr RibbonGroup review[] = {
    {"Правописание", "spell", proofing, 7},
    {"Примечания", "comment", comments, 6},
    {"Исправления", "track-changes", tracking, 8},
    {"Сравнение", "columns", compare, 5},
    {"Защита", "lock", protect, 3},
};

// VIEW
constexpr RibbonItem modes[] = {
    Large{"Режим чтения", "view-read", false, shows(3, 0), run(4, 0)},
    Large{"Разметка страницы", "view-print", false, shows(3, 1), run(4, 1)},
    Large{"Веб-документ", "view-web", false, shows(3, 2), run(4, 2)},
};
// Tags 5 and 6 equal their check kinds by coincidence of numbering; the ruler's 15 and 8 show that
// one cannot be derived from the other.
constexpr SmallButton show_column[] = {
    {run(15), "Линейка", "ruler", shows(8), false},
    {run(5), "Навигация", "panel-left", shows(5), false},
    {run(6), "Стили", "panel-right", shows(6), false},
};
constexpr RibbonItem show[] = {Column{show_column}};
constexpr SmallButton zoom_column[] = {
    {zoom(3, 1.0f), "100 %", "view-print", NEVER, false},
    {zoom(2, -0.25f), "Уменьшить", "zoom-out", NEVER, false},
};
constexpr RibbonItem zooming[] = {Large{"Масштаб", "zoom-in", false, NEVER, zoom(2, 0.25f)}, Column{zoom_column}};
// The check's argument must repeat the action's payload, or choosing one theme would mark another
// button. The codes 0, 1 and 255 are those of the menu's theme commands; no button carries 2, the
// code settings give for "hc".
constexpr RibbonItem interface_theme[] = {
    Large{"Светлая", "theme", false, shows(4, 0), run(1, 0)},
    Large{"Тёмная", "theme", false, shows(4, 1), run(1, 1)},
    Large{"Как в системе", "settings", false, shows(4, 255), run(1, 255)},
};
constexpr RibbonItem window[] = {
    Large{"Новый документ", "new", false, NEVER, run(17)},
    Large{"Палитра команд", "search", false, NEVER, run(16)},
};
constexpr RibbonGroup view[] = {
    {"Режимы", "view-print", modes, 7}, {"Показ", "ruler", show, 8},
    {"Масштаб", "zoom-in", zooming, 6}, {"Тема интерфейса", "theme", interface_theme, 9},
    {"Окно", "new", window, 4},
};

// SCRIPTS
constexpr RibbonItem scripts_items[] = {
    Large{"Редактор скриптов", "script", false, NEVER, PLACEHOLDER},
    Large{"Запустить", "chevron-down", true, NEVER, PLACEHOLDER},
};
constexpr RibbonItem macros[] = {Large{"Записать макрос", "record", false, NEVER, PLACEHOLDER}};
constexpr RibbonGroup scripts[] = {
    {"Скрипты", "script", scripts_items, 7},
    {"Макросы", "record", macros, 6},
};

// HEADER_FOOTER
constexpr SmallButton go_column[] = {
    {run(34), "Перейти к верхнему", "chevron-up", NEVER, false},
    {run(35), "Перейти к нижнему", "chevron-down", NEVER, false},
};
constexpr RibbonItem go[] = {Column{go_column}};
constexpr SmallButton options_column[] = {
    {run(32), "Особый для первой страницы", "page-new", shows(11), false},
    {run(33), "Разные для чётных и нечётных", "columns", shows(12), false},
};
constexpr RibbonItem options[] = {Column{options_column}};
constexpr RibbonItem close_items[] = {Large{"Закрыть окно колонтитулов", "close", false, NEVER, run(36)}};
// Closing has the highest priority, 9, so the way out of header editing is the last group to
// collapse.
constexpr RibbonGroup header_footer[] = {
    {"Колонтитулы", "header", header_footer_items, 8},
    {"Переходы", "chevron-down", go, 6},
    {"Параметры", "settings", options, 7},
    {"Закрыть", "close", close_items, 9},
};

// PICTURE
constexpr RibbonItem picture_size[] = {Large{"Размер и положение…", "margins", false, NEVER, run(40)}};
constexpr RibbonItem picture_arrange[] = {Large{"Обтекание", "image", true, NEVER, choice(9)}};
constexpr RibbonGroup picture[] = {
    {"Размер", "image", picture_size, 8},
    {"Упорядочить", "shapes", picture_arrange, 7},
};

// Points at the public tab constants instead of repeating their spans, so a tab reached by name
// and by index is the same table.
struct TabRow {
    std::string_view title;
    const RibbonTab* groups;
};

}  // namespace

// A constexpr variable would normally be private to its source file; the extern declarations in
// ribbon.h give these ten external linkage. They must therefore stay outside the unnamed
// namespaces and after that include.
constexpr RibbonTab HOME = home;
constexpr RibbonTab INSERT = insert;
constexpr RibbonTab DESIGN = design;
constexpr RibbonTab LAYOUT = layout;
constexpr RibbonTab REFERENCES = references;
constexpr RibbonTab REVIEW = review;
constexpr RibbonTab VIEW = view;
constexpr RibbonTab SCRIPTS = scripts;
constexpr RibbonTab HEADER_FOOTER = header_footer;
constexpr RibbonTab PICTURE = picture;

namespace {

// A row's position is the tab index the App uses. Too many rows fail to compile, but a missing one
// would be filled with a null groups pointer that tab then dereferences, so keep the row count
// equal to TAB_COUNT.
constexpr TabRow tab_rows[TAB_COUNT] = {
    {"Главная", &HOME},
    {"Вставка", &INSERT},
    {"Дизайн", &DESIGN},
    {"Макет", &LAYOUT},
    {"Ссылки", &REFERENCES},
    {"Рецензирование", &REVIEW},
    {"Вид", &VIEW},
    {"Скрипты", &SCRIPTS},
    {"Колонтитулы", &HEADER_FOOTER},
    {"Формат рисунка", &PICTURE},
};

// Must be the position of the SCRIPTS row above; inserting or moving a row before it means
// changing this number.
constexpr std::size_t SCRIPTS_INDEX = 7;

// Index 9 gives the picture row, while 10 and above fall back to row 7, so the reference is always
// to an existing row.
const TabRow& row_of(std::size_t index) {
    return tab_rows[index < TAB_COUNT ? index : SCRIPTS_INDEX];
}

}  // namespace

// Returns a span by value; the groups it refers to are constants that live for the whole run.
RibbonTab tab(std::size_t index) {
    return *row_of(index).groups;
}

std::string_view tab_title(std::size_t index) {
    return row_of(index).title;
}

// get_if gives null for a float payload, hence the test of value before it is read. Tag 28 counts
// with payload 14 alone: choice(14) is true and choice(13) false, while tag 41 counts with any
// payload.
bool on_table(const RibbonAction& action) {
    const auto* value = std::get_if<std::uint8_t>(&action.payload);
    return action.tag == 22 || action.tag == 23 || action.tag == 41 || (action.tag == 28 && value && *value == 14);
}

// The placeholder test comes first, so tag 0 is off even inside a table. With the caret outside
// one, run(22) is off and run(19) stays on.
bool enabled(const SmallButton& button, bool caret_in_table) {
    if (button.action.tag == 0) return false;
    if (on_table(button.action)) return caret_in_table;
    return true;
}

// No caret is considered, so a table action placed in a Small would not be dimmed outside a table.
bool enabled(const Small& item) {
    return item.action.tag != 0;
}

// Builds a new string that owns its text, so the label need not outlive the call.
std::string placeholder_tooltip(std::string_view label) {
    std::string text(label);
    text += " (Появится в версии 1.0)";
    return text;
}

}  // namespace tavrinel_write::ribbon
