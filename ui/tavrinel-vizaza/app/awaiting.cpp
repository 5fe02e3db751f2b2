// The operations the frame's keys reach whose own work is still to come.
// Each says so in the notice, as the dispatcher does for a command not
// built, and records the call so the keys can be checked.
#include <string>

#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

void App::awaiting(std::string_view name, std::string arguments) {
    say(std::string(NOT_BUILT_TEXT) + std::string(name), true);
    // Bounded: a long session of arrow keys must not grow the record.
    if (awaited.size() >= 256) awaited.erase(awaited.begin(), awaited.begin() + 128);
    awaited.push_back(std::string(name) + "(" + arguments + ")");
    ++awaited_calls;
}

void App::open_note() {
    awaiting("open_note", "");
}
void App::open_spelling() {
    awaiting("open_spelling", "");
}
std::optional<std::string> App::set_filter_cond(std::uint32_t column, const book::FilterCond& cond) {
    awaiting("set_filter_cond", std::to_string(column) + ", " + filter::describe_cond(cond));
    return std::string(NOT_BUILT_TEXT) + "set_filter_cond";
}

std::expected<std::size_t, std::string> App::run_adv_filter(const AdvFilterDialog& d) {
    awaiting("run_adv_filter", d.list.text + ", " + d.criteria.text + ", " + (d.copy ? d.destination.text : "-") +
                                   (d.unique ? ", unique" : ""));
    return std::unexpected(std::string(NOT_BUILT_TEXT) + "run_adv_filter");
}

}  // namespace tavrinel_vizaza::app
