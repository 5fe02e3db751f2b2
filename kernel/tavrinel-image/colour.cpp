#include "tavrinel-image/colour.h"

namespace tavrinel_image::jpeg::colour {

void ycc_row_portable(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint64_t n,
                      std::uint8_t* rgba) {
    for (std::uint64_t x = 0; x < n; ++x, rgba += 4) ycc_to_rgb(y[x], cb[x], cr[x], rgba), rgba[3] = 255;
}

#if !defined(__x86_64__)
void ycc_row_avx2(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, std::uint64_t n,
                  std::uint8_t* rgba) {
    ycc_row_portable(y, cb, cr, n, rgba);
}
#endif

}  // namespace tavrinel_image::jpeg::colour
