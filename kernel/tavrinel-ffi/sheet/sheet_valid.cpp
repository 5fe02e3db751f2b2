// Data validation over the C interface: rules added, listed, read and
// removed, and an entry checked against the rule of its cell.
#include "tavrinel-ffi/sheet/sheet_valid.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-calc/eval/eval.h"
#include "tavrinel-calc/format/display.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/formula/adjust.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_ffi::sheet_valid {

namespace {

namespace tc = tavrinel_calc;
using sheet::SheetLayout;
using tavrinel_calc_xlsx::sheet_layout::Merge;
using tavrinel_calc_xlsx::validation::ErrorStyle;
using tavrinel_calc_xlsx::validation::ValidationOperator;
using tc::value::Value;

std::string_view stripped(std::string_view s) {
    return tavrinel_unicode::props::trim_white_space(s);
}

// Compares addresses, not contents: only a book pointing at the EN object itself skips the formula
// conversion.
bool english(const TavrinelBook& book) {
    return book.locale == &tc::locale::EN;
}

std::string separator(const TavrinelBook& book) {
    return std::string(1, char(book.locale->arg_sep));
}

// Reads text as a number by the book's own locale and date system, after trimming. Entries, list
// items and text results of bounds all pass through here, so they are compared on the same terms.
std::optional<double> number_in(const TavrinelBook& book, std::string_view text) {
    return tc::locale::parse_number_in(stripped(text), *book.locale, book.workbook.date_system);
}

// The stored formula moved from the rule's origin to the cell; none when it does not parse.
std::optional<tc::ast::Expr> at_cell(const Validation& rule, std::string_view stored, std::uint32_t row,
                                     std::uint32_t col) {
    auto tree = tc::parser::parse_stored(stored);
    if (!tree) return std::nullopt;
    const auto origin = rule.origin().value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
    // The casts to 64 bits let the offset go negative for a cell above or left of the origin. With
    // the origin at row 1 and the cell at row 4, both zero-based, the shift is +3 and a relative
    // A2 becomes A5.
    return tc::ast::shift(*tree, std::int64_t(row) - origin.first, std::int64_t(col) - origin.second);
}

// The evaluator is placed on the checked cell, not on the rule's origin, to match the formula that
// at_cell has already moved there.
Value value_at(tc::book::Workbook& wb, std::uint32_t sheet, const tc::ast::Expr& e, std::uint32_t row,
               std::uint32_t col) {
    tc::eval::Eval ev(wb, sheet, row, col);
    return ev.implicit(ev.eval(e));
}

// Counts UTF-8 code points by skipping continuation bytes, so "Да" is 4 bytes but 2 characters. A
// letter followed by a combining mark counts as 2.
std::size_t characters(std::string_view s) {
    return std::size_t(std::count_if(s.begin(), s.end(), [](char ch) { return (std::uint8_t(ch) & 0xC0) != 0x80; }));
}

// Only the two range tests order their bounds, so between 10 and 1 accepts 5 just as between 1 and
// 10 does. Every other operator looks at b1 alone. Both ends belong to Between, and NotBetween is
// its exact opposite for ordinary numbers.
bool decide(ValidationOperator op, double x, double b1, double b2) {
    const double lo = std::min(b1, b2), hi = std::max(b1, b2);
    switch (op) {
        case ValidationOperator::Between:
            return lo <= x && x <= hi;
        case ValidationOperator::NotBetween:
            return x < lo || x > hi;
        case ValidationOperator::Equal:
            return x == b1;
        case ValidationOperator::NotEqual:
            return x != b1;
        case ValidationOperator::GreaterThan:
            return x > b1;
        case ValidationOperator::LessThan:
            return x < b1;
        case ValidationOperator::GreaterThanOrEqual:
            return x >= b1;
        case ValidationOperator::LessThanOrEqual:
            return x <= b1;
    }
    return false;
}

// Where bounds and lists are evaluated: the live workbook when nothing is
// pending, else a private copy, so a check never recalculates the handle.
struct Reading {
    // Borrowed, and set only when no copy was made; the workbook passed in must outlive this
    // object.
    tc::book::Workbook* live = nullptr;
    std::unique_ptr<tc::book::Workbook> copy;
    explicit Reading(const tc::book::Workbook& wb) {
        // Evaluation takes a non-const workbook, hence the cast below. With cells still dirty the
        // whole workbook is copied, so on a large book a check costs more while changes are
        // pending.
        if (wb.dirty.empty())
            live = const_cast<tc::book::Workbook*>(&wb);
        else
            copy = std::make_unique<tc::book::Workbook>(wb);
    }
    tc::book::Workbook& book() { return copy ? *copy : *live; }
};

// The first covering rule in list order wins. With lists_only, rules of other kinds are passed
// over, so a list further down can still be found for the same cell.
const Validation* rule_at(const SheetLayout* layout, std::uint32_t row, std::uint32_t col, bool lists_only) {
    if (layout == nullptr) return nullptr;
    for (const auto& v : layout->validations)
        if ((!lists_only || v.kind == ValidationKind::List) && v.covers(row, col)) return &v;
    return nullptr;
}

// The entry against the rule; the custom test runs on a copy of the workbook
// holding the entry, so checking changes nothing in the handle.
bool entry_passes(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                  const Validation* rule, std::string_view text) {
    if (rule == nullptr) return true;
    // A formula is let through unchecked, whatever the kind of the rule; its result is not tested
    // here.
    if (text.starts_with('=')) return true;
    // A rule that shows no error refuses nothing, so the tests below are skipped altogether.
    if (!rule->show_error_message) return true;
    // Clearing a cell is settled here by allow_blank, before any bound or list is evaluated. The
    // test is for a truly empty string: one space goes on to the checks of the kind.
    if (text.empty()) return rule->allow_blank || rule->kind == ValidationKind::None;
    switch (rule->kind) {
        case ValidationKind::None:
            return true;
        case ValidationKind::Whole:
        case ValidationKind::Decimal:
        case ValidationKind::Date:
        case ValidationKind::Time:
        case ValidationKind::TextLength: {
            double x = 0;
            if (rule->kind == ValidationKind::TextLength) {
                // The length is taken from the entry as typed, spaces at the ends included, unlike
                // the number kinds, which trim.
                x = double(characters(text));
            } else {
                auto n = number_in(book, text);
                if (!n) return false;
                // 2.5 has floor 2 and is refused; 3 equals its floor and passes, as does a
                // negative whole number.
                if (rule->kind == ValidationKind::Whole && std::floor(*n) != *n) return false;
                x = *n;
            }
            Reading r(book.workbook);
            auto b1 = bound(r.book(), book, sheet, *rule, rule->formula1, row, col);
            // A first bound that is missing, does not parse or gives no number refuses the entry.
            if (!b1) return false;
            // An absent second bound falls back to the first. Between with only 5 given therefore
            // accepts exactly 5, and the one-bound operators are not affected.
            auto b2 = bound(r.book(), book, sheet, *rule, rule->formula2, row, col).value_or(*b1);
            return decide(rule->op, x, *b1, b2);
        }
        case ValidationKind::List: {
            Reading r(book.workbook);
            const auto items = list_items(r.book(), book, sheet, *rule, row, col);
            // The entry is lowered once, outside the loop, and matched against each item
            // regardless of case. Spaces at its ends still count in this text comparison.
            const std::string lowered = tavrinel_unicode::casing::to_lower_utf8(text);
            const auto as_number = number_in(book, text);
            for (const auto& item : items) {
                if (tavrinel_unicode::casing::to_lower_utf8(item) == lowered) return true;
                // A second chance by value: an entry and an item written differently match when
                // both parse to the same number in the book's locale.
                if (as_number) {
                    auto n = number_in(book, item);
                    if (n && *n == *as_number) return true;
                }
            }
            return false;
        }
        case ValidationKind::Custom: {
            // The rule's formula may refer to the cell being edited, so the entry has to be in
            // place and recalculated before the test. The trial copy is dropped on return,
            // whatever the outcome.
            tc::book::Workbook trial = book.workbook;
            if (!trial.set_input_in(sheet, row, col, text, *book.locale)) return false;
            trial.recalc();
            return passes(trial, sheet, *rule, row, col);
        }
    }
    return false;
}

}  // namespace

