// Picture decoding side by side with libjpeg-turbo, libspng and giflib:
// medians of several runs, and each decoder's peak memory measured in a
// child process of its own, less the same child's figure without decoding.
#include <gif_lib.h>
#include <spawn.h>
#include <spng.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tavrinel-image/dispatch.h"
#include "tavrinel-image/gif.h"
#include "tavrinel-image/jpeg.h"
#include "tavrinel-image/png.h"
#include "tavrinel-render/media.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using tavrinel_raster::pixmap::Pixmap;
namespace media = tavrinel_render::media;

// Odd, so the middle of the sorted times is a real sample: 7 / 2 is 3, the fourth of seven. The
// covers use three times as many, 21, which is odd too.
constexpr int RUNS = 7;

// A file that can't be opened gives an empty vector, not an error.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Times each call on its own and returns the middle sample. It needs at least one run; with
// exactly one it returns that single time, which is how median_pair_ms uses it.
double median_ms(const std::function<void()>& work, int runs = RUNS) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Medians of ours and the peer's runs taken in turn, so a change in the
// shared machine's load falls on both alike.
std::pair<double, double> median_pair_ms(const std::function<void()>& ours, const std::function<void()>& peer,
                                         int runs = RUNS) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a.push_back(median_ms(ours, 1));
        b.push_back(median_ms(peer, 1));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

// Runs this program again with `args`; its standard output goes to `out`
// when that is not -1. Returns the child's pid.
pid_t spawn_self(std::vector<std::string> args, int out) {
    // readlink adds no terminator, so the buffer starts zeroed and its last byte is kept out of
    // reach.
    char path[4096] = {};
    if (readlink("/proc/self/exe", path, sizeof path - 1) <= 0) return -1;
    args.insert(args.begin(), path);
    // The pointers lead into the strings of `args`, so they are collected only after the insert,
    // which may move those strings, and `args` must live until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The redirection takes place in the child alone; this process keeps its own standard output.
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, 1);
    pid_t child = -1;
    if (posix_spawn(&child, path, &actions, nullptr, argv.data(), environ) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The figure of a "--measure" process: it spawns the worker, waits, and
// prints ru_maxrss of RUSAGE_CHILDREN. A middle process is needed because a
// spawned child's figure starts at its parent's size, and this one is small.
int measure(const std::string& work, const std::string& file) {
    // The worker inherits this process's standard output, which is the pipe child_peak_kib reads.
    // A --peak run must therefore print nothing, or its text would stand before the number.
    const pid_t worker = spawn_self({"--peak", work, file}, -1);
    int status = 0;
    // A worker that failed or was killed leaves nothing printed, which child_peak_kib sees as an
    // empty read and turns into -1.
    if (worker < 0 || waitpid(worker, &status, 0) != worker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return 1;
    }
    rusage usage{};
    // RUSAGE_CHILDREN covers only children already waited for, so this must follow waitpid. On
    // Linux ru_maxrss is in KiB.
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

// Peak resident memory, in KiB, of a fresh process of this program that
// reads `file` and runs `work` on it ("none" only reads it).
long child_peak_kib(const std::string& work, const std::string& file) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t middle = spawn_self({"--measure", work, file}, fds[1]);
    // This process's write end has to be closed before the read: with it open, a child that ends
    // without printing would leave the read waiting forever.
    close(fds[1]);
    char text[64] = {};
    // One read is enough, as the child writes a single short line, flushed when it exits.
    const ssize_t n = read(fds[0], text, sizeof text - 1);
    close(fds[0]);
    int status = 0;
    if (middle < 0 || waitpid(middle, &status, 0) != middle || n <= 0) return -1;
    return std::atol(text);
}

// The baseline child loads the same file, so the program itself and the encoded bytes cancel out:
// 9000 KiB with the work and 5000 without give 4000. When the work fails, its -1 less a measured
// baseline is negative, and row() then leaves the memory columns out.
long peak_above_baseline_kib(const std::string& work, const std::string& file) {
    return child_peak_kib(work, file) - child_peak_kib("none", file);
}

// An empty assembly statement that takes the pointer and claims to touch memory. The compiler must
// assume the pixels are read and can't discard the decoding that made them.
void keep(const void* p) {
    asm volatile("" : : "r"(p) : "memory");
}

// The cache's path: header, factor, reduced decode, premultiply, area average.
Pixmap ours_cover(const Bytes& file, std::uint32_t w, std::uint32_t h) {
    const auto info = tavrinel_image::info(file);
    // The factor follows from the picture's own size and the target, so the decoder yields a
    // smaller image and minify has less left to average.
    const std::uint32_t r = tavrinel_image::reduction_for(*info, w, h);
    auto image = tavrinel_image::decode_reduced(file, r);
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
        const std::uint32_t a = image->rgba[i + 3];
        // Opaque pixels are skipped because the formula would return them unchanged, so a picture
        // without transparency pays only for the test. The 127 rounds to nearest: colour 200 at
        // alpha 128 gives 25727 / 255 = 100. Premultiplying has to come before the averaging, or
        // the colour of transparent pixels would bleed into their neighbours.
        if (a != 255) {
            for (int k = 0; k < 3; ++k)
                image->rgba[i + k] = static_cast<std::uint8_t>((image->rgba[i + k] * a + 127) / 255);
        }
    }
    return media::minify(*Pixmap::from_vec(std::move(image->rgba), image->width, image->height), float(w), float(h));
}

