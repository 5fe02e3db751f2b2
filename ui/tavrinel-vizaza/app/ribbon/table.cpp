/*
 * Holds the ribbon's content as data: tabs made of groups, groups of items, and items that either
 * act themselves or carry a list of controls. Small builder functions shape the entries, and build
 * writes the whole table, then makes a second pass that turns pop-up names into commands. tabs
 * builds it on first use and hands out the same table from then on. places flattens it into one
 * row per pressable part, and label_of searches those rows to get from a command back to its
 * label.
 */
#include "tavrinel-vizaza/app/ribbon/table.h"

namespace tavrinel_vizaza::app::ribbon {

namespace {

// Fills the command field where there is no command to give yet. For openers build replaces it
// with the pop-up their menu names; on the column, font, alignment and number items it stays, and
// places makes no row for those items themselves.
const Cmd POPUP = cmd::RibbonMenu{};

// A single press target that runs its command. Menu and controls stay empty. Entries that pass a
// glyph leave the icon empty, so a button shows one or the other.
Item large(std::string_view label, std::string_view icon, Cmd command, std::string_view glyph = {}) {
    return Item{Kind::Large, label, icon, glyph, command, {}, {}};
}

// The whole button opens the pop-up, so it has no command of its own. The name in menu is what
// build resolves, and it must be one that popup_of knows.
Item menu_button(std::string_view label, std::string_view icon, std::string_view menu) {
    return Item{Kind::Menu, label, icon, {}, POPUP, menu, {}};
}

// Two targets in one item: the main part runs command, the arrow opens menu. Since the single
// command field is taken by the main part, the arrow's command is not stored here; places creates
// it from the menu name.
Item split(std::string_view label, std::string_view icon, Cmd command, std::string_view menu,
           std::string_view glyph = {}) {
    return Item{Kind::Split, label, icon, glyph, command, menu, {}};
}

// The empty menu at the end is what marks a plain command. build tells the two sorts of control
// apart by that field alone, so a button given a menu name would lose its command there.
Control button(std::string_view label, std::string_view icon, Cmd command) {
    return Control{label, icon, {}, command, {}};
}

// The counterpart of button: a non-empty menu with a placeholder command. Before build's second
// pass it names no particular pop-up.
Control opener(std::string_view label, std::string_view icon, std::string_view menu) {
    return Control{label, icon, {}, POPUP, menu};
}

// A container: its own label, icon and menu are empty and only the controls can be pressed. The
// table gives a column one to three of them. The list is taken by value and moved into the item.
Item column(std::vector<Control> buttons) {
    return Item{Kind::Column, {}, {}, {}, POPUP, {}, std::move(buttons)};
}

// For groups with a hand-set layout: the row counts from 0 at the top, and dx is the distance from
// the group's left edge. The arguments put the position first, but Control stores it last and in
// the order face, dx, width, row, so the two orders must not be mixed up when a field is added.
Control fixed(Face face, std::uint8_t row, float dx, float width, std::string_view label, std::string_view icon,
              std::string_view glyph, Cmd command, std::string_view menu = {}) {
    return Control{label, icon, glyph, command, menu, face, dx, width, row};
}

// Three rows with offsets worked out by hand. In the top row the name combo covers 0 to 112, the
// size combo 116 to 168, and the two size steps start at 172 and 200. In the bottom row an arrow
// begins where its main part ends: 0 + 26 = 26, 42 + 26 = 68, 84 + 26 = 110. Moving or widening a
// main part means moving its arrow, and what follows, by the same amount. Both halves share a
// label and differ in command and menu.
Item font_group() {
    return Item{Kind::Font,
                {},
                {},
                {},
                POPUP,
                {},
                {
                    fixed(Face::Combo, 0, 0, 112, "Шрифт", {}, {}, POPUP, "FontName"),
                    fixed(Face::Combo, 0, 116, 52, "Кегль", {}, {}, POPUP, "FontSize"),
                    fixed(Face::Square, 0, 172, 26, "Увеличить кегль", {}, "A+", cmd::FontSizeStep{true}),
                    fixed(Face::Square, 0, 200, 26, "Уменьшить кегль", {}, "A−", cmd::FontSizeStep{false}),
                    fixed(Face::Square, 1, 0, 26, "Полужирный", "bold", {}, cmd::Bold{}),
                    fixed(Face::Square, 1, 28, 26, "Курсив", "italic", {}, cmd::Italic{}),
                    fixed(Face::Square, 1, 56, 26, "Подчёркнутый", "underline", {}, cmd::Underline{}),
                    fixed(Face::Square, 1, 84, 26, "Зачёркнутый", {}, "S", cmd::Strikethrough{}),
                    fixed(Face::SplitMain, 2, 0, 26, "Границы", {}, "▦", cmd::Borders{3}),
                    fixed(Face::Arrow, 2, 26, 13, "Границы", "chevron-down", {}, POPUP, "Borders"),
                    fixed(Face::SplitMain, 2, 42, 26, "Цвет заливки", "highlighter", {}, cmd::FillColor{}),
                    fixed(Face::Arrow, 2, 68, 13, "Цвет заливки", "chevron-down", {}, POPUP, "FillColor"),
                    fixed(Face::SplitMain, 2, 84, 26, "Цвет текста", {}, "A", cmd::FontColor{}),
                    fixed(Face::Arrow, 2, 110, 13, "Цвет текста", "chevron-down", {}, POPUP, "TextColor"),
                }};
}

// The numbers in the commands follow the command's own coding, not the order on screen: vertical
// alignment runs 1, 2, 0 for top, middle, bottom, while horizontal runs 1, 2, 3 for left, centre,
// right. The squares of the first two rows share the offsets 0, 28 and 56, so they line up in
// columns, and the next block starts at 90 in both. The merge button keeps its full name as label,
// which is what places reports, and a shorter wording as glyph.
Item alignment_group() {
    return Item{Kind::Alignment,
                {},
                {},
                {},
                POPUP,
                {},
                {
                    fixed(Face::Square, 0, 0, 26, "По верхнему краю", {}, {}, cmd::AlignVertical{1}),
                    fixed(Face::Square, 0, 28, 26, "По середине", {}, {}, cmd::AlignVertical{2}),
                    fixed(Face::Square, 0, 56, 26, "По нижнему краю", {}, {}, cmd::AlignVertical{0}),
                    fixed(Face::Small, 0, 90, 0, "Перенести текст", {}, {}, cmd::WrapText{}),
                    fixed(Face::Square, 1, 0, 26, "По левому краю", "align-left", {}, cmd::AlignHorizontal{1}),
                    fixed(Face::Square, 1, 28, 26, "По центру", "align-center", {}, cmd::AlignHorizontal{2}),
                    fixed(Face::Square, 1, 56, 26, "По правому краю", "align-right", {}, cmd::AlignHorizontal{3}),
                    fixed(Face::Square, 1, 90, 26, "Уменьшить отступ", "outdent", {}, cmd::Indent{false}),
                    fixed(Face::Square, 1, 118, 26, "Увеличить отступ", "indent", {}, cmd::Indent{true}),
                    fixed(Face::SplitMain, 2, 0, 0, "Объединить и поместить в центре", {}, "Объединить и в центр",
                          cmd::MergeCenter{}),
                    fixed(Face::Arrow, 2, 0, 18, "Объединить", {}, {}, POPUP, "MergeMenu"),
                }};
}

// The preset buttons carry ordinary spreadsheet format codes: under "0%" the value 0.25 shows as
// 25%, and "#,##0.00" groups thousands and keeps two decimals. The three squares of the middle row
// end at 100 and the two wider ones below at 102, so both rows come out nearly equal. The top
// entry is an opener despite its Small face, because it has a menu name.
Item number_group() {
    return Item{Kind::Number,
                {},
                {},
                {},
                POPUP,
                {},
                {
                    fixed(Face::Small, 0, 0, 0, "Формат числа", {}, {}, POPUP, "NumberFormat"),
                    fixed(Face::Square, 1, 0, 32, "Денежный", {}, "₽", cmd::NumberFormat{"#,##0.00 ₽"}),
                    fixed(Face::Square, 1, 34, 32, "Процентный", {}, "%", cmd::NumberFormat{"0%"}),
                    fixed(Face::Square, 1, 68, 32, "Формат с разделителями", {}, "000", cmd::NumberFormat{"#,##0.00"}),
                    fixed(Face::Square, 2, 0, 50, "Увеличить разрядность", {}, ",0→,00", cmd::Decimals{true}),
                    fixed(Face::Square, 2, 52, 50, "Уменьшить разрядность", {}, ",00→,0", cmd::Decimals{false}),
                }};
}

// Positions in these lists are the numbers used elsewhere: ribbon_tab, the ids and the stored
// widths all refer to a tab or group by its index. Inserting or moving an entry renumbers those
// after it. The order also decides which label wins in label_of when a command appears more than
// once.
std::vector<Tab> build() {
    // A tab is its name and its groups; a group is its title, an icon and its items. The group's
    // icon is the one its button shows when the group is folded, separate from the icons of the
    // items inside.
    std::vector<Tab> t = {
        {"Главная",
         {
             {"Буфер обмена",
              "paste",
              {split("Вставить", "paste", cmd::Paste{}, "PasteMenu"),
               column({button("Вырезать", "cut", cmd::Cut{}), button("Копировать", "copy", cmd::Copy{}),
                       button("Формат по образцу", "format-painter", cmd::FormatPainter{})})}},
             {"Шрифт", "bold", {font_group()}},
             {"Выравнивание", "align-left", {alignment_group()}},
             {"Стили",
              "palette",
              {column({opener("Условный формат", "palette", "ConditionalFormat"),
                       opener("Форматировать как таблицу", "table", "TableStyles"),
                       opener("Стили ячеек", "palette", "CellStyles")})}},
             {"Число", "symbol", {number_group()}},
             {"Ячейки",
              "columns",
              {column({opener("Вставить", "plus", "InsertMenu"), opener("Удалить", "minus", "DeleteMenu"),
                       opener("Формат", "settings", "CellsFormatMenu")})}},
             {"Редактирование",
              "search",
              {split("Автосумма", {}, cmd::AutoSum{"СУММ"}, "AutoSumMenu", "∑"),
               column({opener("Заполнить", {}, "FillMenu"), opener("Очистить", {}, "ClearMenu"),
                       opener("Найти и выделить", {}, "FindSelect")})}},
         }},
        {"Вставка",
         {
             {"Таблицы", "table", {menu_button("Таблица", "table", "TableStyles")}},
             {"Ссылки", "link", {large("Ссылка", "link", cmd::Link{})}},
             {"Примечания", "comment", {large("Примечание", "comment", cmd::Note{})}},
             {"Функции", "symbol", {large("Функция", {}, cmd::InsertFunction{}, "fx")}},
             {"Текст",
              "header",
              {large("Колонтитулы", "header", cmd::OpenHeaderFooter{}),
               large("Сумма прописью", "text-box", cmd::AmountInWords{})}},
             {"Символы", "symbol", {menu_button("Символ", "symbol", "Symbols")}},
         }},
        {"Разметка страницы",
         {
             {"Параметры страницы",
              "margins",
              {menu_button("Поля", "margins", "Margins"), menu_button("Ориентация", "orientation", "Orientation"),
               menu_button("Размер", "page-new", "PaperSize"), menu_button("Область печати", "print", "PrintArea"),
               menu_button("Разрывы", "page-new", "PageBreaks"), large("Печать", "print", cmd::Print{})}},
             {"Вписать",
              "zoom-out",
              {column({opener("Ширина", {}, "FitWidth"), opener("Высота", {}, "FitHeight"),
                       opener("Масштаб печати", {}, "PrintScale")})}},
             {"Параметры листа",
              "table",
              {column({button("Сетка: показывать", {}, cmd::Gridlines{}),
                       button("Сетка: печатать", {}, cmd::PrintGridlines{})}),
               column({button("Заголовки: показывать", {}, cmd::Headings{}),
                       button("Заголовки: печатать", {}, cmd::PrintHeadings{})})}},
         }},
        {"Формулы",
         {
             {"Итоги по выделению",
              "symbol",
              {large("Вставить функцию", {}, cmd::InsertFunction{}, "fx"),
               large("Сумма", {}, cmd::AutoSum{"СУММ"}, "∑"), large("Среднее", {}, cmd::AutoSum{"СРЗНАЧ"}, "x̄"),
               column({button("Максимум", {}, cmd::AutoSum{"МАКС"}), button("Минимум", {}, cmd::AutoSum{"МИН"}),
                       button("Количество чисел", {}, cmd::AutoSum{"СЧЁТ"})})}},
             {"Библиотека функций",
              "list-numbers",
              {column({opener("Последние", {}, "FunctionLibrary 0"), opener("Финансовые", {}, "FunctionLibrary 1"),
                       opener("Логические", {}, "FunctionLibrary 2")}),
               column({opener("Текстовые", {}, "FunctionLibrary 3"), opener("Дата и время", {}, "FunctionLibrary 4"),
                       opener("Ссылки и массивы", {}, "FunctionLibrary 5")}),
               column({opener("Математические", {}, "FunctionLibrary 6"),
                       opener("Другие функции", {}, "FunctionLibrary 7")})}},
             {"Зависимости формул",
              "select",
              {column({button("Влияющие ячейки", {}, cmd::TracePrecedents{}),
                       button("Зависимые ячейки", {}, cmd::TraceDependents{}),
                       button("Убрать стрелки", {}, cmd::RemoveArrows{})}),
               large("Вычислить формулу", "zoom-in", cmd::EvaluateFormula{}),
               column({button("Показать формулы", {}, cmd::ShowFormulas{}),
                       button("Проверка наличия ошибок", {}, cmd::OpenErrorCheck{}),
                       button("Циклические ссылки", {}, cmd::CircularReferences{})}),
               large("Окно контрольного значения", "view-read", cmd::ToggleWatchWindow{}),
               large("Граф зависимостей", "select", cmd::DependencyGraph{})}},
         }},
        {"Данные",
         {
             {"Сортировка и фильтр",
              "list-numbers",
              {large("По возрастанию", {}, cmd::Sort{true}, "А→Я"), large("По убыванию", {}, cmd::Sort{false}, "Я→А"),
               large("Фильтр", "chevron-down", cmd::Filter{}), large("Сортировка", "list-numbers", cmd::SortDialog{}),
               column({button("Очистить", {}, cmd::ClearFilter{}), button("Повторить", {}, cmd::ReapplyFilter{}),
                       button("Дополнительно", {}, cmd::AdvancedFilter{})})}},
             {"Работа с данными",
              "columns",
              {large("Проверка данных", "check", cmd::DataValidation{}),
               column({button("Обвести неверные данные", {}, cmd::CircleInvalid{}),
                       button("Удалить обводку", {}, cmd::ClearCircles{}),
                       button("Мгновенное заполнение", {}, cmd::FlashFill{})}),
               large("Удалить дубликаты", "columns", cmd::RemoveDuplicates{}),
               large("Текст по столбцам", "columns", cmd::TextToColumns{}),
               column(
                   {button("Консолидация", {}, cmd::Consolidate{}), button("Очистить данные", {}, cmd::CleanData{})})}},
             {"Прогноз",
              "assist",
              {menu_button("Анализ «что если»", "assist", "WhatIf"),
               column({button("Поиск решения", {}, cmd::Solver{})})}},
             {"Структура", "list-numbers", {menu_button("Структура", "list-numbers", "OutlineMenu")}},
             {"Обмен данными",
              "download",
              {column({button("Из текста/CSV…", "open", cmd::ImportText{}),
                       button("Сохранить как CSV", "download", cmd::SaveCsv{}),
                       button("Открыть CSV или xlsx…", "open", cmd::Open{})})}},
         }},
        {"Рецензирование",
         {
             {"Правописание",
              "spell",
              {large("Орфография", "spell", cmd::Spelling{}),
               large("Статистика книги", "list-numbers", cmd::WorkbookStats{})}},
             {"Сравнение", "columns", {large("Сравнить книги", "columns", cmd::CompareBooks{})}},
             {"Специальные возможности",
              "user",
              {large("Проверить специальные возможности", "user", cmd::Accessibility{})}},
             {"Примечания",
              "comment",
              {large("Создать примечание", "comment", cmd::Note{}),
               column({button("Удалить примечание", "trash", cmd::DeleteNote{}),
                       button("Предыдущее примечание", "chevron-up", cmd::NoteStep{false}),
                       button("Следующее примечание", "chevron-down", cmd::NoteStep{true})}),
               column({button("Показать все примечания", "comment", cmd::ShowAllNotes{})})}},
             {"Защита",
              "lock",
              {large("Защитить лист", "lock", cmd::ProtectSheet{}),
               large("Защитить книгу", "lock", cmd::ProtectWorkbook{}),
               large("Разрешить изменение диапазонов", "table", cmd::AllowEditRanges{})}},
         }},
        {"Вид",
         {
             {"Режимы просмотра",
              "view-print",
              {column({button("Разметка страницы", {}, cmd::PageLayoutView{}),
                       button("Страничный режим", {}, cmd::PageBreakPreview{}),
                       button("Разрывы страниц", {}, cmd::PageBreaks{})})}},
             {"Показ",
              "table",
              {column({button("Сетка", "table", cmd::Gridlines{}), button("Строка формул", {}, cmd::FormulaBar{}),
                       button("Заголовки", "header", cmd::Headings{})})}},
             {"Тема интерфейса",
              "theme",
              {column({button("Светлая", "theme", cmd::SetTheme{0}), button("Тёмная", "theme", cmd::SetTheme{1}),
                       button("Высокий контраст", "theme", cmd::SetTheme{2})})}},
             {"Масштаб",
              "zoom-in",
              {large("Масштаб", "zoom-in", cmd::ZoomDialog{}), large("100 %", "view-print", cmd::Zoom{1.0f}),
               column({button("Крупнее", "zoom-in", cmd::ZoomBy{0.1f}),
                       button("Мельче", "zoom-out", cmd::ZoomBy{-0.1f}),
                       button("Масштаб по выделению", {}, cmd::ZoomToSelection{})})}},
             {"Печать",
              "print",
              {column({button("Задать область печати", {}, cmd::SetPrintArea{}),
                       button("Убрать область печати", {}, cmd::ClearPrintArea{}),
                       button("Печать…", "print", cmd::Print{})}),
               column({button("Вставить разрыв страницы", {}, cmd::InsertPageBreak{}),
                       button("Удалить разрыв страницы", {}, cmd::RemovePageBreak{}),
                       button("Сбросить разрывы", {}, cmd::ResetPageBreaks{})})}},
             {"Окно",
              "panel-left",
              {column({button("Закрепить области", {}, cmd::FreezePanes{}),
                       button("Закрепить верхнюю строку", {}, cmd::FreezeAt{1, 0}),
                       button("Закрепить первый столбец", {}, cmd::FreezeAt{0, 1})}),
               column({button("Разделить", "columns", cmd::Split{}),
                       button("Фокусная ячейка", "select", cmd::FocusCell{}),
                       button("Навигация", "panel-right", cmd::ToggleNavigator{})})}},
         }},
    };
    // An opener's command names the pop-up it opens.
    for (Tab& tab : t)
        for (Group& group : tab.groups)
            for (Item& item : group.items) {
                // Split items are passed over on purpose: their command belongs to the main part,
                // and overwriting it would make a press on Paste open its menu instead of pasting.
                if (item.kind == Kind::Menu) item.command = cmd::RibbonMenu{popup_of(item.menu)};
                // Covers columns and the hand-laid groups alike, since both keep their parts in
                // controls. Combos and arrows are resolved here through the same menu field; for
                // items without controls the loop does nothing.
                for (Control& c : item.controls)
                    if (!c.menu.empty()) c.command = cmd::RibbonMenu{popup_of(c.menu)};
            }
    return t;
}

}  // namespace

// Built on the first call, and initialised once even if threads race to it. The table is const and
// lives until the program ends, so references to its groups and items can be kept between frames.
const std::vector<Tab>& tabs() {
    static const std::vector<Tab> table = build();
    return table;
}

// An unknown name falls back to the default menu instead of failing, so a misspelt entry would
// show as the wrong pop-up and not as an error. The name is passed on whole, including a number
// after a space as in "FunctionLibrary 3".
format::Menu popup_of(std::string_view name) {
    // Every name of the table is a pop-up's (a table test reads them all).
    return format::menu_named(name).value_or(format::Menu{});
}

// Rows come out in table order: tab, group, item, then the parts of the item. A row holds the
// three indexes, the control's index if it is one, a flag for a split item's arrow, and then
// label, icon, command and menu. The first group gives five: two for the split button at item 0,
// told apart by the flag, and three for the column at item 1, with control indexes 0 to 2.
std::vector<Place> places() {
    std::vector<Place> out;
    const auto& t = tabs();
    for (std::size_t ti = 0; ti < t.size(); ++ti)
        for (std::size_t gi = 0; gi < t[ti].groups.size(); ++gi)
            for (std::size_t ii = 0; ii < t[ti].groups[gi].items.size(); ++ii) {
                const Item& item = t[ti].groups[gi].items[ii];
                // The kinds that can be pressed themselves. A split item's main row gets an empty
                // menu, because pressing that part opens nothing; the menu name goes to the
                // arrow's row below.
                if (item.kind == Kind::Large || item.kind == Kind::Menu || item.kind == Kind::Split)
                    out.push_back({ti, gi, ii, std::nullopt, false, item.label, item.icon, item.command,
                                   item.kind == Kind::Split ? std::string_view() : item.menu});
                if (item.kind == Kind::Split)
                    out.push_back({ti, gi, ii, std::nullopt, true, item.label, item.icon,
                                   cmd::RibbonMenu{popup_of(item.menu)}, item.menu});
                // Empty for the kinds handled above, so an item yields rows either for itself or
                // for its controls. Arrows in the hand-laid groups are controls of their own:
                // their index identifies them and the flag stays false.
                for (std::size_t ci = 0; ci < item.controls.size(); ++ci) {
                    const Control& c = item.controls[ci];
                    out.push_back({ti, gi, ii, ci, false, c.label, c.icon, c.command, c.menu});
                }
            }
    return out;
}

// Walks the rows from the start and returns the first match, so a command placed twice goes by its
// earlier label: cmd::Note gives "Примечание" from the second tab, not "Создать примечание" from
// the sixth. A command that is not on the ribbon gives nullopt, which callers must expect.
std::optional<std::string_view> label_of(const Cmd& command) {
    // Openers are left out: their labels name a pop-up, and the same pop-up can be opened from
    // several places, as "TableStyles" is on the first two tabs.
    if (std::holds_alternative<cmd::RibbonMenu>(command)) return std::nullopt;
    // Flattened once and kept, which is sound because the table does not change after it is built.
    // Being static, it also keeps the returned view valid after the call.
    static const std::vector<Place> all = places();
    for (const Place& p : all)
        if (Cmd::eq(p.command, command)) return p.label;
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app::ribbon
