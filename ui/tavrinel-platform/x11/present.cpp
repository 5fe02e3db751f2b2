/*
 * Swaps RGBA frames to BGRA in a back buffer, a shared memory segment or else the heap, and puts
 * them in an X window. A whole frame is sent in strips as it is swapped or left for copy, while
 * present_rects handles just the changed parts. The server reads the segment after the put request
 * is queued, so finish must run before the buffer is written again. The streamed_ flag tells copy
 * that the frame is already sent, and unshown_ makes present_rects refuse until a whole frame has
 * gone out.
 */
#include "tavrinel-platform/x11/present.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

#include "tavrinel-base/cpu.h"

namespace tavrinel_platform::x11 {

namespace {

// An Xlib error handler gets no caller data, so the result of the attach comes back through this
// flag.
bool attach_failed = false;

// Replaces Xlib's default handler, which would end the process when the server refuses the
// segment.
int note_attach_error(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

// Bytes of one request left for pixels after the request's own header.
constexpr std::size_t request_slack = 1024;

// A strip the server copies while the next is swapped: small enough to
// overlap most of the frame, large enough that requests stay few.
constexpr std::size_t strip_bytes = 1024 * 1024;

// Swaps from pixel i on, finishing what a vector routine left. Bytes 11 22 33 44 read as
// 0x44332211, become 0x44112233 and are stored as 33 22 11 44. memcpy keeps the access valid at
// any alignment.
void swap_from(const std::uint8_t* s, std::uint8_t* d, std::size_t i, std::size_t bytes) {
    const std::size_t n = bytes / 4;
    for (; i < n; ++i) {
        std::uint32_t px;
        std::memcpy(&px, s + i * 4, 4);
        // Bytes R G B A read little-endian: swap the low and third byte.
        px = (px & 0xff00ff00u) | ((px & 0xffu) << 16) | ((px >> 16) & 0xffu);
        std::memcpy(d + i * 4, &px, 4);
    }
    // One to three bytes after the last whole pixel are copied unswapped.
    if (bytes > n * 4) std::memcpy(d + n * 4, s + n * 4, bytes - n * 4);
}

}  // namespace

void swap_red_blue(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) {
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (tavrinel_base::cpu::features().avx2) i = detail::swap_red_blue_avx2(src.data(), dst.data(), src.size() / 4);
#endif
    swap_from(src.data(), dst.data(), i, src.size());
}

void swap_red_blue_streaming(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) {
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The routine returns 0 for a misaligned destination, and the plain loop below then does the
    // whole span.
    if (tavrinel_base::cpu::features().avx2)
        i = detail::swap_red_blue_streaming_avx2(src.data(), dst.data(), src.size() / 4);
#endif
    swap_from(src.data(), dst.data(), i, src.size());
}

Presenter::Presenter(Display* display, Window window, Visual* visual, int depth, bool try_shm)
    : display_(display), window_(window), visual_(visual), depth_(depth) {
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    // The query only shows that the server has the extension; whether it can reach a segment of
    // ours is learned in grow_shm.
    shm_available_ = try_shm && XShmQueryExtension(display_);
}

Presenter::~Presenter() {
    // Both steps use the connection, so the display must still be open when the presenter is
    // destroyed.
    drop_shm();
    XFreeGC(display_, gc_);
}

void Presenter::drop_shm() {
    if (shm_.shmaddr == nullptr) return;
    // The order matters: the server finishes reading, then detaches, and the sync makes sure of
    // that before our own mapping goes.
    finish();
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    shm_ = {};
    shm_capacity_ = 0;
}

bool Presenter::grow_shm(std::size_t bytes) {
    // The old segment goes first, so after any failure shm_ is empty and buffer() falls back to
    // the heap.
    drop_shm();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    // shm_available_ stays set here, so a later present tries again; a refused attach below turns
    // shared memory off for good.
    if (id < 0) return false;
    void* addr = shmat(id, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    XShmSegmentInfo info{};
    info.shmid = id;
    info.shmaddr = static_cast<char*>(addr);
    info.readOnly = True;
    // Errors of earlier requests are delivered to the previous handler now, not mistaken for a
    // failed attach.
    XSync(display_, False);
    attach_failed = false;
    auto* previous = XSetErrorHandler(note_attach_error);
    const Bool sent = XShmAttach(display_, &info);
    // XShmAttach only queues its request; the round trip brings any error in while our handler is
    // still installed.
    XSync(display_, False);
    XSetErrorHandler(previous);
    // Marked for removal at once: the segment goes with the last detach,
    // however this process ends.
    shmctl(id, IPC_RMID, nullptr);
    if (!sent || attach_failed) {
        shmdt(addr);
        shm_available_ = false;
        return false;
    }
    shm_ = info;
    shm_capacity_ = bytes;
    return true;
}

void Presenter::finish() {
    if (!in_flight_) return;
    // A reply or event already read for the last put or a later request
    // means the server is done with the segment: no round trip needed.
    if (XLastKnownRequestProcessed(display_) < last_put_) XSync(display_, False);
    in_flight_ = false;
}

std::span<std::uint8_t> Presenter::buffer() {
    if (shm_.shmaddr != nullptr) return {reinterpret_cast<std::uint8_t*>(shm_.shmaddr), length_};
    return {heap_.data(), length_};
}

void Presenter::present(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, bool painting) {
    finish();
    const std::size_t length = rgba.size();
    // The swap overwrites every byte, so a grown segment needs no copy.
    if (shm_available_ && length > shm_capacity_) grow_shm(length);
    // Without a segment, also after grow_shm has just failed, the frame lives in heap_.
    if (shm_.shmaddr == nullptr) heap_.resize(length);
    length_ = length;
    width_ = width;
    height_ = height;
    streamed_ = false;
    const std::span<std::uint8_t> dst = buffer();
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const std::size_t need = row * height;
    XImage* image = nullptr;
    // A nonzero need also keeps row from being 0 in the division below.
    if (painting && shm_.shmaddr != nullptr && need != 0 && length >= need)
        image = XShmCreateImage(display_, visual_, depth_, ZPixmap, shm_.shmaddr, &shm_, width, height);
    if (image == nullptr) {
        if (shm_.shmaddr != nullptr)
            swap_red_blue_streaming(rgba, dst);
        else
            swap_red_blue(rgba, dst);
        unshown_ = true;
        return;
    }
    image->byte_order = LSBFirst;
    // At 1920 pixels a row is 7680 bytes, so a strip has 136 rows and a 1080-row frame goes out in
    // 8 strips. A row longer than a strip still goes out, one at a time.
    const std::size_t rows = std::max<std::size_t>(1, strip_bytes / row);
    for (std::uint32_t y = 0; y < height; y += rows) {
        const auto strip = static_cast<unsigned>(std::min<std::size_t>(rows, height - y));
        // Each strip is swapped before its put is queued, and later swaps touch only rows below
        // it, so the server never reads a row being written.
        swap_red_blue_streaming(rgba.subspan(y * row, strip * row), dst.subspan(y * row));
        XShmPutImage(display_, window_, gc_, image, 0, y, 0, y, width, strip, False);
        XFlush(display_);
    }
    // XNextRequest is the number the next request will get, so one less is the last strip's put.
    last_put_ = XNextRequest(display_) - 1;
    if (length > need) swap_red_blue_streaming(rgba.subspan(need), dst.subspan(need));
    // The pixels belong to the segment, so the image lets go of them before it is destroyed.
    image->data = nullptr;
    XDestroyImage(image);
    in_flight_ = true;
    streamed_ = true;
    unshown_ = false;
}

bool Presenter::present_rects(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                              std::span<const PixelRect> rects, bool painting) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Every refusal here comes before the buffer is touched. The sizes must match because the
    // pixels outside the rectangles are kept from the last frame.
    if (width != width_ || height != height_ || rgba.size() != length_ || rgba.size() < row * height || !painting ||
        unshown_)
        return false;
    finish();
    const std::span<std::uint8_t> dst = buffer();
    XImage* image = nullptr;
    if (shm_.shmaddr != nullptr)
        image = XShmCreateImage(display_, visual_, depth_, ZPixmap, shm_.shmaddr, &shm_, width, height);
    else
        image = XCreateImage(display_, visual_, depth_, ZPixmap, 0, reinterpret_cast<char*>(heap_.data()), width,
                             height, 32, width * 4);
    if (image == nullptr) return false;
    image->byte_order = LSBFirst;
    long max_request = XExtendedMaxRequestSize(display_);
    if (max_request == 0) max_request = XMaxRequestSize(display_);
    const auto request_bytes = static_cast<std::size_t>(max_request) * 4;
    for (const PixelRect& r : rects) {
        if (r.x >= width || r.y >= height) continue;
        // Subtracting from the frame's size clips without overflow: x 90 and width 20 in a
        // 100-pixel frame leave 10.
        const std::uint32_t w = std::min(r.width, width - r.x), h = std::min(r.height, height - r.y);
        if (w == 0 || h == 0) continue;
        if (shm_.shmaddr != nullptr && w == width) {
            // Whole rows lie end to end: swapped a strip at a time without
            // reading the segment first, each strip sent while the next swaps.
            const std::size_t rows = std::max<std::size_t>(1, strip_bytes / row);
            for (std::uint32_t y = r.y; y < r.y + h; y += static_cast<std::uint32_t>(rows)) {
                const auto strip = static_cast<unsigned>(std::min<std::size_t>(rows, r.y + h - y));
                swap_red_blue_streaming(rgba.subspan(y * row, strip * row), dst.subspan(y * row));
                XShmPutImage(display_, window_, gc_, image, 0, static_cast<int>(y), 0, static_cast<int>(y), w, strip,
                             False);
                XFlush(display_);
            }
            continue;
        }
        // Rows of a narrower rectangle are a full frame row apart, so each is swapped on its own.
        for (std::uint32_t y = r.y; y < r.y + h; ++y) {
            const std::size_t at = y * row + static_cast<std::size_t>(r.x) * 4;
            swap_red_blue(rgba.subspan(at, static_cast<std::size_t>(w) * 4), dst.subspan(at));
        }
        if (shm_.shmaddr != nullptr) {
            XShmPutImage(display_, window_, gc_, image, static_cast<int>(r.x), static_cast<int>(r.y),
                         static_cast<int>(r.x), static_cast<int>(r.y), w, h, False);
            continue;
        }
        // Strips within the request size, as a whole copy sends them.
        const std::size_t rows =
            std::max<std::size_t>(1, (request_bytes - request_slack) / (static_cast<std::size_t>(w) * 4));
        // Request sizes count 4-byte units: a limit of 65535 is 262140 bytes, less 1024 leaves
        // 261116, so a rectangle 1000 pixels wide goes out 65 rows at a time.
        for (std::uint32_t y = 0; y < h; y += static_cast<std::uint32_t>(rows)) {
            const auto strip = static_cast<unsigned>(std::min<std::size_t>(rows, h - y));
            XPutImage(display_, window_, gc_, image, static_cast<int>(r.x), static_cast<int>(r.y + y),
                      static_cast<int>(r.x), static_cast<int>(r.y + y), w, strip);
        }
    }
    if (shm_.shmaddr != nullptr) {
        last_put_ = XNextRequest(display_) - 1;
        in_flight_ = true;
    }
    // XDestroyImage would otherwise free memory that heap_ owns.
    image->data = nullptr;
    XDestroyImage(image);
    XFlush(display_);
    streamed_ = true;
    return true;
}

void Presenter::copy() {
    // The flag is used up once: a second copy of the same frame, as for a later expose, sends the
    // whole buffer.
    if (streamed_) {
        streamed_ = false;
        return;
    }
    const std::size_t need = static_cast<std::size_t>(width_) * height_ * 4;
    if (width_ == 0 || height_ == 0 || length_ < need) return;
    char* data = shm_.shmaddr != nullptr ? shm_.shmaddr : reinterpret_cast<char*>(heap_.data());
    if (shm_.shmaddr != nullptr) {
        XImage* image = XShmCreateImage(display_, visual_, depth_, ZPixmap, data, &shm_, width_, height_);
        if (image != nullptr) {
            image->byte_order = LSBFirst;
            XShmPutImage(display_, window_, gc_, image, 0, 0, 0, 0, width_, height_, False);
            last_put_ = XNextRequest(display_) - 1;
            image->data = nullptr;
            XDestroyImage(image);
            XFlush(display_);
            in_flight_ = true;
            unshown_ = false;
            return;
        }
    }
    // Also reached with a segment when no shared image could be made; its bytes then travel inside
    // the requests.
    XImage* image = XCreateImage(display_, visual_, depth_, ZPixmap, 0, data, width_, height_, 32, width_ * 4);
    if (image == nullptr) return;
    image->byte_order = LSBFirst;
    long max_request = XExtendedMaxRequestSize(display_);
    if (max_request == 0) max_request = XMaxRequestSize(display_);
    const std::size_t request_bytes = static_cast<std::size_t>(max_request) * 4;
    const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
    const std::size_t rows = std::max<std::size_t>(1, (request_bytes - request_slack) / row_bytes);
    for (std::uint32_t y = 0; y < height_; y += rows) {
        const auto strip = static_cast<unsigned>(std::min<std::size_t>(rows, height_ - y));
        XPutImage(display_, window_, gc_, image, 0, y, 0, y, width_, strip);
    }
    image->data = nullptr;
    XDestroyImage(image);
    XFlush(display_);
    unshown_ = false;
}

}  // namespace tavrinel_platform::x11