// Turns typed text into the stored form, which has no leading "=" and uses English formula syntax.
// Blank text gives an empty string, which bound later reads as no bound. For anything but a list,
// text that is neither a formula nor a number is kept trimmed, as it stands.
std::string formula_from(std::string_view typed, ValidationKind kind, const TavrinelBook& book) {
    std::string_view t = stripped(typed);
    if (t.empty()) return {};
    if (t.starts_with('=')) {
        // Conversion runs while the "=" is still there; the sign is taken off only afterwards,
        // together with any repeated ones.
        std::string canonical = english(book) ? std::string(t) : tc::locale::convert(t, *book.locale, tc::locale::EN);
        std::string_view rest = canonical;
        while (rest.starts_with('=')) rest.remove_prefix(1);
        return std::string(rest);
    }
    if (kind != ValidationKind::List) {
        // Parsing by the book's locale and storing general number text keeps the bound from
        // depending on how the user writes numbers.
        if (auto n = tc::locale::parse_number_in(t, *book.locale, book.workbook.date_system))
            return tc::coerce::general_text(*n);
        return std::string(t);
    }
    const char sep = char(book.locale->arg_sep);
    // A typed list becomes one quoted string with commas between the items. With ";" as the book's
    // separator, the entry yes; no turns into "yes,no" with the quotes stored as well.
    std::string out = "\"";
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t end = t.find(sep, start);
        if (!first) out += ',';
        for (char ch :
             stripped(t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start))) {
            // A quote inside an item is doubled, since a single one would end the stored string
            // early.
            if (ch == '"') out += '"';
            out += ch;
        }
        // The last item has no separator after it, so the loop ends only after copying it. An
        // empty piece between two separators is kept as an empty item.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out + "\"";
}

