// The window's conditional-format rules: their looks over the cells in view,
// the one path by which a sheet's list changes (stored in the workbook and
// read back), and the menu's and galleries' actions.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/app/cond/scope.h"
#include "tavrinel-vizaza/bridge/cond_record.h"

namespace tavrinel_vizaza::app {

namespace {

// A rule over more cells than this is cut to the used area.
constexpr std::uint64_t MAX_RULE_CELLS = 200'000;
constexpr std::string_view NO_DATA_TEXT = "Выделите ячейки с данными";

// A value of any type not named below leaves the cell as constructed. Text sets the kind but
// copies no characters; a caller that needs the displayed text adds it, as block() does.
cond::Cell cell_of(const book::CellValue& value) {
    cond::Cell c;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, double>) {
                c.kind = cond::Kind::Number;
                c.number = v;
            } else if constexpr (std::is_same_v<V, book::TextValue>) {
                c.kind = cond::Kind::Text;
            } else if constexpr (std::is_same_v<V, bool>) {
                c.kind = cond::Kind::Logical;
                // Logicals also carry a number, 1 or 0, beside their own kind.
                c.number = v ? 1 : 0;
            } else if constexpr (std::is_same_v<V, book::ErrorValue>) {
                c.kind = cond::Kind::Error;
            }
        },
        value);
    return c;
}

// The workbook's active sheet as the evaluation reads it.
class BookSheet final : public cond::Source {
  public:
    BookSheet(const book::Book& book, std::uint32_t sheet) : book_(book), sheet_(sheet) {}

    std::pair<std::uint32_t, std::uint32_t> used() const override { return book_.used_range(sheet_); }

    // Reads values together with their displayed text, one cell for each entry the book returns
    // and in the book's order. values() is the variant for callers that need no text.
    std::vector<cond::Cell> block(const grid::Range& r) const override {
        const auto reads = book_.range_cells(sheet_, r.first_row, r.first_col, r.last_row, r.last_col);
        std::vector<cond::Cell> out(reads.size());
        for (std::size_t k = 0; k < reads.size(); ++k) {
            out[k] = cell_of(reads[k].value);
            // An empty cell keeps its text unset, whatever text the read brought.
            if (out[k].kind != cond::Kind::Empty) out[k].text = reads[k].text;
        }
        return out;
    }

    // Same order as block(), but text cells come back with only their kind set, so this cannot
    // serve a comparison of text.
    std::vector<cond::Cell> values(const grid::Range& r) const override {
        const auto reads = book_.range_values(sheet_, r.first_row, r.first_col, r.last_row, r.last_col);
        std::vector<cond::Cell> out(reads.size());
        for (std::size_t k = 0; k < reads.size(); ++k) out[k] = cell_of(reads[k]);
        return out;
    }

    // The cond:: qualifier reaches the free function; the bare name would find this member again.
    bool formula_hit(std::uint32_t index, std::uint32_t row, std::uint32_t col) const override {
        return cond::formula_hit(book_, sheet_, index, row, col);
    }

  private:
    // A reference, not a copy: the object must not outlive the book. cond_paints builds one on the
    // stack for a single call.
    const book::Book& book_;
    std::uint32_t sheet_;
};

// Bounds are inclusive, so ranges sharing a single row and column meet: rows 1 to 3 and rows 3 to
// 5 overlap in row 3.
bool meets(const grid::Range& a, const grid::Range& b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_col <= b.last_col &&
           b.first_col <= a.last_col;
}

}  // namespace

// Returns no paints when the active sheet has no rule list or the book has no handle. The book's
// id, its generation and the sheet index go along with cond_prep, which is handed over by pointer.
cond::Paints App::cond_paints(const grid::Range& visible) const {
    if (active_sheet >= cond_rules.size() || !book.handle()) return {};
    const BookSheet sheet(book, active_sheet);
    constexpr std::uint64_t MINUTE_MS = 60'000;
    // Time goes in counted in minutes: 120'000 ms becomes 2.
    return cond::evaluate(cond_rules[active_sheet], sheet, visible, &cond_prep, book.id(), book.generation(),
                          active_sheet, now / MINUTE_MS);
}

