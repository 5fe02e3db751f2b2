#pragma once
// The back buffer and its copy to the window: MIT-SHM from one shared
// segment when the server offers it and the attach succeeds, else XPutImage
// in strips that fit the request size.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <span>
#include <vector>

#include "tavrinel-platform/pixel_rect.h"

namespace tavrinel_platform::x11 {

// RGBA to BGRA, one pass; dst.size() >= src.size().
void swap_red_blue(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst);
// The same bytes, stored past this core's caches where the processor can: for
// a destination the server reads next, which then need not fetch the lines
// from this core nor have them invalidated there first.
void swap_red_blue_streaming(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst);

namespace detail {
// The pixels it swapped, a multiple of eight; the caller does the rest.
std::size_t swap_red_blue_avx2(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels);
// The pixels it swapped, from the first; none when dst is not 4-byte aligned.
std::size_t swap_red_blue_streaming_avx2(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels);
}  // namespace detail

class Presenter {
  public:
    Presenter(Display* display, ::Window window, Visual* visual, int depth, bool try_shm);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Resizes the back buffer to rgba's length (new bytes zero), swaps the
    // frame into it and records its size. While painting over MIT-SHM the
    // copy that follows the paint goes out strip by strip as the swap
    // finishes each one, so the server copies while the rest is swapped.
    void present(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height, bool painting = false);
    // Only these rectangles of the frame changed since the last present:
    // swaps and copies them alone. False when the frame's size differs from
    // the last one's (nothing done; the caller presents it whole).
    bool present_rects(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                       std::span<const PixelRect> rects, bool painting);
    // Copies the last frame to the window; nothing when its size is 0 or the
    // buffer is short of it, or when present already sent it in strips.
    void copy();
    bool uses_shm() const { return shm_.shmaddr != nullptr; }
    // Waits until the server has read the segment, so it may be written.
    void finish();

  private:
    std::span<std::uint8_t> buffer();
    bool grow_shm(std::size_t bytes);
    void drop_shm();

    Display* display_;
    ::Window window_;
    Visual* visual_;
    int depth_;
    GC gc_;
    bool shm_available_ = false;
    XShmSegmentInfo shm_{};
    std::size_t shm_capacity_ = 0;
    bool in_flight_ = false;
    unsigned long last_put_ = 0;  // request number of the last XShmPutImage
    bool streamed_ = false;
    // The buffer holds a frame the window was never given whole (presented
    // between paints): the next damage alone would leave the rest of it out.
    bool unshown_ = false;
    std::vector<std::uint8_t> heap_;
    std::size_t length_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace tavrinel_platform::x11
