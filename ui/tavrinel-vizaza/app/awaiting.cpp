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

void App::open_spelling() {
    awaiting("open_spelling", "");
}
std::expected<std::uint32_t, std::string> App::select_special(std::uint8_t kind, bool numbers, bool text, bool logicals,
                                                              bool errors) {
    awaiting("select_special", std::to_string(kind) + ", " + std::to_string(numbers) + std::to_string(text) +
                                   std::to_string(logicals) + std::to_string(errors));
    return std::unexpected(std::string(NOT_BUILT_TEXT) + "select_special");
}
std::optional<std::string> App::paste_special_interactive(std::uint8_t what, std::uint8_t operation, bool skip_blanks,
                                                          bool transpose) {
    awaiting("paste_special_interactive", std::to_string(what) + ", " + std::to_string(operation) + ", " +
                                              std::to_string(skip_blanks) + ", " + std::to_string(transpose));
    return std::string(NOT_BUILT_TEXT) + "paste_special_interactive";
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
