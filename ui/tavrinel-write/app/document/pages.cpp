/*
 * Drives the drop-down menus for page setup, headers and footers, page numbers, letter case,
 * pictures, revisions, breaks and tables. open_choice stores a menu number and position,
 * page_menu_pass shows that menu on each pass with the current value ticked, and choose turns the
 * picked index into a document change. The index is the only link between a label and its effect,
 * so entries, marked and choose must agree on the order. The with_ functions are pure: they take a
 * section setup and return a changed copy, which choose writes back in a transaction. The rest
 * enters and leaves header editing and opens the picture dialog.
 */
#include "tavrinel-write/app/document/pages.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-write/app/app.h"

namespace tavrinel_write::app {

namespace pages {

namespace {

// Compares lengths with a tolerance, since a size stored in a document may differ slightly from
// the converted preset. The bound is strict: a difference of exactly NEAR does not match.
bool near(std::int64_t a, std::int64_t b) {
    const std::int64_t d = a > b ? a - b : b - a;
    return d >= 0 && d < NEAR;
}

}  // namespace

// Converts centimetres to the units of the section setup, 360000 to one, rounding to the nearest
// whole unit: 2.5 gives 900000.
std::int64_t cm(double value) {
    return std::llround(value * 360000);
}

// The position of a label is its meaning. Reordering or inserting one here changes what choose
// does and which entry marked ticks. TABLE_SIZE has no labels and, like unknown numbers, gives an
// empty list.
std::vector<std::string> entries(std::uint8_t menu) {
    switch (menu) {
        case MARGINS: {
            std::vector<std::string> out;
            for (const Margins& m : MARGIN_PRESETS)
                out.push_back(std::string(m.name) + " — " + std::string(m.description));
            return out;
        }
        case ORIENTATION:
            return {"Книжная", "Альбомная"};
        case PAPER: {
            std::vector<std::string> out;
            for (const Paper& p : PAPERS) out.emplace_back(p.label);
            return out;
        }
        case COLUMNS:
            return {"Одна", "Две", "Три"};
        case HEADER:
            return {"Изменить верхний колонтитул", "Удалить верхний колонтитул"};
        case FOOTER:
            return {"Изменить нижний колонтитул", "Удалить нижний колонтитул"};
        case PAGE_NUMBERS:
            return {"Внизу по центру — «Страница N из M»", "Внизу по центру — «N / M»", "Внизу справа — «N»",
                    "Удалить номера страниц"};
        // This position goes to set_case unchanged, so the order must follow the codes of the
        // kernel call.
        case LETTER_CASE:
            return {"Как в предложениях", "все строчные", "ВСЕ ПРОПИСНЫЕ", "Начинать С Прописных", "иЗМЕНИТЬ рЕГИСТР"};
        case PICTURE:
            return {"С компьютера…"};
        // The position is stored as the wrap value of the picture, and 0, in line with the text,
        // is the one that does not float.
        case WRAPPING:
            return {"В тексте", "Вокруг рамки", "Сверху и снизу", "За текстом", "Перед текстом"};
        case ACCEPT:
            return {"Принять и перейти к следующему", "Принять все исправления"};
        case REJECT:
            return {"Отклонить и перейти к следующему", "Отклонить все исправления"};
        case BREAKS:
            return {"Разрыв страницы", "Разрыв раздела — со следующей страницы",
                    "Разрыв раздела — на текущей странице"};
        case TABLE_EDIT:
            return {edit::TABLE_COMMANDS.begin(), edit::TABLE_COMMANDS.end()};
        default:
            return {};
    }
}

// Finds the entry that matches the current state, or nothing when none fits or the menu is a list
// of commands. Only margins, orientation, paper, columns and wrapping have a state to tick.
std::optional<std::size_t> marked(std::uint8_t menu, const kernel::SectionSetup& s,
                                  std::optional<std::uint32_t> picture_wrap) {
    switch (menu) {
        case MARGINS:
            for (std::size_t i = 0; i < MARGIN_PRESETS.size(); ++i) {
                const Margins& m = MARGIN_PRESETS[i];
                // All four sides have to match; one custom margin leaves the whole menu without a
                // tick.
                if (near(s.margin_top, cm(m.top)) && near(s.margin_right, cm(m.right)) &&
                    near(s.margin_bottom, cm(m.bottom)) && near(s.margin_left, cm(m.left)))
                    return i;
            }
            return std::nullopt;
        case ORIENTATION:
            return s.landscape ? 1 : 0;
        case PAPER: {
            // Sorting the sides makes the match independent of orientation: a page of 29.7 by 21
            // cm is compared as 21 by 29.7. This relies on PAPERS holding the shorter side as
            // width.
            const std::int64_t shorter = std::min(s.page_width, s.page_height);
            const std::int64_t longer = std::max(s.page_width, s.page_height);
            for (std::size_t i = 0; i < PAPERS.size(); ++i)
                if (near(shorter, cm(PAPERS[i].width)) && near(longer, cm(PAPERS[i].height))) return i;
            return std::nullopt;
        }
        case COLUMNS:
            // Counts outside the menu are drawn to its ends: 0 columns ticks the first entry, 5
            // columns the third.
            return std::clamp<std::uint32_t>(s.columns, 1, 3) - 1;
        case WRAPPING:
            return picture_wrap;
        default:
            return std::nullopt;
    }
}

// An index past the presets gives nothing, and choose then starts no transaction. All fields but
// the margins keep their values.
std::optional<kernel::SectionSetup> with_margins(kernel::SectionSetup s, std::size_t index) {
    if (index >= MARGIN_PRESETS.size()) return std::nullopt;
    const Margins& m = MARGIN_PRESETS[index];
    s.margin_top = cm(m.top);
    s.margin_right = cm(m.right);
    s.margin_bottom = cm(m.bottom);
    s.margin_left = cm(m.left);
    return s;
}

// Orders the sides by size instead of swapping them, so picking the current orientation again
// changes nothing: 21 by 29.7 turned to landscape is 29.7 by 21, and stays so the second time. Any
// index but 1 means portrait. The margins are not turned with the page.
kernel::SectionSetup with_orientation(kernel::SectionSetup s, std::size_t index) {
    const bool landscape = index == 1;
    const std::int64_t larger = std::max(s.page_width, s.page_height);
    const std::int64_t smaller = std::min(s.page_width, s.page_height);
    s.page_width = landscape ? larger : smaller;
    s.page_height = landscape ? smaller : larger;
    s.landscape = landscape;
    return s;
}

// Changes the size but keeps the orientation of the section: a 21 by 29.7 sheet on a landscape
// section becomes 29.7 wide and 21 high.
std::optional<kernel::SectionSetup> with_paper(kernel::SectionSetup s, std::size_t index) {
    if (index >= PAPERS.size()) return std::nullopt;
    const std::int64_t w = cm(PAPERS[index].width), h = cm(PAPERS[index].height);
    s.page_width = s.landscape ? std::max(w, h) : std::min(w, h);
    s.page_height = s.landscape ? std::min(w, h) : std::max(w, h);
    return s;
}

// Index 0 means one column; anything from 2 up gives three.
kernel::SectionSetup with_columns(kernel::SectionSetup s, std::size_t index) {
    s.columns = static_cast<std::uint32_t>(std::min<std::size_t>(index + 1, 3));
    return s;
}

}  // namespace pages

// Only prepares the menu; page_menu_pass draws it. Numbers from MENU_COUNT up are ignored, and the
// table size grid goes to its own picker.
void App::open_choice(std::uint8_t menu) {
    if (menu >= pages::MENU_COUNT) return;
    if (menu == pages::TABLE_SIZE) {
        open_table_picker();
        return;
    }
    page_menu_number = menu;
    // Remembers whether a button gave an anchor. Without one, the position set below is
    // provisional and the first pass replaces it.
    page_menu_placed = menu_anchor_found;
    const auto items = pages::entries(menu);
    std::vector<tavrinel_ui::menu::MenuItem> rows;
    for (const auto& label : items) rows.push_back({label, {}, true, false});
    page_menu = tavrinel_ui::menu::MenuState::open(menu_anchor.x, menu_anchor.y + menu_anchor.h + 2, false, rows);
    // The anchor serves one opening only. Left set, it would put a later menu opened by key under
    // an old button.
    menu_anchor_found = false;
}

// Shows the open menu for one frame and acts on its outcome. Does nothing while no menu is open.
void App::page_menu_pass(Ui& ui) {
    if (!page_menu) return;
    tavrinel_ui::menu::MenuState state = *page_menu;
    // Taken out first and put back only if the menu reports it is still open, so both a choice and
    // a dismissal close it, and choose runs with no menu pending.
    page_menu.reset();
    ui::Interaction& ia = ui.interaction;
    // Opened by a key or the palette: beside the pointer.
    if (!page_menu_placed) {
        // Done once, as the placed flag is set right after; otherwise the menu would follow the
        // pointer. A pointer at 300, 200 puts it at 340, 208.
        const ui::Point at = ia.pointer.value_or(ui::Point{});
        state.x = at.x + 40;
        state.y = at.y + 8;
        page_menu_placed = true;
    }
    const std::uint8_t menu = page_menu_number;
    std::optional<std::size_t> mark;
    // The tick is worked out anew on each pass, so it follows the document. Without a section
    // nothing is ticked.
    if (const auto section = section_now()) {
        std::optional<std::uint32_t> wrap;
        if (menu == pages::WRAPPING)
            if (const auto picture = picture_now()) wrap = picture->wrap;
        mark = pages::marked(menu, *section, wrap);
    }
    std::vector<tavrinel_ui::menu::MenuItem> items;
    const auto labels = pages::entries(menu);
    // An empty mark compares unequal to every index, so no entry gets the tick.
    for (std::size_t i = 0; i < labels.size(); ++i) items.push_back({labels[i], mark == i ? "✓" : "", true, false});
    const auto out = ui.menu(ui::Id::of("pageschoice"), state, items);
    if (out.kind == tavrinel_ui::menu::MenuOutcome::Kind::Open)
        page_menu = state;
    else if (out.kind == tavrinel_ui::menu::MenuOutcome::Kind::Chosen)
        choose(menu, out.index);
    // A choice ends the folded group's pop-up the menu was opened from, as
    // a command run from it would; a dismissed menu leaves it open.
    if (out.kind == tavrinel_ui::menu::MenuOutcome::Kind::Chosen && popup && popup->kind == GROUP_POPUP) popup.reset();
}

// Carries out entry index of the given menu. Most branches change the document through one of the
// two helpers below; unknown menu numbers do nothing.
void App::choose(std::uint8_t menu, std::size_t index) {
    // Runs an edit on the active tab. Without a tab the edit is skipped, and only a requested
    // return of focus to the text is kept.
    const auto change = [&](auto&& call, bool focus) {
        if (active)
            transaction(call, now, focus);
        else if (focus)
            edit.doc_focus = true;
    };
    // Reads the current section, lets next change a copy and writes the whole setup back, so
    // fields the menu does not touch are carried over. No tab, no section or an empty result means
    // no transaction.
    const auto setup = [&](auto&& next) {
        const auto s = section_now();
        if (!active || !s) return;
        const std::optional<kernel::SectionSetup> changed = next(*s);
        if (!changed) return;
        transaction([&](kernel::KernelDoc& d) { return d.set_section_props(*changed); }, now, false);
    };
    const std::uint32_t page = current_page;
    switch (menu) {
        case pages::MARGINS:
            setup([&](const kernel::SectionSetup& s) { return pages::with_margins(s, index); });
            break;
        case pages::ORIENTATION:
            setup([&](const kernel::SectionSetup& s) { return std::optional(pages::with_orientation(s, index)); });
            break;
        case pages::PAPER:
            setup([&](const kernel::SectionSetup& s) { return pages::with_paper(s, index); });
            break;
        case pages::COLUMNS:
            setup([&](const kernel::SectionSetup& s) { return std::optional(pages::with_columns(s, index)); });
            break;
        case pages::HEADER:
        case pages::FOOTER: {
            const std::uint8_t footer = menu == pages::FOOTER ? 1 : 0;
            if (index == 0) {
                enter_hf(footer != 0);
                break;
            }
            change([&](kernel::KernelDoc& d) { return d.remove_header_footer(page, footer); }, false);
            // The header and footer tab is left only if it is the one showing, so a tab the user
            // picked stays.
            if (ribbon_tab == pages::HEADER_FOOTER_TAB) ribbon_tab = pages::INSERT_TAB;
            break;
        }
        case pages::PAGE_NUMBERS: {
            // Indexes 0 to 2 are number styles and 3 removes the numbers; larger ones are treated
            // as 3.
            const auto style = static_cast<std::uint32_t>(std::min<std::size_t>(index, 3));
            change([&](kernel::KernelDoc& d) { return d.set_page_number(page, style); }, true);
            // Checked after the transaction: a number added without an error leads to the header
            // and footer tab, while a removal or an error leads away from it.
            if (active && index <= 2 && !edit.last_error)
                ribbon_tab = pages::HEADER_FOOTER_TAB;
            else if (ribbon_tab == pages::HEADER_FOOTER_TAB)
                ribbon_tab = pages::INSERT_TAB;
            break;
        }
        case pages::LETTER_CASE:
            change([&](kernel::KernelDoc& d) { return d.set_case(static_cast<std::uint32_t>(index)); }, true);
            break;
        case pages::PICTURE:
            open_picture_dialog();
            edit.doc_focus = true;
            break;
        case pages::WRAPPING:
            // Without a selected picture nothing is changed, but the text still gets the focus.
            if (auto picture = picture_now()) {
                picture->wrap = static_cast<std::uint32_t>(index);
                picture->floating = index != 0;
                set_picture(*picture);
            }
            edit.doc_focus = true;
            break;
        case pages::ACCEPT:
        case pages::REJECT:
            // The two menus have the same shape: the menu number tells accept from reject, and
            // index 1 extends it to all revisions.
            resolve_revisions(menu == pages::ACCEPT, index == 1);
            edit.doc_focus = true;
            break;
        case pages::TABLE_EDIT:
            // The bound is checked before the index is narrowed to eight bits, so a large one
            // cannot wrap round to a valid command.
            if (index < edit::TABLE_COMMANDS.size())
                edit_act(Action{Action::TableEdit, static_cast<std::uint8_t>(index)}, now);
            break;
        case pages::BREAKS:
            // The page break goes in as a key command, while section breaks have their own call:
            // entry 1 passes 0 and entry 2 passes 1.
            if (index == 0)
                change([](kernel::KernelDoc& d) { return d.key(3, 2); }, true);
            else
                change([&](kernel::KernelDoc& d) { return d.insert_section_break(index == 1 ? 0 : 1); }, true);
            break;
        default:
            break;
    }
}

// True while the document's current story is number 1. It takes the document's lock itself, and
// gives false without a tab or when the lock is not obtained.
bool App::hf_mode() const {
    if (!active) return false;
    auto guard = docs[*active].document->lock();
    return guard && (*guard)->story() == 1;
}

void App::enter_hf(bool footer) {
    if (active) {
        const std::uint32_t page = current_page;
        transaction([&](kernel::KernelDoc& d) { return d.edit_header_footer(page, footer ? 1 : 0); }, now, false);
    }
    // After an error the ribbon and focus stay as they were, so the header tools do not appear for
    // a header that could not be opened.
    if (!edit.last_error) {
        ribbon_tab = pages::HEADER_FOOTER_TAB;
        edit.doc_focus = true;
    }
}

// Goes back to story 0, which makes hf_mode false again, then returns the ribbon and the focus to
// the text.
void App::close_hf() {
    if (active) transaction([](kernel::KernelDoc& d) { return d.set_story(0); }, now, false);
    if (ribbon_tab == pages::HEADER_FOOTER_TAB) ribbon_tab = pages::INSERT_TAB;
    edit.doc_focus = true;
}

void App::open_picture_dialog() {
    namespace fd = tavrinel_ui::filedialog;
    // The file dialog is shared with other tasks, so an export still waiting for an answer is
    // dropped before the dialog is replaced.
    export_confirm.reset();
    pending_export.reset();
    std::optional<std::filesystem::path> start;
    // The first variable that is set and not empty gives the starting folder. With neither, start
    // stays empty and is passed on so.
    for (const char* variable : {"HOME", "USERPROFILE"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            start = std::filesystem::path(value);
            break;
        }
    fd::Options options =
        fd::Options::open("Вставить рисунок", "W",
                          fd::Filter::make("Рисунки (.png, .jpg, .gif, .bmp)", {"png", "jpg", "jpeg", "gif", "bmp"}));
    file_dialog.emplace(std::move(options), std::move(start), recent);
    // Records what the shared dialog was opened for, so it must be set anew with each opening.
    file_purpose = FilePurpose{FilePurpose::Kind::Picture, 0};
}

}  // namespace tavrinel_write::app