// The way back from formula_from, for showing a rule in an edit box. A literal list returns as
// items joined by the book's separator; everything else returns as a formula with "=". A bound
// typed as 5 is therefore shown as "=5", and typing that back stores 5 again.
std::string formula_local(std::string_view stored, ValidationKind kind, const TavrinelBook& book) {
    if (stored.empty()) return {};
    if (kind == ValidationKind::List) {
        Validation probe;
        probe.formula1 = std::string(stored);
        // A list that refers to cells has no literal items and falls through to the formula path
        // below.
        if (auto items = probe.literal_items()) {
            std::string out;
            for (std::size_t i = 0; i < items->size(); ++i) {
                if (i > 0) out += separator(book);
                out += (*items)[i];
            }
            return out;
        }
    }
    const std::string text = "=" + std::string(stored);
    return english(book) ? text : tc::locale::convert(text, tc::locale::EN, *book.locale);
}

// Gives the bound as seen from one cell: numbers as they are, TRUE as 1 and FALSE as 0, and text
// only if it reads as a number in the book's locale. An empty formula, one that does not parse, a
// blank or an error gives none, and the caller decides what that means.
std::optional<double> bound(tc::book::Workbook& wb, const TavrinelBook& book, std::uint32_t sheet,
                            const Validation& rule, std::string_view stored, std::uint32_t row, std::uint32_t col) {
    if (stored.empty()) return std::nullopt;
    auto e = at_cell(rule, stored, row, col);
    if (!e) return std::nullopt;
    const Value v = value_at(wb, sheet, *e, row, col);
    if (v.is_number()) return v.number();
    if (v.is_bool()) return v.boolean() ? 1.0 : 0.0;
    if (v.is_text()) return number_in(book, v.text_view());
    return std::nullopt;
}

std::vector<std::string> list_items(tc::book::Workbook& wb, const TavrinelBook& book, std::uint32_t sheet,
                                    const Validation& rule, std::uint32_t row, std::uint32_t col) {
    // Literal items need no evaluation, and LIST_LIMIT does not apply to them.
    if (auto literal = rule.literal_items()) return *literal;
    std::vector<std::string> out;
    auto e = at_cell(rule, rule.formula1, row, col);
    if (!e) return out;
    // LIST_LIMIT is handed to the evaluation, so a list that refers to a huge range stays bounded.
    for (const Value& v : wb.evaluate_list(sheet, row, col, *e, LIST_LIMIT)) {
        if (v.is_empty()) continue;
        // Values are turned into text with the General format, so a cell's own number format does
        // not show in its item.
        out.push_back(tc::display::display_in(v, "General", *book.locale, wb.date_system));
    }
    return out;
}

