// The print view, the "Печать" page of the file view: what to print, the
// page setup, the print area, headers and footers or the sheet list, page
// navigation, export and print, and the preview of one page.
#include <algorithm>
#include <cmath>
#include <utility>

#include "tavrinel-ui/text/plural.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/modal.h"
#include "tavrinel-vizaza/app/print/hf_menu.h"
#include "tavrinel-vizaza/model/header_footer.h"

namespace tavrinel_vizaza::app {

using tavrinel_ui::geom::Rect;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::ui::Cursor;
using tavrinel_ui::widgets::ButtonStyle;
using tavrinel_ui::widgets::rgba;

namespace {

namespace plural = tavrinel_ui::text::plural;
// The Russian forms for counts such as 1, 2 and 5. The view uses them when there is more than one
// area, but 21 takes the first form again, so all three are needed.
constexpr plural::Forms AREAS{"область", "области", "областей"};

const Id VIEW = Id::of("vizaza.print");
// The widest row is the print area buttons, whose last one starts at 232 and is 84 wide, which
// makes 316.
constexpr float COLUMN_WIDTH = 316;
constexpr float ROW = 28;
// Page images past this width cost more than any screen shows.
constexpr std::uint32_t MAX_IMAGE_WIDTH = 3000;

}  // namespace

// Keeps the part before the first " / ", so "A / B" gives "A"; a text without the mark is returned
// whole. The result is a view into the caller's text and must not outlive it.
std::string_view print_error_text(std::string_view text) {
    const std::size_t cut = text.find(" / ");
    return cut == std::string_view::npos ? text : text.substr(0, cut);
}

// Wraps the message by words to the width of the rectangle and draws it at 20 a line. Runs of
// blanks and line breaks count as one space, so the message's own line breaks are not kept.
void print_error(tavrinel_ui::widgets::Ui& ui, Rect r, std::string_view text) {
    const TextStyle font{12};
    const std::string_view shown = print_error_text(text);
    std::vector<std::string> lines(1);
    std::size_t i = 0;
    while (i < shown.size()) {
        while (i < shown.size() && (shown[i] == ' ' || shown[i] == '\n' || shown[i] == '\t')) ++i;
        // For the last word find_first_of returns npos, which min turns into the end of the text.
        const std::size_t end = std::min(shown.find_first_of(" \n\t", i), shown.size());
        // This holds only when trailing blanks have carried i to the end, so no empty word is
        // added.
        if (end == i) break;
        const std::string_view word = shown.substr(i, end - i);
        i = end;
        std::string longer = lines.back().empty() ? std::string(word) : lines.back() + " " + std::string(word);
        // A word goes to a new line only if the current line already has one. A single word wider
        // than the rectangle therefore stays whole and is cut by the clip.
        if (!lines.back().empty() && ui.text_width(longer, font) > r.w)
            lines.emplace_back(word);
        else
            lines.back() = std::move(longer);
    }
    // Lines below the rectangle are cut off too: one 60 high has room for three.
    ui.push_clip(r);
    for (std::size_t n = 0; n < lines.size(); ++n)
        ui.painter.text(r.x, r.y + 20 * static_cast<float>(n), lines[n], font, ui.color(colour::danger));
    ui.pop_clip();
}

// Opens the print page with its choices reset: the whole active sheet, no workbook mode and no
// sheet list. The cell edit is committed first, so that what was typed can be part of the pages.
void App::open_print() {
    commit_edit(0, 0);
    print_scope = {};
    pdf_workbook = false;
    // No list stands for all visible sheets, which differs from an empty list, where none is
    // ticked.
    print_sheets.reset();
    show_page_breaks = true;
    file_view = true;
    file_view_print = true;
    file_view_info = file_view_create = false;
    print_view = print::PrintViewState{};
}

// Draws one page fitted into r with a shadow, a picture and a border. A failed job shows its
// message in place of the page, and a picture that fails shows its message on the blank area.
void App::draw_print_page(tavrinel_ui::widgets::Ui& ui, Rect r, const print::Pages& pages, std::uint64_t index) {
    if (!pages.job) {
        print_error(ui, {r.x + 12, r.y + 12, r.w - 24, r.h - 24}, pages.job.error());
        return;
    }
    const auto list = pages.pages();
    // The job can succeed and still hold nothing, or the index can lie past the last page; neither
    // draws anything.
    if (!*pages.job || index >= list.size()) return;
    const TavrinelPrintPage& p = list[index];
    // The smaller ratio wins, so the whole page fits. For a 600 by 800 space and a 210 by 297 page
    // the ratios are 2.86 and 2.69, so the height decides and the page is about 566 wide.
    double factor = std::min(r.w / p.page_width, r.h / p.page_height);
    if (std::isnan(factor)) factor = r.w / p.page_width;
    const float pw = static_cast<float>(factor * p.page_width), ph = static_cast<float>(factor * p.page_height);
    const Rect page{r.x + (r.w - pw) / 2, r.y + 6, pw, ph};
    // Eight faint rectangles, each 1.125 larger per side than the one before, build up the shadow.
    // They overlap most near the page, so it is darkest there and fades out at a distance of 9.
    for (int i = 1; i <= 8; ++i) {
        const float g = 1.125f * static_cast<float>(i);
        ui.painter.fill_rrect({page.x - g, page.y - g, page.w + 2 * g, page.h + 2 * g}, 2 + g, rgba(0x10182806));
    }
    const float scale = ui.painter.scale > 0 ? ui.painter.scale : 1;
    // The picture is asked for in device pixels: at a scale of 2, a page 565.7 wide needs 1132.
    const double device = std::ceil(double{scale} * pw);
    // A width that is not finite becomes 1 before the clamp, because NaN would pass through clamp
    // and converting it to an integer is undefined.
    const auto width =
        static_cast<std::uint32_t>(std::clamp(std::isfinite(device) ? device : 1.0, 1.0, double{MAX_IMAGE_WIDTH}));
    auto image = (*pages.job)->image(static_cast<std::uint32_t>(index), width);
    if (image)
        ui.painter.image(*image, page, false);
    else
        ui.painter.text(page.x, page.y + page.h / 2 - 8, print_error_text(image.error()), TextStyle{12},
                        ui.color(colour::danger));
    ui.painter.stroke_rrect(page, 0, 1, ui.color(colour::border));
}

// Draws the settings column and the preview, and applies what was clicked. The controls change a
// local copy of the setup, so the page count and the preview already follow a click in the same
// frame, while the copy is written back after the column is finished. The view state is moved out
// of print_view and put back before the preview.
void App::print_view_frame(Pass& pass, Rect r) {
    if (!print_view) print_view = print::PrintViewState{};
    print::PrintViewState view = std::move(*print_view);
    print_view.reset();
    auto& ui = pass.ui;
    auto& ia = ui.interaction;
    // The scroll bar lies right of the widest row of buttons.
    const Rect column{r.x - 8, r.y - 8, COLUMN_WIDTH + 10 + tavrinel_ui::scroll_column::BAR_WIDTH, r.h + 16};
    print::SheetSetup setup = sheet_setup();
    // The two flags lead to different writes: the print area goes through an undoable step, the
    // other settings through set_page_setup, which pushes none.
    bool changed = false, area_changed = false;
    // Uses sel_in_used() when it gives a range, otherwise the selection as it stands.
    const auto capture = [&] { return sel_in_used().value_or(selection()); };
    const float x = r.x;
    // y is the running position for the whole column and starts from what begin() returns. The
    // matching view.column.end() needs the final y, so each block must add its height.
    float y = view.column.begin(ui, VIEW.with("column"), column) + 8;
    const TextStyle small{11}, body{12};
    const auto label = [&](std::string_view text) {
        ui.painter.text(x, y, text, small, ui.color(colour::text_secondary));
        y += 18;
    };
    // Draws at the current y without moving it; the caller adds the step to the next row.
    const auto choice = [&](std::string_view id, std::string_view text, float w, bool on) {
        const bool hit = ui.button(VIEW.with(id), {x, y, w, ROW}, text, {}, 0, ButtonStyle::Outlined, on).clicked;
        return hit;
    };

    ui.painter.text(x, y, "Печать", TextStyle{24, Weight::SemiBold}, ui.color(colour::text));
    y += 40;
    label("Что печатать");
    // The three choices exclude each other because each one sets both print_scope and
    // pdf_workbook. Each also goes back to the first page, as the page number belongs to the
    // former set of pages.
    if (choice("whole", "Весь лист", 250, !print_scope.selection && !pdf_workbook)) {
        print_scope = {};
        pdf_workbook = false;
        view.page = 0;
    }
    y += ROW + 4;
    if (choice("selection", "Выделенный фрагмент", 250, print_scope.selection && !pdf_workbook)) {
        // The range is taken at the click. Selecting other cells later does not change what is
        // printed until the button is clicked again.
        print_scope.selection = capture();
        pdf_workbook = false;
        view.page = 0;
    }
    y += ROW + 4;
    if (choice("book", "Вся книга / выбор листов", 250, pdf_workbook)) {
        pdf_workbook = true;
        print_scope = {};
        view.page = 0;
    }
    y += ROW + 12;

    // These settings belong to the active sheet, so workbook mode shows the sheet list in their
    // place.
    if (!pdf_workbook) {
        // Lays buttons out in a row, each as wide as its text plus 24, and returns the position of
        // the clicked one. Callers use that position as the value, so the order of the items
        // carries meaning.
        const auto row_of = [&](std::string_view id, std::initializer_list<std::pair<std::string_view, bool>> items) {
            float bx = x;
            std::optional<std::size_t> hit;
            std::size_t i = 0;
            for (const auto& [text, on] : items) {
                const float w = std::ceil(ui.text_width(text, TextStyle{13})) + 24;
                if (ui.button(VIEW.with(id).with(i), {bx, y, w, ROW}, text, {}, 0, ButtonStyle::Outlined, on).clicked)
                    hit = i;
                bx += w + 6;
                ++i;
            }
            y += ROW + 10;
            return hit;
        };
        label("Ориентация");
        if (auto i = row_of("orientation", {{"Книжная", !setup.landscape}, {"Альбомная", setup.landscape}})) {
            setup.landscape = *i == 1;
            changed = true;
        }
        label("Размер бумаги");
        // Any paper index from 2 up lights the A3 button, but a click on it stores exactly 2.
        if (auto i =
                row_of("paper", {{"A4", setup.paper == 0}, {"Letter", setup.paper == 1}, {"A3", setup.paper >= 2}})) {
            setup.paper = *i;
            changed = true;
        }
        label("Поля");
        const auto preset = print::margin_preset(setup.margins);
        if (auto i = row_of("margins", {{print::MARGINS[0].label, preset == 0},
                                        {print::MARGINS[1].label, preset == 1},
                                        {print::MARGINS[2].label, preset == 2}})) {
            setup.margins = print::MARGINS[*i].margins;
            changed = true;
        }
        // Tested again after the buttons, so the note goes away in the same frame in which a
        // preset is chosen.
        if (!print::margin_preset(setup.margins)) {
            ui.painter.text(x, y - 6, "свои (из файла)", small, ui.color(colour::text_secondary));
            ia.label(VIEW.with("own-margins"), {x, y - 6, 200, 14}, "свои (из файла)");
            y += 14;
        }
        label("Масштаб");
        // True for this one combination only. A sheet fitted to 1 by 1 shows an empty box, and a
        // click then turns it into 1 by 0 rather than switching the fit off.
        const bool one_wide = setup.fit && setup.fit_width == 1 && setup.fit_height == 0;
        // Each label is paired with a pointer into the local setup, and the label also serves as
        // the control's id, so two flags must not share a text.
        const std::pair<std::string_view, bool*> flags[] = {
            {"Печатать сетку", &setup.gridlines},
            {"Печатать заголовки строк и столбцов", &setup.headings},
            {"Центрировать по горизонтали", &setup.center_horizontally},
            {"Центрировать по вертикали", &setup.center_vertically},
        };
        if (modal_check(pass, VIEW.with("fit"), {x, y, 260, 24}, "Вписать все столбцы на одну страницу", one_wide)) {
            if (one_wide) {
                setup.fit = false;
            } else {
                setup.fit = true;
                setup.fit_width = 1;
                setup.fit_height = 0;
            }
            changed = true;
        }
        y += ROW;
        for (const auto& [text, flag] : flags) {
            if (modal_check(pass, VIEW.with(text), {x, y, 260, 24}, text, *flag)) {
                *flag = !*flag;
                changed = true;
            }
            y += ROW;
        }
        // The percentage can be changed only while fitting is off, so its buttons are left out
        // otherwise.
        if (!setup.fit) {
            if (ui.button(VIEW.with("smaller"), {x, y, ROW, ROW}, {}, "minus", 14, ButtonStyle::Outlined, false)
                    .clicked) {
                // Clamping before the subtraction keeps the result between 10 and 400: 100 gives
                // 90, 15 gives 10 and 500 gives 400.
                setup.scale = static_cast<std::uint16_t>(std::clamp<int>(setup.scale, 20, 410) - 10);
                changed = true;
            }
            ia.name(VIEW.with("smaller"), "Мельче");
            ui.painter.text_center({x + ROW, y, 70, ROW}, std::to_string(setup.scale) + " %", body,
                                   ui.color(colour::text));
            if (ui.button(VIEW.with("larger"), {x + ROW + 70, y, ROW, ROW}, {}, "plus", 14, ButtonStyle::Outlined,
                          false)
                    .clicked) {
                // The cap before the addition stops at 400, so 395 gives 400 rather than 405.
                setup.scale = static_cast<std::uint16_t>(std::min<int>(setup.scale, 390) + 10);
                changed = true;
            }
            ia.name(VIEW.with("larger"), "Крупнее");
            y += ROW + 10;
        }
        label("Область печати");
        std::string area_text = setup.print_area ? setup.print_area->a1() : std::string("весь лист (занятая часть)");
        // Paginated from the edited copy, with a chosen selection in place of the stored area, so
        // the text below matches this frame's clicks.
        const print::Pages edited = paginate(scoped_setup(setup));
        // The setup holds one range, so further areas are shown as a count in front and an
        // ellipsis behind, as in "2 области · A1:C10…".
        if (const auto areas = edited.areas(); areas.size() > 1)
            area_text = plural::counted(areas.size(), AREAS) + " · " + area_text + "…";
        ui.painter.text(x, y, area_text, body, ui.color(colour::text));
        ia.label(VIEW.with("area-text"), {x, y, 300, 20}, area_text);
        y += 22;
        if (ui.button(VIEW.with("area"), {x, y, 150, ROW}, "Задать по выделению", {}, 0, ButtonStyle::Outlined, false)
                .clicked) {
            setup.print_area = capture();
            view.page = 0;
            area_changed = true;
        }
        if (setup.print_area &&
            ui.button(VIEW.with("no-area"), {x + 156, y, 70, ROW}, "Убрать", {}, 0, ButtonStyle::Outlined, false)
                .clicked) {
            setup.print_area.reset();
            view.page = 0;
            area_changed = true;
        }
        if (ui.button(VIEW.with("ranges"), {x + 232, y, 84, ROW}, "Диапазоны…", {}, 0, ButtonStyle::Outlined, false)
                .clicked)
            open_print_ranges_dialog();
        ia.name(VIEW.with("ranges"), "Области и повторяемые заголовки");
        y += ROW + 10;
        label("Колонтитулы");
        // At least 1, so that a header which shows the page total has a number even when there are
        // no pages.
        const std::uint64_t count = std::max<std::size_t>(edited.pages().size(), 1);
        const std::string sheet = book.sheet_name(active_sheet);
        // Kind 0 is the header and kind 1 the footer, for the stored text, the button and the menu
        // alike.
        for (std::uint8_t kind = 0; kind < 2; ++kind) {
            const std::string stored = book.header_footer(active_sheet, kind);
            std::string what;
            // A text that matches a preset shows the preset's label. Any other is split into its
            // left, centre and right parts, and those that are not empty are joined, so a left "A"
            // and a right "B" give "Свой: A · B".
            if (auto p = print::hf_preset_index(stored)) {
                what = std::string(print::HF_PRESETS[*p].label);
            } else {
                const print::HfSections parts = print::hf_parts(stored, count, sheet);
                what = "Свой: ";
                bool first = true;
                for (const std::string* s : {&parts.left, &parts.centre, &parts.right}) {
                    if (s->empty()) continue;
                    what += (first ? "" : " · ") + *s;
                    first = false;
                }
            }
            const std::string_view side = kind == 0 ? "Верхний" : "Нижний";
            const Rect row{x, y, 250, ROW};
            const Id id = VIEW.with("hf").with(kind);
            if (ui.button(id, row, std::string(side) + ": " + what, "chevron-down", 12, ButtonStyle::Outlined, false)
                    .clicked) {
                const auto items = print::hf_menu_items();
                // The menu is only recorded here, under its button. It is drawn after the preview,
                // so that it lies on top.
                view.hf_menu = print::HfMenuState{kind, tavrinel_ui::menu::MenuState::open(x, y + ROW, false, items)};
            }
            ia.name(id, std::string(side) + " колонтитул: " + what);
            y += ROW + 4;
        }
        y += 8;
    } else {
        label("Листы в порядке книги");
        for (const std::uint32_t s : visible_vizaza()) {
            const std::string name = book.sheet_name(s);
            const bool on = !print_sheets || std::ranges::find(*print_sheets, s) != print_sheets->end();
            const Id id = VIEW.with("sheet").with(s);
            if (modal_check(pass, id, {x, y, 272, ROW}, name, on)) {
                // The first click turns "all sheets" into a real list before changing it: with
                // sheets 0, 1 and 2, unticking 1 leaves 0 and 2. Unticking the rest leaves an
                // empty list, not the "all" state.
                if (!print_sheets) print_sheets = visible_vizaza();
                if (on)
                    std::erase(*print_sheets, s);
                else {
                    print_sheets->push_back(s);
                    // Sorting puts a sheet that is ticked again back in its place in the workbook
                    // order.
                    std::ranges::sort(*print_sheets);
                }
                view.page = 0;
            }
            ia.name(id, "Печатать лист: " + name);
            y += ROW;
        }
        for (std::string_view note : {"Скрытые листы пропускаются.", "Пустые — только с областью печати.",
                                      "Бумага и поля — из каждого листа.", "Нумерация страниц — общая."}) {
            ui.painter.text(x, y, note, small, ui.color(colour::text_secondary));
            y += 16;
        }
        y += 8;
    }

    // The controls above have all run by now, so this job holds their changes. The page buttons,
    // the captions and the preview share it.
    const print::Pages pages = print_pages(scoped_print_job(scoped_setup(setup)));
    const auto list = pages.pages();
    // At least 1, because n - 1 would wrap round for an empty list.
    const std::uint64_t n = std::max<std::size_t>(list.size(), 1);
    // A change above may have shortened the list: with 3 pages left, page index 7 becomes 2.
    view.page = std::min(view.page, n - 1);
    label("Страницы");
    if (ui.button(VIEW.with("previous"), {x, y, ROW, ROW}, {}, "chevron-left", 14, ButtonStyle::Outlined, false)
            .clicked)
        view.page = view.page == 0 ? 0 : view.page - 1;
    ia.name(VIEW.with("previous"), "Предыдущая страница");
    if (ui.button(VIEW.with("next"), {x + ROW + 4, y, ROW, ROW}, {}, "chevron-down", 14, ButtonStyle::Outlined, false)
            .clicked)
        view.page = std::min(view.page + 1, n - 1);
    ia.name(VIEW.with("next"), "Следующая страница");
    // Without a page to show, the caption falls back to the range of the whole job.
    const grid::Range shown = view.page < list.size()
                                  ? grid::Range::make(list[view.page].row_first, list[view.page].col_first,
                                                      list[view.page].row_last, list[view.page].col_last)
                                  : pages.area;
    const std::string where =
        "Страница " + std::to_string(view.page + 1) + " из " + std::to_string(n) + ": " + shown.a1();
    ui.painter.text(x + 2 * ROW + 12, y + 6, where, body, ui.color(colour::text));
    ia.label(VIEW.with("where"), {x + 2 * ROW + 12, y, 240, ROW}, where);
    y += ROW + 6;
    // The job has to be tested for an error and for being empty before it is read, and the page
    // index against the list of sheets.
    if (pdf_workbook && pages.job && *pages.job && view.page < (*pages.job)->page_sheets().size()) {
        ui.painter.text(x, y, "Лист: " + (*pages.job)->page_sheets()[view.page].second, body, ui.color(colour::text));
        y += 20;
    }
    y += 6;
    // The export is only noted here and carried out after the column has been closed and the setup
    // written.
    bool ended = false;
    if (ui.button(VIEW.with("export"), {x, y, 250, 32}, "Экспорт в PDF…", "download", 14, ButtonStyle::Outlined, false)
            .clicked)
        ended = true;
    y += 38;
    if (ui.button(VIEW.with("print"), {x, y, 250, 32}, "Печать…", "print", 14, ButtonStyle::Primary, false).clicked)
        if (auto failed = prepare_print(pass.requests)) say(std::move(*failed), true);
    y += 38;
    // The real number of pages, which can be 0 where the page caption says 1.
    const std::string count = "В PDF страниц: " + std::to_string(list.size());
    ui.painter.text(x, y, count, body, ui.color(colour::text_secondary));
    ia.label(VIEW.with("count"), {x, y, 250, 20}, count);
    y += 24;
    view.column.end(ui, y + 8);

    // The area is written as an undoable step. If that is refused, the local copy is dropped, and
    // the next frame shows the stored area again.
    if (area_changed) {
        if (auto failed = set_print_area(setup.print_area)) say(std::move(*failed), true);
    } else if (changed && !pdf_workbook) {
        set_page_setup(setup);
        pass.requests.repaint = true;
    }
    if (ended) {
        pdf_export_dialog();
        pass.requests.repaint = true;
        // print_view stays empty on this path, so the next frame of the view starts from a fresh
        // state.
        return;
    }
    // The menu is taken out of the state and put back only while it reports Open; a choice or any
    // other outcome closes it.
    std::optional<print::HfMenuState> menu = std::move(view.hf_menu);
    view.hf_menu.reset();
    // This must come before the preview and the menu, as both use print_view.
    print_view = std::move(view);
    // The preview starts 320 from the left, just past the column's 316.
    draw_print_page(ui, {r.x + 320, r.y + 40, r.w - 340, r.h - 60}, pages, print_view->page);
    if (menu) {
        const auto items = print::hf_menu_items();
        const auto outcome = ui.menu(VIEW.with("hf-menu"), menu->menu, items);
        using Kind = tavrinel_ui::menu::MenuOutcome::Kind;
        if (outcome.kind == Kind::Chosen) {
            if (auto chosen = print::hf_menu_choice(outcome.index)) {
                // A choice that holds a text is stored straight away; the other kind opens the
                // header and footer dialog.
                if (const auto* text = std::get_if<std::string_view>(&*chosen)) {
                    if (auto failed = set_header_text(menu->kind, *text)) say(std::move(*failed), true);
                } else {
                    open_hf_dialog(menu->kind);
                }
            }
        } else if (outcome.kind == Kind::Open) {
            print_view->hf_menu = std::move(menu);
        }
        // Asks for another frame whether the menu stayed open or closed, so that its result is
        // seen.
        pass.requests.repaint = true;
    }
}

}  // namespace tavrinel_vizaza::app
