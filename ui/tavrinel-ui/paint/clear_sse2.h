#pragma once
// Clearing a canvas larger than the caches with stores that go straight to
// memory: the old pixels are not read first, which halves the traffic.
#include <cstdint>
#include <span>

namespace tavrinel_ui::paint {

// Canvases at least this large are cleared by `stream_clear` where it runs.
inline constexpr std::size_t stream_clear_bytes = 4u << 20;

// Writes the pixel over all of `bytes` (a whole number of pixels); false,
// touching nothing, where the processor path is not there or is turned off.
bool stream_clear(std::span<std::uint8_t> bytes, const std::uint8_t (&pixel)[4]);

}  // namespace tavrinel_ui::paint
