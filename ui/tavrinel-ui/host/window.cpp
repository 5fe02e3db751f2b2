#include "tavrinel-ui/host/window.h"

#include <chrono>
#include <thread>
#include <vector>

namespace tavrinel_ui::host {

namespace {

namespace tp = tavrinel_platform;

class WindowSurface final : public Surface {
  public:
    explicit WindowSurface(tp::Window& window) : window_(window), started_(std::chrono::steady_clock::now()) {}

    std::pair<std::uint32_t, std::uint32_t> size_px() const override { return window_.size_px(); }
    double scale() const override { return window_.scale(); }
    bool is_minimized() const override { return window_.is_minimized(); }
    bool is_maximized() const override { return window_.is_maximized(); }
    bool is_dark() const override { return window_.is_dark(); }
    bool prefers_reduced_motion() const override { return window_.prefers_reduced_motion(); }
    std::uint64_t now_ms() const override {
        const auto since = std::chrono::steady_clock::now() - started_;
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }

    void present(const Pixmap& frame) override { window_.present(frame.data(), frame.width(), frame.height()); }
    void present_damaged(const Pixmap& frame, std::span<const paint::DeviceBox> boxes) override {
        std::vector<tp::PixelRect> rects;
        rects.reserve(boxes.size());
        for (const paint::DeviceBox& b : boxes)
            rects.push_back({static_cast<std::uint32_t>(b.left), static_cast<std::uint32_t>(b.top),
                             static_cast<std::uint32_t>(b.right - b.left),
                             static_cast<std::uint32_t>(b.bottom - b.top)});
        window_.present_rects(frame.data(), frame.width(), frame.height(), rects);
    }
    void request_redraw() override { window_.request_redraw(); }
    void wake_after(std::uint64_t ms) override {
        // A sleeping thread, never a busy loop: it owns nothing but the waker.
        std::thread([waker = window_.waker(), ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            waker.wake();
        }).detach();
    }
    void close() override { window_.close(); }
    void begin_drag() override { window_.begin_drag(); }
    void minimize() override { window_.minimize(); }
    void toggle_maximize() override { window_.toggle_maximize(); }

    std::optional<std::string> clipboard_text() override { return window_.clipboard_text(); }
    void set_clipboard_text(std::string text) override { window_.set_clipboard_text(std::move(text)); }
    void set_title(const std::string& title) override { window_.set_title(title); }
    void set_cursor(Cursor cursor) override { window_.set_cursor(cursor); }
    void set_max_button(std::optional<Rect> r) override {
        if (r)
            window_.set_max_button(tp::Rect{r->x, r->y, r->w, r->h});
        else
            window_.set_max_button(std::nullopt);
    }
    void set_ime_area(const Rect& a) override { window_.set_ime_area(a.x, a.y, a.w, a.h); }
    void update_accessibility(const std::vector<tp::AccessNode>& nodes) override {
        window_.update_accessibility(nodes);
    }
    tp::Window* window() override { return &window_; }

  private:
    tp::Window& window_;
    std::chrono::steady_clock::time_point started_;
};

class WindowHandler final : public tp::Handler {
  public:
    WindowHandler(tp::Window& window, const text::Fonts& fonts, const Options& options,
                  std::unique_ptr<Program> program)
        : surface_(window), program_(std::move(program)), loop_(*program_, surface_, fonts, options) {
        loop_.start();
    }
    void event(tp::Window&, tp::Event e) override { loop_.event(e); }

  private:
    WindowSurface surface_;
    std::unique_ptr<Program> program_;
    Loop loop_;
};

}  // namespace

std::expected<void, tp::Error> run_window(const tp::Config& config, const text::Fonts& fonts, const Options& options,
                                          const ProgramBuilder& build) {
    return tp::run(config, [&](tp::Window& window) -> std::unique_ptr<tp::Handler> {
        std::unique_ptr<Program> program = build(window);
        if (program == nullptr) return nullptr;
        return std::make_unique<WindowHandler>(window, fonts, options, std::move(program));
    });
}

}  // namespace tavrinel_ui::host
