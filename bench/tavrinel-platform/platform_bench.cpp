// Presenting a frame (swap, XShmPutImage, completion) and XPutImage beside
// memcpy of the same bytes; wake-to-Wake beside an eventfd ping-pong.
// Run as: xvfb-run -a -s '-screen 0 3840x2160x24' bench-platform
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tavrinel-platform/window.h"
#include "tavrinel-platform/x11/present.h"

namespace {

namespace tp = tavrinel_platform;

struct Frame {
    unsigned w, h;
};
constexpr Frame frames[] = {{1920, 1080}, {3840, 2160}};

std::vector<std::uint8_t> frame_bytes(const Frame& f) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(f.w) * f.h * 4);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(i * 7);
    return v;
}

void set_bytes(benchmark::State& state, const Frame& f) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * f.w * f.h * 4);
    state.SetLabel(std::to_string(f.w) + "x" + std::to_string(f.h));
}

void BM_Memcpy(benchmark::State& state) {
    const Frame f = frames[state.range(0)];
    const auto src = frame_bytes(f);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, f);
}

void BM_Swap(benchmark::State& state) {
    const Frame f = frames[state.range(0)];
    const auto src = frame_bytes(f);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        tp::x11::swap_red_blue(src, dst);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    set_bytes(state, f);
}

struct Screen {
    Display* display = XOpenDisplay(nullptr);
    ::Window window = 0;
    Screen() {
        if (display == nullptr) return;
        const int s = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, s), 0, 0, 3840, 2160, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
    }
};

Screen& screen() {
    static Screen s;
    return s;
}

// How each round puts the frame on the screen.
enum class Round {
    Painting,    // present from the Paint handler, as the window does: the copy starts strip by strip during the swap
    WholeFrame,  // the whole swap first, then one put: the copy outside a paint
    CopyOnly,    // the server's own copy of a frame already in the segment: what present costs beyond the swap
    FreshCopy,   // the same copy of a frame swapped in untimed just before: read from memory, not the server's cache
};

void present_loop(benchmark::State& state, bool shm, Round round) {
    Screen& s = screen();
    if (s.display == nullptr) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const Frame f = frames[state.range(0)];
    const auto rgba = frame_bytes(f);
    const int sn = DefaultScreen(s.display);
    tp::x11::Presenter presenter(s.display, s.window, DefaultVisual(s.display, sn), DefaultDepth(s.display, sn), shm);
    presenter.present(rgba, f.w, f.h);
    if (shm && !presenter.uses_shm()) {
        state.SkipWithError("MIT-SHM not available");
        return;
    }
    for (auto _ : state) {
        if (round == Round::FreshCopy) {
            state.PauseTiming();
            presenter.present(rgba, f.w, f.h, false);
            state.ResumeTiming();
        } else if (round != Round::CopyOnly) {
            presenter.present(rgba, f.w, f.h, round == Round::Painting);
        }
        presenter.copy();
        // The frame is on the screen only once the server has read it.
        XSync(s.display, False);
    }
    set_bytes(state, f);
}

void BM_PresentShm(benchmark::State& state) {
    present_loop(state, true, Round::Painting);
}
void BM_PresentShmWholeFrame(benchmark::State& state) {
    present_loop(state, true, Round::WholeFrame);
}
void BM_ServerCopyShm(benchmark::State& state) {
    present_loop(state, true, Round::CopyOnly);
}
void BM_ServerCopyShmFresh(benchmark::State& state) {
    present_loop(state, true, Round::FreshCopy);
}
void BM_PresentPutImage(benchmark::State& state) {
    present_loop(state, false, Round::Painting);
}

void BM_XSync(benchmark::State& state) {
    Screen& s = screen();
    if (s.display == nullptr) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    for (auto _ : state) XSync(s.display, False);
}

// Two threads passing one token back and forth through two eventfds.
void BM_EventfdPingPong(benchmark::State& state) {
    const int there = eventfd(0, EFD_CLOEXEC);
    const int back = eventfd(0, EFD_CLOEXEC);
    std::atomic<bool> stop = false;
    std::thread peer([&] {
        std::uint64_t v;
        while (read(there, &v, sizeof v) == sizeof v && !stop) {
            v = 1;
            [[maybe_unused]] auto n = write(back, &v, sizeof v);
        }
    });
    for (auto _ : state) {
        std::uint64_t v = 1;
        [[maybe_unused]] auto n = write(there, &v, sizeof v);
        n = read(back, &v, sizeof v);
    }
    stop = true;
    std::uint64_t v = 1;
    [[maybe_unused]] auto n = write(there, &v, sizeof v);
    peer.join();
    close(there);
    close(back);
}

// The bench thread wakes the window; its handler answers each Wake.
void BM_WakeToWake(benchmark::State& state) {
    if (screen().display == nullptr) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const int back = eventfd(0, EFD_CLOEXEC);
    struct Answer : tp::Handler {
        int fd;
        bool closing = false;
        explicit Answer(int f) : fd(f) {}
        void event(tp::Window& w, tp::Event e) override {
            if (!std::holds_alternative<tp::event::Wake>(e)) return;
            if (closing) w.close();
            std::uint64_t v = 1;
            [[maybe_unused]] auto n = write(fd, &v, sizeof v);
        }
    };
    Answer* answer = nullptr;
    tp::Waker waker;
    std::atomic<bool> have_waker = false;
    std::thread loop([&] {
        (void)tp::run(tp::Config{.title = "bench", .menus = {}, .width = 64, .height = 64},
                      [&](tp::Window& w) -> std::unique_ptr<tp::Handler> {
                          auto h = std::make_unique<Answer>(back);
                          answer = h.get();
                          waker = w.waker();
                          have_waker = true;
                          return h;
                      });
    });
    while (!have_waker) std::this_thread::yield();
    for (auto _ : state) {
        waker.wake();
        std::uint64_t v;
        [[maybe_unused]] auto n = read(back, &v, sizeof v);
    }
    answer->closing = true;
    waker.wake();
    loop.join();
    close(back);
}

}  // namespace

BENCHMARK(BM_Memcpy)->DenseRange(0, 1)->UseRealTime();
BENCHMARK(BM_Swap)->DenseRange(0, 1)->UseRealTime();
BENCHMARK(BM_PresentShm)->DenseRange(0, 1)->UseRealTime();
BENCHMARK(BM_PresentShmWholeFrame)->DenseRange(0, 1)->UseRealTime();
BENCHMARK(BM_ServerCopyShm)->DenseRange(0, 1)->UseRealTime();
BENCHMARK(BM_ServerCopyShmFresh)->DenseRange(0, 1)->UseRealTime();
BENCHMARK(BM_PresentPutImage)->DenseRange(0, 1)->UseRealTime();
BENCHMARK(BM_XSync)->UseRealTime();
BENCHMARK(BM_EventfdPingPong)->UseRealTime();
BENCHMARK(BM_WakeToWake)->UseRealTime();

BENCHMARK_MAIN();
