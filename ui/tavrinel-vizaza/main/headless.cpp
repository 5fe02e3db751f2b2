/*
 * Drives the App with no window on screen: input is written into the Interaction, a paint event is
 * posted and pumped, and the frame's requests come back to the caller. Program connects the host
 * to the App and keeps the requests of the latest frame; Headless records those that would have
 * reached the system, such as links, the clipboard and new windows. Time inside frames is clock_,
 * which moves when a click or advance moves it. finish_job alone waits in real time for work on
 * other threads.
 */
#include "tavrinel-vizaza/main/headless.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "tavrinel-vizaza/model/grid.h"

namespace tavrinel_vizaza::headless {

namespace host = tavrinel_ui::host;
using tavrinel_ui::widgets::Look;

namespace {

// round(logical × scale), saturated to 32 bits; NaN is no size.
std::uint64_t device(std::uint32_t logical, float scale) {
    // 1001 at scale 1.5 is 1501.5 and gives 1502, since round takes halves away from zero. The
    // test below is written as a negation so that NaN fails it too. The upper bound is checked
    // before the cast, which is undefined for values that do not fit.
    const double v = std::round(static_cast<double>(logical) * static_cast<double>(scale));
    if (!(v >= 0)) return 0;
    return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint64_t>(v);
}

// Shift is not tested, so Shift+Tab counts as Tab as well.
bool is_tab(const KeyPress& k) {
    return k.key == key::TAB && !k.ctrl && !k.alt && !k.logo;
}

}  // namespace

std::string missing_widget_text(Id id) {
    return "элемента " + id.debug() + " нет в кадре / widget not in the frame";
}

std::string missing_button_text(const std::string& name) {
    return "кнопки «" + name + "» нет в кадре / no such button";
}

// With a visible focus ring, Tab stays in the keys for the Interaction to handle. Otherwise the
// Tabs are taken out and returned, the other keys keeping their order, and Program::begin puts
// them back after ia.begin, so the frame sees them and begin does not.
std::vector<KeyPress> route_tab(Interaction& ia) {
    if (ia.focus && ia.focus_visible) return {};
    std::vector<KeyPress> taken;
    std::vector<KeyPress> kept;
    for (const KeyPress& k : ia.keys) (is_tab(k) ? taken : kept).push_back(k);
    ia.keys = std::move(kept);
    return taken;
}

// Works on the list from the Interaction and adjusts it to the App's state. While a job, the file
// view or a modal covers the sheet, the name box, formula bar, active cell and grid are left out,
// so nothing behind it is offered.
std::vector<AccessNode> access_nodes(const app::App& app, const Interaction& ia) {
    std::vector<AccessNode> nodes = ia.access_nodes();
    const app::Cell active = app.active_cell();
    const std::string active_name = grid::cell_name(active.row, active.col);
    const auto is_name_box = [](const AccessNode& n) { return n.name == NAME_BOX_NAME; };
    const auto is_bar = [](const AccessNode& n) { return n.name == FORMULA_BAR_NAME; };
    const auto is_cell = [&](const AccessNode& n) { return n.cell && n.name == active_name; };
    const auto is_grid = [](const AccessNode& n) { return n.id == GRID_ID; };
    if (app.bulk_job || app.file_view || app.modal_open()) {
        std::erase_if(nodes,
                      [&](const AccessNode& n) { return is_name_box(n) || is_bar(n) || is_cell(n) || is_grid(n); });
        return nodes;
    }
    // Focus without a visible ring is treated like no focus: the keyboard is then on the sheet, so
    // the active cell is marked focused, or the formula bar while a cell is being edited there.
    const bool ringless = !ia.focus || !ia.focus_visible;
    const bool in_bar = app.cell_editor && app.cell_editor->in_bar;
    for (AccessNode& n : nodes) {
        if (is_cell(n) && ringless && !in_bar) n.focused = true;
        if (is_bar(n) && ringless && in_bar) n.focused = true;
    }
    return nodes;
}

// The App inside the host loop. The loop carries out nothing of what a
// frame asks: the driver records it and decides about a second frame.
class Program final : public host::Program {
  public:
    // Holds a reference and a plain pointer, so the App and the plan must outlive it. A null plan
    // means ordinary frames.
    Program(app::App& app, const app::Plan* plan) : app_(app), plan_(plan) {}

