/*
 * Edits a working copy of a sheet's rules: choosing, reordering and removing them, changing the
 * cells they apply to, and describing them in words. The areas field holds text for the selected
 * rule, and select, move and remove first parse it back through commit_applies; if that fails they
 * return its message and change nothing. Positions are indexes into the full list, even when just
 * the rules touching the selection are shown. Nothing here writes the copy back to the sheet.
 */
#include "tavrinel-vizaza/app/cond/manager.h"

#include <algorithm>
#include <array>
#include <expected>
#include <string>
#include <type_traits>
#include <variant>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cond/scope.h"
#include "tavrinel-vizaza/model/cond_menu.h"
#include "tavrinel-vizaza/model/refs.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::app::cond_manager {

namespace {

constexpr std::string_view NO_AREAS_TEXT = "Укажите, к каким ячейкам применяется правило";

// Returns a view into the same characters, so the caller's text must outlive the result.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

bool meets(const grid::Range& a, const grid::Range& b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_col <= b.last_col &&
           b.first_col <= a.last_col;
}

// Reads ranges separated by semicolons or commas, after any leading equals signs. Empty pieces are
// skipped, so "A1:B2;;C3:D4" gives two ranges; a text with no range at all is an error.
std::expected<std::vector<grid::Range>, std::string> parse_areas(std::string_view text) {
    text = trim(text);
    while (!text.empty() && text.front() == '=') text.remove_prefix(1);
    std::vector<grid::Range> out;
    std::size_t start = 0;
    // Runs one step past the last character so that the final piece, which has no separator after
    // it, is handled too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ';' && text[i] != ',') continue;
        const std::string_view piece = trim(text.substr(start, i - start));
        start = i + 1;
        if (piece.empty()) continue;
        const auto r = refs::parse_range(piece);
        if (!r) return std::unexpected("«" + std::string(piece) + "» — не диапазон");
        out.push_back(grid::Range::make(r->first_row, r->first_col, r->last_row, r->last_col));
        // Checked inside the loop, so a long text is refused at the first area over the limit.
        if (out.size() > MAX_AREAS)
            return std::unexpected("Не больше " + std::to_string(MAX_AREAS) + " областей в одном правиле");
    }
    if (out.empty()) return std::unexpected(std::string(NO_AREAS_TEXT));
    return out;
}

// The second operand is used by codes 0 and 1 alone. Any code above 6 reads as "less than or
// equal".
std::string operator_text(std::uint8_t op, const std::string& a, const std::string& b) {
    switch (op) {
        case 0:
            return "между " + a + " и " + b;
        case 1:
            return "вне " + a + " и " + b;
        case 2:
            return "= " + a;
        case 3:
            return "≠ " + a;
        case 4:
            return "> " + a;
        case 5:
            return "< " + a;
        case 6:
            return "≥ " + a;
        default:
            return "≤ " + a;
    }
}

}  // namespace

// Gives ascending indexes into rules, not copies. They go stale once a rule is erased or its
// ranges change, so callers ask again after such a step.
std::vector<std::size_t> CondManager::visible(const grid::Range& selection) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (whole_sheet || std::any_of(rules[i].ranges.begin(), rules[i].ranges.end(),
                                       [&](const grid::Range& r) { return meets(r, selection); }))
            out.push_back(i);
    return out;
}

// The whole text is parsed before the rule is touched, so a bad piece leaves its old ranges in
// place. With nothing selected there is nothing to commit and the call succeeds.
std::optional<std::string> CondManager::commit_applies() {
    if (!selected || *selected >= rules.size()) return {};
    auto areas = parse_areas(applies.text);
    if (!areas) return areas.error();
    rules[*selected].ranges = std::move(*areas);
    return {};
}

// The commit comes first because the next line discards the field's text. Passing any as false, or
// an index past the end, leaves no rule selected.
std::optional<std::string> CondManager::select(bool any, std::size_t index) {
    if (auto failed = commit_applies()) return failed;
    applies = tavrinel_ui::textfield::LineEdit{};
    if (!any || index >= rules.size()) {
        selected.reset();
        return {};
    }
    selected = index;
    applies.set_text(ranges_text(rules[index].ranges));
    return {};
}

// Trades places with a neighbour in the visible list, which may be far away in the full one: with
// 0, 3 and 4 visible, moving rule 3 up swaps it with rule 0 and leaves 1 and 2 where they are.
std::optional<std::string> CondManager::move(const grid::Range& selection, int by) {
    if (!selected) return {};
    if (auto failed = commit_applies()) return failed;
    const auto list = visible(selection);
    const auto at = std::find(list.begin(), list.end(), *selected);
    // The commit above may have moved the rule's ranges off the selection; it then has no visible
    // position to move from.
    if (at == list.end()) return {};
    // Signed, so that moving up from the first place gives -1 and is caught below instead of
    // wrapping.
    const auto pos = static_cast<std::ptrdiff_t>(at - list.begin()) + by;
    if (pos < 0 || pos >= static_cast<std::ptrdiff_t>(list.size())) return {};
    const std::size_t other = list[static_cast<std::size_t>(pos)];
    std::swap(rules[*selected], rules[other]);
    // The selection follows the rule, so the areas text still belongs to it.
    selected = other;
    return {};
}

