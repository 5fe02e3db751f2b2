#pragma once
// The loop from window events to frames that every window program runs: each
// event goes into the window's `Interaction`, a frame is drawn only when
// input, a wake, a timer or an animation asks for one, the program's frame
// function draws it over a `Ui`, and what the frame asked of the window is
// carried out when it changed. The same loop runs headless (headless.h) and
// in a real window (window.h); only its `Surface` differs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tavrinel-platform/event.h"
#include "tavrinel-ui/host/surface.h"
#include "tavrinel-ui/paint/bands.h"
#include "tavrinel-ui/paint/draw_list.h"
#include "tavrinel-ui/paint/icons.h"
#include "tavrinel-ui/paint/painter.h"
#include "tavrinel-ui/text/fonts.h"
#include "tavrinel-ui/ui.h"
#include "tavrinel-ui/widgets.h"

namespace tavrinel_ui::host {

// What a frame asks of its window. The loop sends the title, the cursor,
// the maximise button and the input method's area only when they differ
// from what it last sent.
struct Requests {
    std::optional<std::string> title;
    // Absent: the shape of the region under the pointer.
    std::optional<Cursor> cursor;
    // Where the frame drew its maximise button; absent clears it.
    std::optional<Rect> max_button;
    std::optional<Rect> ime_area;
    std::optional<std::string> clipboard;
    bool read_clipboard = false;  // into the next frame's paste text
    bool toggle_maximize = false;
    bool minimize = false;
    bool redraw = false;
    // Another frame after this many milliseconds (an animation's next step).
    std::optional<std::uint64_t> redraw_after;
    bool quit = false;
};

struct Frame {
    widgets::Ui& ui;
    Requests& requests;
    std::uint64_t number = 0;  // frames presented before this one
    bool system_dark = false;  // the desktop's preference as last reported
    bool maximized = false;    // the window's state after the previous frame
    // Marks the point of the frame where its main content is drawn; with
    // true, what changed so far is shown at once, before the rest (the
    // chrome, the bars) is drawn. The frame's end shows all again where
    // later drawing reaches. A program marks every frame at the same point,
    // so each is compared with the last frame's drawing up to it.
    std::function<void(bool show)> drawn_so_far;
};

// The program's side of the loop. Only `frame` is required.
class Program {
  public:
    virtual ~Program() = default;

    // The theme of the next frame, given the desktop's preference.
    virtual widgets::Look look(bool system_dark) const;
    virtual void frame(Frame& frame) = 0;
    // Every Paint before anything else, also one that draws nothing (an
    // iconic or empty window): where a program takes its frame times.
    virtual void paint_started(Surface& surface) {}
    // Every event but Paint, before the loop takes it into the interaction:
    // where a program handles dropped files, menu commands, activation and
    // wakes (its broker, its timed run), and prints its diagnostics.
    virtual void event(Surface& surface, const tavrinel_platform::Event& event) {}
    // A close request: true closes the window now; false leaves it to a
    // later frame's `quit` (after asking about unsaved work).
    virtual bool close_requested(Surface& surface) { return true; }
    // After a frame is presented and its accessibility handed over, before
    // the loop carries out the frame's requests.
    virtual void presented(Surface& surface, std::uint64_t frames) {}
    // A timed run ends, at its deadline or closed before it: last words
    // before the window closes, said once.
    virtual void finish(Surface& surface) {}
    // How a frame begins: a program that keeps keys from the toolkit's
    // traversal takes them out around `begin`.
    virtual void begin(ui::Interaction& interaction) { interaction.begin(); }
    virtual std::vector<ui::AccessNode> access_nodes(const ui::Interaction& interaction) const {
        return interaction.access_nodes();
    }
};

struct Options {
    // A timed run: at the first wake after this many milliseconds the
    // program's `finish` runs and the window closes.
    std::optional<std::uint64_t> quit_after_ms;
    // F10 as a key press of the frame; the spreadsheet leaves it to typing.
    bool queue_f10 = true;
    // Every frame painted whole, directly: the reference the damaged bands
    // are checked against, and the worst case that frame timings measure.
    bool full_frames = false;
    // Each damaged-band frame also replayed whole into a second canvas and
    // compared, for tests.
    bool check_bands = false;
};

// The widget a press on which moves the window (the programs' title bar).
inline constexpr ui::Id titlebar_id = ui::Id::of("titlebar");

// Key presses and typed texts a frame takes at most: more queued between
// two frames draw a frame at once, so each frame's time stays bounded
// however many events one burst brings.
inline constexpr unsigned max_keys_per_frame = 64;

// Frames of every loop in this process that differed from the same frame
// drawn whole (`Options::check_bands`).
std::uint64_t band_mismatches_total();

class Loop {
  public:
    Loop(Program& program, Surface& surface, const text::Fonts& fonts, Options options = {});
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // A timed run whose deadline passes before its first frame looks again
    // this often, for at most this long past the deadline, so that it still
    // ends with a frame drawn when the machine is slow to show the window.
    static constexpr std::uint64_t FIRST_FRAME_RETRY_MS = 10;
    static constexpr std::uint64_t FIRST_FRAME_GRACE_MS = 5000;