// Replaces a sheet's list in the book first and in the window second, returning the refusal's text
// or nothing on success. It pushes no step; set_conds does that for changes made by the user.
std::optional<std::string> App::store_conds(std::uint32_t sheet, std::vector<CondRule> rules) {
    sync_cols();
    std::vector<TavrinelCondRule> records;
    records.reserve(rules.size());
    for (const auto& r : rules) {
        auto record = cond::whole_record(r);
        // All rules are converted before the book is touched, so one that fails here leaves both
        // lists unchanged.
        if (!record) return std::move(record.error());
        records.push_back(*record);
    }
    const auto stored = book.set_cond_rules(sheet, records);
    if (stored) {
        dirty = true;
        if (sheet < cond_rules.size()) cond_rules[sheet] = std::move(rules);
        return {};
    }
    // A refused record leaves the book's list as it was; it is stored again
    // all the same, and the window shows what the book holds, never what it
    // refused.
    if (sheet < cond_rules.size()) {
        // cond_rules[sheet] still holds the previous list, because it is assigned only after a
        // successful store.
        records.clear();
        for (const auto& r : cond_rules[sheet]) records.push_back(cond::to_ffi(r));
        (void)book.set_cond_rules(sheet, records);
    }
    reload_conds(sheet);
    // This is the first attempt's error; the result of storing the old list again is discarded.
    return stored.error();
}

// Rebuilds the window's list from the book's records. A record that from_ffi cannot turn into a
// rule is left out, so positions here need not match those in the book.
void App::reload_conds(std::uint32_t sheet) {
    sync_cols();
    if (sheet >= cond_rules.size()) return;
    std::vector<CondRule> rules;
    for (const auto& record : book.cond_rules(sheet))
        if (auto rule = cond::from_ffi(record)) rules.push_back(std::move(*rule));
    cond_rules[sheet] = std::move(rules);
}

// Takes the complete new list, not a change to it. A list equal to the current one returns at
// once, with no store, no dirty mark and no step.
std::optional<std::string> App::set_conds(std::vector<CondRule> rules) {
    sync_cols();
    if (active_sheet >= cond_rules.size() || cond_rules[active_sheet] == rules) return {};
    // Copied before store_conds overwrites the list, since the step needs both the old and the new
    // state.
    std::vector<CondRule> before = cond_rules[active_sheet];
    // rules is passed as a copy because the step below still needs it. A refusal returns before
    // any step is pushed.
    if (auto refused = store_conds(active_sheet, rules)) return refused;
    push_step(step::CondRules{std::move(before), std::move(rules), active_sheet});
    return {};
}

// Appends one rule over the current scope to a copy of the sheet's list and hands the whole list
// to set_conds.
std::optional<std::string> App::add_cond(cond::CondKind kind, std::uint8_t look) {
    sync_cols();
    if (active_sheet >= cond_rules.size()) return {};
    grid::Range r = cond_view::cond_scope(*this);
    // Widened to 64 bits before multiplying: 1'048'576 rows by 16'384 columns is 17'179'869'184
    // cells, which overflows 32 bits.
    const std::uint64_t cells =
        (std::uint64_t{r.last_row} - r.first_row + 1) * (std::uint64_t{r.last_col} - r.first_col + 1);
    if (cells > MAX_RULE_CELLS) {
        const auto [rows, cols] = book.used_range(active_sheet);
        // Besides a scope that starts beyond the data, this catches an empty sheet: with rows or
        // cols at 0 the test holds, so the subtractions below cannot wrap.
        if (r.first_row >= rows || r.first_col >= cols) return std::string(NO_DATA_TEXT);
        // The used range is a count and the bounds are zero-based: a whole column on a sheet with
        // 500 used rows ends at row index 499.
        r.last_row = std::min(r.last_row, rows - 1);
        r.last_col = std::min(r.last_col, cols - 1);
    }
    // A look beyond the table takes its last entry instead of reading past the end.
    const cond::Look& l = cond::LOOKS[std::min<std::size_t>(look, cond::LOOKS.size() - 1)];
    std::vector<CondRule> rules = cond_rules[active_sheet];
    CondRule rule;
    rule.ranges = {r};
    rule.fill = l.fill;
    rule.font = l.font;
    rule.kind = std::move(kind);
    rules.push_back(std::move(rule));
    return set_conds(std::move(rules));
}

