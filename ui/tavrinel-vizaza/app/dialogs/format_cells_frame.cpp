// The Format Cells dialog drawn in the window: six pages over the working
// copy, and "ОК" writing it through `App::apply_format_dialog`.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "tavrinel-platform/keys.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/dialogs/dialog_parts.h"
#include "tavrinel-vizaza/app/dialogs/format_cells.h"
#include "tavrinel-vizaza/app/dialogs/nav_frames.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/app/grid/format.h"
#include "tavrinel-vizaza/app/modal.h"

namespace tavrinel_vizaza::app {

namespace {

namespace key = tavrinel_platform::key;
using tavrinel_ui::text::Family;
using tavrinel_ui::text::TextStyle;
using tavrinel_ui::text::Weight;
using tavrinel_ui::widgets::ButtonStyle;

// Root of the ids of the controls drawn here: each adds its own key and, in lists, an index. Two
// controls drawn in one pass must not share both. The "type" key may serve the date, time,
// fraction and special lists because only one of them is drawn at a time.
const Id FORMAT = Id::of("vizaza.format-cells");
// The pages place their parts by fixed offsets from an origin 20 right and 92 down from the
// panel's corner. The format code line, for instance, ends at 20 + 200 + 420 = 640 of the 660
// width, so a narrower panel needs new offsets.
constexpr float PANEL_W = 660, PANEL_H = 500;
// A position here is the value of `FormatDialog::page`. The switch in `format_cells_frame` and the
// page 0 test in `custom_typing` rely on this order, so moving a name means changing both.
constexpr std::array<std::string_view, 6> PAGES = {"Число", "Выравнивание", "Шрифт", "Граница", "Заливка", "Защита"};
const TextStyle HEADING{11, Weight::SemiBold};
constexpr std::string_view CUSTOM_CODE_NAME = "Свой код формата";
constexpr std::string_view PROTECTED_SHEET_NOTE = "🔒 Лист защищён — эти флажки сейчас изменить нельзя.";

// What a page needs for one pass. It is handed around as const, yet the pages still edit the
// dialog, since `d` is a reference. Offsets given to its methods count from (x, y), not from the
// panel or the window.
struct Page {
    Pass& pass;
    FormatDialog& d;
    float x, y;  // the content origin

