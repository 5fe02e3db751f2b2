/*
 * Ties labels, shortcuts and menu numbers to Cmd values and carries those commands out. A menu
 * number goes through menu_cmd to App::run, which changes App's own state or hands over to another
 * App method; a ribbon action is only converted to an Action here, not run. Commands with an
 * argument carry it inside the Cmd, so one tag can serve several rows. Tooltips take a separate
 * path, from a control's name and its disabled state to the finished text. The tables are constant
 * and searched from the top by exact match.
 */
#include "tavrinel-write/app/cmd.h"

#include <array>
#include <utility>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace {

// The size is part of the type, so a new row needs the 39 raised. An empty third string marks a
// row that shows no shortcut. Rows may share a tag and differ in the argument: the zoom-in and
// zoom-out rows are both zoom_by, with 0.1 and -0.1. SaveAs and CommandPalette have no row here
// and are found in MENU instead.
constexpr std::array<CommandRecord, 39> COMMANDS{{
    {"Новый документ", "Файл", "Ctrl+N", "new", Cmd::NewDocument},
    {"Новое окно", "Вид", "Ctrl+Shift+N", "new", Cmd::NewWindow},
    {"Открыть…", "Файл", "Ctrl+O", "open", Cmd::Open},
    {"Сохранить", "Файл", "Ctrl+S", "save", Cmd::Save},
    {"История версий", "Файл", "", "history", Cmd::History},
    {"Закрыть документ", "Файл", "Ctrl+W", "close", Cmd::CloseDocument},
    {"Печать…", "Файл", "Ctrl+P", "print", Cmd::Print},
    {"Экспорт в PDF", "Файл", "", "share", Cmd::ExportPdf},
    {"Экспорт в ODT", "Файл", "", "share", Cmd::ExportOdt},
    {"Сохранить шаблон OTT", "Файл", "", "share", Cmd::SaveTemplateOtt},
    {"Вставить ссылку…", "Вставка", "Ctrl+K", "link", Cmd::LinkForm},
    {"Закладка…", "Вставка", "", "footnote", Cmd::BookmarkForm},
    {"Орфография…", "Рецензирование", "F7", "spell", Cmd::Spelling},
    {"Статистика", "Рецензирование", "", "list-numbers", Cmd::Statistics},
    {"Символ…", "Вставка", "", "symbol", Cmd::SymbolPicker},
    {"Создать примечание", "Рецензирование", "Ctrl+Alt+M", "comment", Cmd::CommentForm},
    {"Примечания", "Рецензирование", "", "comment", Cmd::ToggleComments},
    {"Зашифровать паролем…", "Файл › Сведения", "", "lock", Cmd::EncryptDocument},
    {"Сведения о документе", "Файл", "", "comment", Cmd::backstage(6)},
    {"Тёмная тема", "Вид › Тема интерфейса", "", "theme", Cmd::theme(1)},
    {"Светлая тема", "Вид › Тема интерфейса", "", "theme", Cmd::theme(0)},
    {"Высокий контраст", "Вид › Тема интерфейса", "", "theme", Cmd::theme(2)},
    {"Тема как в системе", "Вид › Тема интерфейса", "", "settings", Cmd::theme(255)},
    {"Масштаб 100 %", "Вид › Масштаб", "Ctrl+0", "view-print", Cmd::zoom_to(1.0f)},
    {"Увеличить масштаб", "Вид › Масштаб", "Ctrl+=", "zoom-in", Cmd::zoom_by(0.1f)},
    {"Уменьшить масштаб", "Вид › Масштаб", "Ctrl+-", "zoom-out", Cmd::zoom_by(-0.1f)},
    {"Панель навигации", "Вид › Показ", "", "panel-left", Cmd::ToggleNavigation},
    {"Панель стилей", "Вид › Показ", "Ctrl+Shift+S", "panel-right", Cmd::ToggleStylesPane},
    {"Линейка", "Вид › Показ", "", "ruler", Cmd::ToggleRuler},
    {"Свернуть ленту", "Лента", "Ctrl+F1", "chevron-up", Cmd::ToggleRibbon},
    {"Вставить таблицу", "Вставка › Таблицы", "", "table", Cmd::InsertTable},
    {"Параметры", "Файл", "", "settings", Cmd::backstage(7)},
    {"Абзац…", "Главная › Абзац", "", "indent", Cmd::ParagraphForm},
    {"Начать нумерацию заново с 1", "Главная › Абзац", "", "list-numbers", Cmd::RestartNumbering},
    {"Расстановка переносов", "Рецензирование", "", "text-box", Cmd::ToggleHyphenation},
    {"Знаки форматирования", "Главная › Абзац", "Ctrl+Shift+8", "pilcrow", Cmd::ToggleMarks},
    {"Вставить сноску", "Ссылки › Сноски", "", "footnote", Cmd::Footnote},
    {"Изменить верхний колонтитул", "Вставка › Колонтитулы", "", "header", Cmd::EditHeader},
    {"Изменить нижний колонтитул", "Вставка › Колонтитулы", "", "header", Cmd::EditFooter},
}};

