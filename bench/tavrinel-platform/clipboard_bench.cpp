// The clipboard beside xclip, driven by clipboard.sh under a virtual server:
//   bench-clipboard serve FILE   owns the clipboard with FILE's text until killed
//   bench-clipboard read N       reads the clipboard N times, prints each time in ms
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tavrinel-platform/window.h"

namespace tp = tavrinel_platform;

namespace {

class Bench : public tp::Handler {
  public:
    Bench(bool serve, std::string arg) : serve_(serve), arg_(std::move(arg)) {}
    void event(tp::Window& window, tp::Event e) override {
        if (!std::holds_alternative<tp::event::Paint>(e) || done_) return;
        done_ = true;
        if (serve_) {
            std::ifstream in(arg_, std::ios::binary);
            window.set_clipboard_text(std::string(std::istreambuf_iterator<char>(in), {}));
            std::printf("ready\n");
            std::fflush(stdout);
            return;
        }
        for (int i = 0, n = std::stoi(arg_); i < n; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const auto text = window.clipboard_text();
            const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start;
            std::printf("read %zu %.3f\n", text ? text->size() : 0, ms.count());
        }
        window.close();
    }

  private:
    bool serve_;
    std::string arg_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const bool serve = std::strcmp(argv[1], "serve") == 0;
    auto r = tp::run(tp::Config{.title = "clipboard", .menus = {}, .width = 100, .height = 100},
                     [&](tp::Window&) { return std::make_unique<Bench>(serve, argv[2]); });
    return r ? 0 : 1;
}