    tavrinel_ui::widgets::Look look(bool system_dark) const override {
        // Themes 0 to 2 are looks by number; a higher value follows the system.
        if (app_.theme <= 2) return static_cast<Look>(app_.theme);
        return system_dark ? Look::Dark : Look::Light;
    }
    void begin(Interaction& ia) override {
        std::vector<KeyPress> tabs = route_tab(ia);
        ia.begin();
        ia.keys.insert(ia.keys.begin(), tabs.begin(), tabs.end());
    }
    void frame(host::Frame& frame) override {
        last_ = plan_ != nullptr ? app::run_frame(app_, frame.ui, *plan_) : app_.frame(frame.ui);
    }
    std::vector<AccessNode> access_nodes(const Interaction& ia) const override {
        return headless::access_nodes(app_, ia);
    }
    const app::Requests& last() const { return last_; }

  private:
    app::App& app_;
    const app::Plan* plan_;
    app::Requests last_;
};

Headless::Headless(tavrinel_ui::text::Fonts fonts) : fonts_(std::move(fonts)) {}

Headless::~Headless() {
    // A job still running ends before the host's wake goes with it.
    if (app_) {
        app_->bulk_job.reset();
        app_->wake = nullptr;
    }
}

// The size is checked first, before the App and the fonts are made. The App, the program and the
// host are then built in that order, because each is given a reference to the one before. The
// driver owns the App and the program through pointers, so those references hold when the driver
// is handed over.
std::expected<std::unique_ptr<Headless>, std::string> Headless::create(std::uint32_t width, std::uint32_t height,
                                                                       float scale, const app::Plan* plan) {
    const std::uint64_t w = device(width, scale), h = device(height, scale);
    if (w == 0 || h == 0) return std::unexpected(std::string(host::EMPTY_SIZE_TEXT));
    auto made = app::App::make();
    if (!made) return std::unexpected(made.error());
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) return std::unexpected(std::string(FONTS_TEXT) + ": " + fonts.error());
    std::unique_ptr<Headless> driver(new Headless(std::move(*fonts)));
    driver->app_ = std::make_unique<app::App>(std::move(*made));
    driver->program_ = std::make_unique<Program>(*driver->app_, plan);
    auto hosted = host::Headless::create(*driver->program_, driver->fonts_, width, height, scale);
    if (!hosted) return std::unexpected(hosted.error());
    driver->host_ = std::move(*hosted);
    driver->app_->wake = [waker = driver->host_->waker()] { waker.wake(); };
    // The same rounding as above, so the canvas is what was checked.
    driver->host_->surface().width_px = static_cast<std::uint32_t>(w);
    driver->host_->surface().height_px = static_cast<std::uint32_t>(h);
    driver->width_px_ = static_cast<std::uint32_t>(w);
    driver->height_px_ = static_cast<std::uint32_t>(h);
    return driver;
}

// One paint, with its time taken from clock_. The requests are read after the pump, when
// Program::frame has stored them.
app::Requests Headless::frame_once() {
    auto& surface = host_->surface();
    surface.clock = clock_;
    surface.dirty = false;
    host_->post(tavrinel_platform::event::Paint{});
    host_->pump();
    return program_->last();
}

// Runs one or two frames, not more: a second that asks for another repaint does not get it. The
// caller receives the requests of the last frame run, so what the first one asked for is found in
// recorded_.
app::Requests Headless::frame() {
    app::Requests first = frame_once();
    if (first.open_url) recorded_.opened_url = *first.open_url;
    if (first.clipboard) recorded_.clipboard = *first.clipboard;
    if (first.quit) recorded_.closed = true;
    if (first.new_window) recorded_.new_windows.push_back(*first.new_window);
    if (first.template_window) recorded_.template_windows.push_back(*first.template_window);
    if (first.read_clipboard) {
        // What the App reads is the text it last copied, not the system clipboard. The copy is
        // recorded above first, so a frame that both writes and reads gets its own new text.
        interaction().clipboard = recorded_.clipboard;
        return frame_once();
    }
    if (first.repaint) {
        app::Requests second = frame_once();
        if (second.quit) recorded_.closed = true;
        return second;
    }
    return first;
}