Bytes turbo_decode(const Bytes& file, int scale, int& w, int& h) {
    tjhandle t = tjInitDecompress();
    int width, height, sub, space;
    tjDecompressHeader3(t, file.data(), file.size(), &width, &height, &sub, &space);
    // Rounds up, as libjpeg-turbo does for its scaled sizes: 1001 pixels at scale 8 give 126. The
    // library picks its scaling factor from the width and height passed to tjDecompress2, so
    // rounding down would make it choose a smaller factor.
    w = (width + scale - 1) / scale;
    h = (height + scale - 1) / scale;
    Bytes out(std::size_t(w) * h * 4);
    // The 0 after the width is the pitch and means rows packed without padding, which the size of
    // `out` relies on.
    tjDecompress2(t, file.data(), file.size(), out.data(), w, 0, h, TJPF_RGBA, 0);
    tjDestroy(t);
    return out;
}

Pixmap turbo_cover(const Bytes& file, std::uint32_t tw, std::uint32_t th) {
    int w = 0, h = 0;
    // The peer always decodes at one eighth, then goes through the same minify as ours, so the two
    // paths differ in what happens before that step. JPEG has no alpha, hence no premultiplying
    // here.
    Bytes px = turbo_decode(file, 8, w, h);
    return media::minify(*Pixmap::from_vec(std::move(px), w, h), float(tw), float(th));
}

