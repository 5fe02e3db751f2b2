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

}  // namespace tavrinel_vizaza::app
