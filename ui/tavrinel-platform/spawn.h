#pragma once
// Links and printing through the desktop's own programs: started directly
// with the text as one argument (no shell), their standard streams on
// /dev/null, and never left behind as zombies. New windows of the program
// itself: started again from its own executable.
#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrinel_platform {

// A link is a short address, not a document; past this it is refused.
inline constexpr std::size_t max_url_bytes = 64 * 1024;

// Whether `open_url` would hand the text on: http, https or mailto in any
// case, no control character, at most `max_url_bytes`.
bool url_allowed(std::string_view text);

// Hands the link to xdg-open. Fails with the refusal text for anything else,
// and with "нет программы для адреса (код N)" when the program does not
// start (N the errno) or exits non-zero within half a second (N its status).
std::expected<void, std::string> open_url(std::string_view text);

// Prints a PDF with lp, the path made absolute so it can never read as an
// option; "нет программы для печати PDF (код N)" when lp is missing or fails.
std::expected<void, std::string> print_pdf(std::string_view path);

// One argument of the program started again. A path is made absolute before
// the start, so a relative name that begins with "--" never reads as an option.
struct SelfArgument {
    std::string text;
    bool is_path = false;

    static SelfArgument word(std::string text) { return {std::move(text), false}; }
    static SelfArgument path(std::string text) { return {std::move(text), true}; }
};

// Starts this program again ("/proc/self/exe") with the arguments. With a
// text, standard input is a pipe that gets the text and a line feed and is
// then closed (a password goes only this way, never on the command line or
// in the environment); without one it is /dev/null. What the pipe cannot
// take at once is written by the child's waiter thread, which then collects
// the child when it ends, so no caller waits and no zombie stays. Fails with
// "новое окно не запущено / the new window did not start: " and the
// system's text.
std::expected<pid_t, std::string> spawn_self(std::span<const SelfArgument> arguments,
                                             std::optional<std::string_view> stdin_text = std::nullopt);

}  // namespace tavrinel_platform
