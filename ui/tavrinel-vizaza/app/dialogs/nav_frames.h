#pragma once
// The frames of the small navigation and input dialogs, each nothing while
// its record is absent, and the region steps that run them in their order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrinel-vizaza/bridge/functions.h"

namespace tavrinel_vizaza::app {

struct App;
struct Pass;
struct WorkbookStats;

// The statistics dialog's accessible text: every row as "label: value".
std::string stats_text(const WorkbookStats& stats);

void goto_frame(App& app, Pass& pass);
void sheet_list_frame(App& app, Pass& pass);
void zoom_frame(App& app, Pass& pass);
void stats_frame(App& app, Pass& pass);
void size_frame(App& app, Pass& pass);
void go_special_frame(App& app, Pass& pass);
void paste_special_frame(App& app, Pass& pass);
void fn_wizard_frame(App& app, Pass& pass);
void color_frame(App& app, Pass& pass);
void format_cells_frame(App& app, Pass& pass);
void propis_frame(App& app, Pass& pass);

// The wizard's catalogue (loaded once), its categories sorted, and the
// entries a search and category keep: name prefixes, then names containing
// it, then descriptions, each in catalogue order.
const std::vector<book::FunctionInfo>& wizard_catalog();
std::vector<std::string> wizard_categories(const std::vector<book::FunctionInfo>& catalog);
std::vector<const book::FunctionInfo*> wizard_matches(const std::vector<book::FunctionInfo>& catalog,
                                                      std::string_view search,
                                                      const std::optional<std::string>& category);

// Go To Special's scope line: the whole sheet for one cell, else the selection.
std::string_view special_scope_text(const App& app);

// Region 20: Go To and Go To Special, then the go-to-sheet list and the
// zoom dialog.
void navigation_dialogs(App& app, Pass& pass);

}  // namespace tavrinel_vizaza::app