// Pairs a number received by App::menu_command with the command it runs.
struct MenuRow {
    std::uint32_t item;
    Cmd cmd;
};

// Rows are found by number and not by position, so the gaps after 17 and 22 do no harm and the
// order is free. Changing a number changes which command that menu item runs.
constexpr std::array<MenuRow, 23> MENU{{
    {1, Cmd::NewDocument},
    {2, Cmd::Open},
    {3, Cmd::CloseDocument},
    {4, Cmd::ExportPdf},
    {5, Cmd::Print},
    {6, Cmd::NewWindow},
    {7, Cmd::EncryptDocument},
    {8, Cmd::Save},
    {9, Cmd::SaveAs},
    {10, Cmd::CommandPalette},
    {11, Cmd::ToggleRibbon},
    {12, Cmd::zoom_by(0.1f)},
    {13, Cmd::zoom_by(-0.1f)},
    {14, Cmd::zoom_to(1.0f)},
    {15, Cmd::ToggleNavigation},
    {16, Cmd::ToggleStylesPane},
    {17, Cmd::ToggleRuler},
    {20, Cmd::theme(0)},
    {21, Cmd::theme(1)},
    {22, Cmd::theme(255)},
    {30, Cmd::History},
    {31, Cmd::ExportOdt},
    {32, Cmd::SaveTemplateOtt},
}};

// Keys are what a control is labelled with: a glyph, letters or a symbol's name. They are compared
// byte for byte, so a Latin letter that looks like a Cyrillic one is a different key.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> CONTROL_NAMES{{
    {"A", "Цвет шрифта"},
    {"✎", "Цвет выделения текста"},
    {"Aa", "Регистр"},
    {"Ж", "Полужирный"},
    {"К", "Курсив"},
    {"Ч", "Подчёркнутый"},
    {"ab", "Зачёркнутый"},
    {"x²", "Надстрочный знак"},
    {"x₂", "Подстрочный знак"},
    {"A↑", "Увеличить размер шрифта"},
    {"A↓", "Уменьшить размер шрифта"},
    {"indent", "Увеличить отступ"},
    {"outdent", "Уменьшить отступ"},
    {"pilcrow", "Знаки форматирования"},
    {"align-left", "По левому краю"},
    {"align-center", "По центру"},
    {"align-right", "По правому краю"},
    {"align-justify", "По ширине"},
    {"list-bullets", "Маркеры"},
    {"list-numbers", "Нумерация"},
}};

// The only labels whose tooltips name a shortcut.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> TOOLTIP_SHORTCUTS{{
    {"Стили", "Ctrl+Shift+S"},
    {"Палитра команд", "Ctrl+Shift+P"},
    {"Новый документ", "Ctrl+N"},
    {"Свернуть ленту", "Ctrl+F1"},
    {"Открыть", "Ctrl+O"},
    {"Закрыть документ", "Ctrl+W"},
}};