// The verdict of a custom rule: a boolean as it is, a number when it is not zero. Text, a blank,
// an error or a formula that does not parse counts as refusal. The workbook given must already
// hold the entry and be recalculated.
bool passes(tc::book::Workbook& wb, std::uint32_t sheet, const Validation& rule, std::uint32_t row, std::uint32_t col) {
    auto e = at_cell(rule, rule.formula1, row, col);
    if (!e) return false;
    const Value v = value_at(wb, sheet, *e, row, col);
    if (v.is_bool()) return v.boolean();
    if (v.is_number()) return v.number() != 0;
    return false;
}

// Returns what is left of a once n is taken out, as at most four rectangles that do not overlap.
// For a at rows 0-9, columns 0-4 and n at rows 3-5, column 2, the parts are rows 0-2 and 6-9 at
// full width, then columns 0-1 and 3-4 of rows 3-5: 47 of 50 cells. If n covers a, nothing is
// left.
std::vector<Merge> cut_out(const Merge& a, const Merge& n) {
    const bool meets = a.first_row <= n.last_row && n.first_row <= a.last_row && a.first_col <= n.last_col &&
                       n.first_col <= a.last_col;
    if (!meets) return {a};
    std::vector<Merge> parts;
    // The strict comparison also keeps n.first_row - 1 from wrapping below zero, as the row is
    // unsigned.
    if (a.first_row < n.first_row) parts.push_back({a.first_row, a.first_col, n.first_row - 1, a.last_col});
    if (a.last_row > n.last_row) parts.push_back({n.last_row + 1, a.first_col, a.last_row, a.last_col});
    // The side parts span only the shared rows; the full-width parts above and below already own
    // the rest, corners included.
    const std::uint32_t top = std::max(a.first_row, n.first_row), bottom = std::min(a.last_row, n.last_row);
    if (a.first_col < n.first_col) parts.push_back({top, a.first_col, bottom, n.first_col - 1});
    if (a.last_col > n.last_col) parts.push_back({top, n.last_col + 1, bottom, a.last_col});
    return parts;
}

}  // namespace tavrinel_ffi::sheet_valid

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;
using namespace tavrinel_ffi::sheet_valid;
using tavrinel_calc_xlsx::sheet_layout::Merge;
using tavrinel_calc_xlsx::validation::ErrorStyle;
using tavrinel_calc_xlsx::validation::ValidationOperator;

namespace {

// Tells whether the index names a rule and records the message if not. A sheet without a layout
// has no rules, so after a true answer callers may use the layout without a null check.
bool rule_ok(const SheetLayout* layout, std::uint32_t index) {
    if (layout != nullptr && index < layout->validations.size()) return true;
    render::fail("нет правила " + std::to_string(index) + " / no rule " + std::to_string(index));
    return false;
}

}  // namespace