    Rect at(float dx, float dy, float w, float h) const { return {x + dx, y + dy, w, h}; }
    void heading(float dx, float dy, std::string_view text) const {
        pass.ui.painter.text(x + dx, y + dy, text, HEADING, pass.ui.color(colour::text_secondary));
    }
    // The id is made of the key and the index, so rows of one list stay apart, and lists drawn
    // together need different keys. Callers treat true as the row being chosen in this pass.
    bool row(std::string_view key, std::size_t i, Rect r, std::string_view label, bool selected) const {
        return modal_row(pass, FORMAT.with(key).with(i), r, label, selected);
    }
    // `dx` and `dy` give the top left corner of a 26 by 26 square, while the ui call takes the
    // centre, hence the 13. The name is both the id and the name given to the interaction layer,
    // so two buttons drawn together need different names.
    bool icon_button(std::string_view name, float dx, float dy, std::string_view icon) const {
        auto& ui = pass.ui;
        const Id id = FORMAT.with(name);
        const bool clicked = ui.icon_button(id, x + dx + 13, y + dy + 13, 26, icon, 14, false).clicked;
        ui.interaction.name(id, name);
        return clicked;
    }
    // The box fits between a pair of icon buttons. With minus at 201 to 227 and plus at 277, the
    // count at 228 ends at 276, one unit clear on both sides.
    void count(float dx, float dy, unsigned n) const {
        pass.ui.painter.text_center(at(dx, dy, 48, 26), std::to_string(n), TextStyle{13}, pass.ui.color(colour::text));
    }
};

// Long codes are shaped only so far: one read from a file may be 32 KiB.
std::string_view shown(std::string_view text) {
    if (text.size() <= FIELD_SHOWN_BYTES) return text;
    // The cut must not split a UTF-8 character. While the first byte left out is a continuation
    // byte (10xxxxxx), the end moves back. If it falls on the second byte of a Cyrillic letter
    // stored as D0 B4, B4 & C0 is 80, so the end steps to D0 and the whole letter is dropped.
    // Reading `text[end]` is in range because the text is longer than the limit.
    std::size_t end = FIELD_SHOWN_BYTES;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The sample's font: the dialog's name, size, flags and ink.
TextStyle sample_font(const FormatDialog& d) {
    // The style keeps its size in hundredths of a point, and 11 points are drawn at 13 units. So
    // 1100 gives 11 * 13 / 11 = 13, the same as size 0, which stands for the default, and 2200
    // gives 26.
    TextStyle s{d.style.size == 0 ? 13.f : static_cast<float>(d.style.size) / 100.f * 13.f / 11.f};
    // The font name only decides between the monospaced family and the default one. The colour is
    // not part of the result: callers pass it separately from `format::cell_ink`.
    if (format::mono_font(d.shown_font())) s.family = Family::Mono;
    if (d.style.bold) s.weight = Weight::SemiBold;
    s.italic = d.style.italic;
    s.underline = d.style.underline;
    s.strike = d.style.strike;
    return s;
}

// Draws the category list on the left, the chosen category's controls on the right and, below
// them, the sample and the code. Choices are handled while drawing, from top to bottom, so later
// parts of the same pass already see them.
void number_page(const Page& p) {
    FormatDialog& d = p.d;
    auto& ui = p.pass.ui;
    p.heading(0, 0, "Числовые форматы");
    for (std::size_t i = 0; i < FORMAT_CATEGORY_ORDER.size(); ++i) {
        const FormatCategory c = FORMAT_CATEGORY_ORDER[i];
        // Rows follow the display order, but labels are indexed by the enum value. Row 3 is
        // Accounting, value 8, so its label is entry 8, "Финансовый".
        const auto label = FORMAT_CATEGORY_LABELS[static_cast<std::size_t>(c)];
        if (p.row("cat", i, p.at(0, 18 + 25.f * i, 170, 24), label, d.category == static_cast<std::uint32_t>(c)))
            d.choose_category(c);
    }
    // Read after the list, so a category clicked in this pass gets its own controls at once.
    const auto c = static_cast<FormatCategory>(d.category);
    using enum FormatCategory;
    if (c == Number || c == Currency || c == Percentage || c == Accounting || c == Scientific) {
        p.heading(200, 0, "Число десятичных знаков");
        if (p.icon_button("Меньше знаков", 201, 18, "minus")) d.step_decimals(-1);
        p.count(228, 18, d.decimals);
        if (p.icon_button("Больше знаков", 277, 18, "plus")) d.step_decimals(1);
        // The category test comes first, so for other categories the box is neither drawn nor
        // clickable.
        if (c == Number && modal_check(p.pass, FORMAT.with("groups"), p.at(200, 58, 240, 22),
                                       "Разделитель групп разрядов", d.thousands)) {
            d.thousands = !d.thousands;
            // The field was changed directly, so the code has to be rebuilt here; otherwise `code`
            // and the sample would keep the old grouping. The same holds wherever this page sets
            // `variant`.
            d.recode();
        }
        if (c == Number || c == Currency) {
            p.heading(200, 90, "Отрицательные числа");
            for (std::size_t i = 0; i < NEGATIVE_STYLE_LABELS.size(); ++i)
                if (p.row("neg", i, p.at(200, 108 + 26.f * i, 240, 24), NEGATIVE_STYLE_LABELS[i], d.variant == i)) {
                    // `variant` means something different in each category: here the negative
                    // style, elsewhere an index into the date, time, fraction or special table.
                    d.variant = static_cast<std::uint32_t>(i);
                    d.recode();
                }
        }
    } else if (c == Date || c == Time) {
        p.heading(200, 0, "Тип");
        // The two arrays differ in length and therefore in type, so both become spans to give the
        // conditional one common type.
        const auto codes =
            c == Date ? std::span<const std::string_view>(DATE_CODES) : std::span<const std::string_view>(TIME_CODES);
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (p.row("type", i, p.at(200, 18 + 28.f * i, 220, 26), codes[i], d.variant == i)) {
                d.variant = static_cast<std::uint32_t>(i);
                d.recode();
            }
    } else if (c == Fraction || c == Special) {
        p.heading(200, 0, "Тип");
        const auto rows = c == Fraction ? std::span<const LabelledCode>(FRACTION_CODES)
                                        : std::span<const LabelledCode>(SPECIAL_CODES);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (p.row("type", i, p.at(200, 18 + 22.f * i, 260, 21), rows[i].label, d.variant == i)) {
                d.variant = static_cast<std::uint32_t>(i);
                d.recode();
            }
    } else if (c == Text || c == Custom) {
        p.heading(200, 0, "Свой код формата (как в Excel)");
        (void)dialog_field(p.pass, FORMAT.with("code"), p.at(200, 18, 300, 28), CUSTOM_CODE_NAME, d.code_editor, true);
        // The examples are only painted: they have no id and react to no click.
        constexpr std::array<std::string_view, 4> HINTS = {"# ##0,00", "0,0%", "dd.mm.yyyy hh:mm", "@"};
        for (std::size_t i = 0; i < HINTS.size(); ++i)
            ui.painter.text(p.x + 200, p.y + 64 + 20.f * i, "пример: " + std::string(HINTS[i]), TextStyle{11},
                            ui.color(colour::text_muted));
    }
    // Asked for after the controls, so it reflects a choice made in this pass. Typed text is taken
    // in only after the page is drawn and shows in the next one. Without a value the heading and
    // the box are left out.
    if (const auto preview = d.sample()) {
        p.heading(200, 218, "Образец");
        const Rect box = p.at(200, 236, 300, 28);
        ui.painter.fill_rrect(box, 4, ui.color(colour::surface_alt));
        ui.push_clip(box);
        ui.painter.text(box.x + 8, box.y + 6, shown(*preview), TextStyle{13}, ui.color(colour::text));
        ui.pop_clip();
        ui.interaction.label(FORMAT.with("sample"), box, "Образец: " + std::string(shown(*preview)));
    }
    p.heading(200, 276, "Код формата");
    const Rect code_box = p.at(200, 294, 420, 18);
    ui.push_clip(code_box);
    // An empty code stands for the general format, so its name is shown in place of a blank line.
    ui.painter.text(code_box.x, code_box.y, d.code.empty() ? std::string_view("Общий") : shown(d.code),
                    TextStyle{13, Weight::Regular, Family::Mono}, ui.color(colour::text));
    ui.pop_clip();
}

void alignment_page(const Page& p) {
    FormatDialog& d = p.d;
    struct Choice {
        std::string_view label;
        std::uint8_t value;
    };
    constexpr Choice H[] = {
        {"Общее", 0},         {"По левому краю", 1}, {"По центру", 2},           {"По правому краю", 3},
        {"С заполнением", 4}, {"По ширине", 5},      {"По центру выделения", 6}, {"Распределённое", 7}};
    // The stored numbers do not follow the order on screen: bottom is 0 but is listed last. Rows
    // must therefore be compared and stored by `value`, never by index.
    constexpr Choice V[] = {{"По верхнему краю", 1}, {"По центру", 2}, {"По нижнему краю", 0}};
    p.heading(0, 0, "По горизонтали");
    for (std::size_t i = 0; i < std::size(H); ++i)
        if (p.row("h", i, p.at(0, 18 + 28.f * i, 200, 26), H[i].label, d.style.h_align == H[i].value)) {
            d.style.h_align = H[i].value;
            // The bit is what carries the choice to the selection, since `restyle` copies only
            // touched properties. It is set without comparing with the old value, so a choice
            // equal to the active cell's still counts for the other cells.
            d.changed |= format_changed::H_ALIGN;
        }
    p.heading(240, 0, "По вертикали");
    for (std::size_t i = 0; i < std::size(V); ++i)
        if (p.row("v", i, p.at(240, 18 + 28.f * i, 200, 26), V[i].label, d.style.v_align == V[i].value)) {
            d.style.v_align = V[i].value;
            d.changed |= format_changed::V_ALIGN;
        }
    p.heading(0, 256, "Отступ");
    if (p.icon_button("Уменьшить отступ", 1, 274, "outdent")) d.step_indent(-1);
    p.count(28, 274, d.style.indent);
    if (p.icon_button("Увеличить отступ", 77, 274, "indent")) d.step_indent(1);
    if (modal_check(p.pass, FORMAT.with("wrap"), p.at(240, 276, 200, 22), "Переносить текст", d.style.wrap)) {
        d.style.wrap = !d.style.wrap;
        d.changed |= format_changed::WRAP;
    }
}

void font_page(const Page& p) {
    FormatDialog& d = p.d;
    auto& ui = p.pass.ui;
    p.heading(0, 0, "Шрифт");
    for (std::size_t i = 0; i < DIALOG_FONTS.size(); ++i)
        if (p.row("font", i, p.at(0, 18 + 28.f * i, 190, 26), DIALOG_FONTS[i], d.shown_font() == DIALOG_FONTS[i]))
            d.choose_font(DIALOG_FONTS[i]);
    p.heading(220, 0, "Начертание");
    constexpr std::array<std::string_view, 4> FACES = {"Обычный", "Курсив", "Полужирный", "Полужирный курсив"};
    for (std::size_t i = 0; i < FACES.size(); ++i) {
        // The index encodes both flags: 0 regular, 1 italic, 2 bold, 3 bold italic. Reordering
        // `FACES` would break this.
        const bool bold = i >= 2, italic = i % 2 == 1;
        if (p.row("face", i, p.at(220, 18 + 28.f * i, 180, 26), FACES[i],
                  d.style.bold == bold && d.style.italic == italic)) {
            d.style.bold = bold;
            d.style.italic = italic;
            // Bold and italic share one bit, so picking a face settles both. Plain italic also
            // takes bold off the selected cells.
            d.changed |= format_changed::BOLD_ITALIC;
        }
    }
    p.heading(420, 0, "Размер");
    for (std::size_t i = 0; i < DIALOG_FONT_SIZES.size(); ++i) {
        const std::uint32_t points = DIALOG_FONT_SIZES[i];
        // Two columns filled row by row: 14 is entry 5, so it goes to column 5 % 2 = 1 and row 5 /
        // 2 = 2, at offset 480, 74.
        const Rect r = p.at(420 + 60.f * (i % 2), 18 + 28.f * (i / 2), 56, 26);
        if (p.row("size", i, r, std::to_string(points), d.shown_points() == points)) {
            // Stored in hundredths of a point, so 14 becomes 1400. Picking 11 stores 1100, not the
            // 0 that means default.
            d.style.size = points * 100;
            d.changed |= format_changed::SIZE;
        }
    }
    if (modal_check(p.pass, FORMAT.with("underline"), p.at(220, 170, 160, 22), "Подчёркнутый", d.style.underline)) {
        d.style.underline = !d.style.underline;
        d.changed |= format_changed::UNDERLINE;
    }
    if (modal_check(p.pass, FORMAT.with("strike"), p.at(220, 196, 160, 22), "Зачёркнутый", d.style.strike)) {
        d.style.strike = !d.style.strike;
        d.changed |= format_changed::STRIKE;
    }
    p.heading(0, 234, "Цвет текста");
    const SwatchPick pick = dialog_swatches(p.pass, "fmt-color", p.x, p.y + 250, d.style.color, "Авто");
    // Without this test every pass would overwrite the colour and mark it as touched. An empty
    // optional stands for the automatic colour.
    if (pick.kind != SwatchPick::Unchanged) {
        d.style.color = pick.kind == SwatchPick::Color ? std::optional(pick.rgb) : std::nullopt;
        d.changed |= format_changed::TEXT_COLOR;
    }
    const Rect box = p.at(450, 250, 170, 70);
    ui.painter.fill_rrect(box, 4, ui.color(colour::background));
    ui.painter.stroke_rrect(box, 4, 1, ui.color(colour::border));
    ui.push_clip(box);
    ui.painter.text_center(box, "АаБбЯя", sample_font(d),
                           format::cell_ink(d.style, false, ui.theme, ui.look == tavrinel_ui::widgets::Look::Dark));
    ui.pop_clip();
}

// The line style and colour act as a pen: choosing them changes no border by itself, and slots
// already set keep their line. The presets and side rows apply the pen. Borders use no bit of
// `changed`, because each slot carries its own `set`.
void border_page(const Page& p) {
    FormatDialog& d = p.d;
    auto& ui = p.pass.ui;
    struct Line {
        std::string_view label;
        std::uint8_t style;
    };
    constexpr Line LINES[] = {{"Волосяная", 7}, {"Тонкая", 1},    {"Средняя", 2},   {"Толстая", 3},
                              {"Двойная", 6},   {"Штриховая", 4}, {"Пунктирная", 5}};
    p.heading(0, 0, "Линия");
    for (std::size_t i = 0; i < std::size(LINES); ++i)
        if (p.row("line", i, p.at(0, 18 + 28.f * i, 160, 26), LINES[i].label, d.line_style == LINES[i].style))
            d.line_style = LINES[i].style;
    p.heading(190, 0, "Все сразу");
    const auto button = [&](std::string_view label, float dx) {
        return ui
            .button(FORMAT.with("preset").with(label), p.at(dx, 18, 104, 30), label, {}, 12, ButtonStyle::Outlined,
                    false)
            .clicked;
    };
    // The presets run before the side rows are drawn, so the rows show the new state in the same
    // pass.
    if (button("Нет", 190)) d.borders_none();
    if (button("Внешние", 300)) d.borders_outer();
    if (button("Внутренние", 410)) d.borders_inner();
    ui.painter.text(p.x + 190, p.y + 66, "Стороны выделения (повторный щелчок снимает)", TextStyle{11},
                    ui.color(colour::text_secondary));
    struct Side {
        std::string_view label;
        float dx, dy;
        BorderSlot FormatDialog::*slot;
    };
    // Only the four outer slots have rows. The inner ones are reached through the presets alone.
    const Side SIDES[] = {{"Сверху", 190, 84, &FormatDialog::border_top},
                          {"Снизу", 350, 84, &FormatDialog::border_bottom},
                          {"Слева", 190, 116, &FormatDialog::border_left},
                          {"Справа", 350, 116, &FormatDialog::border_right}};
    for (std::size_t i = 0; i < std::size(SIDES); ++i) {
        // A reference into `d`, reached through the member pointer, so the toggle edits the
        // dialog's own slot and not a copy.
        BorderSlot& slot = d.*SIDES[i].slot;
        if (p.row("side", i, p.at(SIDES[i].dx, SIDES[i].dy, 150, 28), SIDES[i].label, FormatDialog::edge_shown(slot)))
            d.toggle_edge(slot);
    }
    p.heading(190, 160, "Цвет линии");
    // `line_color` has no optional: 0 stands for automatic. It is turned into an empty optional
    // for the swatches and back into 0 when the pick is not a colour.
    const auto current = d.line_color != 0 ? std::optional(d.line_color) : std::nullopt;
    const SwatchPick pick = dialog_swatches(p.pass, "fmt-lcolor", p.x + 190, p.y + 176, current, "Авто");
    if (pick.kind != SwatchPick::Unchanged) d.line_color = pick.kind == SwatchPick::Color ? pick.rgb : 0;
}

void fill_page(const Page& p) {
    FormatDialog& d = p.d;
    auto& ui = p.pass.ui;
    p.heading(0, 0, "Цвет фона");
    const SwatchPick pick = dialog_swatches(p.pass, "fmt-fill", p.x, p.y + 18, d.style.fill, "Нет заливки");
    if (pick.kind != SwatchPick::Unchanged) {
        d.style.fill = pick.kind == SwatchPick::Color ? std::optional(pick.rgb) : std::nullopt;
        d.changed |= format_changed::FILL_COLOR;
    }
    p.heading(0, 120, "Образец");
    const Rect box = p.at(0, 138, 240, 60);
    // The fill is 0xRRGGBB and the painter's colour carries alpha in the low byte, so 0xFFCC00
    // becomes 0xFFCC00FF, fully opaque. Without a fill the theme's background is used.
    ui.painter.fill_rect(
        box, d.style.fill ? tavrinel_ui::widgets::rgba(*d.style.fill << 8 | 0xFF) : ui.color(colour::background));
    ui.painter.stroke_rrect(box, 0, 1, ui.color(colour::border));
    ui.push_clip(box);
    ui.painter.text_center(box, "Образец", sample_font(d),
                           format::cell_ink(d.style, false, ui.theme, ui.look == tavrinel_ui::widgets::Look::Dark));
    ui.pop_clip();
}

// A three-state row: ticked, mixed (a bar) or clear; inert on a protected
// sheet.
bool tri_state(const Page& p, std::size_t i, float dy, std::string_view label, std::uint8_t state) {
    auto& ui = p.pass.ui;
    const Id id = FORMAT.with("protect").with(i);
    const Rect r = p.at(0, dy, 280, 28);
    // The row is registered and named even on a protected sheet, so it can still take focus. The
    // click is discarded only in the return value.
    const bool clicked = ui.interaction.hit_focusable(id, r, tavrinel_ui::ui::Cursor::Hand).clicked;
    ui.interaction.name(id, label);
    const bool off = p.d.sheet_protected;
    const Rect box{r.x, r.y + 7, 14, 14};
    const auto fill = ui.color(off ? colour::text_muted : colour::brand);
    const auto white = tavrinel_ui::widgets::rgba(0xFFFFFFFF);
    // Values other than 1 and 2 fall through to the empty box. The row only draws the state it is
    // given and reports the click, leaving the change to the caller.
    if (state == 1) {
        ui.painter.fill_rrect(box, 3, fill);
        ui.painter.icon("check", box.x + 7, box.y + 7, 12, white);
    } else if (state == 2) {
        ui.painter.fill_rrect(box, 3, fill);
        ui.painter.fill_rect({box.x + 3, box.y + 6, 8, 2}, white);
    } else {
        ui.painter.stroke_rrect(box, 3, 1, ui.color(colour::border_strong));
    }
    ui.painter.text(r.x + 22, r.y + 7, label, TextStyle{12}, ui.color(off ? colour::text_muted : colour::text));
    return clicked && !off;
}

void protection_page(const Page& p) {
    FormatDialog& d = p.d;
    auto& ui = p.pass.ui;
    // The box is drawn before the toggle, so a click shows in the next pass. The two rows pass
    // different indexes to keep their ids apart.
    if (tri_state(p, 0, 0, "Защищаемая ячейка", d.locked)) d.toggle_locked();
    if (tri_state(p, 1, 34, "Скрыть формулы", d.hidden)) d.toggle_hidden();
    const auto note = ui.color(colour::text_secondary);
    ui.painter.text(p.x, p.y + 80, "Флажки действуют только после защиты листа: Рецензирование → Защитить лист.",
                    TextStyle{11}, note);
    ui.painter.text(p.x, p.y + 100, "«Скрыть формулы» — в строке формул вместо формулы будет пусто.", TextStyle{11},
                    note);
    if (d.sheet_protected) {
        ui.painter.text(p.x, p.y + 128, PROTECTED_SHEET_NOTE, TextStyle{11}, ui.color(colour::danger));
        ui.interaction.label(FORMAT.with("protected"), p.at(0, 128, 560, 16), PROTECTED_SHEET_NOTE);
    }
}

// Typed text and Backspace go to the custom code; Enter and Escape stay
// for the modal routine, after the typing, so Enter applies what was typed.
void custom_typing(Pass& pass, FormatDialog& d) {
    auto& ia = pass.ui.interaction;
    const bool custom = d.page == 0 && d.category == static_cast<std::uint32_t>(FormatCategory::Custom);
    if (!custom) {
        // Input is still consumed when the custom field is not in use, so text typed on another
        // page or category does not reach the code.
        ia.text.clear();
        (void)take_keys(pass);
        return;
    }
    // Text goes in before the Backspaces of the same pass, whatever order they were pressed in. A
    // refusal by `type_code` leaves no message.
    if (!ia.text.empty()) (void)d.type_code(ia.text);
    ia.text.clear();
    for (const KeyPress& k : take_keys(pass))
        if (k.key == key::Backspace) d.backspace_code();
}

}  // namespace

// Draws the open dialog for one pass and handles its input. The working copy is taken out of the
// app at the start and put back at the end only if the dialog stays open, so any other way out
// closes it.
void format_cells_frame(App& app, Pass& pass) {
    if (!app.format_dialog) return;
    FormatDialog d = std::move(*app.format_dialog);
    // A moved-from optional still holds a value, so without the reset the app would go on having a
    // dialog, an emptied one.
    app.format_dialog.reset();
    auto& ui = pass.ui;
    std::size_t focus = 0;
    bool closed = false;
    const ModalLook look{.title = format_cells::STEP_NAME, .width = PANEL_W, .height = PANEL_H};
    const ModalEnd end = modal_frame(
        app, pass, FORMAT, look, focus,
        [&](ModalKit& kit) {
            const Rect panel = kit.panel;
            const Id close = FORMAT.with("close");
            closed =
                ui.icon_button(close, panel.x + panel.w - 34 + 12, panel.y + 10 + 12, 24, "close", 12, false).clicked;
            ui.interaction.name(close, "Закрыть");
            // Tabs are laid side by side, each as wide as its text plus 24. The open tab is
            // measured in its heavier font, so the tabs after it can shift when the page changes.
            float x = panel.x + 16;
            for (std::size_t i = 0; i < PAGES.size(); ++i) {
                // Taken before the click is handled: the highlight moves in the next pass, while
                // the switch below already draws the new page in this one.
                const bool open = d.page == i;
                const TextStyle font{12, open ? Weight::SemiBold : Weight::Regular};
                const float w = ui.text_width(PAGES[i], font) + 24;
                const Rect tab{x, panel.y + 46, w, 30};
                const Id tid = FORMAT.with("tab").with(i);
                if (ui.interaction.hit_focusable(tid, tab, tavrinel_ui::ui::Cursor::Hand).clicked)
                    d.page = static_cast<std::uint32_t>(i);
                ui.interaction.name(tid, PAGES[i]);
                ui.painter.text_center(tab, PAGES[i], font, ui.color(open ? colour::text : colour::text_secondary));
                if (open) ui.painter.fill_rect({tab.x + 8, tab.y + 28, w - 16, 2}, ui.color(colour::brand));
                x += w;
            }
            ui.painter.fill_rect({panel.x, panel.y + 76, panel.w, 1}, ui.color(colour::border));
            // The tabs end at 46 + 30 = 76, where the divider lies, and the content starts 16
            // below it.
            const Page page{pass, d, panel.x + 20, panel.y + 92};
            switch (d.page) {
                case 0:
                    number_page(page);
                    break;
                case 1:
                    alignment_page(page);
                    break;
                case 2:
                    font_page(page);
                    break;
                case 3:
                    border_page(page);
                    break;
                case 4:
                    fill_page(page);
                    break;
                default:
                    protection_page(page);
                    break;
            }
            // Runs after the page, so typing goes by the page and category chosen in this pass.
            custom_typing(pass, d);
        },
        [] { return std::optional<std::string>(); });
    if (end == ModalEnd::Confirmed) {
        // The dialog closes whatever applying answers.
        if (auto message = app.apply_format_dialog(d)) app.say(std::move(*message), true);
        return;
    }
    // Reached with anything but confirmation. A cancelled or closed dialog is dropped with `d`,
    // and its pending edits go with it, since the pages only change the working copy.
    if (end == ModalEnd::Open && !closed) app.format_dialog = std::move(d);
}

}  // namespace tavrinel_vizaza::app