// The tag picks the action, and the meaning of payload depends on it: a yes/no switch, an index
// into a table, or the kind of dialog to open. Returned text is a refusal to show; an empty result
// means nothing was refused.
std::optional<std::string> App::run_cond_menu(std::uint8_t tag, std::uint8_t payload) {
    switch (tag) {
        case cond::TAG_DUPLICATES:
            return add_cond({cond::Duplicates{}}, 0);
        case cond::TAG_UNIQUE:
            return add_cond({cond::Unique{}}, 0);
        case cond::TAG_COLOR_SCALE:
            return add_cond({cond::default_scale()}, 2);
        case cond::TAG_DATA_BAR:
            return add_cond({cond::DataBar{cond::DEFAULT_BAR_COLOR}}, 2);
        case cond::TAG_CLEAR_SELECTION: {
            sync_cols();
            if (active_sheet >= cond_rules.size()) return {};
            const grid::Range r = cond_view::cond_scope(*this);
            std::vector<CondRule> kept;
            // A rule goes as a whole when any one of its ranges touches the scope: selecting C3
            // removes a rule over A1:A10 and C1:C5 entirely.
            for (const auto& rule : cond_rules[active_sheet])
                if (std::none_of(rule.ranges.begin(), rule.ranges.end(),
                                 [&](const grid::Range& x) { return meets(x, r); }))
                    kept.push_back(rule);
            // If no rule met the scope, kept equals the current list and set_conds changes
            // nothing.
            return set_conds(std::move(kept));
        }
        case cond::TAG_CLEAR_SHEET:
            return set_conds({});
        case cond::TAG_MANAGER:
            open_cond_manager();
            return {};
        case cond::TAG_SUBMENU:
            return {};
        case cond::TAG_TOP_PERCENT:
            return add_cond({cond::Top10{payload != 0, true, 10}}, 0);
        case cond::TAG_AVERAGE:
            return add_cond({cond::Average{0, payload != 0, false}}, 0);
        // A payload past the end of ICON_ROWS falls back to the named traffic-light set.
        case cond::TAG_ICON_SET:
            return add_cond(cond::CondKind::icons(payload < cond::ICON_ROWS.size() ? cond::ICON_ROWS[payload].name
                                                                                   : "3TrafficLights1"),
                            2);
        case cond::TAG_DATE_PERIOD:
            return add_cond({cond::TimePeriod{std::min<std::uint8_t>(payload, cond::LAST_PERIOD)}}, 0);
        // Every tag not listed above opens a dialog, with payload as its kind; the rule is added
        // later by confirm_cond_dialog.
        default:
            cond_dialog = cond::open_dialog(payload);
            // A comparison starts from the selection's mean, as the peers propose
            // it, selected: a typed value replaces it.
            if (payload == cond::SUB_GREATER || payload == cond::SUB_LESS)
                if (const SelStats s = selection_stats(); s.numbers > 0) {
                    // The count tested above keeps this from dividing by zero. A sum of 30 over 4
                    // numbers proposes 7.5.
                    cond_dialog->first.set_text(general_text(s.sum / static_cast<double>(s.numbers)));
                    cond_dialog->first.anchor = 0;
                }
            return {};
    }
}

// If the texts do not make a rule, the error is returned and the dialog stays open with what was
// typed.
std::optional<std::string> App::confirm_cond_dialog() {
    if (!cond_dialog) return {};
    auto kind = cond::rule_from_texts(cond_dialog->sub_kind, cond_dialog->first.text, cond_dialog->second.text);
    if (!kind) return kind.error();
    // Read out before reset() destroys the dialog that holds it.
    const std::uint8_t look = cond_dialog->look;
    cond_dialog.reset();
    return add_cond(std::move(*kind), look);
}

// bars tells which gallery the index belongs to. Going through add_cond gives the rule the same
// scope, cut and step as one from the menu.
std::optional<std::string> App::apply_cond_gallery(bool bars, std::uint32_t index) {
    if (bars) return add_cond({cond_gallery::bar_kind(index)}, 2);
    return add_cond({cond_gallery::scale_kind(index)}, 2);
}

}  // namespace tavrinel_vizaza::app

namespace tavrinel_vizaza::app::cond_view {

// The add and clear actions and the manager all take their scope from here. A sheet without an
// entry in merges counts as having no merged areas.
grid::Range cond_scope(const App& app) {
    const std::vector<grid::Range> no_merges;
    const auto& merges = app.active_sheet < app.merges.size() ? app.merges[app.active_sheet] : no_merges;
    return grid::grown_over(app.selection(), merges);
}

}  // namespace tavrinel_vizaza::app::cond_view
