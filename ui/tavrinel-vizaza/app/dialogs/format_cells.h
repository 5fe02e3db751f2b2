#pragma once
// The Format Cells dialog's working state: a copy of the cell's style, the
// number-format code being built from a category and its choices, the
// pending border edits and the live preview of the active cell's value.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/bridge/core.h"
#include "tavrinel-vizaza/model/edit.h"

namespace tavrinel_vizaza::app {

enum class FormatCategory : std::uint32_t {
    General = 0,
    Number = 1,
    Currency = 2,
    Date = 3,
    Time = 4,
    Percentage = 5,
    Text = 6,
    Custom = 7,
    Accounting = 8,
    Fraction = 9,
    Scientific = 10,
    Special = 11,
};

inline constexpr std::array<std::string_view, 12> FORMAT_CATEGORY_LABELS = {
    "Общий",      "Числовой", "Денежный",         "Дата",          "Время", "Процентный", "Текстовый", "Все форматы",
    "Финансовый", "Дробный",  "Экспоненциальный", "Дополнительный"};
// The categories top to bottom as the dialog lists them.
inline constexpr std::array<FormatCategory, 12> FORMAT_CATEGORY_ORDER = {
    FormatCategory::General,    FormatCategory::Number, FormatCategory::Currency,   FormatCategory::Accounting,
    FormatCategory::Date,       FormatCategory::Time,   FormatCategory::Percentage, FormatCategory::Fraction,
    FormatCategory::Scientific, FormatCategory::Text,   FormatCategory::Special,    FormatCategory::Custom};

inline constexpr std::array<std::string_view, 5> DATE_CODES = {"dd.mm.yyyy", "d mmmm yyyy", "dd.mm.yy", "mmmm yyyy",
                                                               "d mmm"};
inline constexpr std::array<std::string_view, 4> TIME_CODES = {"hh:mm", "hh:mm:ss", "h:mm", "[h]:mm:ss"};

struct LabelledCode {
    std::string_view label;
    std::string_view code;
};
inline constexpr std::array<LabelledCode, 8> FRACTION_CODES = {{
    {"Простыми дробями (1/4)", "# ?/?"},
    {"До двух цифр (21/25)", "# ?\?/??"},
    {"До трёх цифр (312/943)", "# ??\?/???"},
    {"Половинными долями (1/2)", "# ?/2"},
    {"Четвертями (2/4)", "# ?/4"},
    {"Восьмыми долями (4/8)", "# ?/8"},
    {"Десятыми долями (3/10)", "# ?/10"},
    {"Сотыми долями (30/100)", "# ?\?/100"},
}};
inline constexpr std::array<LabelledCode, 4> SPECIAL_CODES = {{
    {"Почтовый индекс", "000000"},
    {"Номер телефона", "+7 (###) ###-##-##"},
    {"СНИЛС", "000-000-000 00"},
    {"ИНН физического лица", "000000000000"},
}};
// Negative-number styles of the Number and Currency categories.
inline constexpr std::array<std::string_view, 3> NEGATIVE_STYLE_LABELS = {"-1 234,10", "1 234,10 (красным)",
                                                                          "-1 234,10 (красным)"};

// The dialog's buttons step decimals within 0 to 10.
inline constexpr std::uint8_t MAX_DIALOG_DECIMALS = 10;
// The alignment page's indent buttons stop here, as the cell style does.
inline constexpr std::uint8_t MAX_DIALOG_INDENT = 15;
// The font page's names; the first one is stored as the empty name.
inline constexpr std::array<std::string_view, 6> DIALOG_FONTS = {"Calibri", "Arial",    "Times New Roman",
                                                                 "Cambria", "Consolas", "Courier New"};
inline constexpr std::array<std::uint32_t, 10> DIALOG_FONT_SIZES = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22};
// A style of size 0 uses the default font size.
inline constexpr std::uint32_t DEFAULT_FONT_POINTS = 11;
// Decimals counted in a code from a file saturate here: the count is a byte.
inline constexpr std::uint8_t MAX_COUNTED_DECIMALS = 255;
// A typed custom code stops growing here: every keystroke re-renders the
// preview through the kernel. Codes read from a file are not cut.
inline constexpr std::size_t MAX_TYPED_CODE_BYTES = 4096;

struct NumberClass {
    FormatCategory category = FormatCategory::General;
    bool thousands = false;
    std::uint8_t decimals = 0;
    std::uint32_t variant = 0;
    friend bool operator==(const NumberClass&, const NumberClass&) = default;
};

// One pending edit of a border line; set with style 0 removes the line.
struct BorderSlot {
    std::uint32_t set = 0;
    std::uint32_t color = 0;
    std::uint8_t style = 0;
    friend bool operator==(const BorderSlot&, const BorderSlot&) = default;
};