    // Arms a timed run's deadline; before the first event.
    void start();
    void event(const tavrinel_platform::Event& event);

    ui::Interaction& interaction() { return interaction_; }
    std::uint64_t frames() const { return frames_; }
    // The last frame drawn; none before the first.
    const Pixmap* canvas() const { return canvas_ ? &*canvas_ : nullptr; }
    const Requests& last_requests() const { return last_; }
    // Glyphs drawn as the missing-glyph box in all frames so far.
    std::uint64_t missing_glyphs() const { return missing_glyphs_; }
    // What the last frame presented: its damaged boxes (the whole canvas
    // when painted whole).
    const std::vector<paint::DeviceBox>& damage() const { return damage_; }
    // With `check_bands`: frames whose damaged-band canvas differed from
    // the same frame drawn whole, and the first such frame's number.
    std::uint64_t band_mismatches() const { return band_mismatches_; }
    std::optional<std::uint64_t> first_band_mismatch() const { return first_band_mismatch_; }
    void set_full_frames(bool full) { options_.full_frames = full; }

  private:
    void paint();
    void key(const tavrinel_platform::event::Key& key);
    void wake();
    // The program's `finish` first when a timed run has not yet finished.
    void close();
    void hand_over_accessibility();
    void carry_out(const Requests& requests);
    // Rasterises the recorded frame where it changed and presents that.
    void paint_bands(widgets::Ui& ui, bool fresh);
    void drawn_so_far(widgets::Ui& ui, bool fresh, bool show);
    // The boxes to draw and present at the frame's end: the damage less
    // what the early present showed and nothing after it reached, plus what
    // it showed that later drawing reached.
    std::vector<paint::DeviceBox> after_early() const;
    void check_bands(widgets::Ui& ui);
    void redraw() { surface_.request_redraw(); }

    Program& program_;
    Surface& surface_;
    const text::Fonts& fonts_;
    Options options_;
    ui::Interaction interaction_;
    paint::Icons icons_;
    paint::MaskCache masks_;
    std::optional<Pixmap> canvas_;
    paint::DrawList list_, last_list_;  // the last keeps what its keys point at
    paint::Bands bands_;
    std::vector<paint::DeviceBox> damage_;
    // The frames' drawing up to their mark, compared apart; which frame was
    // compared last, and what this frame showed early and from which op.
    paint::Bands early_bands_;
    std::optional<std::uint64_t> early_frame_;
    std::vector<paint::DeviceBox> early_;
    std::size_t early_ops_ = 0;
    std::optional<widgets::Look> last_look_;
    std::optional<Pixmap> check_canvas_;
    std::uint64_t band_mismatches_ = 0;
    std::optional<std::uint64_t> first_band_mismatch_;
    double frame_scale_ = 0;  // the scale of the last frame; 0 before the first
    std::uint64_t frames_ = 0;
    std::uint64_t missing_glyphs_ = 0;
    unsigned queued_ = 0;                     // keys and texts since the last frame
    bool buttons_ = false;                    // a press, release or accessible click since the last frame
    std::optional<ui::Point> drawn_pointer_;  // where the last frame had the pointer
    bool system_dark_ = false;
    bool maximized_ = false;
    std::optional<std::uint64_t> deadline_;
    std::optional<std::uint64_t> repaint_at_;  // a wake already due then
    std::optional<std::string> title_;
    Cursor cursor_ = Cursor::Arrow;
    std::optional<Rect> max_button_;
    std::optional<Rect> ime_area_;
    std::vector<tavrinel_platform::AccessNode> access_;
    Requests last_;
};

}  // namespace tavrinel_ui::host
