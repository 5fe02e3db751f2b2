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

}  // namespace tavrinel_vizaza::app