// Bits of `FormatDialog::changed`: the properties the user touched.
namespace format_changed {
inline constexpr std::uint32_t BOLD_ITALIC = 0x1;
inline constexpr std::uint32_t SIZE = 0x2;
inline constexpr std::uint32_t FONT = 0x4;
inline constexpr std::uint32_t UNDERLINE = 0x8;
inline constexpr std::uint32_t STRIKE = 0x10;
inline constexpr std::uint32_t TEXT_COLOR = 0x20;
inline constexpr std::uint32_t FILL_COLOR = 0x40;
inline constexpr std::uint32_t H_ALIGN = 0x80;
inline constexpr std::uint32_t V_ALIGN = 0x100;
inline constexpr std::uint32_t INDENT = 0x200;
inline constexpr std::uint32_t WRAP = 0x400;
inline constexpr std::uint32_t LOCKED = 0x800;
inline constexpr std::uint32_t HIDDEN = 0x1000;
}  // namespace format_changed

namespace dialog {
// The category and parameters of a code, read byte by byte; never fails,
// at worst `Custom`.
NumberClass classify(std::string_view code);
// What the preview renders for a cell: a formula's number in its shortest
// form with ",", a formula's text as shown, a typed input as it is, the
// logical's name; none for an empty cell or an error.
std::optional<std::string> sample_input(const book::CellValue& value, std::string_view input, std::string_view shown);
}  // namespace dialog

// Where a cell lies in the rectangle being formatted.
struct CellEdges {
    bool first_row = false, last_row = false, first_col = false, last_col = false;
};

struct FormatDialog {
    tavrinel_ui::textfield::LineEdit code_editor;
    book::CellStyle style;
    std::string initial_code;
    // What the custom field showed of `initial_code`: it leaves out bytes
    // that are not UTF-8 and control characters.
    std::string opened_field;
    std::string code;
    std::optional<std::string> sample_input;
    std::optional<std::pair<std::string, std::string>> sample_cache;
    BorderSlot border_left, border_right, border_top, border_bottom;
    std::uint32_t page = 0;
    std::uint32_t category = 0;
    std::uint32_t variant = 0;
    BorderSlot border_inner_horizontal, border_inner_vertical;
    std::uint32_t line_color = 0;  // 0 also stands for "Авто"
    std::uint32_t changed = 0;
    bool thousands = false;
    bool sheet_protected = false;
    std::uint8_t decimals = 0;
    std::uint8_t line_style = 1;
    std::uint8_t locked = 1;  // 0 none, 1 all, 2 mixed
    std::uint8_t hidden = 0;
    // The preview's workbook, kept while the dialog is open; made on the
    // first preview.
    std::optional<book::Book> scratch;

    static FormatDialog make(book::CellStyle style, std::string code);
    // `code` from the category and its choices, or the custom field's text.
    void recode();
    // The active cell's value shown under `code`; none without a value.
    std::optional<std::string> sample();
    // The custom field's typing: text with a printable character goes in
    // whole, unless the code would pass `MAX_TYPED_CODE_BYTES`; false when
    // refused. Both recode.
    bool type_code(std::string_view typed);
    void backspace_code();
    // A cell's style after the dialog: the touched properties copied, the
    // outer slots on the rectangle's edges, the inner ones between cells.
    book::CellStyle restyle(const book::CellStyle& old, CellEdges at) const;

    // The controls' effects, each recoding or marking what it touched.
    void choose_category(FormatCategory c);
    void step_decimals(int by);
    void step_indent(int by);
    void choose_font(std::string_view name);
    // The font list's selected row and the size list's selected size.
    std::string_view shown_font() const;
    std::uint32_t shown_points() const;
    // "Нет" clears all six slots, "Внешние" sets the four outer ones and
    // "Внутренние" the two inner ones with the current line.
    void borders_none();
    void borders_outer();
    void borders_inner();
    // A side's row: a second click removes the line it set.
    static bool edge_shown(const BorderSlot& slot) { return slot.set != 0 && slot.style != 0; }
    void toggle_edge(BorderSlot& slot) const;
    // The protection rows: 1 becomes 0, anything else 1; inert on a
    // protected sheet.
    void toggle_locked();
    void toggle_hidden();
};

// The protection rows' state over the cells read: 0 none, 1 all, 2 mixed.
std::uint8_t protection_state(std::size_t set, std::size_t cells);

struct App;

namespace format_cells {
inline constexpr std::string_view STEP_NAME = "Формат ячеек";
inline constexpr std::string_view PROTECTION_STEP_NAME = "Защита ячеек";
// Opening reads the protection boxes' state over at most this corner of the
// selection, so whole columns or the whole sheet open at once.
inline constexpr std::uint32_t PROTECTION_SUMMARY_ROWS = 201;
inline constexpr std::uint32_t PROTECTION_SUMMARY_COLS = 51;
// The working copy for the active cell: its style, code, the value the
// preview shows and whether the sheet is protected. None when an edit in
// progress could not be committed.
std::optional<FormatDialog> open(App& app);
// The dialog's style and code changes over the selection box as one step;
// a message for the user, none on success or with nothing changed.
std::optional<std::string> apply(App& app, const FormatDialog& d);
// The protection boxes' change over the selection box as its own step,
// written cell by cell; a message, none on success or when untouched.
std::optional<std::string> protect(App& app, const FormatDialog& d);
}  // namespace format_cells

}  // namespace tavrinel_vizaza::app
