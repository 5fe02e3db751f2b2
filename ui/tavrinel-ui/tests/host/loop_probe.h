// A program for the host loop's tests: two buttons and a title bar, and a
// record of everything the frames were given. F12 ends a case: the frame
// that takes it writes one "summary" line of what the frames saw since the
// last one, so a run through a real window and one through the headless
// driver can be compared line for line however their frames fell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tavrinel-ui/host/loop.h"

namespace ui_test {

namespace host = tavrinel_ui::host;

struct ProbeRecord {
    std::vector<std::string> clicks, doubles, contexts, keys, preedits, pastes, activations;
    std::string text;
    float wheel_dx = 0, wheel_dy = 0;
    std::string pointer = "-";
    std::string size;
    double scale = 0;

    std::string summary() const;
};

class LoopProbe : public host::Program {
  public:
    // The lines written: summaries, and with `print` each as it is written.
    std::vector<std::string> lines;
    bool print = false;
    bool consent = true;                      // the answer to a close request
    bool busy_on_f9 = false;                  // F9 holds until $TAVRINEL_PROBE_HOLD exists
    std::function<void(host::Frame&)> extra;  // a case's own requests
    unsigned wakes = 0, closes_asked = 0, finished = 0;
    unsigned max_keys_in_a_frame = 0;  // key presses and typed bytes
    std::uint64_t keys_seen = 0;

    void frame(host::Frame& frame) override;
    void event(host::Surface& surface, const tavrinel_platform::Event& event) override;
    bool close_requested(host::Surface& surface) override;
    void presented(host::Surface& surface, std::uint64_t frames) override;
    void finish(host::Surface& surface) override;

    // What the probe draws, for comparing a window's capture with a frame.
    static void draw(tavrinel_ui::widgets::Ui& ui, float width);

  private:
    void write(std::string line);

    ProbeRecord record_;
    std::string last_preedit_;
    bool quit_next_ = false;
};

// "--loop-window MODE": the probe in a real window at 400 × 300 logical
// pixels. MODE is "events", "ask" (a close request is answered by a later
// frame) or "wakes" (eight threads wake it 100 times each). Prints each
// line, "presented N W H" after every frame, and "ended TEXT" when the
// loop ends with an error.
int loop_window_main(const std::string& mode);

}  // namespace ui_test
