// Choosing a function to insert: the wizard's start and the insertion of
// the chosen name, with the list of recently used functions.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

namespace {
constexpr std::size_t RECENT_FUNCTIONS = 10;
}  // namespace

void App::open_fn_wizard() {
    fn_wizard = FnWizard{};
}

void App::remember_function(std::string_view name) {
    std::erase(recent_functions, std::string(name));
    recent_functions.insert(recent_functions.begin(), std::string(name));
    if (recent_functions.size() > RECENT_FUNCTIONS) recent_functions.resize(RECENT_FUNCTIONS);
}

void App::insert_function(std::string_view name) {
    remember_function(name);
    const std::string call = std::string(name) + "(";
    if (cell_editor && cell_editor->text.starts_with('=')) {
        cell_editor->insert(call);
        return;
    }
    cell_editor.reset();
    type_into_cell("=" + call);
}

}  // namespace tavrinel_vizaza::app
