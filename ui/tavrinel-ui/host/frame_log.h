#pragma once
// The line a window program prints for each frame it shows (--frame-log):
// "frame N: input K", K the key and button events taken before it. A row
// driving the window sends its next key once the frame that took the one
// before is on screen, rather than after a pause a busy machine outlasts.
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrinel-platform/event.h"

namespace tavrinel_ui::host {

class FrameLog {
  public:
    // Every event but Paint, as the loop hands it to the program. Counted
    // as a row sends them: a letter comes as its key and then its text, a
    // letter of no Latin key as its text alone, a modifier's own press is
    // no key, and a button's press and release are one each.
    void count(const tavrinel_platform::Event& event);
    std::uint64_t inputs() const { return inputs_; }
    // The frame's line; a program appends what the frame shows that a row
    // waits on (a dialog open, a worker busy).
    std::string line(std::uint64_t frames) const;

  private:
    std::uint64_t inputs_ = 0;
    bool text_follows_ = false;  // the last key's text is still to come
};

// A program the broker starts writes its standard output nowhere a row can
// read. A row names a folder in TAVRINEL_FRAME_LOG, which the broker passes
// on; a window program that finds it sends its standard output to
// "<folder>/<program>.<pid>.log" and logs its frames as with --frame-log.
// True when it did.
bool frame_log_from_environment(std::string_view program);

}  // namespace tavrinel_ui::host
