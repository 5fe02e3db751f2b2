// Validation rules: the dialog's record, storing a rule as one step, and
// circling the cells whose values break their rules.
#include <algorithm>
#include <cmath>

#include "tavrinel-unicode/props.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/rules/rules.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app {

namespace validation {

namespace {

// Pads with one leading zero and cuts nothing: 7 gives "07", 12 stays "12", and a longer number
// stays whole.
std::string two_digits(std::int64_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// Serials this far from zero are no dates or times anyone types; beyond
// it the integer conversions would overflow.
constexpr double LARGEST_SERIAL = 1e15;

}  // namespace

// The number in each pair indexes `ValidationDialog::fields`: 0 and 1 hold the bounds, 2 the error
// text, 3 and 4 the prompt's title and text, 5 the error's title. The dialog draws the pairs in
// this order and Tab walks them in it. Kind 0 answers an empty list on the first page, so a caller
// must check before taking `front()`.
std::vector<std::pair<std::size_t, std::string_view>> page_fields(const ValidationDialog& d) {
    // Conditions 0 and 1 take two bounds, the rest one. Kinds 0, 3 and 7 return below without
    // looking at this.
    const bool two = d.op <= 1;
    switch (d.page) {
        case 1:
            return {{3, "Заголовок"}, {4, "Сообщение"}};
        case 2:
            return {{5, "Заголовок"}, {2, "Сообщение"}};
        default:
            break;
    }
    switch (d.kind) {
        case 0:
            return {};
        case 3:
            return {{0, "Источник: «Москва;Тверь» или «=$A$1:$A$5»"}};
        case 4:
            if (two) return {{0, "Начальная дата"}, {1, "Конечная дата"}};
            return {{0, "Дата"}};
        case 5:
            if (two) return {{0, "Время начала"}, {1, "Время окончания"}};
            return {{0, "Время"}};
        case 7:
            return {{0, "Формула: например, «=ДЛСТР(B2)<=10»"}};
        default:
            if (two) return {{0, "Минимум"}, {1, "Максимум"}};
            return {{0, "Значение"}};
    }
}

// Turns a stored bound back into what a user would type, the reverse of the conversion in
// `set_validation_rule`. A bound that is no plain number, such as "=B2", comes back unchanged with
// its "=", while "=10" comes back as "10" for a numeric kind.
std::string plain_bound(std::string_view text, std::uint8_t kind) {
    if (text.empty()) return {};
    std::string_view rest = text;
    if (rest.starts_with('=')) rest.remove_prefix(1);
    const auto n = tavrinel_vizaza::fill::parse_number(rest);
    if (!n || !std::isfinite(*n) || std::fabs(*n) > LARGEST_SERIAL) return std::string(text);
    if (kind == 4) {
        // A date drops its time of day: 45000.75 floors to serial 45000. The offset then turns the
        // serial into the day number `civil_date` takes.
        const auto day = static_cast<std::int64_t>(std::floor(*n));
        const tavrinel_vizaza::fill::CivilDate c =
            tavrinel_vizaza::fill::civil_date(day + tavrinel_vizaza::fill::SERIAL_OFFSET);
        return two_digits(c.day) + "." + two_digits(c.month) + "." + std::to_string(c.year);
    }
    if (kind == 5) {
        // Whole days are dropped, so 0.75 and 1.75 both give 64800 seconds and read "18:00". The
        // clamp lifts the negative fraction of a negative serial to zero before the cast to
        // unsigned.
        const double fraction = *n - std::trunc(*n);
        const double seconds = std::clamp(std::round(fraction * 86400.0), 0.0, 4294967295.0);
        const auto s = static_cast<std::uint64_t>(seconds);
        std::string out = std::to_string(s / 3600) + ":" + two_digits(static_cast<std::int64_t>(s % 3600 / 60));
        // Seconds are written when they are not zero: 64805 reads "18:00:05".
        if (s % 60 != 0) out += ":" + two_digits(static_cast<std::int64_t>(s % 60));
        return out;
    }
    return std::string(rest);
}

// The order of the tests decides. A leading "#" wins over whatever follows it; after that a "!"
// means a place, as in "Лист1!A1", unless "://" is there too, since an address may hold a "!" of
// its own.
LinkKind link_kind(std::string_view t) {
    if (t.empty()) return LinkKind::Removal;
    if (t.starts_with('#')) return LinkKind::Place;
    if (t.find('!') != std::string_view::npos && t.find("://") == std::string_view::npos) return LinkKind::Place;
    return LinkKind::Address;
}

}  // namespace validation

using validation::ValidationDialog;

namespace {

tavrinel_ui::textfield::LineEdit rule_field(std::string_view text) {
    tavrinel_ui::textfield::LineEdit e;
    e.set_text(text);
    return e;
}

}  // namespace

// The dialog targets the whole selection but is filled from the rule at the active cell alone.
// Without a rule there it opens with the record's defaults.
void App::open_validation_dialog() {
    commit_edit(0, 0);
    const Cell at = active_cell();
    ValidationDialog d;
    d.target = selection();
    if (auto v = book.validation_at_cell(active_sheet, at.row, at.col)) {
        // Stored numbers beyond the known ranges are brought inside them, because they serve as
        // indices of the selected choice. The kind must be settled first: `plain_bound` reads it
        // to show a date or a time.
        d.kind = v->kind > 7 ? 3 : v->kind;
        d.op = v->op > 7 ? 7 : v->op;
        d.style = v->style > 2 ? 2 : v->style;
        d.fields[0] = rule_field(validation::plain_bound(v->formula1, d.kind));
        d.fields[1] = rule_field(validation::plain_bound(v->formula2, d.kind));
        d.fields[2] = rule_field(v->error);
        d.fields[3] = rule_field(v->prompt_title);
        d.fields[4] = rule_field(v->prompt);
        d.fields[5] = rule_field(v->error_title);
    }
    validation_dialog = std::move(d);
}

// Answers nothing on success and the error text on failure. Typed dates and times become serial
// numbers here, so callers pass the bounds as the user wrote them.
std::optional<std::string> App::set_validation_rule(const grid::Range& range, book::ValidationRule rule) {
    const auto existing = book.validation_at_cell(active_sheet, range.first_row, range.first_col);
    for (std::string* bound : {&rule.formula1, &rule.formula2}) {
        if (rule.kind == 5) {
            // A bound that does not parse as a time, such as a formula, is kept as typed; the date
            // branch does the same.
            if (auto t = tavrinel_vizaza::fill::excel_time(*bound)) *bound = tavrinel_vizaza::fill::number_input(*t);
        } else if (rule.kind == 4) {
            if (auto d = tavrinel_vizaza::fill::parse_date(*bound))
                *bound =
                    tavrinel_vizaza::fill::number_input(static_cast<double>(*d - tavrinel_vizaza::fill::SERIAL_OFFSET));
        }
    }
    if (rule.kind == 3 || rule.kind == 7) {
        // Kinds 3 and 7 use a single formula and no condition. The dialog keeps the old condition
        // and second bound while hiding them, so they are dropped here and not stored with the
        // rule.
        rule.op = 0;
        rule.formula2.clear();
    } else if (rule.op >= 2) {
        rule.formula2.clear();
    }
    // The lambda captures by reference, which holds because `guarded_book_step` calls it before
    // returning.
    return guarded_book_step([&]() -> book::Result<> {
        if (rule.kind > 0) {
            auto added = book.add_validation_rule(active_sheet, range, rule);
            if (!added) return std::unexpected(added.error());
            return {};
        }
        // Kind 0 means removal. Finding no rule at the range's first cell is no error.
        if (existing) return book.remove_validation(active_sheet, existing->index);
        return {};
    });
}

// A shorter way in for callers with no condition, style or titles to give: those keep the defaults
// of `ValidationRule`.
std::optional<std::string> App::set_validation(const grid::Range& range, std::uint8_t kind, std::string formula1,
                                               std::string formula2, std::string error) {
    book::ValidationRule rule;
    rule.formula1 = std::move(formula1);
    rule.formula2 = std::move(formula2);
    rule.error = std::move(error);
    rule.kind = kind;
    return set_validation_rule(range, std::move(rule));
}

std::optional<std::string> App::confirm_validation(ValidationDialog& d) {
    const auto text = [&](std::size_t i) {
        return std::string(tavrinel_unicode::props::trim_white_space(d.fields[i].text));
    };
    // The initialiser is positional and its order is not that of the dialog's fields: the error
    // text, field 2, comes after the error title, field 5. Reordering the members of
    // `ValidationRule` would silently swap texts here.
    book::ValidationRule rule{text(0), text(1), text(3), text(4), text(5), text(2), d.kind, d.op, d.style};
    if (auto failed = set_validation_rule(d.target, std::move(rule))) return failed;
    say(d.kind == 0 ? std::string(validation::REMOVED_TEXT) : std::string(validation::SET_TEXT) + d.target.a1(), false);
    return {};
}

// An empty cell breaks no rule. `validate_input` answers a value when it objects, so `has_value()`
// means the rule is broken.
bool App::breaks_rule(std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const std::string input = book.input(sheet, row, col);
    if (input.empty()) return false;
    // The check passes a cell without a rule, so typed input needs no look
    // at the rule first.
    if (!input.starts_with('=')) return book.validate_input(sheet, row, col, input).has_value();
    // A formula is judged by what it shows, made only under a rule.
    if (!book.validation_at_cell(sheet, row, col)) return false;
    return book.validate_input(sheet, row, col, book.text(sheet, row, col)).has_value();
}

// Walks the used range row by row and stops at the limit on marks or on cells looked at, whichever
// comes first.
std::expected<std::size_t, std::string> App::circle_invalid() {
    const std::uint32_t sheet = active_sheet;
    std::vector<SheetCell> marks;
    const auto [rows, cols] = book.used_range(sheet);
    // A sheet without rules skips the walk but still reaches the assignment below, which clears
    // the circles of an earlier run.
    if (rows > 0 && cols > 0 && book::validation_count(book, sheet) > 0) {
        for (std::uint32_t r = 0; r < rows && marks.size() < validation::CIRCLE_MARKS; ++r) {
            // Leaving the inner loop does not end the outer one, so the position is tested for the
            // row's start as well. It is row * cols + column: with 5 columns, row 3 and column 2
            // give 17. The widening to 64 bits keeps the product from overflowing.
            if (std::uint64_t{r} * cols > validation::CIRCLE_LAST_POSITION) break;
            for (std::uint32_t c = 0; c < cols && marks.size() < validation::CIRCLE_MARKS; ++c) {
                if (std::uint64_t{r} * cols + c > validation::CIRCLE_LAST_POSITION) break;
                if (breaks_rule(sheet, r, c)) marks.push_back({sheet, r, c});
            }
        }
    }
    const std::size_t count = marks.size();
    invalid_circles = std::move(marks);
    return count;
}

// Runs a change of the book as one step holding a whole copy from before and one from after. On
// any failure the book is as it was before `change` and no step is pushed.
std::optional<std::string> App::guarded_book_step(const std::function<book::Result<>()>& change) {
    // The open cell edit is committed before the first copy, so undoing this step does not take
    // the typed text back with it.
    commit_edit(0, 0);
    auto before = book::keep(book);
    if (!before) return std::string(NO_COPY_TEXT);
    const auto put_back = [&] {
        // A change half made, or one no step records, is taken back whole.
        (void)book.restore(*before->copy);
        load_layout(active_sheet);
    };
    if (auto done = change(); !done) {
        put_back();
        return done.error();
    }
    // Without the second copy the step could not be recorded, so a change that succeeded is undone
    // too.
    auto after = book::keep(book);
    if (!after) {
        put_back();
        return std::string(NO_COPY_TEXT);
    }
    push_step(step::WholeBook{std::move(*before), std::move(*after), active_sheet, active_sheet});
    load_layout(active_sheet);
    return {};
}

}  // namespace tavrinel_vizaza::app
