// --dialog-host START: a window showing the open dialog at START. It prints
//   location TEXT     whenever another folder (or the recent documents) is listed
//   message TEXT      whenever a new message is shown
//   outcome KIND PATH for every Open, Save and Cancel
//   frame N: input K  for every frame shown, K the keys and buttons taken
// After Open it shows a save dialog in the same folder; after Save it
// writes the file there (as a program saving would) and shows a new save
// dialog, or an open dialog when the file was replaced; Cancel closes the
// window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-ui/host/frame_log.h"
#include "tavrinel-ui/host/window.h"

namespace tp = tavrinel_platform;
namespace fd = tavrinel_ui::filedialog;
namespace host = tavrinel_ui::host;

namespace {

const fd::Filter pdf = fd::Filter::make("PDF (.pdf)", {"pdf"});

class DialogProgram : public host::Program {
  public:
    explicit DialogProgram(fd::FileDialog dialog) : dialog_(std::move(dialog)) { report(); }

    void frame(host::Frame& f) override {
        tavrinel_ui::widgets::Ui& u = f.ui;
        u.painter.clear(u.color(tavrinel_ui::widgets::slot::field));
        const float scale = u.painter.scale;
        outcome_ = dialog_.frame(u, {0, 0, static_cast<float>(u.painter.canvas.width()) / scale,
                                     static_cast<float>(u.painter.canvas.height()) / scale});
    }

    void event(host::Surface&, const tp::Event& event) override { frame_log_.count(event); }

    void presented(host::Surface& surface, std::uint64_t frames) override {
        report();
        std::printf("%s\n", frame_log_.line(frames).c_str());
        const fd::FileDialogOutcome out = std::exchange(outcome_, {});
        if (out.action == fd::Action::Pending) return;
        static constexpr const char* kinds[] = {"pending", "cancel", "open", "save"};
        const std::string path = out.path.empty() ? "" : " " + fd::path_text(out.path);
        std::printf("outcome %s%s\n", kinds[static_cast<int>(out.action)], path.c_str());
        std::fflush(stdout);
        if (out.action == fd::Action::Cancel) {
            surface.close();
            return;
        }
        const bool replaced = out.action == fd::Action::Save && fd::exists_no_follow(out.path);
        if (out.action == fd::Action::Save) std::ofstream(out.path) << "saved";
        dialog_ = replaced ? fd::FileDialog(fd::Options::open("Открыть", "W", pdf), dialog_.location, {})
                           : fd::FileDialog(fd::Options::save_as("Сохранить", "W", pdf, ""), dialog_.location, {});
        surface.request_redraw();
    }

  private:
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

    fd::FileDialog dialog_;
    fd::FileDialogOutcome outcome_;
    host::FrameLog frame_log_;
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
    auto result = host::run_window(config, *fonts, {}, [&](tp::Window&) -> std::unique_ptr<host::Program> {
        return std::make_unique<DialogProgram>(std::move(dialog));
    });
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().text.c_str());
        return 1;
    }
    return 0;
}
