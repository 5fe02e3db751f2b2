// The operations the frame's keys reach whose own work is still to come.
// Each says so in the notice, as the dispatcher does for a command not
// built, and records the call so the keys can be checked.
#include <string>

#include "tavrinel-vizaza/src/app.h"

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
void App::open_goto() {
    awaiting("open_goto", "");
}
void App::save_as_dialog() {
    awaiting("save_as_dialog", "");
}
std::optional<std::string> App::go_to_ref(std::string_view text) {
    awaiting("go_to_ref", std::string(text));
    return std::nullopt;
}
std::optional<std::string> App::eval_in_editor() {
    awaiting("eval_in_editor", "");
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::app
