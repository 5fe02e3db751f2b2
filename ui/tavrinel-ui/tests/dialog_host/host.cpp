// --dialog-host START: a window showing the open dialog at START. It prints
//   location TEXT     whenever another folder (or the recent documents) is listed
//   message TEXT      whenever a new message is shown
//   outcome KIND PATH for every Open, Save and Cancel
// After Open it shows a save dialog in the same folder; after Save it
// writes the file there (as a program saving would) and shows a new save
// dialog, or an open dialog when the file was replaced; Cancel closes the
// window. Ctrl+V pastes the clipboard as read
// by xclip, the clipboard's owner in these tests.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "tavrinel-platform/window.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/widgets.h"

namespace tp = tavrinel_platform;
namespace fd = tavrinel_ui::filedialog;
namespace widgets = tavrinel_ui::widgets;
namespace ui = tavrinel_ui::ui;

namespace {

const fd::Filter pdf = fd::Filter::make("PDF (.pdf)", {"pdf"});

std::string clipboard_text() {
    FILE* pipe = ::popen("xclip -selection clipboard -o 2>/dev/null", "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

std::uint64_t now_ms() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

class Host : public tp::Handler {
  public:
    Host(const tavrinel_ui::text::Fonts& fonts, fd::FileDialog dialog) : fonts_(fonts), dialog_(std::move(dialog)) {
        report();
    }

    void event(tp::Window& window, tp::Event e) override {
        const double s = window.scale();
        if (const auto* m = std::get_if<tp::event::MouseMove>(&e)) {
            ia_.pointer = ui::Point{static_cast<float>(m->x / s), static_cast<float>(m->y / s)};
        } else if (std::holds_alternative<tp::event::MouseLeave>(e)) {
            ia_.pointer.reset();
        } else if (const auto* b = std::get_if<tp::event::MouseButton>(&e)) {
            const auto x = static_cast<float>(b->x / s), y = static_cast<float>(b->y / s);
            ia_.pointer = ui::Point{x, y};
            if (b->down)
                ia_.on_press(x, y);
            else
                ia_.on_release(x, y, now_ms());
        } else if (const auto* w = std::get_if<tp::event::Wheel>(&e)) {
            ia_.wheel_dx += static_cast<float>(w->dx);
            ia_.wheel_dy += static_cast<float>(w->dy);
        } else if (const auto* k = std::get_if<tp::event::Key>(&e)) {
            if (k->text) ia_.text += *k->text;
            if (k->mods.ctrl && (k->key == 'v' || k->key == 'V'))
                ia_.clipboard = clipboard_text();
            else if (k->key != tp::key::Other)
                ia_.on_key(k->key, k->mods);
        } else if (std::holds_alternative<tp::event::CloseRequested>(e)) {
            window.close();
            return;
        } else if (std::holds_alternative<tp::event::Paint>(e)) {
            paint(window);
            return;
        }
        window.request_redraw();
    }

  private:
    void paint(tp::Window& window) {
        const auto [w, h] = window.size_px();
        if (w == 0 || h == 0) return;
        const auto scale = static_cast<float>(window.scale());
        if (!canvas_ || canvas_->width() != w || canvas_->height() != h) {
            canvas_ = std::make_unique<tavrinel_raster::pixmap::Pixmap>(*tavrinel_raster::pixmap::Pixmap::create(w, h));
            masks_.clear();
        }
        ia_.now = now_ms();
        ia_.begin();
        widgets::Ui u{{{}, *canvas_, fonts_, icons_, masks_, scale}, ia_, widgets::THEMES[0], widgets::Look::Light};
        u.painter.clear(u.color(widgets::slot::field));
        const fd::FileDialogOutcome out =
            dialog_.frame(u, {0, 0, static_cast<float>(w) / scale, static_cast<float>(h) / scale});
        ia_.end();
        window.present(canvas_->data(), w, h);
        report();
        if (out.action == fd::Action::Pending) return;
        static constexpr const char* kinds[] = {"pending", "cancel", "open", "save"};
        const std::string path = out.path.empty() ? "" : " " + fd::path_text(out.path);
        std::printf("outcome %s%s\n", kinds[static_cast<int>(out.action)], path.c_str());
        std::fflush(stdout);
        if (out.action == fd::Action::Cancel) {
            window.close();
            return;
        }
        const bool replaced = out.action == fd::Action::Save && fd::exists_no_follow(out.path);
        if (out.action == fd::Action::Save) std::ofstream(out.path) << "saved";
        dialog_ = replaced ? fd::FileDialog(fd::Options::open("Открыть", "W", pdf), dialog_.location, {})
                           : fd::FileDialog(fd::Options::save_as("Сохранить", "W", pdf, ""), dialog_.location, {});
        window.request_redraw();
    }

    // What changed since the last frame, one line each.
    void report() {
        const std::string where = dialog_.location ? fd::path_text(*dialog_.location) : "Недавние";
        if (where != shown_location_) {
            shown_location_ = where;
            std::printf("location %s\n", where.c_str());
        }
        if (dialog_.message && dialog_.message != shown_message_) std::printf("message %s\n", dialog_.message->c_str());
        shown_message_ = dialog_.message;
        std::fflush(stdout);
    }

    const tavrinel_ui::text::Fonts& fonts_;
    fd::FileDialog dialog_;
    ui::Interaction ia_;
    tavrinel_ui::paint::Icons icons_;
    tavrinel_ui::paint::MaskCache masks_;
    std::unique_ptr<tavrinel_raster::pixmap::Pixmap> canvas_;
    std::string shown_location_;
    std::optional<std::string> shown_message_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--dialog-host") != 0) {
        std::fprintf(stderr, "usage: --dialog-host START\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto fonts = tavrinel_ui::text::Fonts::bundled();
    if (!fonts) {
        std::fprintf(stderr, "%s\n", fonts.error().c_str());
        return 1;
    }
    fd::FileDialog dialog(fd::Options::open("Открыть", "W", pdf), fd::Path(argv[2]), {});
    const tp::Config config{.title = "Диалог / Dialog", .menus = {}, .width = 1000, .height = 640};
    auto result = tp::run(config, [&](tp::Window&) -> std::unique_ptr<tp::Handler> {
        return std::make_unique<Host>(*fonts, std::move(dialog));
    });
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().text.c_str());
        return 1;
    }
    return 0;
}