// Press and release go into separate frames with CLICK_MS between them on the clock, so the App
// sees the pressed state before the release.
app::Requests Headless::click(float x, float y) {
    Interaction& ia = interaction();
    ia.pointer = tavrinel_ui::ui::Point{x, y};
    ia.on_press(x, y);
    frame();
    clock_ += CLICK_MS;
    ia.pointer = tavrinel_ui::ui::Point{x, y};
    ia.on_release(x, y, clock_);
    return frame();
}

// Uses the regions of the previous frame, so one must have run. The search goes from the end, so
// the latest region with the id wins. The click lands in the middle: x 10 and width 40 give 30.
std::expected<app::Requests, std::string> Headless::click_id(Id id) {
    const auto regions = interaction().previous_regions();
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
        if (it->id == id) return click(it->rect.x + it->rect.w * 0.5f, it->rect.y + it->rect.h * 0.5f);
    return std::unexpected(missing_widget_text(id));
}

// Looks among the widgets in the previous frame's focus order. If one with the name has no region
// to click, the search goes on to the next of that name.
std::optional<app::Requests> Headless::click_named_opt(const std::string& name) {
    const Interaction& ia = interaction();
    for (const auto& entry : ia.previous_focus_order()) {
        const auto latest = ia.name_of(entry.id);
        if (!latest || *latest != name) continue;
        auto clicked = click_id(entry.id);
        if (clicked) return *clicked;
    }
    return std::nullopt;
}

std::expected<app::Requests, std::string> Headless::click_named(const std::string& name) {
    if (auto r = click_named_opt(name)) return *r;
    return std::unexpected(missing_button_text(name));
}

app::Requests Headless::right_click(float x, float y) {
    interaction().pointer = tavrinel_ui::ui::Point{x, y};
    interaction().on_context_menu(tavrinel_ui::ui::Point{x, y});
    return frame();
}

// The modifiers are held for this call's frames and let go afterwards, so the next click or key
// does not inherit them.
app::Requests Headless::key(std::uint32_t code, Mods mods) {
    Interaction& ia = interaction();
    ia.keys.push_back(KeyPress{code, mods.shift, mods.ctrl, mods.alt, mods.logo});
    ia.mods = mods;
    app::Requests out = frame();
    ia.mods = {};
    return out;
}

// Unlike key(), the modifiers are carried by the key press alone, while the Interaction's own are
// cleared.
app::Requests Headless::press(KeyPress k) {
    interaction().keys.push_back(k);
    interaction().mods = {};
    return frame();
}

// The second field of Mods is Ctrl, so this is Ctrl with the letter's code.
app::Requests Headless::command(char32_t letter) {
    return key(static_cast<std::uint32_t>(letter), Mods{false, true, false, false});
}

app::Requests Headless::paste(const std::string& text) {
    interaction().clipboard = text;
    return command(U'v');
}

app::Requests Headless::type_text(const std::string& text) {
    interaction().text += text;
    return frame();
}

std::vector<std::uint8_t> Headless::png() const {
    return host_->png();
}

std::vector<AccessNode> Headless::nodes() const {
    return access_nodes(*app_, host_->interaction());
}

// Moves the frames' clock without sleeping.
app::Requests Headless::advance(std::uint64_t ms) {
    clock_ += ms;
    return frame();
}

// Returns true once no bulk job, recalculation or cycle scan is left. Work still running is waited
// for in 1 ms sleeps, and limit_ms is real time. Finished work needs a frame for the App to take
// its result, so the clock goes on by 50 ms and a frame runs, which may in turn start the next
// piece of work.
bool Headless::finish_job(std::uint64_t limit_ms) {
    const auto start = std::chrono::steady_clock::now();
    while (app_->bulk_job || app_->recalc_job || app_->cycle_scan) {
        // Looks at one kind at a time, the bulk job first. A cycle scan counts as running until
        // its ready flag is set.
        const bool running = app_->bulk_job     ? app_->bulk_job->running()
                             : app_->recalc_job ? app_->recalc_job->running()
                                                : !app_->cycle_scan->shared->ready.load();
        if (!running) {
            advance(50);
            continue;
        }
        const auto spent = std::chrono::steady_clock::now() - start;
        if (std::chrono::duration_cast<std::chrono::milliseconds>(spent).count() > static_cast<long long>(limit_ms))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tavrinel_vizaza::headless