extern "C" int tavrinel_book_add_validation(TavrinelBook* book, uint32_t sheet, const TavrinelValidation* rule,
                                            const char* formula1, const char* formula2, const char* prompt_title,
                                            const char* prompt, const char* error_title, const char* error_message,
                                            int32_t* index) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        // Protection is asked first, so a protected sheet refuses before any argument is looked at
        // and before anything changes.
        if (int rc = sheet_protect::guard(b, sheet, sheet_protect::Action::sheet_change()); rc != render::OK) return rc;
        if (rule == nullptr) {
            render::fail(NULL_RULE_TEXT);
            return render::BAD_ARGUMENT;
        }
        const Rect area = normalised(rule->row1, rule->col1, rule->row2, rule->col2);
        if (!cell_ok(area.r2, area.c2)) return render::BAD_ARGUMENT;
        // Checked before the casts to enum below, so decide and entry_passes do not meet a kind or
        // operator outside their cases.
        if (rule->kind > 7 || rule->op > 7) {
            render::fail(KIND_OP_TEXT);
            return render::BAD_ARGUMENT;
        }
        std::string texts[6];
        const char* given[6] = {formula1, formula2, prompt_title, prompt, error_title, error_message};
        for (int i = 0; i < 6; ++i) {
            auto t = text_arg(given[i], "строка / string");
            if (!t) return render::BAD_ARGUMENT;
            texts[i] = std::string(*t);
        }
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        Validation v;
        const Merge range{area.r1, area.c1, area.r2, area.c2};
        v.areas = {range};
        v.kind = ValidationKind(rule->kind);
        v.op = ValidationOperator(rule->op);
        v.formula1 = formula_from(texts[0], v.kind, b);
        // The second formula is always handled as a plain bound, never split into list items;
        // tavrinel_book_validation_text reads it back the same way.
        v.formula2 = formula_from(texts[1], ValidationKind::Decimal, b);
        v.prompt_title = std::move(texts[2]);
        v.prompt = std::move(texts[3]);
        v.error_title = std::move(texts[4]);
        v.error = std::move(texts[5]);
        v.allow_blank = rule->allow_blank != 0;
        // The stored flag has the opposite sense, as in the xlsx format: when set, it hides the
        // in-cell arrow. tavrinel_book_validation_at inverts it back.
        v.show_drop_down = rule->in_cell_list == 0;
        v.show_input_message = rule->show_input != 0;
        v.show_error_message = rule->show_error != 0;
        // An unknown style number is not an error; it becomes Stop.
        v.error_style =
            rule->error_style == 1 || rule->error_style == 2 ? ErrorStyle(rule->error_style) : ErrorStyle::Stop;
        // Older rules give up the cells of the new one, and a rule left with no cells is dropped.
        // Since lookups stop at the first covering rule, an old rule left in place would hide the
        // new one, which goes last. Dropped rules shift the indexes of those after them, so
        // callers should not keep old indexes across this call.
        std::vector<Validation> next;
        next.reserve(layout->validations.size() + 1);
        for (const auto& old : layout->validations) {
            Validation kept = old;
            kept.areas.clear();
            for (const auto& a : old.areas)
                for (const auto& part : cut_out(a, range)) kept.areas.push_back(part);
            if (!kept.areas.empty()) next.push_back(std::move(kept));
        }
        next.push_back(std::move(v));
        // The new list is complete by now, so every refusal above leaves the rules as they were.
        b.changed();
        layout->validations = std::move(next);
        if (index != nullptr) *index = int32_t(layout->validations.size() - 1);
        return render::OK;
    });
}

extern "C" int tavrinel_book_remove_validation(TavrinelBook* book, uint32_t sheet, uint32_t index) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, sheet_protect::Action::sheet_change()); rc != render::OK) return rc;
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        if (!rule_ok(layout, index)) return render::BAD_ARGUMENT;
        b.changed();
        // Rules after this one move down by one, so removing several by index has to go from the
        // highest to the lowest.
        layout->validations.erase(layout->validations.begin() + index);
        return render::OK;
    });
}

extern "C" int tavrinel_book_validation_count(const TavrinelBook* book, uint32_t sheet) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    // The handle is entered by hand because the return value is the count itself, not a status
    // code. A failure therefore also gives 0, and only the recorded message tells it from a sheet
    // without rules.
    handles::Entered<TavrinelBook> in(book);
    if (in.entry() == handles::Entry::Unknown) {
        render::fail(NULL_BOOK_TEXT);
        return 0;
    }
    if (in.entry() == handles::Entry::Busy) {
        render::fail(handles::BUSY_TEXT);
        return 0;
    }
    if (in.entry() == handles::Entry::Refused) {
        render::fail(in.refusal());
        return 0;
    }
    if (!sheet_ok(*in, sheet)) return 0;
    const SheetLayout* layout = in->layout_at(sheet);
    return layout ? int(std::min<std::size_t>(layout->validations.size(), INT32_MAX)) : 0;
}

extern "C" int tavrinel_book_validation_at(const TavrinelBook* book, uint32_t sheet, uint32_t index,
                                           TavrinelValidation* out) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        const SheetLayout* layout = b.layout_at(sheet);
        if (!rule_ok(layout, index)) return render::BAD_ARGUMENT;
        const Validation& v = layout->validations[index];
        *out = TavrinelValidation{};
        // Only the first rectangle fits this struct. The areas field tells how many there are, and
        // the full set comes as text from tavrinel_book_validation_text with which = 6.
        if (!v.areas.empty()) {
            const Merge& a = v.areas.front();
            out->row1 = a.first_row, out->col1 = a.first_col, out->row2 = a.last_row, out->col2 = a.last_col;
        }
        out->areas = uint32_t(std::min<std::size_t>(v.areas.size(), UINT32_MAX));
        out->kind = uint8_t(v.kind);
        out->op = uint8_t(v.op);
        out->allow_blank = v.allow_blank;
        out->in_cell_list = !v.show_drop_down;
        out->show_input = v.show_input_message;
        out->show_error = v.show_error_message;
        out->error_style = uint8_t(v.error_style);
        return render::OK;
    });
}

