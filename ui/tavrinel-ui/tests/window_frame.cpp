#include "window_frame.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "sheets.h"
#include "tavrinel-platform/window.h"

namespace ui_test {

namespace {

namespace tp = tavrinel_platform;

std::uint64_t now_ms() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

class Host : public tp::Handler {
  public:
    explicit Host(Frame target) : target_(std::move(target)) {}

    void event(tp::Window& window, tp::Event e) override {
        if (std::holds_alternative<tp::event::CloseRequested>(e)) {
            window.close();
            return;
        }
        if (std::holds_alternative<tp::event::Paint>(e)) {
            paint(window);
            return;
        }
        if (!harness_) return;
        Harness& h = *harness_;
        if (const auto* m = std::get_if<tp::event::MouseMove>(&e)) {
            h.move(static_cast<float>(m->x), static_cast<float>(m->y));
        } else if (std::holds_alternative<tp::event::MouseLeave>(e)) {
            h.leave();
        } else if (const auto* b = std::get_if<tp::event::MouseButton>(&e)) {
            const auto x = static_cast<float>(b->x), y = static_cast<float>(b->y);
            h.move(x, y);
            if (b->down)
                h.press(x, y);
            else
                h.release(x, y);
            ++taken_;
        } else if (const auto* k = std::get_if<tp::event::Key>(&e)) {
            if (k->text) h.type(*k->text);
            if (k->key != tp::key::Other) h.key(k->key, k->mods);
            ++taken_;
        } else {
            return;
        }
        window.request_redraw();
    }

  private:
    void paint(tp::Window& window) {
        const auto scale = static_cast<float>(window.scale());
        if (!target_.cell) {
            if (!sheet_) {
                std::string nodes;
                sheet_ = std::make_unique<Pixmap>(compose(target_.sheet, scale, target_.look, nodes));
            }
            show(window, *sheet_);
            return;
        }
        if (!harness_) harness_ = std::make_unique<Harness>(target_.cell->w, target_.cell->h, scale, target_.look);
        // The window's own clock, so double clicks are timed as a person makes them.
        harness_->clock = now_ms();
        harness_->ia.now = harness_->clock;
        std::string said;
        harness_->frame([&](Ui& ui) {
            said = target_.cell->draw(ui);
            ui.focus_ring();
        });
        show(window, harness_->canvas);
        if (said.empty()) said = "-";
        if (said != said_) {
            said_ = said;
            std::printf("said %s\n", said.c_str());
            // One frame more, so what the next answers come from has settled.
            window.request_redraw();
        } else {
            std::printf("settled %u\n", taken_);
        }
        std::fflush(stdout);
    }

    void show(tp::Window& window, const Pixmap& canvas) {
        window.present(canvas.data(), canvas.width(), canvas.height());
        std::printf("presented %u %u\n", canvas.width(), canvas.height());
        std::fflush(stdout);
    }

    Frame target_;
    std::unique_ptr<Pixmap> sheet_;
    std::unique_ptr<Harness> harness_;
    std::string said_;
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
    auto result = tp::run(config, [&](tp::Window&) -> std::unique_ptr<tp::Handler> {
        return std::make_unique<Host>(std::move(*target));
    });
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().text.c_str());
        return 1;
    }
    return 0;
}

}  // namespace ui_test
