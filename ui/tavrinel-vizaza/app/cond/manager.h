#pragma once
// The rules manager's record: a working copy of the sheet's rules, the
// selected one and the text of its areas; "ОК" hands the copy on whole.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-ui/textfield.h"
#include "tavrinel-vizaza/model/cond_rule.h"
#include "tavrinel-vizaza/model/edit.h"
#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::app::cond_manager {

// The workbook's record holds eight areas.
inline constexpr std::size_t MAX_AREAS = 8;
// Rows the list shows at once.
inline constexpr std::size_t LIST_ROWS = 6;

struct CondManager {
    std::optional<std::size_t> selected;
    tavrinel_ui::textfield::LineEdit applies;
    std::vector<cond::CondRule> rules;
    std::size_t scroll = 0;
    bool whole_sheet = false;

    std::vector<std::size_t> visible(const grid::Range& selection) const;
    std::optional<std::string> select(bool any, std::size_t index);
    std::optional<std::string> commit_applies();
    // "Вверх" (-1) and "Вниз" (+1) among the visible rules.
    std::optional<std::string> move(const grid::Range& selection, int by);
    std::optional<std::string> remove(const grid::Range& selection);
};

std::string ranges_text(const std::vector<grid::Range>& ranges);
std::string describe(const cond::CondRule& rule);
// Whether the rule's row has a stop-if-true box.
bool has_stop_box(const cond::CondRule& rule);

}  // namespace tavrinel_vizaza::app::cond_manager