extern "C" int tavrinel_book_validation_text(const TavrinelBook* book, uint32_t sheet, uint32_t index, uint32_t which,
                                             char* dst, uint64_t capacity, uint64_t* length) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        if (!rule_ok(layout, index)) return render::BAD_ARGUMENT;
        if (which > 6) {
            render::fail(WHICH_TEXT);
            return render::BAD_ARGUMENT;
        }
        const Validation& v = layout->validations[index];
        std::string text;
        switch (which) {
            case 0:
                text = formula_local(v.formula1, v.kind, b);
                break;
            case 1:
                text = formula_local(v.formula2, ValidationKind::Decimal, b);
                break;
            case 2:
                text = v.prompt_title;
                break;
            case 3:
                text = v.prompt;
                break;
            case 4:
                text = v.error_title;
                break;
            case 5:
                text = v.error;
                break;
            // Here which is 6, as larger values were refused above: all areas of the rule,
            // separated by spaces.
            default:
                for (std::size_t i = 0; i < v.areas.size(); ++i) {
                    if (i > 0) text += ' ';
                    text += tavrinel_calc_xlsx::validation::area_text(v.areas[i]);
                }
        }
        return write_text(text, dst, capacity, length);
    });
}

extern "C" int tavrinel_book_validation_find(const TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                             int32_t* index) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        if (index == nullptr) {
            render::fail(NULL_INDEX_TEXT);
            return render::BAD_ARGUMENT;
        }
        *index = -1;
        // No covering rule is a success with -1, not an error. The scan stops at the first match,
        // the same rule that tavrinel_book_validate_input applies.
        if (const SheetLayout* layout = b.layout_at(sheet))
            for (std::size_t i = 0; i < layout->validations.size(); ++i)
                if (layout->validations[i].covers(row, col)) {
                    *index = int32_t(std::min<std::size_t>(i, INT32_MAX));
                    break;
                }
        return render::OK;
    });
}

extern "C" int tavrinel_book_validation_list_items(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                                   char* dst, uint64_t capacity, uint64_t* length) noexcept {
    return render::guarded([&] {
        if (!cell_ok(row, col)) return render::BAD_ARGUMENT;
        return on_book(book, [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            std::string text;
            // A cell without a list rule gives empty text and no error. Items are joined by line
            // breaks, one to a line.
            if (const Validation* v = rule_at(layout, row, col, true)) {
                Reading r(b.workbook);
                const auto items = list_items(r.book(), b, sheet, *v, row, col);
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (i > 0) text += '\n';
                    text += items[i];
                }
            }
            return write_text(text, dst, capacity, length);
        });
    });
}

extern "C" int tavrinel_book_validate_input(TavrinelBook* book, uint32_t sheet, uint32_t row, uint32_t col,
                                            const char* text, uint8_t* ok, char* message, uint64_t capacity,
                                            uint64_t* length) noexcept {
    return render::guarded([&] {
        if (ok == nullptr) {
            render::fail(NULL_OK_TEXT);
            return render::BAD_ARGUMENT;
        }
        if (!cell_ok(row, col)) return render::BAD_ARGUMENT;
        auto entry = text_arg(text, arg::INPUT);
        if (!entry) return render::BAD_ARGUMENT;
        // A cell without a rule reads nothing; a rule's bounds may read what waits.
        const HeldScope held;
        return on_book(book, [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            const Validation* rule = rule_at(layout, row, col, false);
            // Refused only when a rule exists, since its bounds could read cells whose
            // recalculation is held back. Without a rule, the entry passes below with nothing
            // evaluated.
            if (rule && b.held && b.waiting()) {
                render::fail(HELD_TEXT);
                return render::REFUSED;
            }
            const bool good = entry_passes(b, sheet, row, col, rule, *entry);
            *ok = good ? 1 : 0;
            std::string said;
            // The rule's own message comes first; if it has none, a standard text in the book's
            // language is used. An accepted entry writes an empty message, so the verdict is to be
            // read from ok, while the return code tells only whether the check ran.
            if (!good) said = !rule->error.empty() ? rule->error : b.russian() ? FAILED_RU : FAILED_EN;
            return write_text(said, message, capacity, length);
        });
    });
}
