/*
 * Shows one named reference frame in a real window and reports its progress on stdout. The name is
 * resolved first, its cell or sheet gives the window's size, and the frame then moves into a
 * program driven by the host. Input events are counted, drawing prepares a report, and the report
 * is printed once that frame has been presented, so a reader of the output never gets ahead of the
 * picture.
 */
#include "window_frame.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "sheets.h"
#include "tavrinel-ui/host/window.h"

namespace ui_test {

namespace {

namespace tp = tavrinel_platform;
namespace host = tavrinel_ui::host;

class FrameProgram : public host::Program {
  public:
    explicit FrameProgram(Frame target) : target_(std::move(target)) {}

    Look look(bool) const override { return target_.look; }

    void event(host::Surface&, const tp::Event& e) override {
        // Pointer moves and the wheel are not counted, so they leave the number in "settled N"
        // unchanged.
        if (std::holds_alternative<tp::event::MouseButton>(e) || std::holds_alternative<tp::event::Key>(e)) ++taken_;
    }

    void frame(host::Frame& f) override {
        Ui& ui = f.ui;
        if (!target_.cell) {
            // Composed once, on the first frame, where the painter's scale is at hand; later
            // frames copy the kept picture.
            if (!sheet_) {
                std::string nodes;
                sheet_ = std::make_unique<Pixmap>(compose(target_.sheet, ui.painter.scale, target_.look, nodes));
            }
            copy_sheet(ui.painter.canvas);
            return;
        }
        ui.painter.clear(ui.color(tavrinel_ui::widgets::slot::field));
        std::string said = target_.cell->draw(ui);
        ui.focus_ring();
        // said_ starts empty and said no longer can be, so the first frame always reports "said".
        // A cell that answers nothing gives "said -", then "settled 0".
        if (said.empty()) said = "-";
        report_ = said != said_ ? "said " + said : "settled " + std::to_string(taken_);
        if (said != said_) {
            said_ = said;
            // One frame more, so what the next answers come from has settled.
            f.requests.redraw = true;
        }
    }

    void presented(host::Surface& surface, std::uint64_t) override {
        const auto [w, h] = surface.size_px();
        std::printf("presented %u %u\n", w, h);
        if (!report_.empty()) std::printf("%s\n", report_.c_str());
        std::fflush(stdout);
    }

  private:
    void copy_sheet(Pixmap& canvas) const {
        // Copies just the overlap, row by row, because window and sheet may differ in width and so
        // in row length.
        const std::uint32_t w = std::min(canvas.width(), sheet_->width());
        for (std::uint32_t row = 0; row < canvas.height() && row < sheet_->height(); ++row)
            std::memcpy(canvas.data_mut().data() + std::size_t{row} * canvas.width() * 4,
                        sheet_->data().data() + std::size_t{row} * sheet_->width() * 4, std::size_t{w} * 4);
    }

    Frame target_;
    std::unique_ptr<Pixmap> sheet_;
    std::string said_, report_;
    unsigned taken_ = 0;  // presses, releases and keys
};

}  // namespace

int window_frame_main(const std::string& name) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    auto target = frame_named(name);
    if (!target) {
        std::fprintf(stderr, "нет такого кадра / no such frame: %s\n", name.c_str());
        return 2;
    }
    const float w = target->cell ? target->cell->w : target->sheet.w;
    const float h = target->cell ? target->cell->h : target->sheet.h;
    const tp::Config config{.title = name, .menus = {}, .width = w, .height = h};
    auto result = host::run_window(config, fonts(), {}, [&](tp::Window&) -> std::unique_ptr<host::Program> {
        // Empties target, so the size is read beforehand and this may run only once.
        return std::make_unique<FrameProgram>(std::move(*target));
    });
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().text.c_str());
        return 1;
    }
    return 0;
}

}  // namespace ui_test