std::optional<std::string> CondManager::remove(const grid::Range& selection) {
    if (!selected) return {};
    if (auto failed = commit_applies()) return failed;
    const std::size_t gone = *selected;
    rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(gone));
    // Must precede select(): its commit would otherwise write the erased rule's areas into the
    // rule that now has this index.
    selected.reset();
    const auto list = visible(selection);
    // Prefers the rule that followed the erased one. Erasing 2 from a visible 0, 2, 4 leaves 0, 3,
    // and 3 is the former 4. If none followed, the last visible rule is chosen.
    const auto next = std::find_if(list.begin(), list.end(), [&](std::size_t i) { return i >= gone; });
    if (next != list.end()) return select(true, *next);
    if (!list.empty()) return select(true, list.back());
    return select(false, 0);
}

// Joins with a semicolon, one of the separators parse_areas accepts, so the field's text can be
// read back.
std::string ranges_text(const std::vector<grid::Range>& ranges) {
    std::string out;
    for (const auto& r : ranges) {
        if (!out.empty()) out += ';';
        out += r.a1();
    }
    return out;
}

std::string describe(const cond::CondRule& rule) {
    return std::visit(
        [&](const auto& k) -> std::string {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, cond::CellIs>) {
                return "Значение ячейки " + operator_text(k.op, k.formula1, k.formula2);
            } else if constexpr (std::is_same_v<K, cond::ContainsText>) {
                return "Текст содержит «" + k.text + "»";
            } else if constexpr (std::is_same_v<K, cond::Duplicates>) {
                return "Повторяющиеся значения";
            } else if constexpr (std::is_same_v<K, cond::Unique>) {
                return "Уникальные значения";
            } else if constexpr (std::is_same_v<K, cond::ColorScale>) {
                return "Цветовая шкала (" + std::to_string(k.points.size()) + " цвета)";
            } else if constexpr (std::is_same_v<K, cond::DataBar>) {
                return "Гистограмма";
            } else if constexpr (std::is_same_v<K, cond::Top10>) {
                return std::string(k.bottom ? "Последние" : "Первые") + " " + std::to_string(k.rank) +
                       (k.percent ? " %" : "");
            } else if constexpr (std::is_same_v<K, cond::Average>) {
                std::string s = k.below ? "Ниже среднего" : "Выше среднего";
                if (k.equal) s += " или равно";
                if (k.std_dev != 0) s += " на " + std::to_string(k.std_dev) + " σ";
                return s;
            } else if constexpr (std::is_same_v<K, cond::Expression>) {
                std::string_view f = k.formula;
                // The formula may be kept with or without its equals sign; dropping it here lets
                // the text show exactly one.
                if (f.starts_with('=')) f.remove_prefix(1);
                return "Формула: =" + std::string(f);
            } else if constexpr (std::is_same_v<K, cond::IconSet>) {
                // A set missing from the table is shown by its raw name.
                for (const auto& row : cond::ICON_ROWS)
                    if (row.name == k.name) return "Значки: " + std::string(row.label);
                return "Значки: " + k.name;
            } else {
                // The last branch takes every remaining kind and reads period from it, so a new
                // kind needs its own branch above.
                if (k.period >= cond::PERIOD_LABELS.size()) return "Дата: ?";
                return "Дата: " + tavrinel_unicode::casing::to_lower_utf8(cond::PERIOD_LABELS[k.period]);
            }
        },
        rule.kind.v);
}

bool has_stop_box(const cond::CondRule& rule) {
    return !std::holds_alternative<cond::ColorScale>(rule.kind.v) &&
           !std::holds_alternative<cond::DataBar>(rule.kind.v) && !std::holds_alternative<cond::IconSet>(rule.kind.v);
}

}  // namespace tavrinel_vizaza::app::cond_manager

namespace tavrinel_vizaza::app {

// Builds the manager in a local and assigns it last, complete with its list and first selection.
void App::open_cond_manager() {
    commit_edit(0, 0);
    ribbon_popup.reset();
    sync_cols();
    cond_manager::CondManager m;
    if (active_sheet < cond_rules.size()) m.rules = cond_rules[active_sheet];
    const grid::Range sel = cond_view::cond_scope(*this);
    // When no rule touches the selection, the list switches to the whole sheet, so it is empty
    // only if the sheet has no rules.
    if (m.visible(sel).empty()) m.whole_sheet = true;
    // The result can be ignored: nothing is selected yet, so select() has no areas text to commit
    // and cannot fail.
    if (const auto v = m.visible(sel); !v.empty()) (void)m.select(true, v.front());
    cond_manager = std::move(m);
}

}  // namespace tavrinel_vizaza::app
