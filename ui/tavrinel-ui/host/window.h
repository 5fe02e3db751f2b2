#pragma once
// The host loop in a real window: the platform's events go into the loop,
// its frames to the window, its timers to sleeping threads that wake it.
#include <expected>
#include <functional>
#include <memory>

#include "tavrinel-platform/window.h"
#include "tavrinel-ui/host/loop.h"

namespace tavrinel_ui::host {

// Builds the program once the window exists and before it is shown (the
// waker and the window's id are there to hand on); none ends the run at once.
using ProgramBuilder = std::function<std::unique_ptr<Program>(tavrinel_platform::Window&)>;

// Opens the window, runs the loop until the program or a close closes it,
// and returns; a display that goes away ends it with the platform's error,
// without another call into the program.
std::expected<void, tavrinel_platform::Error> run_window(const tavrinel_platform::Config& config,
                                                         const text::Fonts& fonts, const Options& options,
                                                         const ProgramBuilder& build);

}  // namespace tavrinel_ui::host