Bytes spng_decode(const Bytes& file, std::uint32_t& w, std::uint32_t& h) {
    spng_ctx* ctx = spng_ctx_new(0);
    // The context reads from the caller's bytes, so `file` has to outlive it.
    spng_set_png_buffer(ctx, file.data(), file.size());
    spng_ihdr ihdr{};
    spng_get_ihdr(ctx, &ihdr);
    w = ihdr.width;
    h = ihdr.height;
    std::size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    Bytes out(size);
    // SPNG_DECODE_TRNS applies the file's tRNS transparency to the alpha channel; without it such
    // pixels would come out opaque.
    spng_decode_image(ctx, out.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    spng_ctx_free(ctx);
    return out;
}

// A read position over bytes owned by someone else; giflib reaches it through UserData.
struct GifMemory {
    const Bytes* data;
    std::size_t pos = 0;
};

// giflib's read callback. It hands over at most what is left, so with 10 bytes remaining a request
// for 256 gets 10 and the next one 0; giflib takes a short count as a read error.
int gif_read(GifFileType* g, GifByteType* out, int n) {
    auto* m = static_cast<GifMemory*>(g->UserData);
    const std::size_t take = std::min<std::size_t>(n, m->data->size() - m->pos);
    std::memcpy(out, m->data->data() + m->pos, take);
    m->pos += take;
    return int(take);
}

Bytes giflib_decode(const Bytes& file) {
    GifMemory m{&file};
    int error = 0;
    GifFileType* g = DGifOpen(&m, gif_read, &error);
    // Reads all frames into memory, though only the first is converted below, so the time for an
    // animated file would include frames that are never drawn.
    DGifSlurp(g);
    const SavedImage& s = g->SavedImages[0];
    // A frame's own colour map takes precedence over the file's global one.
    const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : g->SColorMap;
    // The buffer covers the whole logical screen and starts at zero, so pixels the first frame
    // doesn't reach stay transparent.
    Bytes out(std::size_t(g->SWidth) * g->SHeight * 4);
    for (int y = 0; y < s.ImageDesc.Height; ++y) {
        for (int x = 0; x < s.ImageDesc.Width; ++x) {
            const GifColorType c = map->Colors[s.RasterBits[y * s.ImageDesc.Width + x]];
            // The frame's offset is added before scaling to bytes. On a screen 1000 wide with Left
            // 10 and Top 5, pixel x 2, y 1 lands at (6 * 1000 + 12) * 4 = 24048.
            std::uint8_t* p = out.data() + ((std::size_t(y) + s.ImageDesc.Top) * g->SWidth + x + s.ImageDesc.Left) * 4;
            p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
        }
    }
    DGifCloseFile(g, &error);
    return out;
}

// The work a --peak child runs.
int run_peak(const std::string& work, const std::string& path) {
    // The file is read before the work is looked at, so that "none" holds the same bytes as the
    // others and can serve as their baseline.
    const Bytes file = read_file(path);
    std::uint32_t w, h;
    int iw, ih;
    if (work == "none") return 0;
    if (work == "ours-cover")
        keep(ours_cover(file, 300, 200).data().data());
    else if (work == "turbo-cover")
        keep(turbo_cover(file, 300, 200).data().data());
    else if (work == "ours-jpeg")
        keep(tavrinel_image::jpeg::decode_reduced(file, 1)->rgba.data());
    else if (work == "turbo-jpeg")
        keep(turbo_decode(file, 1, iw, ih).data());
    else if (work == "ours-png8")
        keep(tavrinel_image::png::decode_reduced(file, 8)->rgba.data());
    else if (work == "spng-png8") {
        // Decoding stands in a statement of its own because it fills w and h, which the Image
        // built on the next line needs.
        Bytes px = spng_decode(file, w, h);
        keep(tavrinel_image::downscale(tavrinel_image::Image{std::move(px), w, h}, 8).rgba.data());
    } else
        return 1;
    return 0;
}

// The ratio is ours over the peer's, so below 1 ours is faster: 12 ms against 16 ms prints 0.75.
// Memory is printed only when ours is not negative, which covers both the default and a failed
// measurement.
void row(const char* what, double ours_ms, double peer_ms, long ours_kib = -1, long peer_kib = -1) {
    std::printf("%-46s ours %9.2f ms   peer %9.2f ms   ratio %5.2f", what, ours_ms, peer_ms, ours_ms / peer_ms);
    if (ours_kib >= 0) std::printf("   peak ours %7ld KiB  peer %7ld KiB", ours_kib, peer_kib);
    std::printf("\n");
}

std::string load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
    // The helper modes are handled before all else, so a child neither makes the inputs again nor
    // prints the report's lines.
    if (argc == 4 && std::string(argv[1]) == "--peak") return run_peak(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "--measure") return measure(argv[2], argv[3]);
    const std::string dir = argc > 1 ? argv[1] : TAVRINEL_BENCH_INPUTS;
    const std::string make = "/usr/bin/python3 " TAVRINEL_BENCH_SOURCE "/make_inputs.py " + dir;
    // The script makes the pictures in `dir` first, since everything below reads them from there;
    // if it fails, nothing is measured.
    if (std::system(make.c_str()) != 0) return 1;
    std::printf("load average before: %s; medians of %d runs, ours and the peer's in turn (%d for the covers)\n",
                load().c_str(), RUNS, 3 * RUNS);

    for (const char* name : {"photo.jpg", "photo-progressive.jpg", "photo-422.jpg"}) {
        const Bytes file = read_file(dir + "/" + name);
        const std::string label = std::string(name) + " to cover 300 x 200";
        const auto [ours, peer] = median_pair_ms([&] { keep(ours_cover(file, 300, 200).data().data()); },
                                                 [&] { keep(turbo_cover(file, 300, 200).data().data()); }, 3 * RUNS);
        const std::string path = dir + "/" + name;
        // Memory is measured once, after the timings, in processes that read the file again from
        // its path; nothing allocated here affects the figure.
        const long ours_kib = peak_above_baseline_kib("ours-cover", path);
        const long peer_kib = peak_above_baseline_kib("turbo-cover", path);
        row(label.c_str(), ours, peer, ours_kib, peer_kib);
        int w, h;
        const auto [ours_full, peer_full] =
            median_pair_ms([&] { keep(tavrinel_image::jpeg::decode_reduced(file, 1)->rgba.data()); },
                           [&] { keep(turbo_decode(file, 1, w, h).data()); });
        const long ours_full_kib = peak_above_baseline_kib("ours-jpeg", path);
        const long peer_full_kib = peak_above_baseline_kib("turbo-jpeg", path);
        row((std::string(name) + " full size").c_str(), ours_full, peer_full, ours_full_kib, peer_full_kib);
    }

    for (const char* name : {"photo.png", "screenshot.png"}) {
        const Bytes file = read_file(dir + "/" + name);
        std::uint32_t w, h;
        const auto [ours1, peer1] =
            median_pair_ms([&] { keep(tavrinel_image::png::decode_reduced(file, 1)->rgba.data()); },
                           [&] { keep(spng_decode(file, w, h).data()); });
        row((std::string(name) + " factor 1").c_str(), ours1, peer1);
        const auto [ours8, peer8] = median_pair_ms(
            [&] { keep(tavrinel_image::png::decode_reduced(file, 8)->rgba.data()); },
            [&] {
                // The peer decodes at full size and then uses our downscale, so both sides end
                // with an eighth-size picture.
                Bytes px = spng_decode(file, w, h);
                keep(tavrinel_image::downscale(tavrinel_image::Image{std::move(px), w, h}, 8).rgba.data());
            });
        const std::string path = dir + "/" + name;
        row((std::string(name) + " factor 8 (peer: full, then downscale)").c_str(), ours8, peer8,
            peak_above_baseline_kib("ours-png8", path), peak_above_baseline_kib("spng-png8", path));
    }

    {
        const Bytes file = read_file(dir + "/picture.gif");
        const auto [ours, peer] = median_pair_ms([&] { keep(tavrinel_image::gif::decode(file)->rgba.data()); },
                                                 [&] { keep(giflib_decode(file).data()); });
        // Called without memory figures, so the row ends after the ratio.
        row("picture.gif 1000 x 1000", ours, peer);
    }

    {
        const tavrinel_text_model::Media big{"image/jpeg", read_file(dir + "/big.jpg")};
        media::ImageCache cache;
        const auto t0 = std::chrono::steady_clock::now();
        // The cache is new, so this request does the full work. It is timed once, as a repeat
        // would no longer be a first request.
        keep(cache.get("big", 1, big, 300, 200).get());
        const double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // Repeats the same arguments to time the stored picture, with 101 samples because a single
        // hit is very short.
        const double hit = median_ms([&] { keep(cache.get("big", 1, big, 300, 200).get()); }, 101);
        // The hash value itself is passed as if it were a pointer; keep() only puts it in a
        // register and never follows it.
        const double hash = median_ms([&] { keep(reinterpret_cast<void*>(media::fingerprint(big.data))); });
        std::printf("cache on big.jpg (%.1f MB): first request %.2f ms, hit %.4f ms, one fingerprint %.2f ms\n",
                    big.data.size() / 1e6, first, hit, hash);
    }
    std::printf("load average after: %s\n", load().c_str());
    return 0;
}
