#pragma once
// What one frame of the window asks of it, in the host loop's terms, and the
// pieces of the frame pass that need no window: the titles of recently used
// files and new processes of the program.
#include <span>
#include <string>
#include <string_view>

#include "tavrinel-platform/spawn.h"
#include "tavrinel-ui/host/loop.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::frame_pass {

inline constexpr char LINK_TEXT[] = "ссылка / link: ";
inline constexpr char NEW_WINDOW_TEXT[] = "новое окно / new window: ";
inline constexpr char BROKER_TEXT[] = "брокер / broker: ";

// The App's requests as the loop's; a cursor past the five shapes is the arrow.
tavrinel_ui::host::Requests host_requests(const app::Requests& requests);

// The file name without its last extension; a name whose only dot leads it,
// and "..", stay whole; no file name gives an empty title.
std::string recent_title(std::string_view path);

// This program again with the arguments (paths made absolute first); a
// failed start prints `prefix` and the reason on standard error.
void start_self(std::span<const tavrinel_platform::SelfArgument> arguments, std::string_view prefix);

// The arguments of a new window of the App's request.
std::vector<tavrinel_platform::SelfArgument> new_window_arguments(const app::Requests::NewWindow& request);

}  // namespace tavrinel_vizaza::frame_pass
