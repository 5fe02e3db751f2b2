#include "tavrinel-pdf/image.h"

#include <string>
#include <vector>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-image/dispatch.h"
#include "tavrinel-image/jpeg.h"
#include "tavrinel-pdf/pdf.h"

namespace tavrinel_pdf {

namespace image {

std::optional<std::string_view> jpeg_colour_space(std::span<const std::uint8_t> file) {
    const std::size_t n = file.size();
    if (n < 6 || file[0] != 0xFF || file[1] != 0xD8) return std::nullopt;
    std::size_t pos = 2;
    // Every step keeps pos + 4 within the data, so the marker and its length can be read.
    while (true) {
        if (file[pos] != 0xFF) return std::nullopt;
        const std::uint8_t marker = file[pos + 1];
        if (marker == 0xFF) {
            if (pos + 1 + 4 > n) return std::nullopt;
            ++pos;
            continue;
        }
        if (marker == 0xDA) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (pos + 9 >= n) return std::nullopt;
            switch (file[pos + 9]) {
                case 1:
                    return "/DeviceGray";
                case 3:
                    return "/DeviceRGB";
                default:
                    return std::nullopt;
            }
        }
        const std::size_t next = pos + 2 + tavrinel_base::load_be16(file.data() + pos + 2);
        if (next + 4 > n) return std::nullopt;
        pos = next;
    }
}

std::uint32_t reduction_for(std::uint64_t width, std::uint64_t height) {
    std::uint64_t k = 1;
    while (k < 64 && ((width + k - 1) / k) * ((height + k - 1) / k) > MAX_PIXELS) k *= 2;
    return static_cast<std::uint32_t>(k);
}

}  // namespace image

namespace {

std::string image_dict(std::uint32_t width, std::uint32_t height, std::string_view colour_space) {
    return "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
           " /ColorSpace " + std::string(colour_space) + " /BitsPerComponent 8";
}

}  // namespace

std::optional<ImageRef> Pdf::add_image(std::span<const std::uint8_t> file) {
    // Pictures larger than a printed page needs go in reduced: a few hundred
    // bytes can describe the largest picture a decoder takes, whose pixels
    // would keep the compressor busy for many seconds.
    const auto header = tavrinel_image::info(file);
    if (!header) return std::nullopt;
    const std::uint32_t reduction = image::reduction_for(header->width, header->height);
    auto decoded = tavrinel_image::decode_reduced(file, reduction);
    if (!decoded || decoded->width == 0 || decoded->height == 0) return std::nullopt;
    const std::uint32_t w = decoded->width, h = decoded->height;

    std::optional<std::string_view> pass;
    if (file.size() >= 6 && file[0] == 0xFF && file[1] == 0xD8) {
        const auto orientation = tavrinel_image::jpeg::orientation(file);
        if (!orientation || *orientation == 1) pass = image::jpeg_colour_space(file);
    }
    if (pass) {
        // Stored as it is: its own size, whatever the check decoded.
        const std::uint64_t number =
            objects.add_stream(image_dict(header->width, header->height, *pass) + " /Filter /DCTDecode", file, false);
        images.push_back({number, false});
        return images.size() - 1;
    }

    const std::size_t pixels = std::size_t{w} * h;
    std::vector<std::uint8_t> rgb(pixels * 3), alpha(pixels);
    // No test per pixel: the opacity is gathered and compared once, so the
    // loop's cost is its copies alone.
    std::uint8_t opaque = 0xFF;
    const std::uint8_t* src = decoded->rgba.data();
    for (std::size_t i = 0; i < pixels; ++i, src += 4) {
        rgb[3 * i] = src[0];
        rgb[3 * i + 1] = src[1];
        rgb[3 * i + 2] = src[2];
        alpha[i] = src[3];
        opaque &= src[3];
    }
    const bool translucent = opaque != 0xFF;
    decoded->rgba = {};

    std::string mask;
    if (translucent) {
        const std::uint64_t smask = objects.add_stream(image_dict(w, h, "/DeviceGray"), alpha, true);
        mask = " /SMask " + std::to_string(smask) + " 0 R";
    }
    const std::uint64_t number = objects.add_stream(image_dict(w, h, "/DeviceRGB") + mask, rgb, true);
    images.push_back({number, translucent});
    return images.size() - 1;
}

}  // namespace tavrinel_pdf
