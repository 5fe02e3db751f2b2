/*
 * Turns picture errors into text, picks power-of-two reductions, averages pixels into boxes and
 * charges decoded pixels against a shared limit. A Reducer is built for one picture size and
 * factor, takes pixels through add or add_row, and gives up the image in finish, which also
 * empties it; downscale runs that sequence over a whole image. Cells hold sums rather than means,
 * so rows may arrive in any order, but a pixel added twice would count twice.
 */
#include "tavrinel-image/image.h"

#include <algorithm>

namespace tavrinel_image {

std::string ImageError::display() const {
    if (!message.empty()) return std::string(message);
    switch (kind) {
        case Kind::Unrecognized:
            return "формат изображения не распознан / unrecognized picture format";
        case Kind::Truncated:
            return "данные изображения обрываются / picture data cut short";
        case Kind::TooLarge:
            return "изображение слишком велико / picture too large";
        case Kind::OverBudget:
            return "исчерпан запас пикселей / pixel budget exhausted";
        case Kind::Invalid:
            return "повреждённое изображение / malformed picture";
        case Kind::Unsupported:
            return "неподдерживаемое изображение / unsupported picture";
    }
    return "ошибка изображения / picture error";
}

std::ostream& operator<<(std::ostream& os, const ImageError& e) {
    // Indexed by the enum's value, so the order here must follow the declaration of Kind.
    static constexpr std::string_view names[] = {"Unrecognized", "Truncated", "Invalid",
                                                 "Unsupported",  "TooLarge",  "OverBudget"};
    os << names[static_cast<int>(e.kind)];
    if (!e.message.empty()) os << "(" << e.message << ")";
    return os;
}

// Doubles k until the rounded-up picture would miss the target on either axis, then returns the
// step before. For 4000 × 3000 and a 500 × 500 target, k = 4 gives 1000 × 750 but k = 8 gives 500
// × 375, so the answer is 4. A picture already smaller than the target gives 1.
std::uint32_t reduction_for(const Info& info, std::uint32_t target_width, std::uint32_t target_height) {
    std::uint64_t w = info.width, h = info.height;
    if (info.orientation >= 5) std::swap(w, h);
    const std::uint64_t tw = std::max<std::uint64_t>(target_width, 1);
    const std::uint64_t th = std::max<std::uint64_t>(target_height, 1);
    for (std::uint64_t k = 2; k <= 64; k *= 2) {
        if ((w + k - 1) / k < tw || (h + k - 1) / k < th) return static_cast<std::uint32_t>(k / 2);
    }
    return 64;
}

Reducer::Reducer(std::uint64_t width, std::uint64_t height, std::uint64_t factor)
    : width_(width), height_(height), factor_(std::max<std::uint64_t>(factor, 1)) {
    out_width_ = (width_ + factor_ - 1) / factor_;
    sums_.assign(out_width_ * ((height_ + factor_ - 1) / factor_), {0, 0, 0, 0});
}

void Reducer::add_row(std::uint64_t y, const std::uint8_t* row) {
    std::array<std::uint32_t, 4>* cells = sums_.data() + (y / factor_) * out_width_;
    for (std::uint64_t c = 0, x = 0; c < out_width_; ++c) {
        // The last cell may be narrower: width 10 with factor 4 makes cells of 4, 4 and 2 pixels.
        const std::uint64_t end = std::min(x + factor_, width_);
        std::uint32_t r = 0, g = 0, b = 0, s = 0;
        for (; x < end; ++x, row += 4) {
            const std::uint32_t a = row[3];
            r += row[0] * a;
            g += row[1] * a;
            b += row[2] * a;
            s += a;
        }
        cells[c][0] += r;
        cells[c][1] += g;
        cells[c][2] += b;
        cells[c][3] += s;
    }
}

Image Reducer::finish() && {
    const std::uint64_t out_height = (height_ + factor_ - 1) / factor_;
    Image image;
    image.width = static_cast<std::uint32_t>(out_width_);
    image.height = static_cast<std::uint32_t>(out_height);
    image.rgba.resize(out_width_ * out_height * 4);
    std::uint8_t* out = image.rgba.data();
    for (std::uint64_t r = 0; r < out_height; ++r) {
        const std::uint64_t rows = std::min(factor_, height_ - factor_ * r);
        for (std::uint64_t c = 0; c < out_width_; ++c, out += 4) {
            const auto& cell = sums_[r * out_width_ + c];
            // The pixels really under this cell, fewer at the right and bottom edges; dividing by
            // the full square there would fade the alpha.
            const std::uint64_t n = std::min(factor_, width_ - factor_ * c) * rows;
            const std::uint64_t s = cell[3];
            // Dividing by the alpha sum undoes the weighting. Red 200 at alpha 255 beside a clear
            // pixel gives (51000 + 127) / 255 = 200, with alpha (255 + 1) / 2 = 128. A fully clear
            // cell becomes black instead of dividing by zero.
            for (int k = 0; k < 3; ++k) out[k] = s ? static_cast<std::uint8_t>((cell[k] + s / 2) / s) : 0;
            out[3] = static_cast<std::uint8_t>((s + n / 2) / n);
        }
    }
    std::vector<std::array<std::uint32_t, 4>>().swap(sums_);
    return image;
}

Image downscale(const Image& image, std::uint32_t factor) {
    Reducer reducer(image.width, image.height, std::max<std::uint32_t>(factor, 1));
    const std::size_t stride = std::size_t{image.width} * 4;
    for (std::uint32_t y = 0; y < image.height; ++y) reducer.add_row(y, image.rgba.data() + y * stride);
    return std::move(reducer).finish();
}

Result<void> PixelBudget::charge(std::uint64_t pixels) {
    std::uint64_t now = remaining_.load();
    do {
        // A failed exchange reloads `now`, so this test runs again before each subtraction and the
        // budget cannot wrap below zero. A refused charge takes nothing.
        if (now < pixels) return fail(ImageError::Kind::OverBudget);
    } while (!remaining_.compare_exchange_weak(now, now - pixels));
    return {};
}

}  // namespace tavrinel_image
