// Format Cells: sorting a number-format code into the dialog's categories,
// building it back from the choices, and the preview through the kernel.
#include "tavrinel-vizaza/app/dialogs/format_cells.h"

#include <algorithm>
#include <charconv>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

namespace {

constexpr std::string_view ROUBLE = "₽";
// Begins the section for negative numbers. recode() writes the same text, so a change here must be
// made there too, or classify() will no longer read back the dialog's own codes.
constexpr std::string_view RED_SECTION = ";[Red]";
constexpr std::string_view GROUPS = "#,##";

bool contains(std::string_view code, std::string_view part) {
    return code.find(part) != std::string_view::npos;
}

// The "0"s at the start of what follows the first "." up to the next one.
std::uint8_t count_decimals(std::string_view code) {
    // "0.00" gives 2 and "0.0#" gives 1. Counting stops at the first other character, so a later
    // section such as the one in "0.00;[Red]0.00" adds nothing.
    const std::size_t dot = code.find('.');
    if (dot == std::string_view::npos) return 0;
    std::size_t n = 0;
    for (std::size_t i = dot + 1; i < code.size() && code[i] == '0'; ++i) ++n;
    // Capped before the cast, so a long run of zeros cannot wrap in eight bits.
    return static_cast<std::uint8_t>(std::min<std::size_t>(n, MAX_COUNTED_DECIMALS));
}

// The index of the row whose code matches exactly, byte for byte; it becomes the class's
// `variant`, which recode() uses to look the code up again.
template <std::size_t N>
std::optional<std::uint32_t> row_of(const std::array<std::string_view, N>& codes, std::string_view code) {
    for (std::size_t i = 0; i < N; ++i)
        if (codes[i] == code) return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

template <std::size_t N>
std::optional<std::uint32_t> row_of(const std::array<LabelledCode, N>& rows, std::string_view code) {
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].code == code) return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

// Compares ASCII letters without regard to case, so "General" and "GENERAL" both pass.
bool is_general(std::string_view code) {
    if (code.size() != 7) return false;
    constexpr std::string_view word = "general";
    for (std::size_t i = 0; i < 7; ++i) {
        char c = code[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

NumberClass counted(FormatCategory category, std::string_view code, bool thousands) {
    return {category, thousands, count_decimals(code), 0};
}

// The last rule: digit groups, then only "0" and ".".
NumberClass plain_number(std::string_view code) {
    // "#,##0.00" loses its "#,##" and leaves "0.00", a Number with thousands and two decimals.
    // "0.0#" holds a character outside "0." and is Custom, as is a code with nothing left after
    // its groups.
    std::string_view rest = code;
    while (rest.starts_with(GROUPS)) rest.remove_prefix(GROUPS.size());
    if (rest.empty() || rest.front() != '0' || rest.find_first_not_of("0.") != std::string_view::npos)
        return {FormatCategory::Custom};
    return counted(FormatCategory::Number, code, code.starts_with(GROUPS));
}

// Every rule but the red second section.
NumberClass classify_whole(std::string_view code) {
    // Lengths are in bytes: "₽" alone takes three, while "0%" takes two and is caught by the
    // percentage test further down. A three-byte code is settled in the inner block and does not
    // reach the row tables.
    if (code.size() >= 3) {
        // Must precede the rouble test: the accounting code that recode() builds also contains "₽"
        // and would otherwise be read as Currency.
        if (code.starts_with("_-*")) return counted(FormatCategory::Accounting, code, true);
        if (code.size() == 3) {
            if (contains(code, ROUBLE)) return counted(FormatCategory::Currency, code, true);
            if (code.ends_with('%')) return counted(FormatCategory::Percentage, code, false);
            return plain_number(code);
        }
        // The fixed tables are matched before the general patterns, so a listed code keeps its row
        // instead of being read as a plain number.
        if (auto row = row_of(FRACTION_CODES, code)) return {FormatCategory::Fraction, false, 0, *row};
        if (auto row = row_of(SPECIAL_CODES, code)) return {FormatCategory::Special, false, 0, *row};
        // "0.00E+00" is Scientific with two decimals.
        if (code.ends_with("E+00") && code.starts_with('0')) return counted(FormatCategory::Scientific, code, false);
    }
    if (contains(code, ROUBLE)) return counted(FormatCategory::Currency, code, true);
    if (code.ends_with('%')) return counted(FormatCategory::Percentage, code, false);
    // A code present in both tables would count as a Date, since that table is asked first.
    if (auto row = row_of(DATE_CODES, code)) return {FormatCategory::Date, false, 0, *row};
    if (auto row = row_of(TIME_CODES, code)) return {FormatCategory::Time, false, 0, *row};
    return plain_number(code);
}

NumberClass classify_simple(std::string_view code) {
    // The empty code and the word "General" mean the same category; recode() writes the empty
    // form.
    if (code.empty()) return {FormatCategory::General};
    if (code == "@") return {FormatCategory::Text};
    if (is_general(code)) return {FormatCategory::General};
    return classify_whole(code);
}

}  // namespace

// Undoes recode(): "0.00;[Red]-0.00" splits into "0.00" and "-0.00" and gives a Number with two
// decimals and variant 2. Without the minus sign the variant is 1, and with no red section it
// stays 0.
NumberClass dialog::classify(std::string_view code) {
    const std::size_t red = code.find(RED_SECTION);
    if (red == std::string_view::npos) return classify_simple(code);
    const std::string_view prefix = code.substr(0, red);
    const std::string_view rest = code.substr(red + RED_SECTION.size());
    NumberClass head = classify_simple(prefix);
    // The size comparison comes first because it proves that `rest` has a character for front() to
    // read.
    const bool signed_rest = rest.size() == prefix.size() + 1 && rest.front() == '-' && rest.substr(1) == prefix;
    // Number and Currency are the two categories for which recode() can write a red section, so no
    // other category takes a variant from it.
    if ((head.category == FormatCategory::Number || head.category == FormatCategory::Currency) &&
        (rest == prefix || signed_rest)) {
        head.variant = signed_rest ? 2 : 1;
        return head;
    }
    // The sections disagree or the category has no red form, so the code is judged again in full.
    // "0;[Red]0.0" reaches plain_number(), where the ";" makes it Custom.
    return classify_whole(code);
}

// The text that sample() enters into its scratch cell to stand for the active cell. A constant is
// passed on as it was entered; a formula is replaced by its result, so the scratch book need not
// evaluate it.
std::optional<std::string> dialog::sample_input(const book::CellValue& value, std::string_view input,
                                                std::string_view shown) {
    const bool formula = input.starts_with('=');
    if (const double* x = std::get_if<double>(&value)) {
        if (!formula) return std::string(input);
        char buf[64];
        // std::to_chars writes the shortest text that reads back as the same number, with a point
        // whatever the locale. The point is then turned into a comma: 0.5 becomes "0,5".
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *x);
        if (ec != std::errc{}) return std::nullopt;
        std::string out(buf, end);
        std::replace(out.begin(), out.end(), '.', ',');
        return out;
    }
    if (std::holds_alternative<book::TextValue>(value)) return std::string(formula ? shown : input);
    if (const bool* b = std::get_if<bool>(&value)) return std::string(*b ? "ИСТИНА" : "ЛОЖЬ");
    // Any other kind of value has no sample, and sample() then answers nothing.
    return std::nullopt;
}

FormatDialog FormatDialog::make(book::CellStyle style, std::string code) {
    FormatDialog d;
    d.code_editor.set_text(code);
    // Read back from the editor instead of copied from `code`, since the field may not hold the
    // code exactly as given. recode() compares against this text to tell whether the field was
    // touched.
    d.opened_field = d.code_editor.text;
    d.style = std::move(style);
    d.initial_code = code;
    // Classified before `code` is moved away. recode() is not called here, so an untouched dialog
    // keeps `code` equal to `initial_code` and apply() sees no change of format.
    const NumberClass c = dialog::classify(code);
    d.code = std::move(code);
    d.category = static_cast<std::uint32_t>(c.category);
    d.thousands = c.thousands;
    d.decimals = c.decimals;
    d.variant = c.variant;
    return d;
}

// Rebuilds `code` from the category and its choices; every method that changes one of them calls
// this afterwards. Number with thousands, two decimals and variant 2 gives
// "#,##0.00;[Red]-#,##0.00".
void FormatDialog::recode() {
    // No decimals means no point either: "0", not "0.".
    const std::string dec = decimals == 0 ? std::string() : "." + std::string(decimals, '0');
    const std::string q(decimals, '?');
    const auto negative = [this](std::string base) {
        if (variant == 1) return base + ";[Red]" + base;
        if (variant == 2) return base + ";[Red]-" + base;
        return base;
    };
    // Holds a variant past the table's end to its last row. The table must not be empty, or size -
    // 1 would wrap.
    const auto last = [](std::uint32_t v, std::size_t size) { return std::min<std::size_t>(v, size - 1); };
    switch (static_cast<FormatCategory>(category)) {
        case FormatCategory::General:
            code.clear();
            break;
        case FormatCategory::Number:
            code = negative((thousands ? "#,##0" : "0") + dec);
            break;
        case FormatCategory::Currency:
            code = negative("#,##0" + dec + " ₽");
            break;
        case FormatCategory::Date:
            code = DATE_CODES[last(variant, DATE_CODES.size())];
            break;
        case FormatCategory::Time:
            code = TIME_CODES[last(variant, TIME_CODES.size())];
            break;
        case FormatCategory::Percentage:
            code = "0" + dec + "%";
            break;
        case FormatCategory::Text:
            code = "@";
            break;
        case FormatCategory::Accounting:
            // Four sections: positive, negative, zero and text. The zero section shows a dash,
            // with one "?" for each decimal in place of digits.
            code = "_-* #,##0" + dec + " ₽_-;-* #,##0" + dec + " ₽_-;_-* \"-\"" + q + " ₽_-;_-@_-";
            break;
        case FormatCategory::Fraction:
            code = FRACTION_CODES[last(variant, FRACTION_CODES.size())].code;
            break;
        case FormatCategory::Scientific:
            code = "0" + dec + "E+00";
            break;
        case FormatCategory::Special:
            code = SPECIAL_CODES[last(variant, SPECIAL_CODES.size())].code;
            break;
        case FormatCategory::Custom:
        // `category` is a plain number, so a value outside the enumeration lands here as well and
        // is treated as Custom.
        default:
            // An untouched field stands for the code as it came, whatever it could not show.
            code = code_editor.text == opened_field ? initial_code : code_editor.text;
            break;
    }
}

// Answers nothing when the cell has no sample input, but an empty string when the scratch book
// could not be made or refused a step.
std::optional<std::string> FormatDialog::sample() {
    if (!sample_input) return std::nullopt;
    // The cache is keyed by the code alone, so `sample_input` has to be set before the first call
    // and left as it is.
    if (sample_cache && sample_cache->first == code) return sample_cache->second;
    std::string preview;
    // The book is made on the first preview that needs it and reused for later codes; if making it
    // fails, the next code tries again.
    if (!scratch) {
        if (auto made = book::Book::make(book::LOCALE)) scratch.emplace(std::move(*made));
    }
    // The cell starts empty and in the general format each time, so an
    // earlier code cannot change how the input is read.
    if (scratch && scratch->set_input(0, 0, 0, "") && scratch->set_format(0, 0, 0, "") &&
        scratch->set_input(0, 0, 0, *sample_input) && scratch->set_format(0, 0, 0, code))
        preview = scratch->text(0, 0, 0);
    // A failed preview is cached too, so drawing the same code again does not repeat the attempt.
    sample_cache.emplace(code, preview);
    return preview;
}

namespace {

// Anything but C0, DEL and the C1 controls (U+0080 to U+009F, C2 80..9F).
bool printable(std::string_view typed) {
    // One printable character is enough: a tab alone answers false, "0" followed by a tab answers
    // true.
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const auto c = static_cast<unsigned char>(typed[i]);
        if (c == 0xC2 && i + 1 < typed.size()) {
            const auto next = static_cast<unsigned char>(typed[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                // Skips the second byte of the control character, which would otherwise pass the
                // test below: in C2 85 the 85 is above 32.
                ++i;
                continue;
            }
        }
        if (c >= 32 && c != 127) return true;
    }
    return false;
}

}  // namespace

// False means only that the text would exceed the byte limit, in which case the field is
// unchanged. Input made up of control characters is ignored and still answers true.
bool FormatDialog::type_code(std::string_view typed) {
    if (!printable(typed)) return true;
    if (code_editor.text.size() + typed.size() > MAX_TYPED_CODE_BYTES) return false;
    code_editor.insert(typed);
    // The field's text reaches `code` only in the Custom category; in the others recode() builds
    // the same code as before.
    recode();
    return true;
}

void FormatDialog::backspace_code() {
    tavrinel_ui::textfield::LineEditOutput out;
    code_editor.key({tavrinel_platform::key::Backspace}, std::nullopt, out);
    recode();
}

// Starts from the cell's own style and overwrites just the marked parts, so cells that differ keep
// their differences in whatever the dialog did not touch.
book::CellStyle FormatDialog::restyle(const book::CellStyle& old, CellEdges at) const {
    namespace bit = format_changed;
    book::CellStyle s = old;
    // Bold and italic share one bit, so changing either writes both.
    if (changed & bit::BOLD_ITALIC) {
        s.bold = style.bold;
        s.italic = style.italic;
    }
    if (changed & bit::SIZE) s.size = style.size;
    if (changed & bit::FONT) s.font = style.font;
    if (changed & bit::UNDERLINE) s.underline = style.underline;
    if (changed & bit::STRIKE) s.strike = style.strike;
    if (changed & bit::TEXT_COLOR) s.color = style.color;
    if (changed & bit::FILL_COLOR) s.fill = style.fill;
    if (changed & bit::H_ALIGN) s.h_align = style.h_align;
    if (changed & bit::V_ALIGN) s.v_align = style.v_align;
    if (changed & bit::INDENT) s.indent = style.indent;
    if (changed & bit::WRAP) s.wrap = style.wrap;
    const auto put = [](book::Border& b, const BorderSlot& slot) {
        if (slot.set) b = {slot.color, slot.style};
    };
    // The order is left, right, top, bottom. A side on the range's edge takes the outer slot, any
    // other the inner one: in a row of three cells the middle one takes the inner vertical slot on
    // both sides, while a lone cell uses the four outer slots.
    put(s.borders[0], at.first_col ? border_left : border_inner_vertical);
    put(s.borders[1], at.last_col ? border_right : border_inner_vertical);
    put(s.borders[2], at.first_row ? border_top : border_inner_horizontal);
    put(s.borders[3], at.last_row ? border_bottom : border_inner_horizontal);
    return s;
}

void FormatDialog::choose_category(FormatCategory c) {
    category = static_cast<std::uint32_t>(c);
    // A variant is a row in one category's table or a choice of red section, so it means nothing
    // in the next category.
    variant = 0;
    // Going from no decimals to Currency gives "#,##0.00 ₽"; a count already above zero is kept.
    if (decimals == 0 &&
        (c == FormatCategory::Currency || c == FormatCategory::Accounting || c == FormatCategory::Scientific))
        decimals = 2;
    recode();
}

void FormatDialog::step_decimals(int by) {
    // Computed as int, so stepping down from 0 gives -1 and is clamped to 0 instead of wrapping in
    // eight bits.
    const int next = std::clamp(static_cast<int>(decimals) + by, 0, static_cast<int>(MAX_DIALOG_DECIMALS));
    decimals = static_cast<std::uint8_t>(next);
    recode();
}

void FormatDialog::step_indent(int by) {
    const int next = std::clamp(static_cast<int>(style.indent) + by, 0, static_cast<int>(MAX_DIALOG_INDENT));
    style.indent = static_cast<std::uint8_t>(next);
    // The indent is part of the style, not of the code, so it needs its bit for restyle() to write
    // it and has no use for recode().
    changed |= format_changed::INDENT;
}

void FormatDialog::choose_font(std::string_view name) {
    // The first font in the list is stored as an empty name; shown_font() turns it back into the
    // list's name.
    style.font = name == DIALOG_FONTS[0] ? std::string() : std::string(name);
    changed |= format_changed::FONT;
}

std::string_view FormatDialog::shown_font() const {
    return style.font.empty() ? DIALOG_FONTS[0] : std::string_view(style.font);
}

std::uint32_t FormatDialog::shown_points() const {
    // Sizes are kept in hundredths of a point, with 0 for the default: 1100 shows as 11 and 1050
    // as 10, the remainder dropped.
    return style.size == 0 ? DEFAULT_FONT_POINTS : style.size / 100;
}

// Marks each slot as set with an empty line, which erases borders on applying. A slot that is not
// set would leave the cells' borders alone.
void FormatDialog::borders_none() {
    for (BorderSlot* slot :
         {&border_left, &border_right, &border_top, &border_bottom, &border_inner_horizontal, &border_inner_vertical})
        *slot = {1, 0, 0};
}

// Takes the line colour and style as they are now; choosing others later does not alter slots
// already set. The inner slots are untouched.
void FormatDialog::borders_outer() {
    for (BorderSlot* slot : {&border_left, &border_right, &border_top, &border_bottom})
        *slot = {1, line_color, line_style};
}

void FormatDialog::borders_inner() {
    for (BorderSlot* slot : {&border_inner_horizontal, &border_inner_vertical}) *slot = {1, line_color, line_style};
}

void FormatDialog::toggle_edge(BorderSlot& slot) const {
    // Switching an edge off leaves it set with an empty line, so the border is removed from the
    // cells instead of being ignored.
    slot = edge_shown(slot) ? BorderSlot{1, 0, 0} : BorderSlot{1, line_color, line_style};
}

void FormatDialog::toggle_locked() {
    if (sheet_protected) return;
    // The mixed state 2 goes to 1 on the first click and then alternates between 0 and 1. Once
    // LOCKED is marked the state is no longer mixed, which protect() relies on when it tests for
    // 1.
    locked = locked == 1 ? 0 : 1;
    changed |= format_changed::LOCKED;
}

void FormatDialog::toggle_hidden() {
    if (sheet_protected) return;
    hidden = hidden == 1 ? 0 : 1;
    changed |= format_changed::HIDDEN;
}

// 0 when no cell has the flag, 1 when all have it, 2 when mixed: 3 of 10 gives 2. No cells at all
// gives 0.
std::uint8_t protection_state(std::size_t set, std::size_t cells) {
    if (set == 0) return 0;
    return set == cells ? 1 : 2;
}

std::optional<FormatDialog> format_cells::open(App& app) {
    // Whatever is being typed is committed first, since the dialog reads the cell's stored value,
    // input and format. If the commit is refused, no dialog opens.
    if (!app.commit_edit(0, 0)) return std::nullopt;
    app.ribbon_popup.reset();
    const std::uint32_t sheet = app.active_sheet;
    const Cell at = app.active_cell();
    FormatDialog d =
        FormatDialog::make(book::cell_style(app.book, sheet, at.row, at.col), app.book.format(sheet, at.row, at.col));
    d.sample_input = dialog::sample_input(app.book.value(sheet, at.row, at.col), app.book.input(sheet, at.row, at.col),
                                          app.book.text(sheet, at.row, at.col));
    // The boxes' state over the selection box, read over at most a corner of
    // it so whole columns open at once.
    const grid::Range box = app.sel_areas().back();
    // Cells past this corner are not counted, so the boxes may show a uniform state for a
    // selection that is mixed further on.
    const std::uint32_t last_row = std::min(box.last_row, box.first_row + PROTECTION_SUMMARY_ROWS - 1);
    const std::uint32_t last_col = std::min(box.last_col, box.first_col + PROTECTION_SUMMARY_COLS - 1);
    std::size_t cells = 0, locked = 0, hidden = 0;
    for (std::uint32_t row = box.first_row; row <= last_row; ++row)
        for (std::uint32_t col = box.first_col; col <= last_col; ++col) {
            // A cell for which the book gives no protection counts as locked and not hidden;
            // protect() assumes the same default.
            const auto p = app.book.cell_protection(sheet, row, col).value_or(std::pair{true, false});
            ++cells;
            locked += p.first;
            hidden += p.second;
        }
    d.locked = protection_state(locked, cells);
    d.hidden = protection_state(hidden, cells);
    const auto protection = app.book.sheet_protection(sheet);
    d.sheet_protected = protection && protection->on;
    return d;
}

// Writes the two protection flags over the last selected area. Nothing is answered on success or
// when neither box was touched; otherwise the answer is the message to show.
std::optional<std::string> format_cells::protect(App& app, const FormatDialog& d) {
    const bool locks = (d.changed & format_changed::LOCKED) != 0;
    const bool hides = (d.changed & format_changed::HIDDEN) != 0;
    if (!locks && !hides) return std::nullopt;
    const grid::Range r = app.sel_areas().back();
    // Multiplied in 64 bits, since the product of two 32-bit counts may not fit in 32.
    const std::uint64_t cells =
        std::uint64_t{r.last_row - r.first_row + 1} * std::uint64_t{r.last_col - r.first_col + 1};
    if (cells > MAX_CELLS) return std::string(TOO_LARGE_TEXT);
    const std::uint32_t sheet = app.active_sheet;
    // A step name set by the caller is left in place; only a name set here is cleared here.
    const bool own_name = !app.pending_step_name;
    if (own_name) app.pending_step_name = std::string(PROTECTION_STEP_NAME);
    // A write refused part-way puts the workbook back: no step, no change.
    auto failed = app.whole_book_step([&]() -> book::Result<> {
        for (std::uint32_t row = r.first_row; row <= r.last_row; ++row)
            for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
                auto now = std::pair{true, false};
                // The cell's present flags are needed only when one box was left alone and must
                // keep its value; with both changed the lookup is skipped.
                if (!locks || !hides) now = app.book.cell_protection(sheet, row, col).value_or(now);
                const bool lock = locks ? d.locked == 1 : now.first;
                const bool hide = hides ? d.hidden == 1 : now.second;
                if (auto done = app.book.set_cell_protection(sheet, row, col, row, col, lock, hide); !done) return done;
            }
        return {};
    });
    if (own_name) app.pending_step_name.reset();
    return failed;
}

void App::open_format_dialog() {
    if (auto d = format_cells::open(*this)) format_dialog = std::move(*d);
}

std::optional<std::string> App::apply_format_dialog(const FormatDialog& d) {
    // Protection goes first, and if it is refused the styles and formats are not attempted.
    if (auto failed = format_cells::protect(*this, d)) return failed;
    return format_cells::apply(*this, d);
}

std::optional<std::string> format_cells::apply(App& app, const FormatDialog& d) {
    // Covers the eleven bits that restyle() tests. A new style bit outside this mask would be
    // skipped here when it is the only change.
    constexpr std::uint32_t STYLE_BITS = 0x7FF;  // every bit but protection's
    const bool code_changed = d.code != d.initial_code;
    // Border slots carry no bit of `changed`: a set slot is a change too, or
    // "Внешние" alone would write nothing.
    const bool borders = d.border_left.set || d.border_right.set || d.border_top.set || d.border_bottom.set ||
                         d.border_inner_horizontal.set || d.border_inner_vertical.set;
    if ((d.changed & STYLE_BITS) == 0 && !code_changed && !borders) return std::nullopt;
    const bool own_name = !app.pending_step_name;
    if (own_name) app.pending_step_name = std::string(STEP_NAME);
    // Each return after the name is set goes through this, so that the name does not leak into a
    // later step.
    const auto done = [&](std::optional<std::string> message) {
        if (own_name) app.pending_step_name.reset();
        return message;
    };
    const auto target = app.style_target();
    if (!target) return done(target.error());
    const grid::Range r = *target;
    const std::uint32_t sheet = app.active_sheet;
    const auto styles = app.book.range_styles(sheet, r.first_row, r.first_col, r.last_row, r.last_col);
    const std::uint32_t width = r.last_col - r.first_col + 1;
    std::vector<Edit> edits;
    for (std::size_t i = 0; i < styles.size(); ++i) {
        // The styles are taken row by row: in a range three columns wide, index 4 is the second
        // row's second column.
        const std::uint32_t row = r.first_row + static_cast<std::uint32_t>(i / width);
        const std::uint32_t col = r.first_col + static_cast<std::uint32_t>(i % width);
        const CellEdges at{row == r.first_row, row == r.last_row, col == r.first_col, col == r.last_col};
        CellStyle next = d.restyle(styles[i], at);
        const bool style_changed = !(next == styles[i]);
        // Cells the dialog would leave as they are get no edit; a changed code still needs one for
        // every cell.
        if (!style_changed && !code_changed) continue;
        Edit e;
        e.sheet = sheet;
        e.row = row;
        e.col = col;
        // Style and code are filled in separately, so changing only the style leaves each cell's
        // own number format in place.
        if (style_changed) e.style = std::move(next);
        if (code_changed) e.format = d.code;
        edits.push_back(std::move(e));
    }
    if (edits.empty()) return done(std::nullopt);
    // Asked for before the edits are applied, and only for a new code; a change of style alone
    // makes no request to widen.
    if (code_changed)
        app.widen_request = WidenRequest{sheet, r.first_row, r.first_col, std::pair{r.last_row, r.last_col}};
    return done(app.apply(std::move(edits)));
}

}  // namespace tavrinel_vizaza::app