// The lower test is negated on purpose of NaN: every ordered comparison with NaN is false, so a
// plain z < MIN_ZOOM would let it through both tests and return it unchanged.
constexpr float clamp_zoom(float z) {
    // NaN never reaches the canvas: it falls to the lower end.
    if (!(z >= MIN_ZOOM)) return MIN_ZOOM;
    return z > MAX_ZOOM ? MAX_ZOOM : z;
}

}  // namespace

// Converts the ribbon's numeric tag and payload to an Action. The range check must precede the
// cast, and a tag at or beyond TAG_COUNT becomes None.
Action from_ribbon(const ribbon::RibbonAction& action) {
    if (action.tag >= Action::TAG_COUNT) return Action{Action::None};
    const auto tag = static_cast<Action::Tag>(action.tag);
    // A float payload fills the third field and leaves the second 0; a byte does the reverse.
    // std::get throws std::bad_variant_access if the payload is neither.
    if (const float* f = std::get_if<float>(&action.payload)) return Action{tag, 0, *f};
    return Action{tag, std::get<std::uint8_t>(action.payload), 0};
}

// The span points at a constant with static lifetime, so callers may keep it; its order is the
// table's order.
std::span<const CommandRecord> command_table() {
    return COMMANDS;
}

// An unlisted number, such as 18, gives nullopt.
std::optional<Cmd> menu_cmd(std::uint32_t item) {
    for (const MenuRow& row : MENU)
        if (row.item == item) return row.cmd;
    return std::nullopt;
}

// A key without an entry comes back unchanged, as the same view the caller passed in. That result
// is valid only as long as the caller's string lives, so a temporary must not be passed and the
// result kept.
std::string_view control_name(std::string_view key) {
    for (const auto& [k, name] : CONTROL_NAMES)
        if (k == key) return name;
    return key;
}

// Builds "Открыть (Ctrl+O)" from "Открыть". The match is exact, so "Открыть…" with its ellipsis
// gets no shortcut.
std::string tooltip_for(std::string_view label, bool disabled) {
    std::string out(label);
    // Returning here means a disabled control shows the note in place of its shortcut, never both.
    if (disabled) {
        out += " — ";
        out += NOT_YET_NOTE;
        return out;
    }
    for (const auto& [l, shortcut] : TOOLTIP_SHORTCUTS)
        if (l == label) {
            out += " (";
            out += shortcut;
            out += ")";
            break;
        }
    return out;
}

// Gives code outside this file the same limits that run applies, since clamp_zoom is local to it.
float App::clamped_zoom(float z) {
    return clamp_zoom(z);
}

