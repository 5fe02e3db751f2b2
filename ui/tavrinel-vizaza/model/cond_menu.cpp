/*
 * Supplies the conditional-format menu's rows and submenus, prepares the new-rule dialog and turns
 * the dialog's texts into a rule kind. A menu row carries a tag and a payload; for a dialog row
 * the payload is the sub-kind that open_dialog, dialog_title and rule_from_texts all take.
 * rule_from_texts gives either the rule kind or a notice text. The gallery functions at the end
 * build colour scales and bars from fixed tables by row number.
 */
#include "tavrinel-vizaza/model/cond_menu.h"

#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::cond {

namespace {

// Indexed by the SUB_ constants, so the order must follow their values: entry 2 is SUB_BETWEEN,
// entry 7 SUB_FORMULA.
constexpr std::array<std::string_view, 8> TITLES{
    "Форматировать ячейки, которые БОЛЬШЕ",         "Форматировать ячейки, которые МЕНЬШЕ",
    "Форматировать ячейки, значение которых МЕЖДУ", "Форматировать ячейки, которые РАВНЫ",
    "Форматировать ячейки, текст которых СОДЕРЖИТ", "Форматировать первые N элементов",
    "Форматировать последние N элементов",          "Форматировать ячейки, для которых формула ИСТИННА",
};

constexpr std::string_view EMPTY_TEXT = "Введите значение";
constexpr std::string_view RANK_TEXT = "Число — от 1 до 1000";

// Works on bytes and strips ASCII white space only, so multi-byte UTF-8 characters stay whole and
// a no-break space is kept.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string not_a_number(std::string_view text) {
    return "«" + std::string(text) + "» — не число";
}

// Writes the text as a formula string literal with inner quotes doubled: a"b becomes "a""b".
// operand() undoes this when the rule is evaluated.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

}  // namespace

// Positions matter as well as actions: the bar and scale rows must stay at indexes 9 and 10, the
// values of GALLERY_BARS and GALLERY_SCALES. The list is built on the first call and lives on, so
// callers may keep the reference.
const std::vector<MenuRow>& menu_rows() {
    static const std::vector<MenuRow> rows{
        {"Больше…", {TAG_OPEN_DIALOG, SUB_GREATER}},
        {"Меньше…", {TAG_OPEN_DIALOG, SUB_LESS}},
        {"Между…", {TAG_OPEN_DIALOG, SUB_BETWEEN}},
        {"Равно…", {TAG_OPEN_DIALOG, SUB_EQUAL}},
        {"Текст содержит…", {TAG_OPEN_DIALOG, SUB_CONTAINS}},
        {"Повторяющиеся значения", {TAG_DUPLICATES, 0}},
        {"Уникальные значения", {TAG_UNIQUE, 0}},
        {"Первые и последние значения ▸", {TAG_SUBMENU, 0}},
        {"Дата ▸", {TAG_SUBMENU, 2}},
        {"Гистограммы ▸", {TAG_DATA_BAR, 0}},
        {"Цветовые шкалы ▸", {TAG_COLOR_SCALE, 0}},
        {"Наборы значков ▸", {TAG_SUBMENU, 1}},
        {"Создать правило с формулой…", {TAG_OPEN_DIALOG, SUB_FORMULA}},
        {"Удалить правила из выделенных ячеек", {TAG_CLEAR_SELECTION, 0}},
        {"Удалить правила со всего листа", {TAG_CLEAR_SHEET, 0}},
        {"Управление правилами…", {TAG_MANAGER, 0}},
    };
    return rows;
}

// The number is the payload of a TAG_SUBMENU row, not its place in the menu: the date row passes 2
// though it stands above the icon row, which passes 1. An unknown number gives an empty list.
std::vector<std::pair<std::string, CondMenu>> cond_sub_items(std::uint8_t submenu) {
    std::vector<std::pair<std::string, CondMenu>> out;
    switch (submenu) {
        case 0:
            out = {{"Первые 10 элементов…", {TAG_OPEN_DIALOG, SUB_FIRST}},
                   {"Первые 10 %", {TAG_TOP_PERCENT, 0}},
                   {"Последние 10 элементов…", {TAG_OPEN_DIALOG, SUB_LAST}},
                   {"Последние 10 %", {TAG_TOP_PERCENT, 1}},
                   {"Выше среднего", {TAG_AVERAGE, 0}},
                   {"Ниже среднего", {TAG_AVERAGE, 1}}};
            break;
        case 1:
            // The payload is the index into ICON_ROWS, so reordering that table changes which set
            // a payload stands for; the dates below depend on PERIOD_LABELS in the same way.
            for (std::size_t i = 0; i < ICON_ROWS.size(); ++i)
                out.push_back(
                    {"Значки: " + std::string(ICON_ROWS[i].label), {TAG_ICON_SET, static_cast<std::uint8_t>(i)}});
            break;
        case 2:
            for (std::size_t i = 0; i < PERIOD_LABELS.size(); ++i)
                out.push_back({"Дата: " + tavrinel_unicode::casing::to_lower_utf8(PERIOD_LABELS[i]),
                               {TAG_DATE_PERIOD, static_cast<std::uint8_t>(i)}});
            break;
        default:
            break;
    }
    return out;
}

// The middle lies 50 per cent of the way from the lowest value to the highest, while the gallery
// scales put theirs at the 50th percentile. Over the numbers 0, 1 and 100 that is 50 here and 1
// there.
ColorScale default_scale() {
    return {{{0, 0x63BE7B, POINT_LOWEST}, {50, 0xFFEB84, POINT_PERCENT}, {0, 0xF8696B, POINT_HIGHEST}}};
}

std::string_view dialog_title(std::uint8_t sub_kind) {
    // A sub-kind above 7 takes the formula title, matching rule_from_texts, whose default case
    // builds a formula rule.
    return TITLES[std::min<std::size_t>(sub_kind, 7)];
}

CondDialog open_dialog(std::uint8_t sub_kind) {
    CondDialog d;
    d.sub_kind = sub_kind;
    if (sub_kind == SUB_FIRST || sub_kind == SUB_LAST) d.first.set_text("10");
    return d;
}

// The first text is required for every sub-kind; the second is looked at only for SUB_BETWEEN.
std::expected<CondKind, std::string> rule_from_texts(std::uint8_t sub_kind, std::string_view first_text,
                                                     std::string_view second_text) {
    const std::string_view first = trim(first_text), second = trim(second_text);
    if (first.empty()) return std::unexpected(std::string(EMPTY_TEXT));
    const auto number = [](std::string_view t) -> std::expected<double, std::string> {
        if (auto n = fill::parse_number(t)) return *n;
        return std::unexpected(not_a_number(t));
    };
    switch (sub_kind) {
        case SUB_GREATER:
        case SUB_LESS: {
            auto n = number(first);
            if (!n) return std::unexpected(n.error());
            // Codes 4 and 5 are the greater and less cases of cell_is. The bound is stored as text
            // again, since operand() parses it at evaluation.
            return CondKind{
                CellIs{static_cast<std::uint8_t>(sub_kind == SUB_GREATER ? 4 : 5), fill::number_input(*n), ""}};
        }
        case SUB_BETWEEN: {
            auto a = number(first);
            if (!a) return std::unexpected(a.error());
            auto b = number(second);
            if (!b) return std::unexpected(b.error());
            return CondKind::between(*a, *b);
        }
        case SUB_EQUAL: {
            // A number is tried first. Anything else is quoted, which marks it for operand() as a
            // literal rather than a bare word or a cell reference.
            if (auto n = fill::parse_number(first)) return CondKind{CellIs{2, fill::number_input(*n), ""}};
            return CondKind{CellIs{2, quoted(first), ""}};
        }
        case SUB_CONTAINS:
            return CondKind{ContainsText{std::string(first)}};
        case SUB_FIRST:
        case SUB_LAST: {
            auto n = number(first);
            if (!n) return std::unexpected(n.error());
            // The range is checked before rounding: 0.9 is refused though it would round to 1,
            // while 2.5 passes and becomes rank 3. The negated form refuses NaN too.
            if (!(*n >= 1 && *n <= MAX_RANK)) return std::unexpected(std::string(RANK_TEXT));
            return CondKind{Top10{sub_kind == SUB_LAST, false, static_cast<std::uint32_t>(std::round(*n))}};
        }
        default: {
            std::string_view f = first;
            if (f.starts_with('=')) f.remove_prefix(1);
            return CondKind{Expression{std::string(f)}};
        }
    }
}

}  // namespace tavrinel_vizaza::cond

namespace tavrinel_vizaza::cond_gallery {

cond::ColorScale scale_kind(std::uint32_t row) {
    const ScaleRow& s = SCALES[std::min<std::size_t>(row, SCALES.size() - 1)];
    // A row without a middle gives two points, so scale_color blends straight from one end to the
    // other.
    if (s.middle)
        return {{{0, s.lowest, cond::POINT_LOWEST},
                 {50, *s.middle, cond::POINT_PERCENTILE},
                 {0, s.highest, cond::POINT_HIGHEST}}};
    return {{{0, s.lowest, cond::POINT_LOWEST}, {0, s.highest, cond::POINT_HIGHEST}}};
}

cond::DataBar bar_kind(std::uint32_t row) {
    return {BARS[std::min<std::size_t>(row, BARS.size() - 1)].color};
}

// For 0xFFEF9C and 0x63BE7B the channel means are 177, 214.5 and 139.5; they round to 177, 215 and
// 140, giving 0xB1D78C.
std::uint32_t middle_stripe(const ScaleRow& row) {
    if (row.middle) return *row.middle;
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double a = (row.lowest >> shift) & 0xFF, b = (row.highest >> shift) & 0xFF;
        out |= static_cast<std::uint32_t>(std::round((a + b) / 2)) << shift;
    }
    return out;
}

}  // namespace tavrinel_vizaza::cond_gallery