// Carries out one command, whichever route it came by. Which of cmd's index, byte and number
// fields is read depends on the tag. There is no default branch, so a tag without a case would do
// nothing.
void App::run(Cmd cmd) {
    switch (cmd.tag) {
        case Cmd::NewDocument:
            new_doc();
            break;
        case Cmd::NewWindow:
            request_new_window();
            break;
        case Cmd::EncryptDocument:
            request_encrypt();
            break;
        case Cmd::ToggleComments:
            comments_pane_shown = !comments_pane_shown;
            break;
        case Cmd::LinkForm:
            open_link_form();
            break;
        case Cmd::BookmarkForm:
            open_bookmark_form();
            break;
        case Cmd::CommentForm:
            open_comment_form();
            break;
        case Cmd::Statistics:
            open_stats();
            break;
        case Cmd::SymbolPicker:
            show_symbols();
            break;
        case Cmd::Open:
            open_file_dialog();
            break;
        case Cmd::History:
            show_history();
            break;
        case Cmd::CloseDocument:
            // With no document open the command has no effect; SaveAs below is guarded in the same
            // way. The test also protects the dereference of active.
            if (active) request_close({*active}, false);
            break;
        case Cmd::Backstage:
            // While a page is set here, the canvas ignores the pointer and the wheel.
            backstage_page = cmd.index;
            break;
        case Cmd::SetTheme:
            // 255 stands for "as in the system" and is stored as no choice at all; other values
            // are stored as they are, for instance 1 for the dark theme.
            theme_choice = cmd.byte == 255 ? std::nullopt : std::optional<std::uint8_t>(cmd.byte);
            break;
        case Cmd::ZoomTo:
            zoom = clamp_zoom(cmd.number);
            break;
        case Cmd::ZoomBy:
            // The sum is clamped, not the step, so repeated steps stop at the limit: from 1.0, a
            // step of 0.1 asks for 1.1, and one that would pass MAX_ZOOM gives MAX_ZOOM.
            zoom = clamp_zoom(zoom + cmd.number);
            break;
        case Cmd::ToggleNavigation:
            nav_pane_shown = !nav_pane_shown;
            break;
        case Cmd::ToggleStylesPane:
            styles_pane_shown = !styles_pane_shown;
            break;
        case Cmd::ToggleRuler:
            ruler_shown = !ruler_shown;
            break;
        case Cmd::ToggleRibbon:
            ribbon_collapsed = !ribbon_collapsed;
            // Cleared whichever way the ribbon is toggled, so a peek does not outlast the state it
            // began in.
            ribbon_peek = false;
            break;
        case Cmd::RibbonTab:
            ribbon_tab = cmd.index;
            break;
        case Cmd::InsertTable:
            edit_act(Action{Action::InsertTable}, now);
            break;
        case Cmd::Save:
            save(now);
            break;
        case Cmd::SaveAs:
            if (active) open_save_dialog_for(*active);
            break;
        case Cmd::CommandPalette:
            // An empty string is still a value, and its presence marks the palette as open;
            // pointer_on_canvas tests for presence, not for text. The selection goes back to the
            // first row for the fresh query.
            palette_query = std::string();
            palette_selection = 0;
            break;
        case Cmd::Print:
            prepare_print();
            break;
        case Cmd::ExportPdf:
            // The argument selects the format: 0 is PDF, 1 is ODT and 2 is the OTT template.
            request_export(0);
            break;
        case Cmd::ExportOdt:
            request_export(1);
            break;
        case Cmd::SaveTemplateOtt:
            request_export(2);
            break;
        case Cmd::Spelling:
            open_spelling();
            break;
        case Cmd::ParagraphForm:
            open_para_form();
            break;
        case Cmd::RestartNumbering:
            restart_numbering();
            break;
        case Cmd::ToggleHyphenation:
            toggle_hyphenation();
            break;
        case Cmd::ToggleMarks:
            marks_shown = !marks_shown;
            break;
        case Cmd::Footnote:
            act(Action{Action::Footnote});
            break;
        case Cmd::EditHeader:
            // The flag chooses the area: false for the header, true for the footer.
            enter_hf(false);
            break;
        case Cmd::EditFooter:
            enter_hf(true);
            break;
    }
}

// Numbers that are not in MENU are ignored silently.
void App::menu_command(std::uint32_t item) {
    if (const auto cmd = menu_cmd(item)) run(*cmd);
}

// A control that has no registered name gets no tooltip. Otherwise the name is the label looked up
// by tooltip_for, so renaming a control can lose its shortcut text.
std::optional<std::string> App::tooltip_text(const ui::Interaction& ia, ui::Id id) const {
    const auto label = ia.name_of(id);
    if (!label) return std::nullopt;
    bool disabled = false;
    // A plain scan of the list; one match is enough, and repeated ids change nothing.
    for (const ui::Id d : disabled_controls) disabled = disabled || d == id;
    return tooltip_for(*label, disabled);
}

}  // namespace tavrinel_write::app
